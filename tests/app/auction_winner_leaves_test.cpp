// The winner of an auction who leaves between the deciding move and the
// hand-over of the block: every machine that stays gives the block back to
// the city at one tick, and a later lease gets it. The host is this process
// (the program's frames, at full speed), with two cityrun guests joined to
// it: the winner, whose command script bids up to 800, and a guest that
// stays and passes. The host bids 600 and passes once the winner has bid
// 700; its logic is held at that tick (its frames, and so its network, run
// on) until it has heard that the winner left, by Quit (the close a signal
// asks for), by kill -9, or dropped once it stops answering. Its removal is
// then applied before the hand-over, on both machines that stay.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cityrun_fixture.h"
#include "app/front_end_wiring.h"
#include "app/game_parts.h"
#include "app/network_game.h"
#include "app/warning_notices.h"
#include "city/blocks.h"
#include "engine/core/console.h"
#include "engine/core/system_settings.h"
#include "engine/recording_renderer.h"
#include "frontend/front_end.h"
#include "in_process_game.h"
#include "input_hand.h"
#include "platform/input.h"
#include "platform/net/enet_transport.h"
#include "script/profiles.h"
#include "session/auction.h"
#include "session/event_queue.h"
#include "session/game_messages.h"
#include "session/player.h"
#include "session/ready_barrier.h"
#include "session/session_state.h"
#include "session/tick_driver.h"
#include "ui/game_requests.h"

