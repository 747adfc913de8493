// Failures the player must hear of, shown on the game's own pages: a warning
// raised during play (progress that could not be kept) and a save the Load
// page could not delete. Driven by the mouse on the real pages.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/front_end_wiring.h"
#include "app/warning_notices.h"
#include "engine/core/error.h"
#include "panels/block_marker_panel.h"
#include "panels/hud_panels.h"
#include "panels/prompt_panel.h"
#include "ui/buttons.h"
#include "engine/core/system_settings.h"
#include "engine/recording_renderer.h"
#include "engine/scene/texture.h"
#include "frontend/front_end.h"
#include "frontend/front_end_page.h"
#include "in_process_game.h"
#include "input_hand.h"
#include "engine/input/input_device.h"
#include "script/profiles.h"
#include "script/script.h"
#include "shell/startup_messages.h"
#include "ui/interface_assets.h"
#include "ui/list_box.h"
#include "ui/text_rect.h"
#include "ui/ui_services.h"
#include "visuals/overlay/frame_draw.h"

namespace {

namespace fs = std::filesystem;

// A folder nothing can be written to or deleted from: the immutable flag,
// which holds even for root, else (another user) no write permission. False
// when neither holds here.
bool LockFolder(const fs::path& folder, bool lock) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = lock ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }
  ::chmod(folder.c_str(), lock ? 0555 : 0755);
  if (!lock) return true;
  const fs::path probe = folder / "probe";
  const int made = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
  if (made < 0) return true;
  ::close(made);
  ::unlink(probe.c_str());
  return false;
}

class OnScreenNoticesTest : public InProcessGameTest {
 protected:
  void SetUp() override {
    OpenGameRoot("on_screen_notices", {"scripts", "parameters", "gamedata", "language", "gamedata2/frontend",
                                       "gamedata2/GenericTextures", "gamedata2/GenericTextures640",
                                       "gamedata2/font640", "gamedata2/paths", "gamedata2/newpanels",
                                       "gamedata2/brand_new_panels", "gamedata2/auction_room", "gamedata2/font1024"});
    fs::create_directories(dir_ / "max");
    ASSERT_NO_FATAL_FAILURE(OpenGameWithMenus(renderer_));
    StartSimulation();
    // As the program's start leaves it once the window is up.
    ShowWarningsInGame();
    RunState().startupFinished = true;
    ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  }
  void TearDown() override {
    LockFolder(dir_ / "profiles" / "Ada", false);
    StopShowingWarningsInGame();
    if (RunState().gameRunning) TheGame().EndGame(false, 0);
    ResetFrontEnd();
    PlayerProfile() = CPlayerProfile{};
    g_StartupOptions.frontEnd = false;
    CloseGame();
  }

  CFrontEndScreens& Fe() { return FrontEndScreens(); }
  // One frame of the player's mouse, and the game's end of the frame.
  void Frame(float x, float y, bool down) {
    BeginUiInputFrame(UiMouse{int32_t(x), int32_t(y), down, false, 0});
    Fe().ProcessInput();
    TheGame().DrainGameRequests();
    ShowWaitingWarning();
  }
  void Click(int32_t page, const char* element) {
    const CPanel* p = Fe().Page(page);
    const UIRect r = MovedRect(p->ElementRect(element), p->LayoutEntity());
    const float x = (r.x1 + r.x2) / 2, y = (r.y1 + r.y2) / 2;
    Frame(x, y, false);
    Frame(x, y, true);
    Frame(x, y, false);
  }
  template <class T>
  T* Child(int32_t page, int32_t id) {
    for (CWidget* w = Fe().Page(page)->firstChild; w; w = w->nextSibling)
      if (w->id == id)
        if (T* t = dynamic_cast<T*>(w)) return t;
    return nullptr;
  }
  // A text of a page as drawn, its lines joined by spaces.
  std::string Shown(int32_t page, int32_t id) {
    std::string all;
    const CTextRect* t = Child<CTextRect>(page, id);
    for (int32_t line = 0; t && line < t->LineCount(); ++line) all += t->LineText(line) + " ";
    return all;
  }
  bool Locked(const char* folder) {
    if (LockFolder(dir_ / folder, true)) return true;
    LockFolder(dir_ / folder, false);
    return false;
  }

  TextureRenderer renderer_;
};

