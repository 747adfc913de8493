// Every turn of an auction shows its buttons and its clock to the player
// whose turn it is, and a move made while that player's own clock shows time
// counts on every machine. A single player bids by clicks through six
// auctions in a row against one to five rivals. In a network game the guest
// is this process, a cityrun of the test's with the game's frames, panels and
// window input; the host is a cityrun of its own (HOST ... FULLSPEED) whose
// command script puts the blocks up and bids for its player, and whose log
// holds every auction move it applied. The guest bids at every turn it is
// given through several auctions; stopped for a few seconds in its turn (no
// frame runs: no logic, no network), it still bids with the seconds its own
// clock shows; left alone, it is pulled out once, when its own clock reaches
// 0. A guest that fell behind its host catches up. No machine may say it is
// out of sync.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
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
#include "frontend/network_pages.h"
#include "in_process_game.h"
#include "input_hand.h"
#include "panels/auction_panels.h"
#include "panels/hud_panels.h"
#include "platform/input.h"
#include "platform/net/enet_transport.h"
#include "script/profiles.h"
#include "session/auction.h"
#include "session/chat_log.h"
#include "session/player.h"
#include "session/ready_barrier.h"
#include "session/session_state.h"
#include "session/tick_driver.h"
#include "ui/buttons.h"
#include "ui/game_requests.h"
#include "ui/text_rect.h"

namespace {

namespace fs = std::filesystem;

std::string Text(const CTextRect& t) {
  std::string all;
  for (int32_t line = 0; line < t.LineCount(); ++line) all += (all.empty() ? "" : " ") + t.LineText(line);
  return all;
}

std::string Money(int32_t amount) { return "$" + std::to_string(amount); }

// A machine's auction moves, and who left or was waited for and when: the
// story of a failure.
std::string AuctionLines(const std::string& log) {
  std::string out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    for (const char* word : {"uction", "leased", "bids", "passes", "left the game", "leaves the game", "aiting for"})
      if (line.find(word) != std::string::npos) {
        out += line + "\n";
        break;
      }
  return out;
}

class AuctionTurnsTest : public InProcessGameTest {
 protected:
  void SetUp() override {
    // The whole of the game's data: the guest plays in step with a real host,
    // whose city is built from it.
    ASSERT_NO_FATAL_FAILURE(OpenNetworkMachine("auction_turns", renderer_));
    machines_.OpenMachines();
    machines_.inProcessLines = [this] {
      std::string all;
      for (const std::string& line : replies_) all += line + "\n";
      return all;
    };
  }
  void TearDown() override {
    if (InputHand::Sink() != nullptr) InputHand::Sink()->OnMouseButtons(0);
    ReleaseInputDevices();
    StopShowingWarningsInGame();
    if (RunState().gameRunning) TheGame().EndGame(false, 0);
    TheNetworkGame().End();
    // A failure's story: each machine's auction lines.
    if (HasFailure() && !hostLog_.empty()) {
      std::string lines = "host:\n" + AuctionLines(machines_.Read(hostLog_)) + "guest:\n";
      for (const std::string& r : replies_) lines += AuctionLines(r);
      std::fprintf(stderr, "%s", lines.substr(0, 30000).c_str());
    }
    machines_.CloseMachines();  // fails on a machine out of step
    ResetFrontEnd();
    SetFrontEndNetwork(nullptr);
    PlayerProfile() = CPlayerProfile{};
    g_StartupOptions = StartupOptions{};
    GameScheduler().Init();
    CloseGame();
  }

  // The program's frame tasks, at full speed (every frame 39 ms of logic)
  // or at the game's pace.
  static void StartFrames(bool fullSpeed) {
    g_StartupOptions.fullSpeed = fullSpeed;
    TheGame().StartFrameTasks();
  }

  // One frame of this machine: the program's whole frame (network, logic,
  // interface); a frame for the hand, too.
  void Pass() {
    TheGame().Frame();
    if (!hostLog_.empty() && ++framesSinceRead_ >= 10) ReadHost();
  }
  void ReadHost() {
    framesSinceRead_ = 0;
    host_ = machines_.Read(hostLog_);
  }