namespace {

namespace fs = std::filesystem;

enum class Leaving { kQuits, kKilled, kDropped };
struct Departure {
  Leaving how;
  const char* name;
};
// A failing row is named by its name.
void PrintTo(const Departure& d, std::ostream* os) { *os << d.name; }

constexpr int32_t kWinner = 1, kStayer = 2;  // slots, in the order the guests join
constexpr const char* kBackToCity = "Block 4 goes back to the city at tick ";

// The first line of a log that holds `text`, from `text` on ("" when none).
std::string FirstLine(const std::string& log, const std::string& text) {
  const size_t at = log.find(text);
  return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

// The lines of a log about block 4, its auctions and who left, for a failure.
std::string BlockLines(const std::string& log) {
  std::string out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find("lock 4") != std::string::npos || line.find("has left") != std::string::npos)
      out += line + "\n";
  return out;
}

class AuctionWinnerLeavesTest : public InProcessGameTest, public testing::WithParamInterface<Departure> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenNetworkMachine("auction_winner_leaves", renderer_));
    machines_.OpenMachines();
    machines_.inProcessLines = [this] { return Replies(); };
    g_StartupOptions.fullSpeed = true;
    TheGame().StartFrameTasks();
  }
  void TearDown() override {
    HoldLogicAtTick(0);
    if (HasFailure())
      std::fprintf(stderr, "host:\n%sstayer:\n%swinner:\n%s", BlockLines(Replies()).c_str(),
                   BlockLines(machines_.Read(stayerLog_)).c_str(), BlockLines(machines_.Read(winnerLog_)).c_str());
    ReleaseInputDevices();
    StopShowingWarningsInGame();
    if (RunState().gameRunning) TheGame().EndGame(false, 0);
    TheNetworkGame().End();
    machines_.CloseMachines();  // fails on a machine out of step
    ResetFrontEnd();
    SetFrontEndNetwork(nullptr);
    PlayerProfile() = CPlayerProfile{};
    g_StartupOptions = StartupOptions{};
    GameScheduler().Init();
    CloseGame();
  }

  std::string Replies() const {
    std::string all;
    for (const std::string& line : replies_) all += line + "\n";
    return all;
  }

  // Frames of the host until `done()` holds, for as long as the started
  // programs take on a loaded machine; the stayer ending, the winner ending
  // before it is told to leave, or `wrong()` naming an outcome seen, ends
  // the wait at once.
  testing::AssertionResult PlayUntil(const std::function<bool()>& done, const std::string& what,
                                     const std::function<std::string()>& wrong = nullptr, int seconds = 240) {
    std::string seen;
    auto played = [&] {
      for (int32_t frame = 0; frame < 10; ++frame) {
        if (done()) return true;
        seen = wrong ? wrong() : std::string();
        if (!seen.empty()) return true;
        TheGame().Frame();
      }
      return done();
    };
    auto ended = [&] {
      std::string end = machines_.EndOfWriter(stayerLog_);
      if (end.empty() && !winnerTold_) end = machines_.EndOfWriter(winnerLog_);
      return end;
    };
    testing::AssertionResult result = machines_.WaitUntil(played, seconds, what, ended);
    if (!seen.empty()) return testing::AssertionFailure() << what << ": " << seen;
    return result;
  }

  // A guest's folder with its command script, started and joined to the host.
  pid_t StartGuest(const std::string& name, const std::string& script, fs::path& log) {
    const fs::path folder = machines_.MachineFolder(name);
    std::ofstream(folder / "parameters" / "parameter.prm", std::ios::app) << "\n" << script << "\n";
    log = folder / "run.log";
    return machines_.StartIn(folder, log.string(),
                             {"JOIN", "127.0.0.1", "PORT", std::to_string(machines_.NetworkPort()), "FULLSPEED"});
  }

  // The host for three on the test's port, the winner in the second seat and
  // the stayer in the third; back once the level runs, its box answered.
  void StartTheGame() {
    StartupOptions options;
    options.hostSession = true;
    options.networkPlayers = 3;
    options.port = machines_.NetworkPort();
    ASSERT_TRUE(TheNetworkGame().OpenWith(platform::CreateEnetTransport(), options));
    winner_ = StartGuest("winner", "AUTOBID 800", winnerLog_);
    ASSERT_TRUE(PlayUntil([] { return PlayerTable().SetupRow(kWinner).directPlayId != 0; }, "the winner's seat"));
    StartGuest("stayer", "AUTOBID 0", stayerLog_);
    ASSERT_TRUE(PlayUntil([] { return RunState().gameRunning && !PlayerReadyBarrier().waiting; },
                          "the level's start on every machine"));
    ASSERT_TRUE(PlayUntil([] { return CurrentPrompt().open; }, "the level's opening box"));
    TheGame().Frame();
    hand_.Key(platform::key::kReturn);
    ASSERT_FALSE(CurrentPrompt().open);
  }

  static const CAuction* Room() {
    const CAuction* a = CurrentAuction();
    return a && a->active && a->stage == kStageBidding && !PlayerReadyBarrier().waiting ? a : nullptr;
  }
  // The host's own turn, the price at `price`.
  void WaitForTheHostsTurn(int32_t price) {
    ASSERT_TRUE(PlayUntil([price] { return Room() && Room()->turn == 0 && Room()->price == price; },
                          "the host's turn at " + std::to_string(price), [] {
                            const CAuction* a = CurrentAuction();
                            return a && a->winner >= 0 ? "player " + std::to_string(a->winner + 1) + " won"
                                                       : std::string();
                          }));
  }

  // The host has heard that the winner's machine left: its removal waits
  // for its tick.
  static bool RemovalPosted() {
    const auto& list = EventQueue().LogicList();
    return std::any_of(list.begin(), list.end(), [](const CGameEvent& e) {
      RemovePlayerMsg m;
      return e.kind == kEventDeliverMessage && DecodeMessage(e.message, m) && m.player.value == kWinner;
    });
  }

  // How the winner leaves.
  void Leave(Leaving how) {
    winnerTold_ = true;
    ::kill(winner_, how == Leaving::kQuits ? SIGTERM : how == Leaving::kKilled ? SIGKILL : SIGSTOP);
  }

  TextureRenderer renderer_;
  InputHand hand_{[] { TheGame().Frame(); }};
  StartedMachines machines_;
  fs::path winnerLog_, stayerLog_;
  pid_t winner_ = 0;
  bool winnerTold_ = false;
};

TEST_P(AuctionWinnerLeavesTest, TheBlockGoesBackToTheCityOnEveryMachineThatStays) {
  ASSERT_NO_FATAL_FAILURE(StartTheGame());
  ASSERT_EQ(PlayerTable().Local()->index, 0);
  ExecuteConsoleCommand("AUCTION 4 500");
  ASSERT_NO_FATAL_FAILURE(WaitForTheHostsTurn(500));
  ExecuteConsoleCommand("BID 0 600");
  // The winner bids 700 and the stayer passes.
  ASSERT_NO_FATAL_FAILURE(WaitForTheHostsTurn(700));
  ASSERT_EQ(Room()->leader, kWinner);
  const float winnersMoney = PlayerTable().Get(kWinner)->money;
  // The deciding move: the host's pass. The hand-over comes some ticks after
  // it; the host's logic waits here until it has heard of the departure.
  HoldLogicAtTick(LogicTick());
  ExecuteConsoleCommand("PASS 0");
  ASSERT_EQ(CurrentAuction()->winner, kWinner);
  const uint32_t hammer = LogicTick();
  Leave(GetParam().how);
  ASSERT_TRUE(PlayUntil(RemovalPosted, "the host's word that the winner's machine left", nullptr, 120));
  ASSERT_EQ(LogicTick(), hammer);
  HoldLogicAtTick(0);

  ASSERT_TRUE(PlayUntil([this] { return Replies().find(kBackToCity) != std::string::npos; },
                        "the host's line that block 4 went back to the city", [] {
                          return GetBlock(4)->Owner == kWinner + 1 ? std::string("block 4 went to player 2, who left")
                                                                   : std::string();
                        }));
  const std::string host = Replies();
  const std::string back = FirstLine(host, kBackToCity);
  EXPECT_NE(back.find(": player 2 has left the game"), std::string::npos) << back;
  // Named by its seat's name.
  const std::string left = std::string(PlayerTable().Get(kWinner)->name) + " has left the game at tick ";
  ASSERT_EQ(machines_.CountOf(host, left), 1u) << BlockLines(host);
  EXPECT_LT(host.find(left), host.find(kBackToCity));
  EXPECT_EQ(GetBlock(4)->Owner, 0);
  EXPECT_FLOAT_EQ(PlayerTable().Get(kWinner)->money, winnersMoney);
  // The stayer says the same, tick included.
  ASSERT_TRUE(PlayUntil([&] { return machines_.Read(stayerLog_).find(kBackToCity) != std::string::npos; },
                        "the stayer's line that block 4 went back to the city"));
  EXPECT_EQ(FirstLine(machines_.Read(stayerLog_), kBackToCity), back);

  // A later lease by the host gets it (by auction: the stayer passes).
  ExecuteConsoleCommand("LEASE 4");
  const std::string leased = "Block 4 leased by player 1 for ";
  ASSERT_TRUE(PlayUntil([&] { return Replies().find(leased) != std::string::npos; }, "the host's lease of block 4",
                        [this] {
                          return Replies().find("Lease of block 4: player") != std::string::npos
                                     ? "the lease was refused"
                                     : std::string();
                        },
                        280));
  EXPECT_EQ(GetBlock(4)->Owner, 1);
  const std::string lease = FirstLine(Replies(), leased);
  ASSERT_TRUE(PlayUntil([&] { return machines_.Read(stayerLog_).find(leased) != std::string::npos; },
                        "the stayer's line of the lease"));
  EXPECT_EQ(FirstLine(machines_.Read(stayerLog_), leased), lease);
}

INSTANTIATE_TEST_SUITE_P(Leavers, AuctionWinnerLeavesTest,
                         testing::Values(Departure{Leaving::kQuits, "Quits"}, Departure{Leaving::kKilled, "Killed"},
                                         Departure{Leaving::kDropped, "Dropped"}),
                         [](const testing::TestParamInfo<Departure>& info) { return std::string(info.param.name); });

}  // namespace
