// A single player's input in the auction room, through the program's frame
// and its window input: the console opens over the room and the auction's
// moves typed into it count; a click on a raise made while the screen
// still shows the turn's last second with the buttons counts, however many
// logic ticks a busy machine runs between that frame and the pass that reads
// the click, and however slowly the next frame reaches the screen; and
// Escape opens the in-game menu, tapped or held.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/game_parts.h"
#include "app/interface_wiring.h"
#include "app/warning_notices.h"
#include "drawn_names.h"
#include "engine/core/console.h"
#include "engine/core/system_settings.h"
#include "engine/recording_renderer.h"
#include "engine/render/renderer.h"
#include "frontend/front_end.h"
#include "in_process_game.h"
#include "input_hand.h"
#include "panels/auction_panels.h"
#include "panels/hud_panels.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "session/auction.h"
#include "session/player.h"
#include "started_programs.h"
#include "ui/buttons.h"
#include "ui/glyph_batcher.h"
#include "ui/text_rect.h"
#include "ui/ui_services.h"
#include "visuals/overlay/frame_draw.h"

namespace {

constexpr uint8_t kConsoleKey = 0x29;

// Frames that reach the screen when the test says: its presentation runs
// what the test does meanwhile.
class HeldPresentRenderer : public GlyphRecorder {
 public:
  void Present() override {
    if (onPresent) onPresent();
  }
  std::function<void()> onPresent;
};

class AuctionRoomInputTest : public InProcessGameTest {
 protected:
  void SetUp() override {
    // The program's panels in its frame's overlay, as its Prepare attaches them.
    ASSERT_NO_FATAL_FAILURE(OpenNetworkMachine("auction_room_input", renderer_, true));
    g_StartupOptions.fullSpeed = true;  // every frame 39 ms of the game's time
    TheGame().StartFrameTasks();
  }
  void TearDown() override {
    if (InputHand::Sink() != nullptr) InputHand::Sink()->OnMouseButtons(0);
    ReleaseInputDevices();
    StopShowingWarningsInGame();
    if (RunState().gameRunning) TheGame().EndGame(false, 0);
    PlayerProfile() = CPlayerProfile{};
    g_StartupOptions = StartupOptions{};
    GameScheduler().Init();
    SetInterfacePanels(nullptr);
    SetScreenModePanels(nullptr);
    CloseGame();
  }

  void Pass() { TheGame().Frame(); }
  testing::AssertionResult PlayUntil(const std::function<bool()>& done, const std::string& what) {
    return started_programs::WaitWithin(
        240, what,
        [&] {
          for (int32_t n = 0; n < 20 && !done(); ++n) Pass();
          return done();
        },
        [] { return std::string(); });
  }

  // A single player against one computer, the level's box answered, and
  // the room of block 3 open at the player's turn with its buttons up.
  void RoomAtOurTurn() {
    FillDefaultPlayerSetup();
    g_StartupOptions.computers = 1;
    SeatCommandLineComputers();
    TheGame().NewGame(&FreePlayLevel());
    ASSERT_TRUE(RunState().gameRunning);
    ASSERT_TRUE(PlayUntil([] { return CurrentPrompt().open; }, "the level's opening box"));
    Pass();
    hand_.Key(platform::key::kReturn);
    ASSERT_FALSE(CurrentPrompt().open);
    ExecuteConsoleCommand("AUCTION 3 500");
    ASSERT_TRUE(PlayUntil([] { return GetScreenMode() == kScreenAuction && ButtonsUp(); }, "our turn in the room"));
    ASSERT_EQ(CurrentAuction()->turn, Me());
  }

  static CAuctionBidPanel& Bid() { return HudPanels().auctionBid; }
  static int32_t Me() { return PlayerTable().Local()->index; }
  static bool ButtonsUp() {
    return Bid().buttons[kBidPlus50]->visible && Bid().buttons[kBidPullOut]->visible && HudPanels().auctionTimer.open;
  }
  static std::string ClockText() {
    const CTextRect& t = HudPanels().auctionTimer.timerText;
    return t.LineCount() > 0 ? t.LineText(0) : std::string();
  }
  bool Said(const std::string& text) const {
    return std::any_of(replies_.begin(), replies_.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  std::string Replies() const {
    std::string all;
    for (const std::string& line : replies_) all += line + "\n";
    return all;
  }
  // The glyphs the program's next frame draws inside `area`.
  static int32_t GlyphsDrawnIn(const UIRect& area) {
    GlyphRecorder frame;
    CRenderer* before = GetRenderer();
    CRenderer* beforeUi = Ui().renderer;
    const int32_t drawing = RunState().drawingEnabled;
    SetRenderer(&frame);
    Ui().renderer = &frame;
    RunState().drawingEnabled = 1;
    EXPECT_TRUE(DrawFrame()) << "the frame was not drawn";
    FlushGlyphBatches();
    RunState().drawingEnabled = drawing;
    Ui().renderer = beforeUi;
    SetRenderer(before);
    return int32_t(std::count_if(frame.glyphs.begin(), frame.glyphs.end(), [&](const DrawnGlyph& g) {
      return g.rect.x1 >= area.x1 && g.rect.x2 <= area.x2 && g.rect.y1 >= area.y1 && g.rect.y2 <= area.y2;
    }));
  }

  // The pointer resting on +$50 and the turn at its last ticks (`ticks`
  // fiftieths of its clock left), the buttons and "1 second" on screen:
  // the bid a click on +$50 makes.
  int32_t LastSecondOnTheRaise(int32_t ticks) {
    const CWidget* raise = Bid().buttons[kBidPlus50];
    const UIRect r = MovedRect(raise->Rect(), raise->OwnerModel());
    hand_.MoveTo((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    EXPECT_TRUE(PlayUntil([ticks] { return AuctionTurnCountdown() <= ticks; }, "the turn's last ticks"));
    EXPECT_TRUE(ButtonsUp());
    EXPECT_EQ(ClockText(), "1 second");
    return CurrentAuction()->price + 50;
  }
  // The button let go in the next pass: the click made `bid`, and the clock
  // pulled nobody out.
  void ReleaseAndExpectTheBid(int32_t bid) {
    InputHand::Sink()->OnMouseButtons(0);
    Pass();
    EXPECT_TRUE(Said("player 1 bids " + std::to_string(bid))) << Replies();
    EXPECT_FALSE(Said("pulled out by the clock")) << Replies();
    EXPECT_FALSE(ButtonsUp());
  }

  TextureRenderer renderer_;
  InputHand hand_{[this] { Pass(); }};
};

// The console's key opens it over the room, where it is drawn over the
// room's panels; a move typed into it is the player's move in the auction.
TEST_F(AuctionRoomInputTest, TheConsoleOpensInTheRoomAndTakesTheAuctionsMoves) {
  ASSERT_NO_FATAL_FAILURE(RoomAtOurTurn());
  const int32_t price = CurrentAuction()->price;
  CConsolePanel& console = HudPanels().console;
  const UIRect area = MovedRect(console.bounds, console.LayoutEntity());
  const int32_t closedGlyphs = GlyphsDrawnIn(area);
  hand_.Key(kConsoleKey);
  ASSERT_TRUE(IsConsoleOpen());
  hand_.Type("BID 0 " + std::to_string(price + 50));
  EXPECT_GT(GlyphsDrawnIn(area), closedGlyphs) << "the console is not drawn in the room";
  hand_.Type("\r");
  ASSERT_TRUE(PlayUntil([&] { return CurrentAuction() == nullptr || CurrentAuction()->rows[Me()].lastBid == price + 50; },
                        "the typed bid"))
      << Replies();
  EXPECT_TRUE(Said("player 1 bids " + std::to_string(price + 50))) << Replies();
  EXPECT_FALSE(Said("pulled out by the clock")) << Replies();
  hand_.Key(kConsoleKey);
  EXPECT_FALSE(IsConsoleOpen());
}

// The screen shows "1 second" and the buttons; before the interface reads
// the click, the machine runs several logic ticks (a busy machine's frame
// catches up on the game's time) in which the turn's clock runs out, and
// more between the press and the release that makes the click. The click
// counts: the player saw its time, and its own machine ends its turn only
// after reading the clicks made while it showed that time.
TEST_F(AuctionRoomInputTest, AClickOnTheLastSecondShownCountsThoughTheLogicRanOutTheClock) {
  ASSERT_NO_FATAL_FAILURE(RoomAtOurTurn());
  constexpr int32_t kTwoTicks = 4;  // the clock's fiftieths in two logic ticks
  const int32_t bid = LastSecondOnTheRaise(kTwoTicks);
  ASSERT_FALSE(HasFailure());
  InputHand::Sink()->OnMouseButtons(platform::kMouseLeft);
  // The frame's logic before its interface pass: five ticks, the clock out.
  const TaskProcedure logic = GameScheduler().Task(RunState().logicTask).procedure;
  for (int32_t tick = 0; tick < 5; ++tick) logic();
  ASSERT_EQ(AuctionTurnCountdown(), 0);
  Pass();  // reads the press
  for (int32_t tick = 0; tick < 5; ++tick) logic();
  ReleaseAndExpectTheBid(bid);
}

// The pass that finds the clock out takes the buttons off the screen, and
// its frame is slow to reach it: while it is being presented (the logic
// running on meanwhile) the screen still shows the last frame, with the
// buttons and "1 second", and the player presses +$50 there. The next pass
// reads the press: it counts, as the player saw the buttons when making it.
TEST_F(AuctionRoomInputTest, APressWhileTheLastFrameShownHasTheButtonsCountsThoughTheNextIsSlowToShow) {
  ASSERT_NO_FATAL_FAILURE(RoomAtOurTurn());
  const int32_t bid = LastSecondOnTheRaise(4);
  ASSERT_FALSE(HasFailure());

  // Every frame drawn and presented from here, as with a window.
  struct DrawnFrames {
    explicit DrawnFrames(CRenderer* r) : renderer(GetRenderer()), ui(Ui().renderer) {
      platform::SetHeadless(false);
      RunState().drawingEnabled = 1;
      SetRenderer(r);
      Ui().renderer = r;
    }
    ~DrawnFrames() {
      SetRenderer(renderer);
      Ui().renderer = ui;
      RunState().drawingEnabled = drawing;
      platform::SetHeadless(headless);
    }
    bool headless = platform::IsHeadless();
    CRenderer* renderer;
    CRenderer* ui;
    int32_t drawing = RunState().drawingEnabled;
  };
  HeldPresentRenderer slow;
  const DrawnFrames drawn(&slow);
  const TaskProcedure logic = GameScheduler().Task(RunState().logicTask).procedure;
  bool pressed = false;
  slow.onPresent = [&] {
    if (pressed || ButtonsUp()) return;
    pressed = true;
    InputHand::Sink()->OnMouseButtons(platform::kMouseLeft);
    for (int32_t tick = 0; tick < 5; ++tick) logic();
  };
  for (int32_t n = 0; n < 50 && !pressed; ++n) Pass();
  ASSERT_TRUE(pressed) << "no frame without the buttons was presented";
  Pass();  // reads the press
  ReleaseAndExpectTheBid(bid);
}

// Escape in the room opens the in-game menu once, whether the key is let
// go before the next frame (a tap shorter than a frame) or held over it.
TEST_F(AuctionRoomInputTest, EscapeInTheRoomOpensTheMenuWhetherTappedOrHeld) {
  ASSERT_NO_FATAL_FAILURE(RoomAtOurTurn());
  const auto menuOpen = [] { return FrontEndScreens().IsOpen(kPageInGameMenu); };
  hand_.Presses(platform::key::kEscape, 1);
  EXPECT_TRUE(menuOpen()) << "a tap opened no menu";
  if (menuOpen()) hand_.Presses(platform::key::kEscape, 1);
  EXPECT_FALSE(menuOpen());
  hand_.Key(platform::key::kEscape);
  EXPECT_TRUE(menuOpen()) << "a held key opened no menu";
}

// Left alone, the turn still ends once its clock is out, at the interface's
// next pass: one pull-out, and the clock never shows 0 with the buttons up.
TEST_F(AuctionRoomInputTest, ATurnLeftAloneEndsOnceWhenItsClockIsOut) {
  ASSERT_NO_FATAL_FAILURE(RoomAtOurTurn());
  const int32_t me = Me();
  ASSERT_TRUE(PlayUntil(
      [me] {
        EXPECT_FALSE(ButtonsUp() && HudPanels().auctionTimer.timerText.LineCount() > 0 && ClockText() == "0 seconds");
        return CurrentAuction() == nullptr || CurrentAuction()->rows[me].pulledOut;
      },
      "the pull-out by the clock"));
  EXPECT_EQ(std::count_if(replies_.begin(), replies_.end(),
                          [](const std::string& l) { return l.find("player 1 is pulled out by the clock") != std::string::npos; }),
            1)
      << Replies();
}

}  // namespace
