// The menus' notices and questions answered as a player answers them: the
// pointer, the mouse button and the keys go in through the window's input
// messages, and each frame is the game's interface step with the end of its
// frame (the requests it made, the next warning waiting). A notice answers
// its OK wherever the OK is drawn, however tall its message made it, and to
// Return and Backspace, over a new player's name box and over the menus; no
// click on it reaches the page beneath.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/front_end_wiring.h"
#include "app/game_parts.h"
#include "app/warning_notices.h"
#include "engine/core/error.h"
#include "engine/core/system_settings.h"
#include "engine/input/input_device.h"
#include "engine/recording_renderer.h"
#include "engine/scene/texture.h"
#include "frontend/front_end.h"
#include "visuals/overlay/frame_draw.h"
#include "in_process_game.h"
#include "input_hand.h"
#include "platform/input.h"
#include "script/profiles.h"
#include "ui/buttons.h"
#include "ui/edit_box.h"
#include "ui/interface_assets.h"
#include "ui/text_rect.h"
#include "ui/ui_services.h"

namespace {

namespace fs = std::filesystem;

class NoticeAnswersTest : public InProcessGameTest {
 protected:
  void SetUp() override {
    OpenGameRoot("notice_answers", {"scripts", "parameters", "gamedata", "language", "gamedata2/frontend",
                                    "gamedata2/GenericTextures", "gamedata2/GenericTextures640",
                                    "gamedata2/font640", "gamedata2/font1024", "gamedata2/paths"});
    fs::create_directories(dir_ / "max");
    fs::remove_all(dir_ / "profiles" / "p");  // a fresh game folder: no player yet
  }
  // The game's start as the program makes it with a window: warnings go to
  // the game's notices from before the start-up files, then the first
  // screen.
  void Start() {
    ASSERT_NO_FATAL_FAILURE(OpenGameWithMenus(renderer_));
    ASSERT_NO_FATAL_FAILURE(StartAsTheWindowedProgram());
    TheGame().StartFirstScreen();
    Step();
  }
  void TearDown() override {
    ReleaseInputDevices();
    StopShowingWarningsInGame();
    ResetFrontEnd();
    PlayerProfile() = CPlayerProfile{};
    g_StartupOptions.frontEnd = false;
    CloseGame();
  }
  // A line of a parameter file that a command cannot run (a byte above 0x7F).
  void SpoilALineOf(const char* file) {
    std::ofstream(dir_ / "parameters" / file, std::ios::app) << "\nPEOPLESPEED CHILD 0.35 \xFC\n";
  }

  static void Step() {
    Game::InterfaceTask();
    TheGame().DrainGameRequests();
    ShowWaitingWarning();
  }
  static CFrontEndScreens& Fe() { return FrontEndScreens(); }
  static bool NoticeOpen() { return Fe().IsOpen(kPagePrompt); }
  template <class T>
  static T* Child(int32_t page, int32_t id) {
    for (CWidget* w = Fe().Page(page)->firstChild; w; w = w->nextSibling)
      if (w->id == id)
        if (T* t = dynamic_cast<T*>(w)) return t;
    return nullptr;
  }
  // The notice's message as drawn, its lines joined by spaces.
  static std::string Message() {
    std::string all;
    const CTextRect* t = Child<CTextRect>(kPagePrompt, 11);
    for (int32_t line = 0; t && line < t->LineCount(); ++line) all += t->LineText(line) + " ";
    return all;
  }
  // Every line of the message is drawn, none under the OK.
  static void ExpectTheWholeMessageShown() {
    CTextRect* t = Child<CTextRect>(kPagePrompt, 11);
    ASSERT_NE(t, nullptr);
    t->Layout();
    EXPECT_LE(t->LineCount(), t->visibleLines) << Message();
    const UIRect text = MovedRect(t->Rect(), t->OwnerModel());
    EXPECT_LE(text.y1 + float(t->LineCount() * t->lineHeight), DrawnOk().y1) << Message();
  }
  // The notice's OK where the screen shows it.
  static UIRect DrawnOk() {
    const CIconButton* ok = Child<CIconButton>(kPagePrompt, 0);
    return MovedRect(ok->Rect(), ok->OwnerModel());
  }
  static platform::HeadlessInputSource* Keys() {
    CInputDevice* device = TheInputDevice();
    return device ? dynamic_cast<platform::HeadlessInputSource*>(device->Source()) : nullptr;
  }
  // A key as the keyboard gives it: down, its character typed, up again.
  void Press(uint8_t key, char typed) {
    ASSERT_NE(Keys(), nullptr);
    Keys()->PressKey(key);
    InputHand::Sink()->OnChar(uint8_t(typed));
    Step();
    Keys()->ReleaseKey(key);
    Step();
  }
  void PressReturn() { Press(platform::key::kReturn, '\r'); }
  void PressBackspace() { Press(platform::key::kBackspace, '\b'); }
  std::string Typed() {
    std::string typed;
    if (const CEditBox* box = Child<CEditBox>(kPageNewProfile, 3)) box->GetText(typed);
    return typed;
  }