  // This machine's frames until `done()` holds; a wrong outcome seen
  // (`wrong()` says what) ends the wait at once, and so does a host that ended.
  testing::AssertionResult PlayUntil(const std::function<bool()>& done, const std::string& what,
                                     const std::function<std::string()>& wrong = nullptr,
                                     int seconds = 120) {
    std::string seen;
    auto played = [&] {
      for (int32_t frame = 0; frame < 10; ++frame) {
        if (done()) return true;
        seen = wrong ? wrong() : std::string();
        if (!seen.empty()) return true;
        Pass();
      }
      return done();
    };
    const auto ended = [&] { return hostLog_.empty() ? std::string() : machines_.EndOfWriter(hostLog_); };
    testing::AssertionResult result = machines_.WaitUntil(played, seconds, what, ended);
    if (!seen.empty()) return testing::AssertionFailure() << what << ": " << seen;
    return result;
  }

  // The opening box of the level, answered with Return as a player does.
  void AnswerTheLevelsBox() {
    ASSERT_TRUE(PlayUntil([] { return CurrentPrompt().open; }, "the level's opening box"));
    Pass();
    hand_.Key(platform::key::kReturn);
    ASSERT_FALSE(CurrentPrompt().open);
  }

  // A host (a cityrun of its own, at full speed unless told) running
  // `script`, and this machine joined to it as its guest; with more than two
  // players, `seated` starts the others once this machine has the second seat.
  void JoinAHost(const std::string& script, bool fullSpeed = true, int32_t players = 2,
                 const std::function<void()>& seated = nullptr) {
    // This machine starts at full speed either way: a frame is then an
    // interface frame, as the hand counts them.
    const fs::path folder = machines_.MachineFolder("host");
    std::ofstream(folder / "parameters" / "parameter.prm", std::ios::app) << "\n" << script << "\n";
    hostLog_ = folder / "run.log";
    std::vector<std::string> args{"HOST", "PORT", std::to_string(machines_.NetworkPort()), "PLAYERS",
                                  std::to_string(players)};
    if (fullSpeed) args.push_back("FULLSPEED");
    machines_.StartIn(folder, hostLog_.string(), args);
    ASSERT_TRUE(machines_.WaitForText(hostLog_, "Hosting the network game", 300)) << machines_.Read(hostLog_);
    StartFrames(true);
    StartupOptions options;
    options.networkStart = true;
    options.port = machines_.NetworkPort();
    std::snprintf(options.hostAddress, sizeof options.hostAddress, "127.0.0.1");
    ASSERT_TRUE(TheNetworkGame().OpenWith(platform::CreateEnetTransport(), options));
    if (seated) {
      // Welcomed: the host has seated this machine (in the order machines join).
      ASSERT_TRUE(PlayUntil([] { return Session().localDirectPlayId != 0 && Session().hostDirectPlayId != 0; },
                            "the host's welcome"));
      seated();
    }
    ASSERT_TRUE(PlayUntil([] { return RunState().gameRunning && !PlayerReadyBarrier().waiting; },
                          "the level's start on both machines"))
        << machines_.Read(hostLog_);
    ASSERT_NO_FATAL_FAILURE(AnswerTheLevelsBox());
  }