// A profile that cannot be written when the options are left: the warning
// comes up in the menus' own notice (no system box, which a display without
// a window manager never shows), once, however often it fails again.
TEST_F(OnScreenNoticesTest, ProgressThatCannotBeKeptIsShownOnScreenOnce) {
  FillDefaultPlayerSetup();
  TheGame().NewGame(&FreePlayLevel());
  ASSERT_TRUE(RunState().gameRunning);
  EnterFrontEnd();
  ASSERT_TRUE(Fe().IsOpen(kPageInGameMenu));
  if (!Locked("profiles/Ada")) GTEST_SKIP() << "no folder can be locked on this file system";

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Click(kPageInGameMenu, "MAIN_BUTT04");
    ASSERT_TRUE(Fe().IsOpen(kPageOptions));
    Click(kPageOptions, "OPTIONS_BACK_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPageInGameMenu));
    if (round == 1) break;
    ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
    EXPECT_EQ(Shown(kPagePrompt, 10), "Warning ");
    const std::string said = Shown(kPagePrompt, 11);
    EXPECT_NE(said.find("Your progress could not be kept"), std::string::npos) << said;
    EXPECT_NE(said.find("settings.lua"), std::string::npos) << said;
    Click(kPagePrompt, "PROMPT_BUTTON_1");
    EXPECT_FALSE(Fe().IsOpen(kPagePrompt));
  }
  EXPECT_FALSE(Fe().IsOpen(kPagePrompt));
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// Yes to deleting a save that cannot be deleted: the page says it failed and
// why, and the save stays listed. Once the folder allows it, the delete
// goes through without a word.
TEST_F(OnScreenNoticesTest, ASaveThatCannotBeDeletedIsSaidSo) {
  std::ofstream(dir_ / "profiles" / "Ada" / "mine.sav") << "a save";
  EnterFrontEnd();
  ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
  Click(kPageMainMenu, "MAIN_BUTT05");
  ASSERT_TRUE(Fe().IsOpen(kPageLoad));
  CListBox* list = Child<CListBox>(kPageLoad, 16);
  ASSERT_EQ(list->count, 1);
  if (!Locked("profiles/Ada")) GTEST_SKIP() << "no folder can be locked on this file system";

  for (bool locked : {true, false}) {
    SCOPED_TRACE(locked);
    if (!locked) LockFolder(dir_ / "profiles" / "Ada", false);
    list->Select(0);
    Frame(0, 0, false);
    Click(kPageLoad, "LOAD_DELETE_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
    Click(kPagePrompt, "PROMPT_BUTTON_1");
    EXPECT_EQ(fs::exists(dir_ / "profiles" / "Ada" / "mine.sav"), locked);
    EXPECT_EQ(list->count, locked ? 1 : 0);
    EXPECT_EQ(Fe().IsOpen(kPagePrompt), locked);
    if (!locked) break;
    EXPECT_EQ(Shown(kPagePrompt, 10), "Delete failed ");
    const std::string said = Shown(kPagePrompt, 11);
    EXPECT_NE(said.find("The save \"mine\" could not be deleted."), std::string::npos) << said;
    const bool why = said.find(std::strerror(EPERM)) != std::string::npos ||
                     said.find(std::strerror(EACCES)) != std::string::npos;
    EXPECT_TRUE(why) << said;
    Click(kPagePrompt, "PROMPT_BUTTON_1");
    EXPECT_FALSE(Fe().IsOpen(kPagePrompt));
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A long warning during play (a profile's path that cannot be written) on
// the notice over the city: every line of it shown, none wider than the
// notice (the path broken where the line ends), its words clear of the OK
// button, and the block names of the plan view kept off the whole notice.
TEST_F(OnScreenNoticesTest, ALongWarningOverTheCityShowsWholeInsideItsNotice) {
  ASSERT_NO_FATAL_FAILURE(StartFreePlayWithHudPanels());  // the HUD as the program sets it up
  ASSERT_TRUE(RunState().gameRunning);
  ASSERT_EQ(GetScreenMode(), kScreenCity);
  // As the game shows it at 640 x 480 and at 1024 x 768 (its fonts baked
  // for the screen's width).
  for (const int32_t width : {640, 1024}) {
    SCOPED_TRACE(width);
    ASSERT_TRUE(LoadInterfaceFonts("usa", width));
    ReportErrorF(1, "Your progress could not be kept: the player profile could not be written. "
                    "(/home/walker/games/rentopia/profiles/Walker Weeks %d/settings.lua: Operation not permitted)",
                 int(width));
    Frame(0, 0, false);
    CPromptPanel& notice = CurrentPrompt();
    ASSERT_TRUE(notice.open);
    const PromptRecord* shown = notice.Head();
    ASSERT_NE(shown, nullptr);
    CTextRect& text = const_cast<CTextRect&>(shown->lines[1]);
    text.Layout();
    std::string all;
    for (int32_t line = 0; line < text.LineCount(); ++line) {
      all += text.LineText(line);
      EXPECT_LE(float(text.LineWidth(line)), text.x2 - text.x1) << text.LineText(line);
    }
    EXPECT_LE(text.LineCount(), text.visibleLines) << all;
    EXPECT_NE(all.find("permitted)"), std::string::npos) << all;
    const CLayoutEntity* m = notice.LayoutEntity();
    const UIRect ok = MovedRect(notice.buttons[0]->Rect(), notice.buttons[0]->OwnerModel());
    EXPECT_LE(MovedRect(text.Rect(), m).y1 + float(text.LineCount() * text.lineHeight), ok.y1);
    bool okCovered = false;
    for (const UIRect& r : HudPanels().blockMarkers.CoveringPanels())
      okCovered |= r.x1 <= ok.x1 && r.y1 <= ok.y1 && r.x2 >= ok.x2 && r.y2 >= ok.y2;
    EXPECT_TRUE(okCovered) << "the block names may be drawn over the notice's OK button";
    notice.OnEvent(kNotifyClicked, 0, 0);
    EXPECT_FALSE(notice.open);
  }
  ASSERT_TRUE(LoadInterfaceFonts("usa", 640));
}

// A warning raised while a box of the level's stands waits behind it and
// comes up over the city once the box is answered; one raised under a box that a
// game's end takes away comes up over the menus. The same warning, once
// answered, is shown again when it comes again.
TEST_F(OnScreenNoticesTest, AWarningUnderABoxIsShownOnceTheBoxGoes) {
  // The player's mouse on the window's messages, each step the program's
  // interface frame and the end of its frame.
  CreateGameInputDevice();
  OpenInputDevices();
  RunState().appActive = true;
  struct Release {
    ~Release() { ReleaseInputDevices(); }
  } release;
  ASSERT_NO_FATAL_FAILURE(StartFreePlayWithHudPanels());
  CPromptPanel& box = CurrentPrompt();
  const auto Step = [] {
    Game::InterfaceTask();
    TheGame().DrainGameEvents();
    TheGame().DrainGameRequests();
    ShowWaitingWarning();
  };
  InputHand hand(Step);
  // The box's first button clicked, as the player answers it.
  const auto answer = [&] {
    const CIconButton* ok = box.buttons[0];
    ASSERT_TRUE(ok != nullptr && ok->visible) << "the box shows no button";
    const UIRect r = MovedRect(ok->Rect(), ok->OwnerModel());
    hand.ClickAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  };
  // A box of the level's script, as a level opens with and a lesson shows.
  ASSERT_TRUE(Script().RunText("Interface.CreatePrompt('A lesson', 'Read this, then go on.', 7)", "box", true));
  Step();
  ASSERT_TRUE(box.open);
  const PromptRecord* opening = box.Head();
  auto said = [&box] {
    std::string all;
    const CTextRect& text = box.Head()->lines[1];
    for (int32_t line = 0; line < text.LineCount(); ++line) all += text.LineText(line) + " ";
    return all;
  };
  for (int32_t round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ReportErrorF(1, "Cannot open the save game nosuchsave.sav.");
    Step();
    ASSERT_TRUE(box.open);
    if (round == 0) {
      EXPECT_EQ(box.Head(), opening) << "the warning went over the level's box";
      ASSERT_NO_FATAL_FAILURE(answer());  // the script's box
      Step();
      ASSERT_TRUE(box.open) << "the warning did not come up once the box went";
    }
    EXPECT_NE(said().find("nosuchsave.sav"), std::string::npos) << said();
    ASSERT_NO_FATAL_FAILURE(answer());
    Step();
    EXPECT_FALSE(box.open);
  }

  // A script's box, a warning under it, and the game's end.
  ASSERT_TRUE(Script().RunText("Interface.CreatePrompt('A lesson', 'Read this, then go on.', 7)", "box", true));
  Step();
  ASSERT_TRUE(box.open);
  ReportErrorF(1, "Cannot open the save game later.sav.");
  Step();
  TheGame().EndGame(false, 0);
  Step();
  ASSERT_TRUE(Fe().IsOpen(kPagePrompt)) << "the warning raised under the box was never shown";
  EXPECT_NE(Shown(kPagePrompt, 11).find("later.sav"), std::string::npos) << Shown(kPagePrompt, 11);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

}  // namespace