  TextureRenderer renderer_;
  InputHand hand_{Step};
};

// A new player's first start with a line of parameter.prm and one of
// timetable.prm that cannot run: each notice comes over the name box, shows
// its whole message and names its file as the system writes it; the first
// is answered by Return, the next by a click low on its OK, a third by
// Backspace. Nothing typed or clicked for a notice reaches the name box,
// which then makes the player as ever.
TEST_F(NoticeAnswersTest, StartUpNoticesOverANewPlayersNameBoxAnswerTheKeysAndTheirOk) {
  SpoilALineOf("parameter.prm");
  SpoilALineOf("timetable.prm");
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(Fe().IsOpen(kPageNewProfile));
  ASSERT_TRUE(NoticeOpen());

  for (const char* file : {"parameter.prm", "timetable.prm"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(NoticeOpen());
    const std::string said = Message();
    EXPECT_NE(said.find("parameters/" + std::string(file) + ": line "), std::string::npos) << said;
    EXPECT_NE(said.find("the other lines ran."), std::string::npos) << said;
    ExpectTheWholeMessageShown();
    hand_.Type("abc");
    if (std::string(file) == "parameter.prm") {
      PressReturn();
    } else {
      const UIRect ok = DrawnOk();
      hand_.ClickAt((ok.x1 + ok.x2) / 2, ok.y2 - 2);
    }
    Step();
    EXPECT_TRUE(Fe().IsOpen(kPageNewProfile));
    EXPECT_EQ(Typed(), "");
  }
  ASSERT_FALSE(NoticeOpen());

  ReportErrorF(1, "A third warning at the start.");
  Step();
  ASSERT_TRUE(NoticeOpen());
  Step();  // up for a frame before the key goes down
  PressBackspace();
  EXPECT_FALSE(NoticeOpen());
  EXPECT_TRUE(Fe().IsOpen(kPageNewProfile));

  hand_.Type("Ada\r");
  EXPECT_FALSE(Fe().IsOpen(kPageNewProfile));
  EXPECT_TRUE(Fe().IsOpen(kPageMainMenu));
  EXPECT_STREQ(PlayerProfile().name, "Ada");
}

// Notices of every growth over the main menu, with the fonts of a 640 and a
// 1024 wide screen: a click on any row of the OK as drawn answers it, a
// click on the notice below its OK does nothing and reaches no page
// beneath, and Return and Backspace answer it too.
TEST_F(NoticeAnswersTest, NoticesOfEveryGrowthAnswerTheirWholeOkAndTheKeys) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  Fe().Page(kPageNewProfile)->Close();
  EnterFrontEnd();
  ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));

  enum class Answer { kTop, kMiddle, kBottom, kLeft, kRight, kReturn, kBackspace };
  const Answer answers[] = {Answer::kTop,   Answer::kMiddle, Answer::kBottom,   Answer::kLeft,
                            Answer::kRight, Answer::kReturn, Answer::kBackspace};
  // Up to the tallest a notice grows, and one longer still.
  const int32_t sentences[] = {1, 2, 4, 6, 12};
  int32_t asked = 0;
  for (const int32_t width : {640, 1024}) {
    ASSERT_TRUE(LoadInterfaceFonts("usa", width));
    for (const int32_t n : sentences) {
      for (const Answer answer : answers) {
        SCOPED_TRACE("width " + std::to_string(width) + ", " + std::to_string(n) + " sentences, answer " +
                     std::to_string(int(answer)));
        std::string text = "Notice " + std::to_string(++asked) + ".";
        for (int32_t s = 0; s < n; ++s) text += " This sentence makes the notice one line longer or so.";
        ReportErrorF(1, "%s", text.c_str());
        Step();
        ASSERT_TRUE(NoticeOpen()) << "screen mode " << GetScreenMode() << " startup finished "
                                  << RunState().startupFinished << " game running " << RunState().gameRunning
                                  << " captured " << WarningsCaptured();
        if (n <= 6) ExpectTheWholeMessageShown();
        const UIRect ok = DrawnOk();
        const float middleX = (ok.x1 + ok.x2) / 2, middleY = (ok.y1 + ok.y2) / 2;
        // Under the OK, still on the notice: nothing happens.
        hand_.ClickAt(middleX, ok.y2 + 2);
        ASSERT_TRUE(NoticeOpen());
        switch (answer) {
          case Answer::kTop: hand_.ClickAt(middleX, ok.y1 + 2); break;
          case Answer::kMiddle: hand_.ClickAt(middleX, middleY); break;
          case Answer::kBottom: hand_.ClickAt(middleX, ok.y2 - 2); break;
          case Answer::kLeft: hand_.ClickAt(ok.x1 + 3, ok.y2 - 3); break;
          case Answer::kRight: hand_.ClickAt(ok.x2 - 3, ok.y2 - 3); break;
          case Answer::kReturn: PressReturn(); break;
          case Answer::kBackspace: PressBackspace(); break;
        }
        EXPECT_FALSE(NoticeOpen());
        // No click went through to the menu: it is as it was.
        EXPECT_TRUE(Fe().IsOpen(kPageMainMenu));
        for (int32_t page : {kPageLogin, kPageTutorials, kPageTitle, kPageNetworkSessions, kPageLoad, kPageOptions})
          EXPECT_FALSE(Fe().IsOpen(page)) << page;
        // A notice left open is closed on its OK's top edge, for the next.
        if (NoticeOpen()) hand_.ClickAt(middleX, ok.y1 + 2);
        ASSERT_FALSE(NoticeOpen());
      }
    }
  }
}