  static CAuctionBidPanel& Bid() { return HudPanels().auctionBid; }
  static int32_t Me() { return PlayerTable().Local()->index; }
  static std::string Name(int32_t player) { return PlayerTable().Get(player)->name; }
  static const CAuction* Room() {
    const CAuction* a = CurrentAuction();
    return a && a->active ? a : nullptr;
  }
  // The buttons and the clock, as drawn for the player.
  static bool ButtonsUp() { return Bid().buttons[0]->visible && Bid().buttons[4]->visible && HudPanels().auctionTimer.open; }
  static std::string Tag(int32_t player) { return Text(Bid().status[size_t(player)]); }
  static std::string TopLine() { return Text(HudPanels().auctionTop.bidText); }
  // Our turn two seconds in without the buttons and the clock, unless we
  // have moved in it: then they stay down until our move arrives, which on
  // a machine trailing its host may take a while of our own clock.
  static std::string OursWithoutButtons(int32_t me) {
    const CAuction* a = Room();
    const bool moved = Bid().actedTurn == CAuctionBidPanel::Turn{AuctionSerial(), AuctionTurnSerial()};
    if (a == nullptr || a->turn != me || moved || AuctionTurnCountdown() >= kAuctionTurnTime - 100 || ButtonsUp())
      return std::string();
    return "the turn is ours for two seconds (tag \"" + Tag(me) + "\") with no buttons or clock";
  }
  // The seconds the clock shows (-1 when it shows none).
  static int32_t ClockShows() {
    int32_t seconds = -1;
    const std::string text = Text(HudPanels().auctionTimer.timerText);
    return std::sscanf(text.c_str(), "%d", &seconds) == 1 ? seconds : -1;
  }
  void Press(int32_t button) {
    const CWidget* b = Bid().buttons[size_t(button)];
    const UIRect r = MovedRect(b->Rect(), b->OwnerModel());
    hand_.ClickAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  }

  // The room of `block` open on this machine.
  void WaitForTheRoom(int32_t block) {
    ASSERT_TRUE(PlayUntil([block] { return Room() && Room()->block.value == block && !PlayerReadyBarrier().waiting; },
                          "the room of block " + std::to_string(block), {}, 240));
  }

  // This player's turn, with its buttons and clock (or the winner known);
  // a turn of ours that passes on, or a pull-out, without them fails at once.
  void WaitForMyTurn(const std::string& what) {
    const int32_t me = Me();
    const auto done = [] { return ButtonsUp() || (Room() && Room()->winner >= 0); };
    ASSERT_TRUE(PlayUntil(done, what + ": the buttons and the clock", [me] {
      const CAuction* a = Room();
      if (a == nullptr) return std::string("the room closed");
      if (a->rows[me].pulledOut) return "pulled out without buttons (tag \"" + Tag(me) + "\")";
      return OursWithoutButtons(me);
    }));
  }

  // +$50 at this player's turn; back once this machine shows the bid on
  // the top line and on our tag (or has applied it and the host has
  // already answered it).
  void BidFifty(const std::string& what) {
    const int32_t me = Me();
    const int32_t amount = Room()->price + 50;
    const int32_t turn = AuctionTurnSerial();
    const std::string ours = "Leading bid " + Money(amount) + " by " + Name(me);
    Press(0);
    bool shown = false;
    ASSERT_TRUE(PlayUntil(
        [&] {
          const CAuction* a = Room();
          shown = TopLine() == ours && (Tag(me) == Money(amount) || Tag(me) == "Winner");
          return shown || (a && a->rows[me].lastBid == amount && a->leader != me);
        },
        what + ": the bid of " + Money(amount) + " on the top line and our tag",
        [me] { return Room() && Room()->rows[me].pulledOut ? "pulled out" : std::string(); }))
        << "top line \"" << TopLine() << "\", tag \"" << Tag(me) << "\"";
    bids_.push_back({turn, amount});
  }

  // The host's log says `line` (this machine plays on meanwhile: one that
  // stops answering is dropped).
  testing::AssertionResult HostSays(const std::string& line) {
    return PlayUntil(
        [&] {
          ReadHost();
          return host_.find(line) != std::string::npos;
        },
        "the host's line \"" + line + "\"", nullptr, 60);
  }

