// A single player's input in the auction room, through the program's frame
// and its window input: the console opens over the room and the auction's
// moves typed into it count; a click on a raise made while the screen
// still shows the turn's last second with the buttons counts, however many
// logic ticks a busy machine runs between that frame and the pass that reads
// the click, and however slowly the next frame reaches the screen; Escape
// opens the in-game menu, tapped or held. A game saved in the room, from the
// in-game menu, and loaded again opens the room at the player's turn,
// however it is loaded.
#include <algorithm>
#include <filesystem>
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
#include "panels/prompt_panel.h"
#include "platform/headless.h"
#include "script/interface_bindings.h"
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

// How a saved game is loaded: the Load Game page of the menus after the
// game was quit, or the console's LOADGAME over the room still up or over
// the city the game went on to.
enum class LoadWay { kLoadPage, kConsoleInTheRoom, kConsoleInTheCity };

class AuctionRoomLoadTest : public AuctionRoomInputTest, public testing::WithParamInterface<LoadWay> {
 protected:
  // A click by the hand in the middle of a menu page's element.
  void ClickOnPage(int32_t page, const char* element) {
    const CPanel* p = FrontEndScreens().Page(page);
    const UIRect r = MovedRect(p->ElementRect(element), p->LayoutEntity());
    hand_.ClickAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  }
  // The in-game menu's Escape over the room, Save, New, a name, OK.
  void SaveFromTheMenu(const std::string& name) {
    hand_.Key(platform::key::kEscape);
    ASSERT_TRUE(FrontEndScreens().IsOpen(kPageInGameMenu));
    ClickOnPage(kPageInGameMenu, "MAIN_BUTT03");
    ASSERT_TRUE(FrontEndScreens().IsOpen(kPageSave));
    ClickOnPage(kPageSave, "SAVE_NEW_BUTTON");
    ASSERT_TRUE(FrontEndScreens().IsOpen(kPageSaveName));
    hand_.Type(name + "\r");
    ASSERT_TRUE(std::filesystem::exists(dir_ / "profiles/Ada" / (name + ".sav")));
    ClickOnPage(kPageSave, "SAVE_CANCEL_BUTTON");
    ASSERT_TRUE(FrontEndScreens().IsOpen(kPageInGameMenu));
  }
  // The room on screen with this player's buttons and clock.
  static bool RoomShownAtOurTurn() {
    return GetScreenMode() == kScreenAuction && AuctionPanels().shown && ButtonsUp();
  }
  void LoadThroughTheMenus() {
    ClickOnPage(kPageInGameMenu, "MAIN_BUTT05");  // Quit, Yes
    ClickOnPage(kPagePrompt, "PROMPT_BUTTON_1");
    ASSERT_FALSE(RunState().gameRunning);
    ASSERT_TRUE(FrontEndScreens().IsOpen(kPageMainMenu));
    ClickOnPage(kPageMainMenu, "MAIN_BUTT05");
    ASSERT_TRUE(FrontEndScreens().IsOpen(kPageLoad));
    const CPanel* page = FrontEndScreens().Page(kPageLoad);
    const UIRect list = MovedRect(page->ElementRect("LOAD_BACKING3"), page->LayoutEntity());
    hand_.ClickAt(list.x1 + 40, list.y1 + 8);  // the one save's row
    ClickOnPage(kPageLoad, "LOAD_LOAD_BUTTON");
  }
  // Back to the game, in the room or once the auction has played out to the
  // city view; then the save loaded by the console.
  void LoadByTheConsole(const std::string& name, bool inTheCity) {
    ClickOnPage(kPageInGameMenu, "MAIN_BUTT02");
    ASSERT_EQ(GetScreenMode(), kScreenAuction);
    if (inTheCity) {
      ASSERT_TRUE(PlayUntil([] { return CurrentAuction() == nullptr && GetScreenMode() == kScreenCity; },
                            "the auction's end"));
    }
    hand_.Key(kConsoleKey);
    ASSERT_TRUE(IsConsoleOpen());
    hand_.Type("LOADGAME " + name + "\r");
    ASSERT_TRUE(Said("File " + name + " loaded successfully")) << Replies();
    hand_.Key(kConsoleKey);
  }
};

// The loaded game is in the room at once, the player's buttons and clock
// up; the turn's clock counts down on screen from the full turn the saved
// auction starts again with, and the turn ends by the player's move.
TEST_P(AuctionRoomLoadTest, AGameSavedInTheRoomLoadsIntoTheRoomAtThePlayersTurn) {
  ASSERT_NO_FATAL_FAILURE(RoomAtOurTurn());
  ASSERT_NO_FATAL_FAILURE(SaveFromTheMenu("in the room"));
  if (GetParam() == LoadWay::kLoadPage)
    ASSERT_NO_FATAL_FAILURE(LoadThroughTheMenus());
  else
    ASSERT_NO_FATAL_FAILURE(LoadByTheConsole("in the room", GetParam() == LoadWay::kConsoleInTheCity));
  ASSERT_TRUE(RunState().gameRunning);
  replies_.clear();  // what the game said before the load
  // The room's panels open as the load's news reaches them, a frame on.
  for (int32_t frame = 0; frame < 3 && !RoomShownAtOurTurn(); ++frame) Pass();
  EXPECT_EQ(GetScreenMode(), kScreenAuction);
  EXPECT_EQ(GetDrawMode(), kDrawAuction);
  EXPECT_FALSE(GamePanels().shown);
  ASSERT_NE(CurrentAuction(), nullptr);
  ASSERT_EQ(CurrentAuction()->turn, Me());
  ASSERT_TRUE(RoomShownAtOurTurn());
  const int32_t start = AuctionTurnCountdown();
  EXPECT_GE(start, kAuctionTurnTime - 20);
  EXPECT_EQ(ClockText(), "16 seconds");
  ASSERT_TRUE(PlayUntil([&] { return AuctionTurnCountdown() < start - 100; }, "two seconds of the turn"));
  EXPECT_TRUE(RoomShownAtOurTurn());
  EXPECT_EQ(ClockText(), std::to_string((AuctionTurnCountdown() + 49) / 50) + " seconds");
  const int32_t bid = CurrentAuction()->price + 50;
  const CWidget* raise = Bid().buttons[kBidPlus50];
  const UIRect r = MovedRect(raise->Rect(), raise->OwnerModel());
  hand_.ClickAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  EXPECT_TRUE(Said("player 1 bids " + std::to_string(bid))) << Replies();
  EXPECT_FALSE(Said("pulled out by the clock")) << Replies();
}

INSTANTIATE_TEST_SUITE_P(Ways, AuctionRoomLoadTest,
                         testing::Values(LoadWay::kLoadPage, LoadWay::kConsoleInTheRoom, LoadWay::kConsoleInTheCity),
                         [](const testing::TestParamInfo<LoadWay>& way) {
                           return way.param == LoadWay::kLoadPage           ? "LoadGamePage"
                                  : way.param == LoadWay::kConsoleInTheRoom ? "LoadGameCommandInTheRoom"
                                                                            : "LoadGameCommandInTheCity";
                         });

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

// ---- A lesson's auction: lesson 8 played by the window's input.

class LessonAuctionTest : public AuctionRoomInputTest {
 protected:
  // Lesson 8 from its opening to the player's turn in its room: the
  // opening box and the first step's Continue by the Return key, then the
  // city's block goes to auction.
  void LessonRoomAtOurTurn() {
    ExecuteConsoleCommand("STARTLEVEL 100008");
    ASSERT_TRUE(RunState().gameRunning);
    for (int32_t box = 0; box < 2; ++box) {
      ASSERT_TRUE(PlayUntil([] { return CurrentPrompt().open && !CurrentPrompt().animating; }, "the lesson's box"));
      Pass();
      hand_.Key(platform::key::kReturn);
    }
    ASSERT_TRUE(PlayUntil([] { return GetScreenMode() == kScreenAuction && ButtonsUp(); }, "our turn in the room"));
  }
  static std::string TextOf(int32_t id) {
    std::string text;
    Ui().text->GetTextAscii(text, id);
    return text;
  }
  // The script's prompt the lesson has up last (100 + its step).
  static int32_t NewestLessonPrompt() {
    const std::vector<int32_t>& open = OpenScriptPrompts();
    return open.empty() ? -1 : open.back();
  }
  static std::string RoomMessage() {
    const PromptRecord* head = HudPanels().auctionPrompt.Head();
    return head == nullptr ? std::string() : head->lines[1].LineText(0);
  }
};

// A lesson never ends the player's turn by the clock, so the clock does not
// count down to an end that never comes: long after the turn's time the
// buttons are up and the clock says there is no time limit.
TEST_F(LessonAuctionTest, ALessonsTurnClockShowsNoTimeRunningOut) {
  ASSERT_NO_FATAL_FAILURE(LessonRoomAtOurTurn());
  const std::string noLimit = TextOf(kTimerNoLimitText);
  std::string counted;  // the first other clock shown with the buttons up
  ASSERT_TRUE(PlayUntil(
      [&] {
        if (counted.empty() && ButtonsUp() && ClockText() != noLimit) counted = ClockText();
        return AuctionTurnCountdown() == 0;
      },
      "the turn's time over"));
  EXPECT_EQ(counted, "");
  for (int32_t n = 0; n < 50; ++n) Pass();
  EXPECT_TRUE(ButtonsUp());
  EXPECT_EQ(ClockText(), noLimit);
}

// The lesson's "you lead the bidding" stood in its room; a room opened
// after it (typed on the console) opens without it, nobody having bid.
TEST_F(LessonAuctionTest, TheLessonsMessageInTheRoomDoesNotOpenTheNextRoom) {
  ASSERT_NO_FATAL_FAILURE(LessonRoomAtOurTurn());
  const CWidget* raise = Bid().buttons[kBidPlus50];
  const UIRect r = MovedRect(raise->Rect(), raise->OwnerModel());
  hand_.ClickAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  constexpr int32_t kYouLeadStep = 104;
  ASSERT_TRUE(PlayUntil([] { return NewestLessonPrompt() == kYouLeadStep && HudPanels().auctionPrompt.Head(); },
                        "the lesson's \"you lead\" in the room"));
  ASSERT_TRUE(PlayUntil([] { return GetScreenMode() != kScreenAuction && CurrentAuction() == nullptr; },
                        "the room closed"));
  ExecuteConsoleCommand("AUCTION 5 700");
  ASSERT_TRUE(PlayUntil([] { return GetScreenMode() == kScreenAuction; }, "the next room"));
  Pass();
  EXPECT_EQ(HudPanels().auctionPrompt.Head(), nullptr) << RoomMessage();
}