// The OK answers a click on every window pixel that shows one of its edges
// (its outline is drawn on them), and on none beside them, in a window of
// 640 x 480 and in one of 1024 x 768 showing a frame of 640 x 480 stretched
// (the software renderer's, or OpenGL's at 640: a unit shows on one or two
// pixels, those whose middle lies in it) or drawn at 1024 x 768 (OpenGL's:
// an edge is one frame pixel wide, the first of its unit); the pointer
// reaches the interface through the window's and the frame's scales, as
// the program sets them.
TEST_F(NoticeAnswersTest, TheOkAnswersAClickOnEveryWindowPixelOfItsEdgesAndNoneBeside) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  Fe().Page(kPageNewProfile)->Close();
  EnterFrontEnd();
  int32_t raised = 0;  // one notice's text is not raised twice in a row
  struct Setup {
    int32_t window, frame;
  };
  for (const Setup setup : {Setup{640, 640}, Setup{1024, 640}, Setup{1024, 1024}}) {
    const int32_t height = setup.window * 3 / 4, frameHeight = setup.frame * 3 / 4;
    const float scale = float(setup.window) / 640.0f, framePixel = 640.0f / float(setup.frame);
    // As SetCursorScalesForClient: window pixels to layout units and to
    // the renderer's pixels.
    TheGame().SetCursorScales(640.0f / float(setup.window), 480.0f / float(height),
                              float(setup.frame) / float(setup.window), float(frameHeight) / float(height));
    ReportErrorF(1, "Notice %d, to measure.", ++raised);
    Step();
    ASSERT_TRUE(NoticeOpen());
    const UIRect ok = DrawnOk();
    // The window pixels that show the edge drawn on unit `unit`: those
    // whose middle lies in its first frame pixel.
    auto showing = [&](float unit) {
      std::vector<int32_t> pixels;
      for (int32_t p = int32_t(unit * scale) - 2; p <= int32_t((unit + 1) * scale) + 2; ++p)
        if ((float(p) + 0.5f) / scale >= unit && (float(p) + 0.5f) / scale < unit + framePixel) pixels.push_back(p);
      return pixels;
    };
    const int32_t midX = showing((ok.x1 + ok.x2) / 2).front(), midY = showing((ok.y1 + ok.y2) / 2).front();
    struct Spot {
      int32_t x, y;
      bool answers;
      std::string what;
    };
    std::vector<Spot> spots = {{showing(ok.x1).front() - 1, midY, false, "before the left edge"},
                               {showing(ok.x2).back() + 1, midY, false, "after the right edge"},
                               {midX, showing(ok.y1).front() - 1, false, "above the top edge"},
                               {midX, showing(ok.y2).back() + 1, false, "below the bottom edge"}};
    for (int32_t x : showing(ok.x1)) spots.push_back({x, midY, true, "the left edge"});
    for (int32_t x : showing(ok.x2)) spots.push_back({x, midY, true, "the right edge"});
    for (int32_t y : showing(ok.y1)) spots.push_back({midX, y, true, "the top edge"});
    for (int32_t y : showing(ok.y2)) spots.push_back({midX, y, true, "the bottom edge"});
    for (const Spot& spot : spots) {
      SCOPED_TRACE("window " + std::to_string(setup.window) + ", frame " + std::to_string(setup.frame) + ", " +
                   spot.what + " at " + std::to_string(spot.x) + "," + std::to_string(spot.y));
      if (!NoticeOpen()) {
        ReportErrorF(1, "Notice %d, for the next click.", ++raised);
        for (int32_t frame = 0; frame < 10 && !NoticeOpen(); ++frame) Step();
        ASSERT_TRUE(NoticeOpen());
      }
      hand_.ClickAt(float(spot.x), float(spot.y));
      EXPECT_EQ(!NoticeOpen(), spot.answers);
    }
    if (NoticeOpen()) PressReturn();
    ASSERT_FALSE(NoticeOpen());
  }
  TheGame().SetCursorScales(1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace
