// Machines that join a cityrun host as a hostile one would, from a small
// ENet client of the test's own, on 127.0.0.1: names made to deceive, sent
// in the hello and, in the menus' lobby, as the machine's own slot, are
// seated on every machine under the one name rule (printable, distinct from
// the host's and every other seat's, at most 31 bytes); joins that come
// all at once find exactly the seats the host was asked for, the rest
// refused and named, on the command line's road and the lobby's; a seat
// given up in the lobby takes the next join; and an honest guest hears
// whom the game waits for, and nothing from a machine it has no seat for.
#include <enet/enet.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <sstream>

#include "app/cityrun_fixture.h"
#include "platform/input.h"
#include "platform/net/enet_transport.h"
#include "raw_enet_send.h"
#include "raw_guest.h"
#include "session/game_messages.h"
#include "session/ready_barrier.h"
#include "session_follower.h"

namespace {

class JoiningMachinesTest : public CityrunTest {
 protected:
  std::string Port() const { return std::to_string(NetworkPort()); }
  // A machine whose menus run the script (a profile named first).
  fs::path MenuMachine(const std::string& name, const std::string& script) {
    const fs::path folder = MachineFolder(name);
    std::ofstream(folder / "parameters" / "parameter.prm", std::ios::app) << "\n" << script;
    return folder;
  }
  // A host for `players` machines and an honest guest of it (from the
  // command line, at full speed), each with its run.log; back once the
  // guest is seated.
  // The guest plays in `guestLanguage` (English when none).
  void StartHostAndGuest(int players, fs::path& hostLog, fs::path& guestLog, const char* guestLanguage = nullptr) {
    hostLog = MachineFolder("host") / "run.log";
    guestLog = MachineFolder("guest") / "run.log";
    StartIn(hostLog.parent_path(), hostLog.string(), {"HOST", "PORT", Port(), "PLAYERS", std::to_string(players), "FULLSPEED"});
    ASSERT_TRUE(WaitForText(hostLog, "Hosting the network game", 300)) << Read(hostLog);
    std::vector<std::string> guestArgs{"JOIN", "127.0.0.1", "PORT", Port(), "FULLSPEED"};
    if (guestLanguage != nullptr) guestArgs.insert(guestArgs.end(), {"L", guestLanguage});
    StartIn(guestLog.parent_path(), guestLog.string(), guestArgs);
    ASSERT_TRUE(WaitForSession(NetworkPort(), 2, 0, "the guest's seat")) << Read(guestLog);
  }
  // The lobby's host of `host` (its menus host the lobby) and, once the
  // lobby's three computers are in the session, the guest of `guest` (its
  // menus join it), each with its run.log; back once the guest is seated.
  void StartLobbyAndGuest(const fs::path& host, const fs::path& guest) {
    const fs::path hostLog = host / "run.log", guestLog = guest / "run.log";
    StartIn(host, hostLog.string(), {"FRONTEND", "PORT", Port()});
    ASSERT_TRUE(WaitForText(hostLog, "Hosting the network game", 300)) << Read(hostLog);
    ASSERT_TRUE(WaitForSession(NetworkPort(), 1, (6 << 16) | 4, "the lobby's three computers")) << Read(hostLog);
    StartIn(guest, guestLog.string(), {"FRONTEND", "PORT", Port()});
    ASSERT_TRUE(WaitForSession(NetworkPort(), 1, (6 << 16) | 5, "the guest's seat")) << Read(guestLog);
  }
  // Steps the raw machines until `done()` holds, while the program writing
  // `log` runs, for at most `seconds` that the programs had.
  testing::AssertionResult StepUntil(const std::vector<RawGuest*>& machines, const std::function<bool()>& done,
                                     int seconds, const std::string& what, const fs::path& log) {
    auto stepped = [&] {
      for (int i = 0; i < 5; ++i) {
        if (done()) return true;
        for (RawGuest* m : machines) m->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      return done();
    };
    return WaitUntil(stepped, seconds, what, [&] { return EndOfWriter(log); });
  }
  // What follows `start` on each line of the log that begins with it, up to
  // `end` (the whole rest when the line holds no `end`).
  static std::vector<std::string> LinesAfter(const std::string& log, const std::string& start, const std::string& end) {
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with(start)) found.push_back(line.substr(start.size(), line.find(end, start.size()) - start.size()));
    return found;
  }
  // The six seats a machine's console names, each on exactly one line of
  // its own: a name that forged a seat's line would make two.
  static std::vector<std::string> Seats(const std::string& log, const std::string& which) {
    std::vector<std::string> seats;
    for (int i = 1; i <= 6; ++i) {
      const std::vector<std::string> lines = LinesAfter(log, "console: Seat " + std::to_string(i) + ": ", ", token ");
      EXPECT_EQ(lines.size(), 1u) << which << ": seat " << i << " " << ::testing::PrintToString(lines);
      seats.push_back(lines.empty() ? "(none)" : lines[0]);
    }
    return seats;
  }
  // The session on this machine's port holds `players`, or its published
  // fourth value is `user4` (when not 0).
  testing::AssertionResult WaitForSession(uint16_t port, int32_t players, int32_t user4, const std::string& what,
                                          int seconds = 300) {
    const std::unique_ptr<platform::NetTransport> looker = platform::CreateEnetTransport();
    auto found = [&] {
      for (const platform::NetSessionInfo& s : looker->Sessions())
        if (s.port == port && s.players >= players && (user4 == 0 || s.user[3] == user4)) return true;
      looker->EnumerateSessions("127.0.0.1", port);
      looker->Poll();
      return false;
    };
    return WaitUntil(found, seconds, what);
  }
  // Nothing of the control bytes the names carried reached the log.
  static void ExpectNoControlBytes(const std::string& log, const std::string& which) {
    for (const char c : {'\x01', '\x07', '\x1b', '\x7f', '\x85', '\x9b'})
      EXPECT_EQ(log.find(c), std::string::npos) << which << ": byte " << int(static_cast<unsigned char>(c));
  }
};

const std::string kZ31(31, 'Z');

// The command line's road: the names come in the hellos. The host and the
// honest guest, both "Player" (no profile), seat every machine alike.
TEST_F(JoiningMachinesTest, NamesInTheHelloAreSeatedByOneRuleOnTheCommandLinesRoad) {
  struct Joiner {
    std::string sent, seated;
  };
  const Joiner joiners[] = {
      {"Eve\n\x9b" "console: Seat 1: Eve\x1b[2J", "Eveconsole: Seat 1: Eve[2J"},
      {"", "Player 3"},
      {kZ31, kZ31},
      {kZ31, kZ31.substr(0, 29) + " 2"},
  };
  // Each after the one before is seated, the honest guest first.
  fs::path hostLog, guestLog;
  ASSERT_NO_FATAL_FAILURE(StartHostAndGuest(6, hostLog, guestLog));
  std::vector<std::unique_ptr<RawGuest>> raw;
  std::vector<RawGuest*> machines;
  for (const Joiner& j : joiners) {
    raw.push_back(std::make_unique<RawGuest>(NetworkPort(), j.sent));
    machines.push_back(raw.back().get());
    ASSERT_TRUE(StepUntil(machines, [&] { return machines.back()->Seated(); }, 120, "a raw machine's seat", hostLog))
        << Read(hostLog);
  }
  auto seatedEverywhere = [&] {
    return CountOf(Read(hostLog), "Seat 6: ") > 0 && CountOf(Read(guestLog), "Seat 6: ") > 0 &&
           raw.back()->Names().size() == 6;
  };
  ASSERT_TRUE(StepUntil(machines, seatedEverywhere, 300, "the seats on every machine", hostLog))
      << Read(hostLog) << Read(guestLog);
  std::vector<std::string> expected{"Player", "Player 2"};
  for (const Joiner& j : joiners) expected.push_back(j.seated);
  for (const fs::path& log : {hostLog, guestLog}) {
    const std::string text = Read(log);
    EXPECT_EQ(Seats(text, log.string()), expected) << text.substr(0, 6000);
    ExpectNoControlBytes(text, log.string());
  }
  // The raw machines were told the same seats in the host's list.
  EXPECT_EQ(raw.back()->Names(), expected);
}

// The menus' road: a host "Tester" and an honest guest "Guest" meet four
// raw machines in the lobby, which join under one name and then send their
// own slot under another. Every machine shows the same seats, the lobby's
// chat goes under the seat's name, and the host's console holds no line a
// name forged.
constexpr const char* kHostScript = R"(MENU TYPE Tester
MENU CLICK MAIN_BUTT04
MENU CLICK NETWORK_HOST_BUTTON
MENU CLICK NETWORK_HOST_OK_BUTTON
MENU LOBBY 6
MENU CLICK NETWORK_CHAT_START_BUTTON
)";

constexpr const char* kGuestScript = R"(MENU TYPE Guest
MENU CLICK MAIN_BUTT04
MENU CLICK NETWORK_SESSION_LIST 0
MENU CLICK NETWORK_JOIN_BUTTON
MENU CLICK NETWORK_CHAT_CHECKBOX_P%L
)";

TEST_F(JoiningMachinesTest, NamesInTheHelloAndTheSlotAreSeatedByOneRuleInTheLobby) {
  struct Joiner {
    std::string hello, joined, slot, seated;
  };
  const Joiner joiners[] = {
      {"Tester", "Tester 2", "Tester\nconsole: Seat 1: Tester,", "Testerconsole: Seat 1: Tester,"},
      {"\x01" "Ann\x9b\x85", "Ann", "Guest", "Guest 2"},
      {"", "Player", "Tester", "Tester 2"},
      {kZ31, kZ31, "Guest\x1b", "Guest 3"},
  };
  const fs::path host = MenuMachine("host", kHostScript), guest = MenuMachine("guest", kGuestScript);
  const fs::path hostLog = host / "run.log", guestLog = guest / "run.log";
  StartIn(host, hostLog.string(), {"FRONTEND", "FULLSPEED", "PORT", Port()});
  ASSERT_TRUE(WaitForText(hostLog, "Hosting the network game", 300)) << Read(hostLog);
  StartIn(guest, guestLog.string(), {"FRONTEND", "FULLSPEED", "PORT", Port()});
  ASSERT_TRUE(WaitForSession(NetworkPort(), 2, 0, "the guest's seat")) << Read(guestLog) << Read(hostLog);

  std::vector<std::unique_ptr<RawGuest>> raw;
  std::vector<RawGuest*> machines;
  std::vector<std::string> joined{"Tester", "Guest"};
  for (const Joiner& j : joiners) {
    raw.push_back(std::make_unique<RawGuest>(NetworkPort(), j.hello));
    machines.push_back(raw.back().get());
    joined.push_back(j.joined);
    // Seated where the joins came, under the name the rule gives: the
    // first list that seats it says under which.
    auto listed = [&] { return machines.back()->Slot() >= 0 && machines.back()->Names().size() == 6; };
    ASSERT_TRUE(StepUntil(machines, listed, 120, "the seat of \"" + j.joined + "\"", hostLog)) << Read(hostLog);
    EXPECT_EQ(machines.back()->Slot(), int32_t(joined.size() - 1));
    EXPECT_EQ(machines.back()->Names()[joined.size() - 1], joined.back())
        << ::testing::PrintToString(machines.back()->Names());
  }
  // Each sends its own slot under its second name, one after the other.
  std::vector<std::string> seated{"Tester", "Guest"};
  for (size_t i = 0; i < raw.size(); ++i) {
    raw[i]->SendSlot(joiners[i].slot, 0);
    seated.push_back(joiners[i].seated);
    auto passed = [&] { return raw[i]->SlotEchoes() > 0; };
    EXPECT_TRUE(StepUntil(machines, passed, 120, "the slot of \"" + joiners[i].seated + "\"", hostLog));
  }
  // Each says something under its seat, then is ready; the host starts.
  for (size_t i = 0; i < raw.size(); ++i) raw[i]->Chat("hi from " + std::to_string(i + 3) + "\nconsole: Seat 1: X");
  auto chatted = [&] { return CountOf(Read(hostLog), "Lobby chat: ") >= raw.size(); };
  EXPECT_TRUE(StepUntil(machines, chatted, 120, "the chat on the host", hostLog)) << Read(hostLog);
  for (size_t i = 0; i < raw.size(); ++i) raw[i]->SendSlot(joiners[i].slot, 1);
  // The host's console names the rows it starts from as lobby slots, a
  // client's as seats.
  auto seatedEverywhere = [&] {
    return CountOf(Read(hostLog), "Lobby slot 6: ") > 0 && CountOf(Read(guestLog), "Seat 6: ") > 0;
  };
  ASSERT_TRUE(StepUntil(machines, seatedEverywhere, 300, "the seats on both machines", hostLog))
      << Read(hostLog) << Read(guestLog);
  // The raw machines hear the seats in the host's last list, which comes
  // before its start.
  EXPECT_TRUE(StepUntil(machines, [&] { return raw.back()->Started(); }, 60, "the host's start", hostLog));
  EXPECT_EQ(raw.back()->Names(), seated);

  const std::string hostText = Read(hostLog), guestText = Read(guestLog);
  std::vector<std::string> slots;
  for (int i = 1; i <= 6; ++i) {
    const std::vector<std::string> lines = LinesAfter(hostText, "console: Lobby slot " + std::to_string(i) + ": ", ", human");
    slots.push_back(lines.size() == 1 ? lines[0] : ::testing::PrintToString(lines));
  }
  EXPECT_EQ(slots, seated) << hostText.substr(0, 6000);
  EXPECT_EQ(Seats(guestText, "guest"), seated);
  ExpectNoControlBytes(hostText, "host");
  ExpectNoControlBytes(guestText, "guest");
  // The host's lobby shows each line under its speaker's seat.
  std::vector<std::string> speakers;
  for (const std::string& rest : LinesAfter(hostText, "console: Lobby chat: ", "\n"))
    if (const size_t at = rest.find(": hi from "); at != std::string::npos) speakers.push_back(rest.substr(0, at));
  std::sort(speakers.begin(), speakers.end());
  std::vector<std::string> raws(seated.begin() + 2, seated.end());
  std::sort(raws.begin(), raws.end());
  EXPECT_EQ(speakers, raws) << hostText.substr(0, 6000);
}

// The lobby's host, slots 4 to 6 made computers: slots 2 and 3 are left
// for people to join.
constexpr const char* kTwoSeatLobbyScript = R"(MENU TYPE Tester
MENU CLICK MAIN_BUTT04
MENU CLICK NETWORK_HOST_BUTTON
MENU CLICK NETWORK_HOST_OK_BUTTON
MENU CLICK NETWORK_CHAT_TOGGLE_P4
MENU CLICK NETWORK_CHAT_TOGGLE_P5
MENU CLICK NETWORK_CHAT_TOGGLE_P6
)";

// The lobby's open slots and the joins it takes agree. An honest guest
// that goes Back leaves its slot and the session; a raw machine that
// opens its own slot and stays connected is sent away, told why. Then two
// joins that come together are both seated, in the two slots shown open.
TEST_F(JoiningMachinesTest, EverySlotALobbyMachineGivesUpTakesTheNextJoin) {
  const fs::path host = MenuMachine("host", kTwoSeatLobbyScript);
  // The guest goes Back once every seat is taken and ready.
  const fs::path guest = MenuMachine("guest", R"(MENU TYPE Guest
MENU CLICK MAIN_BUTT04
MENU CLICK NETWORK_SESSION_LIST 0
MENU CLICK NETWORK_JOIN_BUTTON
MENU CLICK NETWORK_CHAT_CHECKBOX_P%L
MENU LOBBY 6
MENU CLICK NETWORK_CHAT_CANCEL_BUTTON
)");
  const fs::path hostLog = host / "run.log", guestLog = guest / "run.log";
  ASSERT_NO_FATAL_FAILURE(StartLobbyAndGuest(host, guest));

  RawGuest stayer(NetworkPort(), "Stayer");
  std::vector<RawGuest*> machines{&stayer};
  ASSERT_TRUE(StepUntil(machines, [&] { return stayer.Slot() >= 0; }, 120, "the raw machine's seat", hostLog))
      << Read(hostLog);
  ASSERT_EQ(stayer.Slot(), 2);
  // Its ready mark completes the lobby: the guest goes Back.
  stayer.SendSlot("Stayer", 1);
  ASSERT_TRUE(StepUntil(machines, [&] { return stayer.SlotKind(1) == 2; }, 120, "the guest's slot open", hostLog))
      << Read(hostLog) << Read(guestLog);
  const int echoes = stayer.SlotEchoes();
  stayer.OpenSlot();
  // The host took the open slot: it passed it on, or sent the machine away.
  ASSERT_TRUE(StepUntil(machines, [&] { return stayer.Gone() || stayer.SlotEchoes() > echoes; }, 120,
                        "the host's answer to the opened slot", hostLog))
      << Read(hostLog);

  RawGuest first(NetworkPort(), "First"), second(NetworkPort(), "Second");
  machines = {&stayer, &first, &second};
  auto answered = [&] {
    return (first.Seated() || first.Refusal() != 0) && (second.Seated() || second.Refusal() != 0);
  };
  ASSERT_TRUE(StepUntil(machines, answered, 120, "the answers to two joins", hostLog)) << Read(hostLog);
  ASSERT_TRUE(first.Seated() && second.Seated())
      << "refused: " << int(first.Refusal()) << " and " << int(second.Refusal()) << "\n" << Read(hostLog);
  EXPECT_TRUE(StepUntil(machines, [&] { return stayer.Gone(); }, 60, "the raw machine's departure", hostLog));
  constexpr uint8_t kGaveUpItsSeat = 6;
  EXPECT_EQ(stayer.Refusal(), kGaveUpItsSeat);
  // The lobby seats the two and the host's console says whom it sent away.
  const std::string closed = "Closed the connection of a machine that gave up its seat (\"Stayer\"";
  auto listed = [&] { return first.Slot() >= 0 && second.Slot() >= 0 && CountOf(Read(hostLog), closed) > 0; };
  EXPECT_TRUE(StepUntil(machines, listed, 60, "the two seats in the host's list and the line about Stayer", hostLog))
      << Read(hostLog);
  EXPECT_EQ(CountOf(Read(hostLog), closed), 1u);
  EXPECT_EQ(std::min(first.Slot(), second.Slot()), 1);
  EXPECT_EQ(std::max(first.Slot(), second.Slot()), 2);
  // Every seat taken: a further join is refused as full, and told so.
  RawGuest late(NetworkPort(), "Late");
  machines.push_back(&late);
  ASSERT_TRUE(StepUntil(machines, [&] { return late.Seated() || late.Refusal() != 0; }, 120, "the answer to Late",
                        hostLog))
      << Read(hostLog);
  constexpr uint8_t kFull = 1;
  EXPECT_EQ(late.Refusal(), kFull) << Read(hostLog);
}

// A machine that gives up its lobby seat and speaks in the same send is
// heard nowhere: the host drops the line and passes nothing of it on, so
// no guest shows it, under the speaker's name or that of a newcomer who
// takes the freed seat at once. The newcomer's own line shows under its
// name.
TEST_F(JoiningMachinesTest, ALineSaidAsItsSeatIsGivenUpReachesNoMachine) {
  const fs::path host = MenuMachine("host", kTwoSeatLobbyScript), guest = MenuMachine("guest", kGuestScript);
  const fs::path hostLog = host / "run.log", guestLog = guest / "run.log";
  ASSERT_NO_FATAL_FAILURE(StartLobbyAndGuest(host, guest));

  RawGuest mal(NetworkPort(), "Mal");
  std::vector<RawGuest*> machines{&mal};
  ASSERT_TRUE(StepUntil(machines, [&] { return mal.Slot() >= 0; }, 120, "Mal's seat", hostLog)) << Read(hostLog);
  const std::string said = "WHO-SAID-THIS";
  mal.OpenSlot();
  mal.Chat(said);  // both go in the next send
  ASSERT_TRUE(StepUntil(machines, [&] { return mal.Gone(); }, 120, "Mal sent away", hostLog)) << Read(hostLog);
  RawGuest inn(NetworkPort(), "Inn");
  machines.push_back(&inn);
  ASSERT_TRUE(StepUntil(machines, [&] { return inn.Slot() >= 0; }, 120, "Inn's seat", hostLog)) << Read(hostLog);
  EXPECT_EQ(inn.Slot(), 2);
  inn.Chat("INN-HERE");
  // The guest shows Inn's line after anything the host passed on before
  // it, on its console and then in its lobby's chat; a line of Mal's shown
  // first ends the wait.
  auto heard = [&] {
    const std::string text = Read(guestLog);
    return CountOf(text, "INN-HERE") >= 2 || text.find(said) != std::string::npos;
  };
  ASSERT_TRUE(StepUntil(machines, heard, 120, "Inn's line on the guest", guestLog)) << Read(guestLog);
  const std::string hostText = Read(hostLog), guestText = Read(guestLog);
  EXPECT_EQ(CountOf(hostText, "A chat line from a machine with no seat (peer " + std::to_string(mal.Id()) + ") was dropped."),
            1u)
      << hostText;
  EXPECT_EQ(CountOf(guestText, said), 0u) << guestText;
  EXPECT_EQ(CountOf(hostText, said), 0u) << hostText;
  // The guest's lobby chat names Inn's line by Inn's seat.
  EXPECT_EQ(CountOf(guestText, "Lobby chat: Inn: INN-HERE"), 1u) << guestText;
}

// A session's count of players follows its game: once a guest has left a
// game under way, the session lists hear of the host alone in it.
TEST_F(JoiningMachinesTest, TheSessionListsCountAGuestThatLeftTheGame) {
  fs::path hostLog, guestLog;
  ASSERT_NO_FATAL_FAILURE(StartHostAndGuest(2, hostLog, guestLog));
  ASSERT_TRUE(WaitForText(guestLog, "Seat 2: ", 300)) << Read(guestLog);
  ASSERT_TRUE(WaitForSession(NetworkPort(), 2, (2 << 16) | 2, "both machines in the session's count"));
  const pid_t guest = running_.back();
  ::kill(guest, SIGTERM);
  Wait(guest);
  ASSERT_TRUE(WaitForText(hostLog, " has left the game at tick ", 120)) << Read(hostLog);
  // The host tells the lists with its next look at the network, five times
  // a second: the wait is generous, and bounded, as the count once stayed.
  EXPECT_TRUE(WaitForSession(NetworkPort(), 0, (2 << 16) | 1, "the host alone in the session's count", 30))
      << Read(hostLog);
}

// What an honest guest hears of the other machines, on the command line's
// road. Before the start it has no seat for a machine that joined after
// it (the host's list comes with the start): that machine's chat is
// dropped unseen. At the start the game waits for a machine that never
// gets ready: the guest, held with the host, hears whom they wait for
// every ten seconds, then that the machine leaves, each as a notice of its
// own, not as a line the host said. The guest plays in French and hears it
// all in French; the host, in English, in English.
TEST_F(JoiningMachinesTest, AGuestHearsWhomTheGameWaitsForAndNothingFromAMachineWithNoSeat) {
  fs::path hostLog, guestLog;
  ASSERT_NO_FATAL_FAILURE(StartHostAndGuest(4, hostLog, guestLog, "f"));

  RawGuest speaker(NetworkPort(), "Speaker");
  std::vector<RawGuest*> machines{&speaker};
  ASSERT_TRUE(StepUntil(machines, [&] { return speaker.Seated(); }, 120, "the speaker's seat", hostLog))
      << Read(hostLog);
  speaker.Chat("words from no seat");
  const std::string dropped = "A chat line from a machine with no seat (peer 3) was dropped.";
  auto handled = [&] {
    return CountOf(Read(hostLog), "Chat from player 3: words from no seat") > 0 && CountOf(Read(guestLog), dropped) > 0;
  };
  ASSERT_TRUE(StepUntil(machines, handled, 120, "the chat line on both machines", hostLog))
      << Read(hostLog) << Read(guestLog);
  EXPECT_EQ(CountOf(Read(guestLog), "words from no seat"), 0u) << Read(guestLog);

  RawGuest mallory(NetworkPort(), "Mallory");
  mallory.NeverReady();
  machines.push_back(&mallory);
  struct Words {
    std::string waiting, leaves, leftAt;
  };
  const Words english{"Waiting for Mallory to get ready.", "Mallory did not get ready in time and leaves the game.",
                      " has left the game at tick "};
  // The log is written as a terminal reads it: UTF-8.
  const Words french{"En attente de Mallory, qui se prépare.",
                     "Mallory n'a pas terminé ses préparatifs à temps et quitte la partie.",
                     " a quitté la partie au tick "};
  // Each wait on the guest ends on its line in either language: the
  // English one is the fault, seen at once.
  auto guestSaid = [&](std::string Words::*line) {
    const std::string text = Read(guestLog);
    return text.find(french.*line) != std::string::npos || text.find(english.*line) != std::string::npos;
  };
  // The guest's first word about Mallory, whichever it is. Mallory's
  // removal comes after every word the host sent about it: a guest that
  // has applied it with no word before has shown all it will.
  auto told = [&] { return guestSaid(&Words::waiting) || guestSaid(&Words::leaves) || guestSaid(&Words::leftAt); };
  ASSERT_TRUE(StepUntil(machines, told, 240, "the guest's word about Mallory", guestLog)) << Read(hostLog);
  ASSERT_NE(Read(guestLog).find(french.waiting), std::string::npos) << Read(guestLog);
  // The host sends Mallory away at its deadline (longer under the
  // sanitizers), counted from the start of the wait.
  ASSERT_TRUE(StepUntil(machines, [&] { return guestSaid(&Words::leaves); }, kReadyDeadlineSeconds + 60,
                        "Mallory's departure on the guest", guestLog))
      << Read(guestLog);
  const std::string guestText = Read(guestLog), hostText = Read(hostLog);
  // A line every ten seconds up to the deadline, or fewer where a machine
  // fell behind the clock; the same on the host, each in its language.
  EXPECT_GE(CountOf(guestText, french.waiting), 1u);
  EXPECT_LE(CountOf(guestText, french.waiting), size_t(kReadyDeadlineSeconds / kReadyNoticeSeconds - 1));
  EXPECT_EQ(CountOf(guestText, french.leaves), 1u) << guestText;
  EXPECT_EQ(CountOf(guestText, english.waiting), 0u);
  EXPECT_EQ(CountOf(guestText, english.leaves), 0u);
  EXPECT_GE(CountOf(hostText, english.waiting), 1u);
  EXPECT_EQ(CountOf(hostText, english.leaves), 1u);
  EXPECT_EQ(CountOf(guestText, "Chat from player 1"), 0u) << guestText;
  // Mallory leaves by the name its seat shows, on the host and the guest,
  // never by a number another seat's name may hold. The speaker sends no
  // snapshots: once the game runs the host waits for it to catch up, and a
  // minute later sends it away too (on a loaded machine the guest's line
  // about Mallory can come after that), by its name as well.
  ASSERT_TRUE(StepUntil(machines, [&] { return guestSaid(&Words::leftAt); }, 120, "Mallory's removal on the guest",
                        guestLog))
      << Read(guestLog);
  for (const auto& [log, words] : {std::pair{hostLog, english}, std::pair{guestLog, french}}) {
    const std::string text = Read(log);
    EXPECT_EQ(CountOf(text, "Mallory" + words.leftAt), 1u) << text;
    EXPECT_LE(CountOf(text, "Speaker" + words.leftAt), 1u) << text;
    EXPECT_EQ(CountOf(text, words.leftAt), 1 + CountOf(text, "Speaker" + words.leftAt)) << text;
  }
  EXPECT_EQ(CountOf(Read(guestLog), english.leftAt), 0u);
}

// Five joins at once against a host asked for n machines: n - 1 are
// seated, each other is refused as full and the host names it; the
// computers asked for sit in the seats left. The lobby's road too: a host
// whose lobby holds three computers takes two of five.
TEST_F(JoiningMachinesTest, JoinsThatComeTogetherFindExactlyTheSeatsAskedFor) {
  struct Host {
    int players, computers;
    fs::path log;
    uint16_t port;
    std::vector<std::unique_ptr<RawGuest>> raw;
  };
  std::vector<Host> hosts;
  for (int players = 2; players <= 6; ++players) hosts.push_back(Host{players, 6 - players, {}, FreeUdpPort(), {}});
  for (Host& h : hosts) {
    const fs::path folder = MachineFolder("host" + std::to_string(h.players));
    h.log = folder / "run.log";
    StartIn(folder, h.log.string(),
            {"HOST", "PORT", std::to_string(h.port), "PLAYERS", std::to_string(h.players), "COMPUTERS",
             std::to_string(h.computers)});
  }
  // The lobby's host: slots 4 to 6 made computers leave room for two more.
  const fs::path lobby = MenuMachine("lobby", kTwoSeatLobbyScript);
  const fs::path lobbyLog = lobby / "run.log";
  StartIn(lobby, lobbyLog.string(), {"FRONTEND", "PORT", Port()});
  hosts.push_back(Host{3, 3, lobbyLog, NetworkPort(), {}});

  for (Host& h : hosts) ASSERT_TRUE(WaitForText(h.log, "Hosting the network game", 300)) << Read(h.log);
  // The lobby's host says what it holds in the session's description.
  ASSERT_TRUE(WaitForSession(NetworkPort(), 1, (6 << 16) | 4, "the lobby's three computers")) << Read(lobbyLog);

  // Every raw machine connects first, then all five say hello at once.
  std::vector<RawGuest*> all;
  for (Host& h : hosts)
    for (int i = 0; i < 5; ++i) {
      h.raw.push_back(std::make_unique<RawGuest>(h.port, "J" + std::to_string(i + 1)));
      h.raw.back()->HoldHello();
      all.push_back(h.raw.back().get());
    }
  auto connected = [&] { return std::all_of(all.begin(), all.end(), [](RawGuest* g) { return g->Connected(); }); };
  ASSERT_TRUE(StepUntil(all, connected, 120, "every raw machine's connection", lobbyLog));
  for (Host& h : hosts)
    for (auto& g : h.raw) g->SayHello();
  // Every join's outcome: welcomed or refused, and each refusal named on
  // its host's console. Whether the outcomes are the right ones is looked
  // at once they have come.
  auto told = [&] {
    for (Host& h : hosts) {
      size_t refused = 0;
      for (auto& g : h.raw) {
        if (!g->Seated() && g->Refusal() == 0) return false;
        refused += g->Refusal() != 0;
      }
      if (CountOf(Read(h.log), "Refused a machine's join (\"J") < refused) return false;
    }
    return true;
  };
  EXPECT_TRUE(StepUntil(all, told, 300, "the seats and refusals", lobbyLog));
  for (Host& h : hosts) {
    const std::string text = Read(h.log);
    int seated = 0;
    for (auto& g : h.raw) {
      seated += g->Seated();  // welcomed (a game may send it away later)
      // Full, or (for a hello that came once the game was under way)
      // started: either way told why.
      if (!g->Seated()) {
        EXPECT_TRUE(g->Refusal() == 1 || g->Refusal() == 2) << h.log << ": refused " << int(g->Refusal());
      }
    }
    EXPECT_EQ(seated, h.players - 1) << h.log << "\n" << text.substr(0, 6000);
    EXPECT_EQ(CountOf(text, "Refused a machine's join (\"J"), size_t(6 - h.players)) << h.log << "\n" << text.substr(0, 6000);
    EXPECT_EQ(CountOf(text, "more refused joins left out"), 0u) << h.log;
  }
  // The command line's hosts start with their humans and computers seated.
  for (size_t i = 0; i + 1 < hosts.size(); ++i) {
    Host& h = hosts[i];
    ASSERT_TRUE(StepUntil(all, [&] { return CountOf(Read(h.log), "Seat 6: ") > 0; }, 300, "the seats", h.log))
        << Read(h.log);
    const std::string text = Read(h.log);
    EXPECT_EQ(CountOf(text, ": Computer "), size_t(h.computers)) << h.log << "\n" << text.substr(0, 6000);
    EXPECT_EQ(CountOf(text, ": J"), size_t(h.players - 1)) << h.log;
  }
}

}  // namespace