  TextureRenderer renderer_;
  InputHand hand_{[this] { Pass(); }};
  StartedMachines machines_;
  fs::path hostLog_;
  std::string host_;
  int32_t framesSinceRead_ = 0;
  struct MadeBid {
    int32_t turn, amount;
  };
  std::vector<MadeBid> bids_;
};

// The host puts up the city's blocks at once (the later ones wait their
// turn) and raises by 100 up to a limit for each, then passes. The guest
// raises by 50 at every turn it is given, so it wins each, its turns at
// serials 3; 3 and 5; 3, 5 and 7: a turn of a later auction has the number
// of one the guest moved in before.
TEST_F(AuctionTurnsTest, TheGuestHasItsButtonsAtEveryTurnOfEveryAuction) {
  struct Sale {
    int32_t block, hostLimit, price;
  };
  const Sale sales[] = {{4, 600, 650}, {6, 800, 800}, {7, 1000, 950}};
  std::string script;
  for (const Sale& s : sales)
    script += "AUTOBID " + std::to_string(s.hostLimit) + " " + std::to_string(s.block) + "\n";
  for (const Sale& s : sales) script += "WHEN TICK 60 AUCTION " + std::to_string(s.block) + " 500\n";
  ASSERT_NO_FATAL_FAILURE(JoinAHost(script));
  const int32_t me = Me();
  ASSERT_EQ(me, 1);
  float money = PlayerTable().Get(me)->money;
  const float hostMoney = PlayerTable().Get(0)->money;
  for (const Sale& s : sales) {
    const std::string what = "block " + std::to_string(s.block);
    ASSERT_NO_FATAL_FAILURE(WaitForTheRoom(s.block));
    bids_.clear();
    while (Room() && Room()->winner < 0) {
      ASSERT_NO_FATAL_FAILURE(WaitForMyTurn(what));
      if (Room()->winner >= 0) break;
      ASSERT_NO_FATAL_FAILURE(BidFifty(what));
    }
    ASSERT_TRUE(PlayUntil([me] { return Room() && Room()->winner == me && Tag(me) == "Winner"; }, what + ": the win"))
        << "tag \"" << Tag(me) << "\", top line \"" << TopLine() << "\"";
    EXPECT_EQ(TopLine(), "Leading bid " + Money(s.price) + " by " + Name(me)) << what;
    for (const MadeBid& b : bids_)
      EXPECT_TRUE(HostSays("Auction of block " + std::to_string(s.block) + ", turn " + std::to_string(b.turn) +
                           ": player 2 bids " + std::to_string(b.amount)))
          << what;
    ASSERT_TRUE(PlayUntil([&] { return GetBlock(s.block)->Owner == me + 1; }, what + ": the lease"));
    EXPECT_TRUE(HostSays("Block " + std::to_string(s.block) + " leased by player 2 for " + std::to_string(s.price)));
    money -= float(s.price);
    EXPECT_FLOAT_EQ(PlayerTable().Get(me)->money, money) << what;
    EXPECT_FLOAT_EQ(PlayerTable().Get(0)->money, hostMoney) << what;
  }
}

// The host raises by 100 up to 900 for block 8, then 600 alone for block 9.
// Block 8: at each of its three turns the guest stops (no frame for 3.5 s,
// as a machine the system stopped: the host hears nothing and plays on)
// when its clock shows 9, 7 and 5 s, and bids once its clock shows 5 s or
// less, with a second or more still on it: every bid counts on both
// machines. Block 9: the guest lets its clock run. It stays in while its
// clock shows time, on both machines; when its clock reaches 0 it is pulled
// out, once, on both machines, and the clock does not start again.
TEST_F(AuctionTurnsTest, AGuestIsPulledOutByItsOwnClockAloneAndAMoveInItsTimeCounts) {
  ASSERT_NO_FATAL_FAILURE(JoinAHost("AUTOBID 900 8\nAUTOBID 600 9\nWHEN TICK 60 AUCTION 8 500\nWHEN TICK 60 AUCTION 9 500"));
  const int32_t me = Me();
  ASSERT_NO_FATAL_FAILURE(WaitForTheRoom(8));
  for (const int32_t stopAt : {9, 7, 5}) {
    const std::string what = "block 8, stopped at " + std::to_string(stopAt) + " s";
    ASSERT_NO_FATAL_FAILURE(WaitForMyTurn(what));
    ASSERT_LT(Room()->winner, 0) << what;
    ASSERT_TRUE(PlayUntil([stopAt] { return ButtonsUp() && ClockShows() <= stopAt; }, what + ": the clock",
                          [me] { return ButtonsUp() ? std::string() : "the buttons went (tag \"" + Tag(me) + "\")"; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    ASSERT_TRUE(PlayUntil([] { return ButtonsUp() && ClockShows() <= 5; }, what + ": 5 s on the clock after the stop",
                          [me] { return ButtonsUp() ? std::string() : "the buttons went (tag \"" + Tag(me) + "\")"; }));
    ASSERT_GE(ClockShows(), 1) << what;
    ASSERT_NO_FATAL_FAILURE(BidFifty(what));
    EXPECT_TRUE(HostSays("Auction of block 8, turn " + std::to_string(bids_.back().turn) + ": player 2 bids " +
                         std::to_string(bids_.back().amount)))
        << what;
  }
  ASSERT_TRUE(PlayUntil([me] { return Room() && Room()->winner == me && Tag(me) == "Winner"; }, "block 8: the win"));
  EXPECT_TRUE(HostSays("Block 8 leased by player 2 for 950"));

  ASSERT_NO_FATAL_FAILURE(WaitForTheRoom(9));
  ASSERT_NO_FATAL_FAILURE(WaitForMyTurn("block 9"));
  ASSERT_LT(Room()->winner, 0);
  const std::string pulledOut = "Auction of block 9, turn " + std::to_string(AuctionTurnSerial()) + ": player 2 is pulled out";
  // Until our clock reaches 0 we are in, here and on the host.
  ASSERT_TRUE(PlayUntil([] { return AuctionTurnCountdown() == 0; }, "block 9: our clock at 0", [&] {
    ReadHost();
    if (host_.find(pulledOut) != std::string::npos)
      return "the host pulled us out with " + std::to_string(AuctionTurnCountdown()) + " fiftieths on our clock";
    if (Room() && Room()->rows[me].pulledOut) return std::string("pulled out before our clock reached 0");
    return std::string();
  }));
  EXPECT_LE(ClockShows(), 1);  // its last second, read as 1 until the time is over
  ASSERT_TRUE(PlayUntil([me] { return Room() && Room()->rows[me].pulledOut && Tag(me) == "Pulled out"; },
                        "block 9: pulled out here", [] {
                          return AuctionTurnCountdown() > 0 ? "the clock started again" : std::string();
                        }, 20));
  EXPECT_TRUE(HostSays(pulledOut));
  EXPECT_TRUE(HostSays("Block 9 leased by player 1 for 600"));
  EXPECT_EQ(machines_.CountOf(host_, pulledOut), 1u);
  EXPECT_TRUE(PlayUntil([] { return GetBlock(9)->Owner == 1; }, "block 9's lease to the host"));
}

// At the game's pace, a guest stopped for four seconds trails its host by
// some seconds of logic; it runs faster until it is back within a second.
// Faster is measured in its own frames: one of the game's pace runs a tick
// of logic at most, one catching up several. A busy machine slows the host
// too, and a guest may come back to it by itself, but never so.
TEST_F(AuctionTurnsTest, AGuestThatFellBehindItsHostCatchesUp) {
  ASSERT_NO_FATAL_FAILURE(JoinAHost("", false));
  GameScheduler().SetFixedPace(false);  // the level's box answered, the game's pace
  const auto start = started_programs::Clock::now();
  ASSERT_TRUE(PlayUntil([&] { return started_programs::Clock::now() - start > std::chrono::seconds(2); }, "two seconds of play"));
  EXPECT_LE(TicksBehindHost(), kCatchUpLag);
  std::this_thread::sleep_for(std::chrono::seconds(4));
  ASSERT_TRUE(PlayUntil([] { return TicksBehindHost() > kCatchUpLag; }, "the host's grants after the stop", nullptr, 20));
  uint32_t mostInAFrame = 0;
  const auto caughtUp = [&] {
    if (TicksBehindHost() <= kCatchUpLag) return true;
    const uint32_t before = LogicTick();
    Pass();
    mostInAFrame = std::max(mostInAFrame, LogicTick() - before);
    return false;
  };
  ASSERT_TRUE(machines_.WaitUntil(caughtUp, 30, "back within a second of the host",
                                  [this] { return machines_.EndOfWriter(hostLog_); }))
      << TicksBehindHost() << " ticks behind";
  EXPECT_GT(mostInAFrame, 1u) << "it never ran faster than the game's pace while behind";
}

// A guest's bid that its host judges beyond the guest's means (here one
// posted for more than the guest can pay, as a panel whose view of the money
// was a moment old would) is refused on both machines, in one line of the
// auction's moves, and told to its player, whose buttons and clock come
// back: a bid it can pay then counts.
TEST_F(AuctionTurnsTest, ABidTheHostCannotTakeIsRefusedOnBothMachinesAndToldToItsPlayer) {
  ASSERT_NO_FATAL_FAILURE(JoinAHost("AUTOBID 600 4\nWHEN TICK 60 AUCTION 4 24000"));
  const int32_t me = Me();
  ASSERT_NO_FATAL_FAILURE(WaitForTheRoom(4));
  ASSERT_NO_FATAL_FAILURE(WaitForMyTurn("block 4"));
  const int32_t beyond = int32_t(PlayerTable().Get(me)->money + kCreditAllowance) + 50;
  ASSERT_GT(beyond, Room()->price);
  const std::string refused = "Auction of block 4, turn " + std::to_string(AuctionTurnSerial()) + ": player 2 has a bid of " +
                              std::to_string(beyond) + " refused";
  ChatLog().Clear();
  ASSERT_TRUE(PostAuctionBid(me, beyond));
  Bid().actedTurn = {AuctionSerial(), AuctionTurnSerial()};  // as the panel does once it has posted
  ASSERT_TRUE(PlayUntil([] { return ChatLog().LiveCount() > 0; }, "the refusal told here"));
  EXPECT_STREQ(ChatLog().Line(0).text, ("Your bid of $" + std::to_string(beyond) +
                                        " was refused: you cannot pay it, so it does not count.").c_str());
  ASSERT_TRUE(PlayUntil([] { return ButtonsUp(); }, "the buttons and the clock back"));
  EXPECT_GE(ClockShows(), 1);
  EXPECT_TRUE(HostSays(refused));
  std::string ours;
  for (const std::string& r : replies_) ours += r + "\n";
  EXPECT_NE(ours.find(refused), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(BidFifty("a bid it can pay"));
  ASSERT_TRUE(PlayUntil([me] { return Room() && Room()->winner == me; }, "the win"));
  EXPECT_TRUE(HostSays("Block 4 leased by player 2 for 24050"));
}

// How a guest leaves the game in the auction room: dropped by its host after
// it stopped answering, by Quit (the close a signal asks for, as the window's
// close box does), or killed.
enum class Leaving { kStopped, kQuits, kKilled };
struct Departure {
  bool onItsTurn;
  Leaving how;
  const char* name;
};

// Three machines: the host (AUTOBID up to 800: it moves the moment its turn
// comes), this machine in the second seat, and in the third a cityrun guest
// that never moves (its logic held once the room is open). The third guest leaves in its own turn or in ours, and
// around its departure this machine trails its host (a frame a quarter
// second), so that the host's moves after the departure reach it before it
// has reached the departure's tick; in ours it bids while trailing. Every
// machine runs the auction through the same moves in the same order, this
// machine has each of its turns with its buttons and clock, nobody is pulled
// out by a clock, and this machine wins at 800 on every machine.
class AuctionDepartureTest : public AuctionTurnsTest, public testing::WithParamInterface<Departure> {
 protected:
  static constexpr int32_t kLeaver = 2;

  void TearDown() override {
    if (HasFailure() && !leaverLog_.empty())
      std::fprintf(stderr, "third guest:\n%s", AuctionLines(machines_.Read(leaverLog_)).c_str());
    AuctionTurnsTest::TearDown();
  }
  fs::path leaverLog_;

  // This machine's frames, one a quarter second, until `done()` holds.
  testing::AssertionResult TrailUntil(const std::function<bool()>& done, const std::string& what) {
    auto slow = [&] {
      if (done()) return true;
      Pass();
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      return done();
    };
    return machines_.WaitUntil(slow, 60, what, [this] { return machines_.EndOfWriter(hostLog_); });
  }

  // The auction moves a machine logged, in its order.
  static std::vector<std::string> Moves(const std::string& log) {
    std::vector<std::string> moves;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
      if (const size_t at = line.find("Auction of block 4, turn "); at != std::string::npos)
        moves.push_back(line.substr(at));
    return moves;
  }
  std::vector<std::string> OurMoves() const {
    std::string all;
    for (const std::string& r : replies_) all += r + "\n";
    return Moves(all);
  }

  // Our turn with its buttons and clock; the host pulling anybody out by a
  // clock (ours never ran out: we move at once) ends the wait at once.
  void WaitForOurTurn(const std::string& what) {
    const int32_t me = Me();
    ASSERT_TRUE(PlayUntil([] { return ButtonsUp() || (Room() && Room()->winner >= 0); }, what, [&] {
      ReadHost();
      if (const size_t at = host_.find("is pulled out by the clock"); at != std::string::npos)
        return "the host says \"" + host_.substr(host_.rfind('\n', at) + 1, host_.find('\n', at) - host_.rfind('\n', at) - 1) + "\"";
      const CAuction* a = Room();
      if (a == nullptr) return std::string("the room closed");
      return OursWithoutButtons(me);
    }));
  }
};

TEST_P(AuctionDepartureTest, EveryMachineRunsTheAuctionThroughTheSameMoves) {
  const Departure d = GetParam();
  fs::path& leaverLog = leaverLog_;
  pid_t leaver = 0;
  ASSERT_NO_FATAL_FAILURE(JoinAHost("AUTOBID 800 4\nWHEN TICK 60 AUCTION 4 500", true, 3, [&] {
    const fs::path folder = machines_.MachineFolder("leaver");
    // Its logic stops soon after the room opens (at tick 3110: the opening
    // comes 3,000 ticks after the request, each a delivery lead on): its
    // turn's clock never runs, and the turn stays its own until it leaves.
    std::ofstream(folder / "parameters" / "parameter.prm", std::ios::app) << "\nHOLD 3200\n";
    leaverLog = folder / "run.log";
    leaver = machines_.StartIn(folder, leaverLog.string(),
                               {"JOIN", "127.0.0.1", "PORT", std::to_string(machines_.NetworkPort()), "FULLSPEED"});
  }));
  const int32_t me = Me();
  ASSERT_EQ(me, 1);
  ASSERT_NO_FATAL_FAILURE(WaitForTheRoom(4));
  ASSERT_NO_FATAL_FAILURE(WaitForOurTurn("our first turn"));
  if (d.onItsTurn) {
    ASSERT_NO_FATAL_FAILURE(BidFifty("our first bid"));
    ASSERT_TRUE(PlayUntil([] { return Room() && Room()->turn == kLeaver; }, "the third guest's turn"));
  }
  ::kill(leaver, d.how == Leaving::kStopped ? SIGSTOP : d.how == Leaving::kQuits ? SIGTERM : SIGKILL);
  ASSERT_TRUE(TrailUntil([&] {
    ReadHost();
    return host_.find("has left the game at tick") != std::string::npos;
  }, "the host's word that the third guest left"));
  if (!d.onItsTurn) {
    // Our turn still runs (its clock counts our own ticks): a move made now,
    // while we trail, counts.
    ASSERT_TRUE(ButtonsUp()) << "tag \"" << Tag(me) << "\"";
    Press(0);
  }
  const auto trailed = started_programs::Clock::now() + std::chrono::milliseconds(1500);
  ASSERT_TRUE(TrailUntil([&] { return started_programs::Clock::now() > trailed; }, "a second and a half behind"));
  while (Room() && Room()->winner < 0) {
    ASSERT_NO_FATAL_FAILURE(WaitForOurTurn("our turn after the departure"));
    if (Room()->winner >= 0) break;
    ASSERT_NO_FATAL_FAILURE(BidFifty("a bid after the departure"));
  }
  ASSERT_TRUE(PlayUntil([me] { return Room() && Room()->winner == me && Tag(me) == "Winner"; }, "the win"))
      << "top line \"" << TopLine() << "\"";
  EXPECT_TRUE(HostSays("Block 4 leased by player 2 for 800"));
  ASSERT_TRUE(PlayUntil([me] { return GetBlock(4)->Owner == me + 1; }, "the lease here"));
  ReadHost();
  const std::vector<std::string> host = Moves(host_), ours = OurMoves(), its = Moves(machines_.Read(leaverLog));
  EXPECT_EQ(ours, host);
  ASSERT_LE(its.size(), host.size());
  EXPECT_TRUE(std::equal(its.begin(), its.end(), host.begin())) << "the leaver's moves are not the host's first ones";
  EXPECT_NE(host_.find(": player 3 pulls out"), std::string::npos);
  EXPECT_EQ(host_.find("pulled out by the clock"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Leavers, AuctionDepartureTest,
    testing::Values(Departure{true, Leaving::kStopped, "StoppedInItsTurn"}, Departure{true, Leaving::kQuits, "QuitsInItsTurn"},
                    Departure{true, Leaving::kKilled, "KilledInItsTurn"}, Departure{false, Leaving::kStopped, "StoppedInOurs"},
                    Departure{false, Leaving::kQuits, "QuitsInOurs"}, Departure{false, Leaving::kKilled, "KilledInOurs"}),
    [](const testing::TestParamInfo<Departure>& info) { return std::string(info.param.name); });

// A single player against one to five rivals, six auctions in a row, bids
// +$50 by a click at every turn up to $800 and passes after: every turn of
// every auction shows the buttons and the clock.
class SinglePlayerAuctionsTest : public AuctionTurnsTest, public testing::WithParamInterface<int32_t> {};

TEST_P(SinglePlayerAuctionsTest, EveryTurnShowsItsButtons) {
  StartFrames(true);
  FillDefaultPlayerSetup();
  g_StartupOptions.computers = GetParam();
  SeatCommandLineComputers();
  TheGame().NewGame(&FreePlayLevel());
  ASSERT_TRUE(RunState().gameRunning);
  ASSERT_NO_FATAL_FAILURE(AnswerTheLevelsBox());
  const int32_t me = Me();
  int32_t turns = 0;
  for (const int32_t block : {3, 4, 6, 7, 8, 9}) {
    const std::string what = "block " + std::to_string(block);
    ExecuteConsoleCommand(("AUCTION " + std::to_string(block) + " 500").c_str());
    ASSERT_NO_FATAL_FAILURE(WaitForTheRoom(block));
    while (Room()) {
      ASSERT_TRUE(PlayUntil([] { return !Room() || ButtonsUp(); }, what + ": our turn or the end", [me] {
        const CAuction* a = Room();
        return a && a->winner < 0 && !a->rows[me].pulledOut ? OursWithoutButtons(me) : std::string();
      }, 240));
      if (!Room()) break;
      ++turns;
      Press(Room()->price + 50 <= 800 ? 0 : 4);
      ASSERT_FALSE(ButtonsUp()) << what << ": the buttons stay after a move";
    }
  }
  EXPECT_GE(turns, 6);
}

INSTANTIATE_TEST_SUITE_P(Rivals, SinglePlayerAuctionsTest, testing::Values(1, 3, 5));

}  // namespace
