// Two cityrun processes meet through the menus as players would, by a
// script of mouse clicks and typing: the host hosts from the session list,
// the other finds the session, joins the lobby, both chat, the guest steps
// its token and says it is ready, the host starts, and both play a game day
// in lockstep with the host's snapshot checks finding them in step. A host
// started from the command line, with no one at its menus, is found in the
// session list with its level and players, and joined from it. Games played
// and quit before a network game leave nothing that stops it.
#include "app/cityrun_fixture.h"

namespace {

// Sync checks are made every 200 ticks: the tick waited for must be one.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kTicksInStep = 600;
#else
constexpr uint32_t kTicksInStep = 15000;
#endif

class NetworkLobbyTest : public CityrunTest {
 protected:
  fs::path Machine(const std::string& name, const std::string& menuScript) {
    const fs::path folder = MachineFolder(name);
    std::ofstream(folder / "parameters" / "parameter.prm", std::ios::app) << "\n" << menuScript;
    return folder;
  }
  std::vector<std::string> Args() const { return {"FRONTEND", "FULLSPEED", "PORT", Port()}; }
  // The host's and the guest's machines started on their scripts: their logs.
  std::pair<fs::path, fs::path> StartBoth(const char* hostScript, const char* guestScript,
                                          const std::vector<std::string>& args) {
    const fs::path host = Machine("host", hostScript), guest = Machine("guest", guestScript);
    StartIn(host, (host / "run.log").string(), args);
    StartIn(guest, (guest / "run.log").string(), args);
    return {host / "run.log", guest / "run.log"};
  }
  std::string Port() const { return std::to_string(NetworkPort()); }
  // Waits until the text is in the log `count` times (a second game's
  // lines are the first game's again).
  testing::AssertionResult WaitForCount(const fs::path& log, const std::string& text, int count, int seconds) {
    auto counted = [&] {
      const std::string all = Read(log);
      int n = 0;
      for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
      return n >= count;
    };
    return WaitUntil(counted, seconds, std::to_string(count) + " times \"" + text + "\" in " + log.string(),
                     [&] { return EndOfWriter(log); });
  }
  // The last few thousand characters of a log.
  static std::string LastOf(const std::string& log) {
    return log.substr(log.size() - std::min<size_t>(log.size(), 6000));
  }
  static std::string InStep(uint32_t tick) {
    return "Sync check at tick " + std::to_string(tick) + " with player 2: in step";
  }
};

// A new profile first (none exists), then the main menu's network entry.
constexpr const char* kHostScript = R"(MENU TYPE Hostess
MENU CLICK MAIN_BUTT04
MENU CLICK NETWORK_HOST_BUTTON
MENU CLICK NETWORK_HOST_OK_BUTTON
MENU LOBBY 2
MENU CLICK NETWORK_CHAT_CHAT_TYPEAREA
MENU TYPE hello from the host
MENU CLICK NETWORK_CHAT_START_BUTTON
)";

constexpr const char* kGuestScript = R"(MENU TYPE Guest
MENU CLICK MAIN_BUTT04
MENU CLICK NETWORK_SESSION_LIST 0
MENU CLICK NETWORK_JOIN_BUTTON
MENU CLICK NETWORK_CHAT_RIGHT_BUTT_P%L
MENU CLICK NETWORK_CHAT_CHAT_TYPEAREA
MENU TYPE hello from the guest
MENU CLICK NETWORK_CHAT_CHECKBOX_P%L
)";

TEST_F(NetworkLobbyTest, TwoMachinesMeetInTheLobbyAndPlayADayInStep) {
  const auto [hostLog, guestLog] = StartBoth(kHostScript, kGuestScript, Args());
  ASSERT_TRUE(WaitForText(hostLog, "Lobby slot 2: Guest, human", 90)) << Read(hostLog) << Read(guestLog);
  // The chat crossed both ways; the guest's token moved off the host's.
  EXPECT_NE(Read(hostLog).find(": hello from the guest"), std::string::npos);
  EXPECT_TRUE(WaitForText(guestLog, ": hello from the host", 10)) << Read(guestLog);
  const std::string slots = Read(hostLog);
  EXPECT_NE(slots.find("Lobby slot 1: Hostess, human, token 0"), std::string::npos) << slots;
  EXPECT_NE(slots.find("Lobby slot 2: Guest, human, token 2"), std::string::npos) << slots;
  ASSERT_TRUE(WaitForText(hostLog, InStep(kTicksInStep), 240)) << Read(hostLog).substr(0, 8000);
  const std::string text = Read(hostLog);
  EXPECT_EQ(text.find("[WARNING!]"), std::string::npos) << text.substr(0, 8000);
}

// The host plays a single-player game and quits it before it hosts; both
// machines then play a network game, the host quits it, hosts again, and the
// guest, sent back to the session list, joins again: every game after
// another starts as the first did. The lobby shows the guest's chat line
// under the guest's name on both machines.
constexpr const char* kHostAfterAGameScript = R"(MENU TYPE Hostess
MENU CLICK MAIN_BUTT03
MENU CLICK MAIN_BUTT04
MENU CLICK SP_TOKEN_START_BUTTON
MENU TICK 300
MENU KEY ESCAPE
MENU CLICK MAIN_BUTT05
MENU CLICK PROMPT_BUTTON_1
MENU CLICK MAIN_BUTT04
MENU CLICK NETWORK_HOST_BUTTON
MENU CLICK NETWORK_HOST_OK_BUTTON
MENU LOBBY 2
MENU CLICK NETWORK_CHAT_START_BUTTON
MENU TICK 1000
MENU KEY ESCAPE
MENU CLICK MAIN_BUTT05
MENU CLICK PROMPT_BUTTON_1
MENU CLICK NETWORK_HOST_BUTTON
MENU CLICK NETWORK_HOST_OK_BUTTON
MENU LOBBY 2
MENU CLICK NETWORK_CHAT_START_BUTTON
)";

constexpr const char* kGuestTwiceScript = R"(MENU TYPE Guest
MENU CLICK MAIN_BUTT04
MENU CLICK NETWORK_SESSION_LIST 0
MENU CLICK NETWORK_JOIN_BUTTON
MENU CLICK NETWORK_CHAT_CHAT_TYPEAREA
MENU TYPE hello from the guest
MENU CLICK NETWORK_CHAT_CHECKBOX_P%L
MENU CLICK NETWORK_SESSION_LIST 0
MENU CLICK NETWORK_JOIN_BUTTON
MENU CLICK NETWORK_CHAT_CHECKBOX_P%L
)";

TEST_F(NetworkLobbyTest, AfterASinglePlayerGameTheHostHostsTwiceAndEachGamePlaysInStep) {
  // At the game's own speed, as players play it.
  const auto [hostLog, guestLog] = StartBoth(kHostAfterAGameScript, kGuestTwiceScript, {"FRONTEND", "PORT", Port()});
  ASSERT_TRUE(WaitForText(hostLog, "Hosting the network game", 240)) << Read(hostLog).substr(0, 8000);
  // The first network game: seated, ready and started on both.
  ASSERT_TRUE(WaitForCount(hostLog, InStep(200), 1, 240)) << Read(hostLog).substr(0, 8000) << Read(guestLog);
  for (const fs::path& log : {hostLog, guestLog})
    EXPECT_NE(Read(log).find("Lobby chat: Guest: hello from the guest"), std::string::npos) << Read(log).substr(0, 8000);
  // The second: the host hosts again, the guest joins again, both in step.
  ASSERT_TRUE(WaitForCount(hostLog, "Hosting the network game", 2, 240)) << Read(hostLog).substr(0, 8000);
  ASSERT_TRUE(WaitForCount(guestLog, "Joining the network game", 2, 240)) << Read(guestLog).substr(0, 8000);
  ASSERT_TRUE(WaitForCount(hostLog, InStep(200), 2, 240)) << Read(hostLog).substr(0, 8000) << Read(guestLog);
  const std::string text = Read(hostLog);
  EXPECT_EQ(text.find("Refused a game message"), std::string::npos) << text.substr(0, 8000);
}

// The list's line is chosen and Join waits until it can be clicked: a
// session whose level the list does not know leaves it greyed out.
constexpr const char* kListGuestScript = R"(MENU TYPE Guest
MENU CLICK MAIN_BUTT04
MENU CLICK NETWORK_SESSION_LIST 0
MENU CLICK NETWORK_JOIN_BUTTON
)";

TEST_F(NetworkLobbyTest, AHostStartedFromTheCommandLineIsJoinedFromTheSessionList) {
  const fs::path host = MachineFolder("host");
  const fs::path guest = Machine("guest", kListGuestScript);
  const fs::path hostLog = host / "run.log", guestLog = guest / "run.log";
  StartIn(host, hostLog.string(), {"HOST", "PLAYERS", "2", "FULLSPEED", "PORT", Port(), "SESSIONNAME", "Friday"});
  ASSERT_TRUE(WaitForText(hostLog, "Hosting the network game", 90)) << Read(hostLog);
  StartIn(guest, guestLog.string(), Args());
  ASSERT_TRUE(WaitForText(guestLog, "Joining the network game Friday", 90)) << Read(guestLog) << Read(hostLog);
  // The host seats the player who came from the list by name, starts, and
  // both play in step.
  ASSERT_TRUE(WaitForText(hostLog, "Seat 2: Guest", 60)) << Read(hostLog);
  // Both logs' ends say where a game that never got there stopped (the host
  // sends away a machine still loading past its deadline).
  ASSERT_TRUE(WaitForText(hostLog, InStep(200), 240)) << LastOf(Read(hostLog)) << LastOf(Read(guestLog));
  const std::string text = Read(hostLog);
  EXPECT_EQ(text.find("[WARNING!]"), std::string::npos) << text.substr(0, 8000);
}

// A guest started headless with JOIN, its menus bypassed, has no lobby whose
// ready mark it could tick: it says it is ready once the host's lobby seats
// it, so the host's START starts the game, whether the host came to its
// lobby from the main menu or from the command line's HOST PLAYERS 2. Both
// then play in step.
struct HeadlessGuestHost {
  const char* name;
  std::vector<std::string> args;  // before the port
  const char* script;
  friend void PrintTo(const HeadlessGuestHost& host, std::ostream* out) { *out << host.name; }
};

class HeadlessGuestLobbyTest : public NetworkLobbyTest, public testing::WithParamInterface<HeadlessGuestHost> {};

TEST_P(HeadlessGuestLobbyTest, TheHeadlessGuestIsReadyAndTheHostsStartPlaysTheGame) {
  std::vector<std::string> hostArgs = GetParam().args;
  hostArgs.insert(hostArgs.end(), {"FULLSPEED", "PORT", Port()});
  const fs::path host = Machine("host", GetParam().script), guest = MachineFolder("guest");
  const fs::path hostLog = host / "run.log", guestLog = guest / "run.log";
  StartIn(host, hostLog.string(), hostArgs);
  ASSERT_TRUE(WaitForText(hostLog, "Hosting the network game", 240)) << Read(hostLog);
  StartIn(guest, guestLog.string(), {"JOIN", "127.0.0.1", "PORT", Port(), "FULLSPEED"});
  // The lobby's START waits for every seat's ready mark: the host starts
  // with the headless guest in slot 2.
  ASSERT_TRUE(WaitForText(hostLog, "Lobby slot 2: Player, human", 180)) << LastOf(Read(hostLog)) << LastOf(Read(guestLog));
  ASSERT_TRUE(WaitForText(guestLog, "Seat 2: Player", 120)) << LastOf(Read(guestLog));
  ASSERT_TRUE(WaitForText(hostLog, InStep(1000), 240)) << LastOf(Read(hostLog)) << LastOf(Read(guestLog));
  const std::string text = Read(hostLog);
  EXPECT_EQ(text.find("Refused a game message"), std::string::npos) << text.substr(0, 8000);
}

// A new profile first, then the network pages: from the main menu, or
// (HOST) straight to the host page.
INSTANTIATE_TEST_SUITE_P(Hosts, HeadlessGuestLobbyTest,
                         testing::Values(HeadlessGuestHost{"FromTheMainMenu", {"FRONTEND"}, kHostScript},
                                         HeadlessGuestHost{"HostPlayers2", {"HOST", "PLAYERS", "2", "FRONTEND"},
                                                           R"(MENU TYPE Hostess
MENU CLICK NETWORK_HOST_OK_BUTTON
MENU LOBBY 2
MENU CLICK NETWORK_CHAT_START_BUTTON
)"}),
                         [](const testing::TestParamInfo<HeadlessGuestHost>& info) { return info.param.name; });

}  // namespace
