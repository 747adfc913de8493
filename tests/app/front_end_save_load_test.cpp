// The front end's profile, save and load pages on the running game, driven
// by the mouse: a new profile, a game saved from the in-game menu under a
// typed name, quit, loaded again from the load page and played on; and the
// profile's options kept through time in the menus and a restart.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/front_end_wiring.h"
#include "app/game_parts.h"
#include "engine/core/system_settings.h"
#include "engine/input/input_device.h"
#include "engine/recording_renderer.h"
#include "engine/scene/texture.h"
#include "frontend/front_end.h"
#include "frontend/front_end_page.h"
#include "in_process_game.h"
#include "input_hand.h"
#include "panels/panel_links.h"
#include "platform/input.h"
#include "script/profiles.h"
#include "ui/scroll_bar.h"
#include "session/goals.h"
#include "session/scenarios.h"
#include "session/tick_driver.h"
#include "shell/startup_messages.h"
#include "ui/buttons.h"
#include "ui/edit_box.h"
#include "ui/game_requests.h"
#include "ui/interface_assets.h"
#include "ui/list_box.h"
#include "ui/rich_text.h"
#include "ui/text_rect.h"
#include "ui/ui_services.h"
#include "visuals/overlay/cut_scene.h"
#include "visuals/overlay/frame_draw.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRaceLevel = 300002;  // a day's profit race, as the host page sets one up

// Volumes handed to the sound, as the program's sound wiring takes them.
class VolumesSeen : public ProfileServices {
 public:
  void SetVolumes(int32_t music, int32_t effects) override { seen.push_back({music, effects}); }
  std::vector<std::pair<int32_t, int32_t>> seen;
};

// The game with its menus (as the command line's FRONTEND asks), the pages
// on the game's own layouts, fonts and texts, driven by the mouse.
class FrontEndSaveLoadTest : public InProcessGameTest {
 protected:
  void SetUp() override {
    OpenGameRoot("front_end_save_load", {"scripts", "parameters", "gamedata", "language", "gamedata2/frontend",
                                         "gamedata2/GenericTextures", "gamedata2/GenericTextures640",
                                         "gamedata2/font640", "gamedata2/paths"});
    fs::create_directories(dir_ / "max");  // the cache archive's place
    ASSERT_NO_FATAL_FAILURE(OpenGameWithMenus(renderer_));
    StartSimulation();  // the profiles' settings run in its script state
  }
  void TearDown() override {
    if (inputPathOpen_) ReleaseInputDevices();
    // The game's end opens the menus again: they are closed after it.
    if (RunState().gameRunning) TheGame().EndGame(false, 0);
    ResetFrontEnd();
    SetProfileServices(nullptr);
    PlayerProfile() = CPlayerProfile{};
    g_StartupOptions.frontEnd = false;
    std::snprintf(g_StartupOptions.languageName, sizeof g_StartupOptions.languageName, "usa");
    CloseGame();
  }

  CFrontEndScreens& Fe() { return FrontEndScreens(); }
  void Frame(float x, float y, bool down, int32_t wheel = 0) {
    BeginUiInputFrame(UiMouse{int32_t(x), int32_t(y), down, false, wheel});
    Fe().ProcessInput();
  }
  // Where an element of a page stands now (the prompt moves itself).
  UIRect At(int32_t page, const char* element) {
    const CPanel* p = Fe().Page(page);
    return MovedRect(p->ElementRect(element), p->LayoutEntity());
  }
  void ClickAt(float x, float y) {
    Frame(x, y, false);
    Frame(x, y, true);
    Frame(x, y, false);
    // The frame's end: the game takes what the click asked of it.
    TheGame().DrainGameRequests();
  }
  // A save of a page's list chosen by the mouse on its row (the first by
  // default): a list takes a line while the button is held.
  void ChooseSave(int32_t page, const char* list, int32_t row = 0) {
    const UIRect r = At(page, list);
    const int32_t lineHeight = Child<CListBox>(page, page == kPageLoad ? 16 : 17)->text.lineHeight;
    const float x = r.x1 + 40, y = r.y1 + 8 + float(row * lineHeight);
    Frame(x, y, false);
    Frame(x, y, true);
    Frame(x, y, true);
    Frame(x, y, false);
  }
  // A rect of a page's widget where the screen shows it.
  static UIRect OnScreen(const CWidget* w) { return MovedRect(w->Rect(), w->OwnerModel()); }
  // A press held for a frame, then let go, at a point.
  void PressAt(float x, float y) {
    Frame(x, y, false);
    Frame(x, y, true);
    Frame(x, y, true);
    Frame(x, y, false);
  }
  // One turn of the wheel at a point (-1 towards the player: down the list).
  void WheelAt(float x, float y, int32_t turn) {
    Frame(x, y, false, turn);
    Frame(x, y, false);
  }
  // A key pressed and let go with the mouse at a point, as the input device
  // reports it: down in one poll, up in the next.
  void KeyAt(float x, float y, uint8_t key) {
    std::fill(std::begin(g_InputState.previousKeys), std::end(g_InputState.previousKeys), uint8_t{0});
    std::fill(std::begin(g_InputState.keys), std::end(g_InputState.keys), uint8_t{0});
    g_InputState.keys[key] = 0x80;
    Frame(x, y, false);
    std::copy(std::begin(g_InputState.keys), std::end(g_InputState.keys), std::begin(g_InputState.previousKeys));
    g_InputState.keys[key] = 0;
    Frame(x, y, false);
    g_InputState.previousKeys[key] = 0;
  }
  // A list of a page longer than its box, scrolled by the player: the bar's
  // down arrow, the wheel, a press low in the bar's track, the keys; a press
  // on the last line shown picks the last item, and a press in the strip
  // under the last whole line picks nothing. Leaves the last item chosen.
  void ScrollListByThePlayer(CListBox* list) {
    ASSERT_NE(list, nullptr);
    CScrollBar* bar = list->scrollBar;
    ASSERT_NE(bar, nullptr);
    Frame(0, 0, false);
    const int32_t visible = list->text.visibleLines, lines = list->GetLineCount();
    const int32_t last = lines - visible, h = list->text.lineHeight;
    const int32_t lastItem = list->ItemAtLine(lines - 1);
    ASSERT_GT(last, 2);
    const UIRect r = OnScreen(list);
    const float x = (r.x1 + r.x2) / 2;
    for (int32_t turn = 0; turn < lines; ++turn) WheelAt(x, r.y1 + 8, 1);  // to the top
    ASSERT_EQ(list->text.firstLine, 0);

    const UIRect down = OnScreen(bar->downArrow);
    ClickAt((down.x1 + down.x2) / 2, (down.y1 + down.y2) / 2);
    EXPECT_EQ(list->text.firstLine, 1);
    WheelAt(x, r.y1 + 8, -1);
    EXPECT_EQ(list->text.firstLine, 2);
    WheelAt(x, r.y1 + 8, 1);
    EXPECT_EQ(list->text.firstLine, 1);
    const UIRect track = OnScreen(bar);
    PressAt((track.x1 + track.x2) / 2, track.y2 - 1);
    EXPECT_EQ(list->text.firstLine, last);

    // The last line shown is the last item's; under it no item is drawn.
    PressAt(x, r.y1 + float((visible - 1) * h) + 4);
    EXPECT_EQ(list->selected, lastItem);
    for (int32_t turn = 0; turn < lines; ++turn) WheelAt(x, r.y1 + 8, 1);
    PressAt(x, r.y1 + 4);
    ASSERT_EQ(list->selected, 0);
    const float under = r.y1 + float(visible * h) + 2;
    ASSERT_LT(under, r.y2);  // the box is taller than its whole lines
    PressAt(x, under);
    EXPECT_EQ(list->selected, 0);

    // The keys move the choice and the list follows it.
    auto shown = [&](int32_t item) {
      return list->FirstLineOf(item) >= list->text.firstLine &&
             list->itemLineEnd[size_t(item)] <= list->text.firstLine + visible;
    };
    KeyAt(x, r.y1 + 4, platform::key::kPageDown);
    EXPECT_GT(list->selected, 1);
    EXPECT_TRUE(shown(list->selected));
    EXPECT_GT(list->text.firstLine, 0);
    for (int32_t press = 0; press < list->count; ++press) KeyAt(x, r.y1 + 4, platform::key::kDown);
    EXPECT_EQ(list->selected, lastItem);
    EXPECT_TRUE(shown(lastItem));
    EXPECT_EQ(list->text.firstLine, last);
    for (int32_t press = 0; press < list->count; ++press) KeyAt(x, r.y1 + 4, platform::key::kUp);
    EXPECT_EQ(list->selected, 0);
    EXPECT_EQ(list->text.firstLine, 0);
    KeyAt(x, r.y1 + 4, platform::key::kPageUp);
    EXPECT_EQ(list->selected, 0);
    // The first item scrolled out of sight: Up moves nothing but shows it.
    for (int32_t turn = 0; turn < lines; ++turn) WheelAt(x, r.y1 + 8, -1);
    KeyAt(x, r.y1 + 4, platform::key::kUp);
    EXPECT_EQ(list->selected, 0);
    EXPECT_EQ(list->text.firstLine, 0);

    // The bar's thumb shows where the list stands; the last item by keys.
    KeyAt(x, r.y1 + 4, platform::key::kPageDown);
    for (int32_t press = 0; press < list->count; ++press) KeyAt(x, r.y1 + 4, platform::key::kPageDown);
    EXPECT_EQ(list->selected, lastItem);
    EXPECT_EQ(bar->value, list->text.firstLine);
  }
  // A click in the middle of an element.
  void Click(int32_t page, const char* element) {
    const UIRect r = At(page, element);
    ClickAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  }
  template <class T>
  T* Child(int32_t page, int32_t id) {
    for (CWidget* w = Fe().Page(page)->firstChild; w; w = w->nextSibling)
      if (w->id == id)
        if (T* t = dynamic_cast<T*>(w)) return t;
    return nullptr;
  }
  void Type(int32_t page, const char* text) { Child<CEditBox>(page, 3)->SetText(text); }
  // Enter in a name entry's box.
  void Enter(int32_t page) { Fe().Page(page)->OnEvent(kNotifyEditEnter, 3, 0); }
  static std::string Lines(const CTextRect* t) {
    std::string all;
    for (int32_t line = 0; t && line < t->LineCount(); ++line) all += t->LineText(line) + " ";
    return all;
  }
  std::string Shown(int32_t page, int32_t id) { return Lines(Child<CTextRect>(page, id)); }
  // The prompt's words within the notice's own lines, as the prompt stands
  // before it grows.
  void ExpectPromptWithinItsLines() {
    CTextRect* notice = Child<CTextRect>(kPagePrompt, 11);
    notice->Layout();
    const UIRect room = At(kPagePrompt, "PROMPT_MESSAGE");
    EXPECT_LE(notice->LineCount(), int32_t((room.y2 - room.y1) / float(notice->lineHeight))) << Lines(notice);
  }
  // The save and load pages' box of the highlighted save's level description.
  CRichTextRect3* Description(int32_t page) { return Child<CRichTextRect3>(page, 44); }
  void RunTicks(int n) {
    for (int i = 0; i < n; ++i) RunLogicTicks();
  }
  void StartSandbox() {
    FillDefaultPlayerSetup();
    TheGame().NewGame(&FreePlayLevel());
    ASSERT_TRUE(RunState().gameRunning);
  }
  // Free play saved under a new name from the save page, which stays open.
  void SandboxSavedFromTheSavePage(const char* name) {
    StartSandbox();
    OpenSavePage();
    Click(kPageSave, "SAVE_NEW_BUTTON");
    Type(kPageSaveName, name);
    Click(kPageSaveName, "CONFIRM_OPTION1_BUTTON");
  }
  // Copies Ada's save `first` to the names `pattern` numbers from 2 to `last`.
  void CopiesOfTheSave(const char* first, const char* pattern, int32_t last) {
    const fs::path folder = dir_ / "profiles/Ada";
    char name[32];
    for (int32_t i = 2; i <= last; ++i) {
      std::snprintf(name, sizeof name, pattern, i);
      fs::copy_file(folder / first, folder / name);
    }
  }
  // Players named as `pattern` numbers them from 1 to `count`, each with
  // its settings.
  void MorePlayers(const char* pattern, int32_t count) {
    char name[32];
    for (int32_t i = 1; i <= count; ++i) {
      std::snprintf(name, sizeof name, pattern, i);
      fs::create_directories(dir_ / "profiles" / name);
      std::ofstream(dir_ / "profiles" / name / "settings.lua") << "MusicVolume = 63\n";
    }
  }
  // The save page over a running game, from the in-game menu.
  void OpenSavePage() {
    EnterFrontEnd();
    ASSERT_TRUE(Fe().IsOpen(kPageInGameMenu));
    Click(kPageInGameMenu, "MAIN_BUTT03");
    ASSERT_TRUE(Fe().IsOpen(kPageSave));
  }

  // The program's input device and window messages, for the tests that
  // drive the pages with the hand: each of its frames is the game's
  // interface step, which polls the device and hands its input to the pages.
  void OpenInputPath() {
    CreateGameInputDevice();
    OpenInputDevices();
    RunState().appActive = true;
    inputPathOpen_ = true;
  }
  // A click in the middle of an element, by the hand.
  void HandClick(int32_t page, const char* element, InputHand::Click timing = InputHand::Click::kNextFrame) {
    const UIRect r = At(page, element);
    hand_.ClickAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2, timing);
  }
  // A click on the middle of a list's row (a row of the lines shown).
  void HandClickRow(const CListBox* list, int32_t row, InputHand::Click timing = InputHand::Click::kNextFrame) {
    const UIRect r = OnScreen(list);
    hand_.ClickAt((r.x1 + r.x2) / 2, r.y1 + 1 + (float(row) + 0.5f) * float(list->text.lineHeight), timing);
  }
  // The pointer over a list, for its keys.
  void HandOver(const CListBox* list) {
    const UIRect r = OnScreen(list);
    hand_.MoveTo((r.x1 + r.x2) / 2, r.y1 + 4);
  }
  static std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Whether a list's item is drawn whole among its lines shown.
  static bool InView(const CListBox* list, int32_t item) {
    const int32_t first = list->ShownFirstLine();
    return list->FirstLineOf(item) >= first && list->itemLineEnd[size_t(item)] <= first + list->text.visibleLines;
  }

  TextureRenderer renderer_;
  VolumesSeen volumes_;
  InputHand hand_{[] {
    Game::InterfaceTask();
    TheGame().DrainGameRequests();
  }};
  bool inputPathOpen_ = false;
};

TEST_F(FrontEndSaveLoadTest, AProfileSavesFromTheInGameMenuLoadsFromTheLoadPageAndPlaysOn) {
  // No profile yet: the new-profile entry, which cannot be cancelled.
  EnterFrontEnd();
  ASSERT_TRUE(Fe().IsOpen(kPageNewProfile));
  Type(kPageNewProfile, "Ada");
  Frame(0, 0, false);  // OK follows the box's text
  Click(kPageNewProfile, "CONFIRM_OPTION1_BUTTON");
  ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
  EXPECT_STREQ(PlayerProfile().name, "Ada");
  EXPECT_TRUE(fs::exists(dir_ / "profiles/Ada/settings.lua"));

  // The login page lists it highlighted; OK makes it current again.
  Click(kPageMainMenu, "MAIN_BUTT01");
  ASSERT_TRUE(Fe().IsOpen(kPageLogin));
  EXPECT_EQ(Child<CListBox>(kPageLogin, 5)->selected, 0);
  Click(kPageLogin, "LOGIN_SELECT_OK_BUTTON");
  ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
  EXPECT_STREQ(PlayerProfile().name, "Ada");

  // A game set up on the host page with a target of the player's own, then
  // Escape: the in-game menu over it, paused.
  Fe().Page(kPageMainMenu)->Close();
  ScenarioEntry* race = ScenarioManager().Find(kRaceLevel);
  ASSERT_NE(race, nullptr);
  race->goalValue = 12345;
  FillDefaultPlayerSetup();
  TheGame().NewGame(race);
  ASSERT_TRUE(RunState().gameRunning);
  ASSERT_FLOAT_EQ(GameGoal().target, 12345);
  RunTicks(50);
  FrontEndGameMode() = 1;  // a game of the host page, as its menu road sets
  EnterFrontEnd();
  ASSERT_TRUE(Fe().IsOpen(kPageInGameMenu));
  EXPECT_TRUE(GamePauseState().Paused());

  // Save, New, a name, OK: the save is written and listed.
  Click(kPageInGameMenu, "MAIN_BUTT03");
  ASSERT_TRUE(Fe().IsOpen(kPageSave));
  Click(kPageSave, "SAVE_NEW_BUTTON");
  ASSERT_TRUE(Fe().IsOpen(kPageSaveName));
  Type(kPageSaveName, "first");
  Frame(0, 0, false);
  Click(kPageSaveName, "CONFIRM_OPTION1_BUTTON");
  EXPECT_FALSE(Fe().IsOpen(kPageSaveName));
  ASSERT_TRUE(fs::exists(dir_ / "profiles/Ada/first.sav"));
  EXPECT_EQ(Child<CListBox>(kPageSave, 17)->count, 1);
  EXPECT_FALSE(Fe().IsOpen(kPagePrompt));

  // Back to the menu and on with the game: one resume lets it run again.
  Click(kPageSave, "SAVE_CANCEL_BUTTON");
  ASSERT_TRUE(Fe().IsOpen(kPageInGameMenu));
  Click(kPageInGameMenu, "MAIN_BUTT02");
  EXPECT_FALSE(GamePauseState().Paused());
  const uint32_t savedAt = LogicTick();
  RunTicks(50);

  // Quit the game through the menu: back in the main menu.
  EnterFrontEnd();
  Click(kPageInGameMenu, "MAIN_BUTT05");
  Click(kPagePrompt, "PROMPT_BUTTON_1");
  ASSERT_FALSE(RunState().gameRunning);
  ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
  EXPECT_EQ(FrontEndGameMode(), 0);  // the ended game's mode is gone

  // Load: the save is listed; choosing it and Load starts it again.
  Click(kPageMainMenu, "MAIN_BUTT05");
  ASSERT_TRUE(Fe().IsOpen(kPageLoad));
  CListBox* list = Child<CListBox>(kPageLoad, 16);
  ASSERT_EQ(list->count, 1);
  list->Select(0);
  Frame(0, 0, false);
  // The level's description names the game's target as money, not its
  // format nor the level's own target.
  ASSERT_NE(Description(kPageLoad), nullptr);
  const std::string description = Lines(&Description(kPageLoad)->left);
  EXPECT_NE(description.find("profit of $12345"), std::string::npos) << description;
  EXPECT_EQ(description.find('%'), std::string::npos) << description;
  Click(kPageLoad, "LOAD_LOAD_BUTTON");
  ASSERT_TRUE(RunState().gameRunning);
  EXPECT_FALSE(Fe().IsOpen(kPageLoad));
  EXPECT_EQ(LogicTick(), savedAt);
  EXPECT_EQ(FrontEndGameMode(), 1);  // and the loaded game's mode is back
  EXPECT_FALSE(GamePauseState().Paused());
  RunTicks(50);
  EXPECT_GT(LogicTick(), savedAt);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// The summary's last row ("Game") is the highlighted save's level
// description, in a box under its label written from the box's top, on the
// save page and the load page; a description longer than the box scrolls,
// and no highlight shows none.
TEST_F(FrontEndSaveLoadTest, TheGameRowShowsTheSavesLevelDescriptionUnderItsLabel) {
  constexpr int32_t kSandboxDescription = 2231;
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  SandboxSavedFromTheSavePage("mine");
  ASSERT_TRUE(Fe().IsOpen(kPageSave));

  struct Case {
    int32_t page;
    const char* prefix;
  } const cases[] = {{kPageSave, "SAVE_"}, {kPageLoad, "LOAD_"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    if (c.page == kPageLoad) {
      Click(kPageSave, "SAVE_CANCEL_BUTTON");
      Click(kPageInGameMenu, "MAIN_BUTT05");  // quit the game
      Click(kPagePrompt, "PROMPT_BUTTON_1");
      Click(kPageMainMenu, "MAIN_BUTT05");
    }
    ASSERT_TRUE(Fe().IsOpen(c.page));
    CRichTextRect3* box = Description(c.page);
    ASSERT_NE(box, nullptr);
    const std::string prefix = c.prefix;
    EXPECT_EQ(box->LongerColumn(), 0);  // nothing highlighted yet

    ChooseSave(c.page, (prefix + "BACKING3").c_str());
    EXPECT_EQ(Shown(c.page, 40), "mine ");
    EXPECT_EQ(Lines(&box->left), frontend_pages::MenuText(kSandboxDescription) + " ");
    // Its first line at the top of the box, right under the label.
    const UIRect label = At(c.page, (prefix + "LABEL7").c_str());
    const UIRect info = At(c.page, (prefix + "INFO7").c_str());
    box->left.Layout();
    EXPECT_GE(box->left.lineTop, int32_t(label.y2));
    EXPECT_LT(box->left.lineTop, int32_t(info.y1) + box->left.lineHeight);
    EXPECT_TRUE(box->scrollBar->inputDisabled);  // it fits
  }

  // A description longer than the box: the wheel over it shows its end.
  std::string longer;
  for (int32_t i = 1; i <= 20; ++i) longer += "Line " + std::to_string(i) + ".\n";
  ScenarioManager().Find(FreePlayLevel().id)->description = longer;
  ChooseSave(kPageLoad, "LOAD_BACKING3");
  CRichTextRect3* box = Description(kPageLoad);
  ASSERT_GT(box->left.LineCount(), box->left.visibleLines);
  EXPECT_FALSE(box->scrollBar->inputDisabled);
  EXPECT_EQ(box->left.firstLine, 0);
  const UIRect info = At(kPageLoad, "LOAD_INFO7");
  for (int32_t turn = 0; turn < box->left.LineCount(); ++turn) {
    Frame((info.x1 + info.x2) / 2, (info.y1 + info.y2) / 2, false, -1);
    Frame((info.x1 + info.x2) / 2, (info.y1 + info.y2) / 2, false);
  }
  const int32_t first = box->left.firstLine;
  EXPECT_GT(first, 0);
  EXPECT_GE(first + box->left.visibleLines, box->left.LineCount());
  std::string end;
  for (int32_t line = first; line < box->left.LineCount(); ++line) end += box->left.LineText(line) + " ";
  EXPECT_NE(end.find("Line 20."), std::string::npos) << end;

  // Another save highlighted anew starts again at the top; none, nothing.
  ChooseSave(kPageLoad, "LOAD_BACKING3");
  EXPECT_EQ(box->left.firstLine, 0);
  Child<CListBox>(kPageLoad, 16)->Select(-1);
  EXPECT_EQ(box->LongerColumn(), 0);
  EXPECT_EQ(Shown(kPageLoad, 40), "");
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// The main menu's fly-by and the options' credits play the cut scene over
// the city; its end brings the main menu back.
TEST_F(FrontEndSaveLoadTest, TheFlyByAndTheCreditsPlayTheCutSceneAndItsEndReturnsToTheMenus) {
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  EnterFrontEnd();
  ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
  struct Case {
    const char* how;
    bool credits;
  } const cases[] = {{"idle", false}, {"credits", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.credits) {
      Click(kPageMainMenu, "MAIN_BUTT06");
      ASSERT_TRUE(Fe().IsOpen(kPageOptions));
      Click(kPageOptions, "OPTIONS_BUTT05");
    } else {
      Fe().Page(kPageMainMenu)->Close();
      PostGameRequest(FlybyRequest{});
      TheGame().DrainGameRequests();
    }
    ASSERT_TRUE(CutScene().Running());
    EXPECT_EQ(CutScene().Name(), "flyby1");
    EXPECT_EQ(CutScene().CreditsRequested(), c.credits);
    EXPECT_EQ(GetScreenMode(), 0);
    RunFrontEndInput();
    EXPECT_FALSE(Fe().IsOpen(kPageMainMenu));
    CutScene().End();
    for (int32_t step = 0; step < 200 && CutScene().Running(); ++step) CutScene().Update();
    ASSERT_FALSE(CutScene().Running());
    RunFrontEndInput();
    EXPECT_TRUE(Fe().IsOpen(kPageMainMenu));
    EXPECT_EQ(GetScreenMode(), 4);
  }
}

// A name in use, or one a folder cannot take, is refused with a notice
// whose OK returns to the entry over the login page; nothing is made.
TEST_F(FrontEndSaveLoadTest, ARefusedProfileNameShowsANoticeThenTheEntryAgain) {
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  EnterFrontEnd();
  Click(kPageMainMenu, "MAIN_BUTT01");
  ASSERT_TRUE(Fe().IsOpen(kPageLogin));
  // Nothing highlighted: Delete, OK and Cancel are off and do nothing.
  Child<CListBox>(kPageLogin, 5)->ClearSelection();
  Fe().Page(kPageLogin)->OnEvent(kNotifyListItem, 5, -1);
  for (int32_t id : {1, 2, 3}) EXPECT_TRUE(Child<CIconButton>(kPageLogin, id)->disabled) << id;
  Click(kPageLogin, "LOGIN_SELECT_OK_BUTTON");
  EXPECT_TRUE(Fe().IsOpen(kPageLogin));

  struct Case {
    const char* typed;
    const char* title;
  } const cases[] = {{"Ada", "Name taken"}, {"Bea.", "Name not allowed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Click(kPageLogin, "LOGIN_SELECT_NEW_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPageNewProfile));
    EXPECT_TRUE(Child<CIconButton>(kPageNewProfile, 0)->disabled);  // OK waits for text
    Type(kPageNewProfile, c.typed);
    Frame(0, 0, false);
    EXPECT_FALSE(Child<CIconButton>(kPageNewProfile, 0)->disabled);
    Click(kPageNewProfile, "CONFIRM_OPTION1_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
    EXPECT_FALSE(Fe().IsOpen(kPageNewProfile));
    EXPECT_EQ(Shown(kPagePrompt, 10), std::string(c.title) + " ");
    Click(kPagePrompt, "PROMPT_BUTTON_1");
    EXPECT_TRUE(Fe().IsOpen(kPageNewProfile));
    std::string kept;
    Child<CEditBox>(kPageNewProfile, 3)->GetText(kept);
    EXPECT_EQ(kept, c.typed);  // what was typed, to mend
    EXPECT_TRUE(Fe().IsOpen(kPageLogin));
    EXPECT_EQ(Fe().modalCount, 1);  // the entry's own
    Click(kPageNewProfile, "CONFIRM_OPTION3_BUTTON");
    EXPECT_EQ(Fe().modalCount, 0);
  }
  EXPECT_EQ(ListProfiles(), (std::vector<std::string>{"Ada", "p"}));
  EXPECT_STREQ(PlayerProfile().name, "Ada");
}

// A player whose last choice was lost (profiles/memory.lua damaged) meets
// the start's name box, which has no way back to the Player page: their own
// name typed there, in any case, makes them that player again, with their
// settings, and the menus open; no second player is made.
TEST_F(FrontEndSaveLoadTest, AnExistingPlayersNameTypedAtTheStartsNameBoxIsThatPlayer) {
  OpenInputPath();
  ASSERT_TRUE(PlayerProfile().CreateNew("Hosty"));
  PlayerProfile().MusicVolume = 7;
  ASSERT_TRUE(PlayerProfile().Save());
  const char damaged[] = "Profile\0Name = \"Ho\xFF\xFE\x01sty";
  std::ofstream(dir_ / "profiles" / "memory.lua", std::ios::binary) << std::string(damaged, sizeof damaged - 1);
  PlayerProfile() = CPlayerProfile{};  // as the next start finds it
  TheGame().StartFirstScreen();
  ASSERT_TRUE(Fe().IsOpen(kPageNewProfile));
  EXPECT_TRUE(Child<CIconButton>(kPageNewProfile, 1)->disabled);  // no way back
  hand_.Type("hOSTY\r");
  EXPECT_FALSE(Fe().IsOpen(kPagePrompt)) << Shown(kPagePrompt, 10) << Shown(kPagePrompt, 11);
  EXPECT_FALSE(Fe().IsOpen(kPageNewProfile));
  EXPECT_TRUE(Fe().IsOpen(kPageMainMenu));
  EXPECT_STREQ(PlayerProfile().name, "Hosty");
  EXPECT_EQ(PlayerProfile().MusicVolume, 7);
  EXPECT_EQ(ListProfiles(), (std::vector<std::string>{"Hosty", "p"}));
  EXPECT_NE(FileBytes(dir_ / "profiles" / "memory.lua").find("\"Hosty\""), std::string::npos);
}

// On the save-name entry OK and Enter both ask before replacing a save of
// the same name, naming it: No keeps the old save, Yes replaces it.
TEST_F(FrontEndSaveLoadTest, OkAndEnterBothAskBeforeReplacingASave) {
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  SandboxSavedFromTheSavePage("mine");
  const fs::path file = dir_ / "profiles/Ada/mine.sav";
  ASSERT_TRUE(fs::exists(file));
  struct Case {
    const char* how;
    bool enter;
    const char* answer;
    bool replaced;
  } const cases[] = {
      {"Enter, No", true, "PROMPT_BUTTON_2", false},
      {"OK, No", false, "PROMPT_BUTTON_2", false},
      {"OK, Yes", false, "PROMPT_BUTTON_1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    fs::last_write_time(file, fs::file_time_type{});  // long ago
    Click(kPageSave, "SAVE_NEW_BUTTON");
    Type(kPageSaveName, "mine");
    if (c.enter) Enter(kPageSaveName);
    else Click(kPageSaveName, "CONFIRM_OPTION1_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
    EXPECT_NE(Shown(kPagePrompt, 11).find("\"mine\""), std::string::npos) << Shown(kPagePrompt, 11);
    Click(kPagePrompt, c.answer);
    EXPECT_EQ(fs::last_write_time(file) != fs::file_time_type{}, c.replaced);
    EXPECT_TRUE(Fe().IsOpen(kPageSave));
  }
  EXPECT_EQ(Child<CListBox>(kPageSave, 17)->count, 1);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// Forty saves and twenty-four profiles: the save page's, the load page's
// and the login page's lists scroll by their bars, the wheel and the keys,
// and their last items are saved over, deleted, loaded and made the player.
TEST_F(FrontEndSaveLoadTest, LongListsScrollAndTheirLastItemsAreReached) {
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  SandboxSavedFromTheSavePage("save 01");
  const fs::path folder = dir_ / "profiles/Ada";
  CopiesOfTheSave("save 01.sav", "save %02d.sav", 40);
  Click(kPageSave, "SAVE_CANCEL_BUTTON");
  Click(kPageInGameMenu, "MAIN_BUTT03");
  ASSERT_TRUE(Fe().IsOpen(kPageSave));

  {
    SCOPED_TRACE("save page");
    CListBox* list = Child<CListBox>(kPageSave, 17);
    ASSERT_EQ(list->count, 40);
    ScrollListByThePlayer(list);
    EXPECT_NE(Shown(kPageSave, 40).find("save 40"), std::string::npos) << Shown(kPageSave, 40);
    fs::last_write_time(folder / "save 40.sav", fs::file_time_type{});  // long ago
    Click(kPageSave, "SAVE_SAVE_BUTTON");
    EXPECT_NE(Shown(kPagePrompt, 11).find("\"save 40\""), std::string::npos) << Shown(kPagePrompt, 11);
    Click(kPagePrompt, "PROMPT_BUTTON_1");
    EXPECT_NE(fs::last_write_time(folder / "save 40.sav"), fs::file_time_type{});
    ScrollListByThePlayer(list);
    Click(kPageSave, "SAVE_DELETE_BUTTON");
    EXPECT_NE(Shown(kPagePrompt, 11).find("\"save 40\""), std::string::npos) << Shown(kPagePrompt, 11);
    Click(kPagePrompt, "PROMPT_BUTTON_1");
    EXPECT_FALSE(fs::exists(folder / "save 40.sav"));
    EXPECT_TRUE(fs::exists(folder / "save 39.sav"));
    EXPECT_EQ(list->count, 39);
  }

  Click(kPageSave, "SAVE_CANCEL_BUTTON");
  Click(kPageInGameMenu, "MAIN_BUTT05");  // quit the game
  Click(kPagePrompt, "PROMPT_BUTTON_1");
  ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
  MorePlayers("zz player %02d", 24);
  {
    SCOPED_TRACE("login page");
    Click(kPageMainMenu, "MAIN_BUTT01");
    ASSERT_TRUE(Fe().IsOpen(kPageLogin));
    CListBox* list = Child<CListBox>(kPageLogin, 5);
    ASSERT_GE(list->GetLineCount(), 25);
    ScrollListByThePlayer(list);
    const std::string lastShown = list->text.LineText(list->GetLineCount() - 1);
    EXPECT_EQ(lastShown, "zz player 24");
    Click(kPageLogin, "LOGIN_SELECT_OK_BUTTON");
    EXPECT_EQ(PlayerProfile().name, lastShown);
    // Up to the first by the keys, the mouse away from the list, and OK.
    Click(kPageMainMenu, "MAIN_BUTT01");
    ScrollListByThePlayer(list);
    for (int32_t press = 0; press < list->count; ++press) KeyAt(0, 0, platform::key::kUp);
    Click(kPageLogin, "LOGIN_SELECT_OK_BUTTON");
    EXPECT_STREQ(PlayerProfile().name, "Ada");
  }
  {
    SCOPED_TRACE("load page");
    Click(kPageMainMenu, "MAIN_BUTT05");
    ASSERT_TRUE(Fe().IsOpen(kPageLoad));
    CListBox* list = Child<CListBox>(kPageLoad, 16);
    ASSERT_EQ(list->count, 39);
    ScrollListByThePlayer(list);
    EXPECT_NE(Shown(kPageLoad, 40).find("save 39"), std::string::npos) << Shown(kPageLoad, 40);
    Click(kPageLoad, "LOAD_LOAD_BUTTON");
    EXPECT_TRUE(RunState().gameRunning);
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// After No to replacing the save a typed name names, the page shows that
// save chosen: Save and Delete act on the save shown.
TEST_F(FrontEndSaveLoadTest, NoToReplacingASaveLeavesTheButtonsOnTheSaveShownChosen) {
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  SandboxSavedFromTheSavePage("a first");
  Click(kPageSave, "SAVE_NEW_BUTTON");
  Type(kPageSaveName, "mine");
  Click(kPageSaveName, "CONFIRM_OPTION1_BUTTON");
  CListBox* list = Child<CListBox>(kPageSave, 17);
  ASSERT_EQ(list->count, 2);
  ChooseSave(kPageSave, "SAVE_BACKING3", 0);
  ASSERT_EQ(list->selected, 0);

  Click(kPageSave, "SAVE_NEW_BUTTON");
  Type(kPageSaveName, "mine");
  Click(kPageSaveName, "CONFIRM_OPTION1_BUTTON");
  ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
  Click(kPagePrompt, "PROMPT_BUTTON_2");
  ASSERT_TRUE(Fe().IsOpen(kPageSave));
  EXPECT_EQ(list->selected, 1);
  EXPECT_NE(Shown(kPageSave, 40).find("mine"), std::string::npos) << Shown(kPageSave, 40);
  Click(kPageSave, "SAVE_DELETE_BUTTON");
  EXPECT_NE(Shown(kPagePrompt, 11).find("\"mine\""), std::string::npos) << Shown(kPagePrompt, 11);
  Click(kPagePrompt, "PROMPT_BUTTON_2");
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A save name the game keeps for itself (a temporary's hidden name, the
// recorder's, the autosave's, the crash save's, in any case) is refused with
// the rule the save box applies (its length, not the profiles' 31), which
// names them whole on the notice in every language; OK on the notice brings
// the entry back with what was typed.
TEST_F(FrontEndSaveLoadTest, ARefusedSaveNameSaysTheSaveRuleAndKeepsWhatWasTyped) {
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  StartSandbox();
  OpenSavePage();
  const char* languages[] = {"usa", "ger", "dan", "spa", "f", "fin", "hol", "nor", "swe"};
  const char* typedNames[] = {"a:b", "__rec", "autosave", "__crash", "AutoSave", "__CRASH", "autosave", "__crash", "autosave"};
  for (size_t i = 0; i < std::size(typedNames); ++i) {
    const char* typed = typedNames[i];
    SCOPED_TRACE(std::string(typed) + " in " + languages[i]);
    ASSERT_TRUE(LoadInterfaceFonts(languages[i], 640));
    Click(kPageSave, "SAVE_NEW_BUTTON");
    Type(kPageSaveName, typed);
    Click(kPageSaveName, "CONFIRM_OPTION1_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
    EXPECT_EQ(Shown(kPagePrompt, 10), frontend_pages::MenuText(1797) + " ");
    const std::string rule = Shown(kPagePrompt, 11);
    EXPECT_NE(rule.find("60"), std::string::npos) << rule;
    EXPECT_EQ(rule.find("31"), std::string::npos) << rule;
    for (const char* own : {"\"autosave\"", "\"__crash\"", "\"__rec\""})
      EXPECT_NE(rule.find(own), std::string::npos) << rule;
    ExpectPromptWithinItsLines();
    Click(kPagePrompt, "PROMPT_BUTTON_1");
    ASSERT_TRUE(Fe().IsOpen(kPageSaveName));
    std::string kept;
    Child<CEditBox>(kPageSaveName, 3)->GetText(kept);
    EXPECT_EQ(kept, typed);
    EXPECT_TRUE(Child<CEditBox>(kPageSaveName, 3)->active);
    Click(kPageSaveName, "CONFIRM_OPTION3_BUTTON");
  }
  ASSERT_TRUE(LoadInterfaceFonts("usa", 640));
  EXPECT_EQ(Child<CListBox>(kPageSave, 17)->count, 0);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A name of spaces alone is refused with words that say so (the save rule's
// text does not speak of spaces), whole on the notice in every language;
// OK brings the entry back with the spaces.
TEST_F(FrontEndSaveLoadTest, ASaveNameOfSpacesAloneIsRefusedWithWordsThatSayWhy) {
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  StartSandbox();
  OpenSavePage();
  for (const char* language : {"usa", "ger", "dan", "spa", "f", "fin", "hol", "nor", "swe"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(LoadInterfaceFonts(language, 640));
    Click(kPageSave, "SAVE_NEW_BUTTON");
    Type(kPageSaveName, "   ");
    Click(kPageSaveName, "CONFIRM_OPTION1_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
    EXPECT_EQ(Shown(kPagePrompt, 11), frontend_pages::MenuText(3956) + " ");
    ExpectPromptWithinItsLines();
    Click(kPagePrompt, "PROMPT_BUTTON_1");
    ASSERT_TRUE(Fe().IsOpen(kPageSaveName));
    std::string kept;
    Child<CEditBox>(kPageSaveName, 3)->GetText(kept);
    EXPECT_EQ(kept, "   ");
    Click(kPageSaveName, "CONFIRM_OPTION3_BUTTON");
  }
  ASSERT_TRUE(LoadInterfaceFonts("usa", 640));
  EXPECT_EQ(Child<CListBox>(kPageSave, 17)->count, 0);
}

// The load page lists the saves' names and, in a column of their own, the
// times of their last writes in the game's language: each time on its save's
// first line, all ending on one edge; a name wraps short of them, a word too
// long for the room is cut, and a press on any line picks the save drawn
// there, the one after a wrapped name too.
TEST_F(FrontEndSaveLoadTest, TheSaveListShowsItsTimesInAColumnInTheGamesLanguage) {
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  std::snprintf(g_StartupOptions.languageName, sizeof g_StartupOptions.languageName, "ger");
  const std::string oneWord(60, 'A');
  const std::string words = "Hanna day1 at the harbour before the big auction of the year";
  SandboxSavedFromTheSavePage(oneWord.c_str());
  for (const std::string& name : {words, std::string("Hanna day2")}) {
    Click(kPageSave, "SAVE_NEW_BUTTON");
    Type(kPageSaveName, name.c_str());
    Click(kPageSaveName, "CONFIRM_OPTION1_BUTTON");
  }
  Click(kPageSave, "SAVE_CANCEL_BUTTON");
  Click(kPageInGameMenu, "MAIN_BUTT05");  // quit the game
  Click(kPagePrompt, "PROMPT_BUTTON_1");
  Click(kPageMainMenu, "MAIN_BUTT05");
  ASSERT_TRUE(Fe().IsOpen(kPageLoad));
  Frame(0, 0, false);

  CListBox* list = Child<CListBox>(kPageLoad, 16);
  CTextRect* times = Child<CTextRect>(kPageLoad, 45);
  ASSERT_NE(times, nullptr);
  ASSERT_EQ(list->count, 3);
  CTextRect& names = list->text;
  names.Layout();
  times->Layout();
  ASSERT_GT(list->FirstLineOf(2), 2);  // the words wrapped
  ASSERT_EQ(times->LineCount(), list->FirstLineOf(2) + 1);
  const std::regex german(R"(\d\d:\d\d \d\d\.\d\d\.\d\d)");
  int32_t timesEnd = -1, timesLeft = 1 << 20;
  for (int32_t line = 0; line < names.LineCount(); ++line) {
    SCOPED_TRACE(line);
    const bool first = list->FirstLineOf(list->ItemAtLine(line)) == line;
    const std::string time = line < times->LineCount() ? times->LineText(line) : "";
    EXPECT_EQ(std::regex_match(time, german), first) << time;
    if (!first) continue;
    const int32_t end = times->lineX[size_t(line)] + times->ShownLineWidth(line);
    if (timesEnd >= 0) {
      EXPECT_EQ(end, timesEnd);
    }
    timesEnd = end;
    timesLeft = std::min<int32_t>(timesLeft, times->lineX[size_t(line)]);
  }
  for (int32_t line = 0; line < names.LineCount(); ++line)
    EXPECT_LT(names.lineX[size_t(line)] + names.ShownLineWidth(line), timesLeft) << names.LineText(line);
  EXPECT_LT(names.LineText(0).size(), oneWord.size());

  const struct {
    int32_t row;
    std::string name;
  } picks[] = {{list->FirstLineOf(2), "Hanna day2"}, {list->FirstLineOf(2) - 1, words}, {0, oneWord}};
  for (const auto& pick : picks) {
    SCOPED_TRACE(pick.row);
    ChooseSave(kPageLoad, "LOAD_BACKING3", pick.row);
    // The summary's name on its one line, cut when long: its start tells the
    // saves apart.
    const std::string shown = Shown(kPageLoad, 40);
    EXPECT_EQ(shown.substr(0, 10), pick.name.substr(0, 10)) << shown;
    EXPECT_EQ(Child<CTextRect>(kPageLoad, 40)->LineCount(), 1) << shown;
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A save that cannot be loaded says which and why in the front end's own
// notice (no warning box besides), and the load page stays.
TEST_F(FrontEndSaveLoadTest, AFailedLoadNamesTheSaveAndWhy) {
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  {
    std::ofstream broken(dir_ / "profiles/Ada/broken.sav", std::ios::binary);
    broken << "not a save";
  }
  EnterFrontEnd();
  Click(kPageMainMenu, "MAIN_BUTT05");
  ASSERT_TRUE(Fe().IsOpen(kPageLoad));
  Child<CListBox>(kPageLoad, 16)->Select(0);
  Frame(0, 0, false);
  Click(kPageLoad, "LOAD_LOAD_BUTTON");
  ASSERT_FALSE(RunState().gameRunning);
  ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
  const std::string message = Shown(kPagePrompt, 11);
  EXPECT_NE(message.find("\"broken\""), std::string::npos) << message;
  EXPECT_NE(message.find("damaged"), std::string::npos) << message;
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  Click(kPagePrompt, "PROMPT_BUTTON_1");
  EXPECT_TRUE(Fe().IsOpen(kPageLoad));
  EXPECT_EQ(Fe().modalCount, 0);
}

// A save that cannot be written says so in whole sentences: what failed and
// why, with nothing left hanging where the file's path was taken out.
TEST_F(FrontEndSaveLoadTest, AFailedSaveSaysWhatHappenedWhole) {
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  fs::create_directories(dir_ / "profiles/Ada/held.sav/inside");  // in the save's way
  SandboxSavedFromTheSavePage("held");
  ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
  CTextRect* notice = Child<CTextRect>(kPagePrompt, 11);
  notice->Layout();
  const std::string shown = Lines(notice);
  EXPECT_NE(shown.find("\"held\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("Error occurred whilst writing the save game: Is a directory. "), std::string::npos) << shown;
  EXPECT_EQ(shown.find("to:"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(dir_.string()), std::string::npos) << shown;
  EXPECT_LE(notice->LineCount(), notice->visibleLines) << shown;
  Click(kPagePrompt, "PROMPT_BUTTON_1");
  EXPECT_TRUE(Fe().IsOpen(kPageSave));
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// Wherever one byte of a real save is changed (its version block, the type
// of a chunk, the tag of its check, the check's tag and a byte of its data
// both), the load is refused and its notice says the save is damaged.
TEST_F(FrontEndSaveLoadTest, EveryDamagedSaveSaysItIsDamaged) {
  constexpr int32_t kNoReasonText = 3951;  // a failure that gave no reason
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  SandboxSavedFromTheSavePage("good");
  Click(kPageSave, "SAVE_CANCEL_BUTTON");
  Click(kPageInGameMenu, "MAIN_BUTT05");  // quit the game
  Click(kPagePrompt, "PROMPT_BUTTON_1");
  const fs::path good = dir_ / "profiles/Ada/good.sav";
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The check: type 2, length 12, the tag and the sum, before the terminator.
  const size_t checkTag = bytes.size() - 4 - 12;
  ASSERT_EQ(bytes.substr(checkTag, 8), "contents");
  struct Case {
    const char* name;
    std::vector<size_t> flips;
  } const cases[] = {
      {"version block", {20}},
      {"first chunk type after the version", {48}},
      {"check tag", {checkTag + 2}},
      {"check tag and data", {checkTag + 2, bytes.size() / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damaged = bytes;
    for (size_t at : c.flips) damaged[at] = char(damaged[at] ^ 0x01);
    {
      std::ofstream out(dir_ / "profiles/Ada/bad.sav", std::ios::binary | std::ios::trunc);
      out << damaged;
    }
    Click(kPageMainMenu, "MAIN_BUTT05");
    ASSERT_TRUE(Fe().IsOpen(kPageLoad));
    ChooseSave(kPageLoad, "LOAD_BACKING3");
    ASSERT_EQ(Shown(kPageLoad, 40), "bad ");
    Click(kPageLoad, "LOAD_LOAD_BUTTON");
    ASSERT_FALSE(RunState().gameRunning);
    ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
    const std::string shown = Shown(kPagePrompt, 11);
    EXPECT_NE(shown.find("is damaged"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("older version"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(frontend_pages::MenuText(kNoReasonText)), std::string::npos) << shown;
    Click(kPagePrompt, "PROMPT_BUTTON_1");
    Click(kPageLoad, "LOAD_CANCEL_BUTTON");
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A real save with one byte changed in its middle, as a player meets it in
// each language: the load page's summary says the save cannot be read, and
// Load gives a notice whose lines hold the whole reason (the notice names the
// save; the save's path is left out of the reason).
TEST_F(FrontEndSaveLoadTest, ADamagedSaveSaysSoInItsSummaryAndItsNoticeShowsTheWholeReason) {
  constexpr int32_t kUnreadableSaveText = 3953;
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  SandboxSavedFromTheSavePage("Hanna day2");
  Click(kPageSave, "SAVE_CANCEL_BUTTON");
  Click(kPageInGameMenu, "MAIN_BUTT05");  // quit the game
  Click(kPagePrompt, "PROMPT_BUTTON_1");
  const fs::path save = dir_ / "profiles/Ada/Hanna day2.sav";
  {
    std::fstream file(save, std::ios::in | std::ios::out | std::ios::binary);
    const auto middle = std::streamoff(fs::file_size(save) / 2);
    char byte = 0;
    file.seekg(middle);
    file.get(byte);
    file.seekp(middle);
    file.put(char(byte ^ 0x10));
  }
  for (const char* language : {"usa", "ger"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(LoadInterfaceFonts(language, 640));
    ASSERT_EQ(InterfaceLanguage(), language);
    Click(kPageMainMenu, "MAIN_BUTT05");
    ASSERT_TRUE(Fe().IsOpen(kPageLoad));
    ChooseSave(kPageLoad, "LOAD_BACKING3");
    EXPECT_EQ(Shown(kPageLoad, 40), "Hanna day2 ");
    EXPECT_EQ(Lines(&Description(kPageLoad)->left), frontend_pages::MenuText(kUnreadableSaveText) + " ");

    Click(kPageLoad, "LOAD_LOAD_BUTTON");
    ASSERT_FALSE(RunState().gameRunning);
    ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
    CTextRect* notice = Child<CTextRect>(kPagePrompt, 11);
    notice->Layout();
    const std::string shown = Lines(notice);
    EXPECT_LE(notice->LineCount(), notice->visibleLines) << shown;
    EXPECT_NE(shown.find("\"Hanna day2\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("(its contents do not match their check)."), std::string::npos) << shown;
    EXPECT_EQ(shown.find(dir_.string()), std::string::npos) << shown;
    // Its button, moved down under a taller message, stays on the screen
    // and answers.
    const UIRect ok =
        MovedRect(Child<CIconButton>(kPagePrompt, 0)->Rect(), Fe().Page(kPagePrompt)->LayoutEntity());
    EXPECT_GT(ok.y1, At(kPagePrompt, "PROMPT_MESSAGE").y1 + float(notice->LineCount() * notice->lineHeight));
    EXPECT_LE(ok.y2, 480.0f);
    ClickAt((ok.x1 + ok.x2) / 2, (ok.y1 + ok.y2) / 2);
    ASSERT_FALSE(Fe().IsOpen(kPagePrompt));
    ASSERT_TRUE(Fe().IsOpen(kPageLoad));
    Click(kPageLoad, "LOAD_CANCEL_BUTTON");
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// The view panel's results button opens the statistics over the game,
// paused; OK lets it run on.
TEST_F(FrontEndSaveLoadTest, TheResultsButtonShowsTheStatisticsOverThePausedGame) {
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  StartSandbox();
  RunTicks(20);
  ASSERT_FALSE(GamePauseState().Paused());
  PostGameRequest(ShowStatisticsRequest{});  // the view panel's results button
  TheGame().DrainGameRequests();
  ASSERT_TRUE(Fe().IsOpen(kPageStatistics));
  EXPECT_TRUE(GamePauseState().Paused());
  EXPECT_EQ(GetScreenMode(), kScreenMenu);
  EXPECT_NE(Shown(kPageStatistics, 20), "");  // the player's name by the icon
  Click(kPageStatistics, "STATS_OK_BUTTON");
  EXPECT_FALSE(Fe().IsOpen(kPageStatistics));
  EXPECT_FALSE(GamePauseState().Paused());
  EXPECT_EQ(GetScreenMode(), kScreenCity);
}

// Each options page's OK writes what was set on it to the profile at once:
// a program killed before the options menu's Back keeps it. The value is
// set as the player sets it, by a click on the page.
TEST_F(FrontEndSaveLoadTest, EveryOptionsPagesOkWritesWhatWasSetOnIt) {
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  const fs::path settings = dir_ / "profiles/Ada/settings.lua";
  auto written = [&settings] {
    std::ifstream in(settings);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Case {
    const char* button;  // on the options menu
    int32_t page;
    const char* set;  // what the click sets
    const char* ok;
    const char* kept;
  };
  const Case cases[] = {
      {"OPTIONS_BUTT03", kPageGamePlayOptions, "GAMEPLAY_OPTION1_CHECKBOX", "GAMEPLAY_OK_BUTTON",
       "AutoRotateCamera = false"},
      {"OPTIONS_BUTT02", kPageGraphicsOptions, "GRAPHICS_OPTION1_RADIO1", "GRAPHICS_OK_BUTTON", "DetailLevel = 0"},
  };
  EnterFrontEnd();
  Click(kPageMainMenu, "MAIN_BUTT06");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ok);
    ASSERT_TRUE(Fe().IsOpen(kPageOptions));
    Click(kPageOptions, c.button);
    ASSERT_TRUE(Fe().IsOpen(c.page));
    Click(c.page, c.set);
    EXPECT_EQ(written().find(c.kept), std::string::npos) << written();
    Click(c.page, c.ok);
    EXPECT_NE(written().find(c.kept), std::string::npos) << written();
  }
}

// An options page's OK writes what it set to the profile at once (a program
// killed later keeps it). A profile that cannot be written (here a folder
// stands where its settings go) is told once, when a won level or an OK
// cannot be kept, in the game's language; later failures go to the
// console until a write works again.
TEST_F(FrontEndSaveLoadTest, OptionsAreWrittenAtTheirOkAndAProfileThatCannotBeWrittenIsToldOnce) {
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  const fs::path settings = dir_ / "profiles/Ada/settings.lua";
  auto written = [&settings] {
    std::ifstream in(settings);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EnterFrontEnd();
  Click(kPageMainMenu, "MAIN_BUTT06");
  Click(kPageOptions, "OPTIONS_BUTT01");
  ASSERT_TRUE(Fe().IsOpen(kPageSoundOptions));
  Fe().Page(kPageSoundOptions)->OnEvent(kNotifyScrollPosition, 4, 37);  // the music slider
  Click(kPageSoundOptions, "SOUND_OK_BUTTON");
  EXPECT_NE(written().find("MusicVolume = 37"), std::string::npos) << written();
  Click(kPageOptions, "OPTIONS_BACK_BUTTON");
  ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));

  fs::remove(settings);
  fs::create_directories(settings / "in_the_way");
  StartSandbox();
  TheGame().EndGame(true, 1);  // a won level
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("Your progress could not be kept"), std::string::npos) << boxes_[0];
  EXPECT_NE(boxes_[0].find("profiles/Ada/settings.lua: Is a directory"), std::string::npos) << boxes_[0];
  ASSERT_TRUE(Fe().IsOpen(kPageStatistics));
  Click(kPageStatistics, "STATS_OK_BUTTON");
  EnterFrontEnd();
  ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
  replies_.clear();
  Click(kPageMainMenu, "MAIN_BUTT06");
  Click(kPageOptions, "OPTIONS_BACK_BUTTON");
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(std::count_if(replies_.begin(), replies_.end(),
                          [](const std::string& r) { return r.find("could not be kept") != std::string::npos; }),
            1);

  fs::remove_all(settings);
  Click(kPageMainMenu, "MAIN_BUTT06");
  Click(kPageOptions, "OPTIONS_BACK_BUTTON");
  EXPECT_NE(written().find("MusicVolume = 37"), std::string::npos) << written();
  // Written again: the next failure is told again, in the game's language.
  fs::remove(settings);
  fs::create_directories(settings / "in_the_way");
  SetLanguageIndex("ger");
  Click(kPageMainMenu, "MAIN_BUTT06");
  Click(kPageOptions, "OPTIONS_BACK_BUTTON");
  ResetLanguageIndex();
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_NE(boxes_[1].find("Ihr Fortschritt konnte nicht gespeichert werden"), std::string::npos) << boxes_[1];
  fs::remove_all(settings);
  Click(kPageMainMenu, "MAIN_BUTT06");
  Click(kPageOptions, "OPTIONS_BACK_BUTTON");
  EXPECT_EQ(boxes_.size(), 2u);
}

// A setting made in an earlier run stays what it is through a minute of the
// menus' refreshes with its page never opened (the closed pages' sliders
// hold nothing of it), is written at the exit, read at the next start, and
// is what its page shows when the player opens it at last.
TEST_F(FrontEndSaveLoadTest, EachOptionSurvivesAMinuteInTheMenusAndARestart) {
  constexpr int32_t kRefreshesInAMinute = 120;  // the refresh task runs twice a second
  struct Case {
    const char* name;
    int32_t CPlayerProfile::*field;
    int32_t value;
    int32_t page;
    const char* pageButton;  // on the options menu
    int32_t sliderId;
    const char* okButton;
  } const cases[] = {
      {"music", &CPlayerProfile::MusicVolume, 37, kPageSoundOptions, "OPTIONS_BUTT01", 4, "SOUND_OK_BUTTON"},
      {"effects", &CPlayerProfile::SoundVolume, 71, kPageSoundOptions, "OPTIONS_BUTT01", 5, "SOUND_OK_BUTTON"},
      {"mouse speed", &CPlayerProfile::MouseSensitivity, 88, kPageGamePlayOptions, "OPTIONS_BUTT03", 16,
       "GAMEPLAY_OK_BUTTON"},
  };
  SetProfileServices(&volumes_);
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  EnterFrontEnd();
  ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last run set it and wrote it; this one starts by reading it.
    PlayerProfile().*c.field = c.value;
    ASSERT_TRUE(PlayerProfile().Save());
    PlayerProfile() = CPlayerProfile{};
    ASSERT_TRUE(PlayerProfile().LoadLast());
    ASSERT_EQ(PlayerProfile().*c.field, c.value);
    volumes_.seen.clear();

    // A minute in the menus: the main menu, the options menu, the graphics
    // page and back, the refresh task running all the while.
    const auto sit = [this] {
      for (int32_t i = 0; i < kRefreshesInAMinute / 4; ++i) {
        Game::PanelRefreshTask();
        Frame(0, 0, false);
      }
    };
    sit();
    Click(kPageMainMenu, "MAIN_BUTT06");
    ASSERT_TRUE(Fe().IsOpen(kPageOptions));
    sit();
    Click(kPageOptions, "OPTIONS_BUTT02");
    ASSERT_TRUE(Fe().IsOpen(kPageGraphicsOptions));
    sit();
    Click(kPageGraphicsOptions, "GRAPHICS_OK_BUTTON");
    Click(kPageOptions, "OPTIONS_BACK_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
    sit();
    EXPECT_EQ(PlayerProfile().*c.field, c.value);
    for (const auto& [music, effects] : volumes_.seen) {
      EXPECT_EQ(music, PlayerProfile().MusicVolume);
      EXPECT_EQ(effects, PlayerProfile().SoundVolume);
    }

    // The exit writes the profile; the next start reads it back.
    ASSERT_TRUE(PlayerProfile().Save());
    PlayerProfile() = CPlayerProfile{};
    ASSERT_TRUE(PlayerProfile().LoadLast());
    EXPECT_EQ(PlayerProfile().*c.field, c.value);

    // Its page shows it, and leaving the page keeps it.
    Click(kPageMainMenu, "MAIN_BUTT06");
    Click(kPageOptions, c.pageButton);
    ASSERT_TRUE(Fe().IsOpen(c.page));
    const CScrollBar* slider = Child<CScrollBar>(c.page, c.sliderId);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value, c.value);
    Game::PanelRefreshTask();
    Click(c.page, c.okButton);
    Click(kPageOptions, "OPTIONS_BACK_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
    EXPECT_EQ(PlayerProfile().*c.field, c.value);
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A new player whose name is a player's but for case would open that
// player's folder and write a new player's settings over it: typed on the
// New player entry, it is refused as a name in use, and the player's
// settings stay byte for byte. Folder names tell apart letters outside
// ASCII, so those make a player of their own and take nobody's file.
TEST_F(FrontEndSaveLoadTest, ANewPlayerNamedAsAPlayerButForCaseIsRefusedAndTheOldSettingsKept) {
  OpenInputPath();
  struct Case {
    const char* existing;
    const char* typed;
    bool refused;
  } const cases[] = {
      {"ada", "ADA", true},
      {"Bea", "bEA", true},
      {"cy Two", "CY TWO", true},
      {"Zo\xC3\xAB", "ZO\xC3\x8B", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(PlayerProfile().CreateNew(c.existing));
    // Progress of its own, which a new player's defaults would lose.
    PlayerProfile().MusicVolume = 7;
    ASSERT_TRUE(PlayerProfile().Save());
  }
  EnterFrontEnd();
  HandClick(kPageMainMenu, "MAIN_BUTT01");
  ASSERT_TRUE(Fe().IsOpen(kPageLogin));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.existing) + " / " + c.typed);
    const fs::path settings = dir_ / "profiles" / c.existing / "settings.lua";
    const std::string before = FileBytes(settings);
    ASSERT_NE(before.find("MusicVolume = 7"), std::string::npos) << before;
    const std::vector<std::string> players = FolderNames(dir_ / "profiles");

    HandClick(kPageLogin, "LOGIN_SELECT_NEW_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPageNewProfile));
    hand_.Type(std::string(c.typed) + "\r");
    if (c.refused) {
      ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
      EXPECT_EQ(Shown(kPagePrompt, 10), "Name taken ");
      EXPECT_NE(Shown(kPagePrompt, 11).find("already a player of that name"), std::string::npos)
          << Shown(kPagePrompt, 11);
      HandClick(kPagePrompt, "PROMPT_BUTTON_1");
      ASSERT_TRUE(Fe().IsOpen(kPageNewProfile));
      HandClick(kPageNewProfile, "CONFIRM_OPTION3_BUTTON");
      EXPECT_EQ(FolderNames(dir_ / "profiles"), players);
    } else {
      EXPECT_FALSE(Fe().IsOpen(kPagePrompt));
      EXPECT_TRUE(fs::exists(dir_ / "profiles" / c.typed / "settings.lua"));
      EXPECT_STREQ(PlayerProfile().name, c.typed);
    }
    EXPECT_TRUE(Fe().IsOpen(kPageLogin));
    EXPECT_EQ(FileBytes(settings), before);
  }
}

// A save name typed in another case than a listed save's names that save
// (the writer opens it): the save page asks before replacing it, naming it;
// No keeps the file as it was, and Yes replaces that file, making no twin.
TEST_F(FrontEndSaveLoadTest, ASaveNameTypedInAnotherCaseAsksBeforeReplacing) {
  OpenInputPath();
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  SandboxSavedFromTheSavePage("base");
  const fs::path folder = dir_ / "profiles/Ada";
  struct Case {
    const char* existing;  // the file
    const char* typed;
    const char* asked;  // the name the question gives
  } const cases[] = {
      {"zz_last.sav", "ZZ_LAST", "zz_last"},
      {"Mixed Case.sav", "mIXED cASE", "Mixed Case"},
      {"upper.SAV", "UPPER", "upper"},
  };
  for (const Case& c : cases) fs::copy_file(folder / "base.sav", folder / c.existing);
  HandClick(kPageSave, "SAVE_CANCEL_BUTTON");
  HandClick(kPageInGameMenu, "MAIN_BUTT03");
  ASSERT_TRUE(Fe().IsOpen(kPageSave));
  CListBox* list = Child<CListBox>(kPageSave, 17);
  ASSERT_EQ(list->count, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const fs::path file = folder / c.existing;
    fs::last_write_time(file, fs::file_time_type{});  // long ago
    const std::string before = FileBytes(file);
    const std::vector<std::string> files = FolderNames(folder);
    HandClick(kPageSave, "SAVE_NEW_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPageSaveName));
    hand_.Type(std::string(c.typed) + "\r");
    ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
    EXPECT_NE(Shown(kPagePrompt, 11).find("Replace the save \"" + std::string(c.asked) + "\""), std::string::npos)
        << Shown(kPagePrompt, 11);
    HandClick(kPagePrompt, "PROMPT_BUTTON_2");  // No
    EXPECT_EQ(fs::last_write_time(file), fs::file_time_type{});
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_EQ(FolderNames(folder), files);
    // The page shows the save the name named, chosen.
    ASSERT_TRUE(Fe().IsOpen(kPageSave));
    ASSERT_GE(list->selected, 0);
    EXPECT_EQ(list->text.LineText(list->FirstLineOf(list->selected)).substr(0, 5), std::string(c.asked).substr(0, 5));
  }
  // Yes replaces the file the name named.
  const fs::path last = folder / "zz_last.sav";
  const std::vector<std::string> files = FolderNames(folder);
  HandClick(kPageSave, "SAVE_NEW_BUTTON");
  hand_.Type("Zz_LaSt\r");
  HandClick(kPagePrompt, "PROMPT_BUTTON_1");
  EXPECT_NE(fs::last_write_time(last), fs::file_time_type{});
  EXPECT_EQ(FolderNames(folder), files);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A name with a dot or a space at either end would list like the name
// without it: the save page refuses it with the player names' words, and
// writes nothing. Saves of such names made before are listed by their whole
// file name, so no two rows read alike, and each loads and deletes.
TEST_F(FrontEndSaveLoadTest, ASaveNameWithADotOrSpaceAtAnEndIsRefusedAndOldOnesStayApart) {
  OpenInputPath();
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  SandboxSavedFromTheSavePage("zz_last");
  const fs::path folder = dir_ / "profiles/Ada";
  HandClick(kPageSave, "SAVE_CANCEL_BUTTON");
  HandClick(kPageInGameMenu, "MAIN_BUTT03");
  ASSERT_TRUE(Fe().IsOpen(kPageSave));
  const std::vector<std::string> files = FolderNames(folder);
  for (const char* typed : {"zz_last ", " zz_last", "zz_last.", "zz_last..", "  zz_last  ", ".hidden", "zz ."}) {
    SCOPED_TRACE(std::string("\"") + typed + "\"");
    HandClick(kPageSave, "SAVE_NEW_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPageSaveName));
    hand_.Type(std::string(typed) + "\r");
    ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
    EXPECT_EQ(Shown(kPagePrompt, 10), frontend_pages::MenuText(1797) + " ");
    EXPECT_EQ(Shown(kPagePrompt, 11), frontend_pages::MenuText(3957) + " ");
    EXPECT_NE(frontend_pages::MenuText(3957).find("cannot start or end with a dot or a space"), std::string::npos);
    ExpectPromptWithinItsLines();
    HandClick(kPagePrompt, "PROMPT_BUTTON_1");
    ASSERT_TRUE(Fe().IsOpen(kPageSaveName));
    HandClick(kPageSaveName, "CONFIRM_OPTION3_BUTTON");
    EXPECT_EQ(FolderNames(folder), files);
  }
  // A space inside a name is a name like any other.
  HandClick(kPageSave, "SAVE_NEW_BUTTON");
  hand_.Type("zz last\r");
  EXPECT_TRUE(fs::exists(folder / "zz last.sav"));

  // Made before the rule: each row and question names its own file.
  for (const char* old : {"zz_last .sav", " zz_last.sav", "zz_last..sav"})
    fs::copy_file(folder / "zz_last.sav", folder / old);
  HandClick(kPageSave, "SAVE_CANCEL_BUTTON");
  HandClick(kPageInGameMenu, "MAIN_BUTT03");
  CListBox* list = Child<CListBox>(kPageSave, 17);
  ASSERT_EQ(list->count, 5);
  // As a player reads them: spaces at a row's ends are not seen.
  std::vector<std::string> rows;
  for (int32_t item = 0; item < list->count; ++item) {
    const std::string line = list->text.LineText(list->FirstLineOf(item));
    const size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
    rows.push_back(first == std::string::npos ? "" : line.substr(first, last - first + 1));
  }
  for (size_t a = 0; a < rows.size(); ++a)
    for (size_t b = a + 1; b < rows.size(); ++b) EXPECT_NE(rows[a], rows[b]) << "rows " << a << " and " << b;
  // A row by its text (a space in front may be drawn or not).
  const auto row = [&](std::string_view shown) {
    for (int32_t item = 0; item < list->count; ++item) {
      const std::string line = list->text.LineText(list->FirstLineOf(item));
      if (line == shown || line == shown.substr(shown.find_first_not_of(' '))) return item;
    }
    return -1;
  };
  ASSERT_GE(row("zz_last .sav"), 0);
  HandClickRow(list, row("zz_last .sav"));
  HandClick(kPageSave, "SAVE_DELETE_BUTTON");
  ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
  EXPECT_NE(Shown(kPagePrompt, 11).find("\"zz_last .sav\""), std::string::npos) << Shown(kPagePrompt, 11);
  HandClick(kPagePrompt, "PROMPT_BUTTON_1");
  EXPECT_FALSE(fs::exists(folder / "zz_last .sav"));
  EXPECT_TRUE(fs::exists(folder / "zz_last.sav"));
  // The one with a space in front loads from the load page.
  HandClick(kPageSave, "SAVE_CANCEL_BUTTON");
  HandClick(kPageInGameMenu, "MAIN_BUTT05");  // quit the game
  HandClick(kPagePrompt, "PROMPT_BUTTON_1");
  HandClick(kPageMainMenu, "MAIN_BUTT05");
  ASSERT_TRUE(Fe().IsOpen(kPageLoad));
  list = Child<CListBox>(kPageLoad, 16);
  ASSERT_EQ(list->count, 4);
  ASSERT_GE(row(" zz_last.sav"), 0);
  HandClickRow(list, row(" zz_last.sav"));
  HandClick(kPageLoad, "LOAD_LOAD_BUTTON");
  EXPECT_TRUE(RunState().gameRunning);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// Escape leaves a name entry as its Cancel does and keeps nothing typed:
// the save name box goes, no save is written, the Save page behind it
// stays, and the next entry starts empty; the new player's box over the Player page likewise
// makes nobody. The start's box, which has no way back, stays.
TEST_F(FrontEndSaveLoadTest, EscapeLeavesANameEntryKeepingNothing) {
  OpenInputPath();
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  SandboxSavedFromTheSavePage("base");
  const fs::path folder = dir_ / "profiles/Ada";
  const std::vector<std::string> files = FolderNames(folder);
  for (int32_t entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE(entry);
    HandClick(kPageSave, "SAVE_NEW_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPageSaveName));
    std::string kept = "?";
    Child<CEditBox>(kPageSaveName, 3)->GetText(kept);
    EXPECT_EQ(kept, "");
    hand_.Type("mine");
    hand_.Key(platform::key::kEscape);
    EXPECT_FALSE(Fe().IsOpen(kPageSaveName));
    EXPECT_TRUE(Fe().IsOpen(kPageSave));
    EXPECT_FALSE(Fe().IsOpen(kPagePrompt));
    EXPECT_EQ(Fe().modalCount, 0);
    EXPECT_EQ(FolderNames(folder), files);
  }
  HandClick(kPageSave, "SAVE_CANCEL_BUTTON");
  HandClick(kPageInGameMenu, "MAIN_BUTT05");  // quit the game
  HandClick(kPagePrompt, "PROMPT_BUTTON_1");
  HandClick(kPageMainMenu, "MAIN_BUTT01");
  ASSERT_TRUE(Fe().IsOpen(kPageLogin));
  HandClick(kPageLogin, "LOGIN_SELECT_NEW_BUTTON");
  ASSERT_TRUE(Fe().IsOpen(kPageNewProfile));
  hand_.Type("Bea");
  hand_.Key(platform::key::kEscape);
  EXPECT_FALSE(Fe().IsOpen(kPageNewProfile));
  EXPECT_TRUE(Fe().IsOpen(kPageLogin));
  EXPECT_EQ(Fe().modalCount, 0);
  const std::vector<std::string> players = ListProfiles();
  EXPECT_EQ(std::count(players.begin(), players.end(), "Bea"), 0);
  EXPECT_STREQ(PlayerProfile().name, "Ada");

  // The start's box cannot be left: Escape does nothing there.
  PlayerProfile() = CPlayerProfile{};
  std::filesystem::remove(dir_ / "profiles" / "memory.lua");
  TheGame().StartFirstScreen();
  ASSERT_TRUE(Fe().IsOpen(kPageNewProfile));
  ASSERT_TRUE(Child<CIconButton>(kPageNewProfile, 1)->disabled);
  hand_.Type("Cy");
  hand_.Key(platform::key::kEscape);
  EXPECT_TRUE(Fe().IsOpen(kPageNewProfile));
  std::string kept;
  Child<CEditBox>(kPageNewProfile, 3)->GetText(kept);
  EXPECT_EQ(kept, "Cy");
}

// Escape in the host page's session-name box leaves the page as its Back
// does, keeping nothing typed: the session list comes back, and the host
// page opens again with the name it had. A name entry in front of it
// (not there: the menus' text boxes share one rule) is the test above.
TEST_F(FrontEndSaveLoadTest, EscapeInTheHostPagesNameBoxLeavesAsBackDoes) {
  OpenInputPath();
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  EnterFrontEnd();
  ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
  HandClick(kPageMainMenu, "MAIN_BUTT04");
  ASSERT_TRUE(Fe().IsOpen(kPageNetworkSessions));
  for (int32_t visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    HandClick(kPageNetworkSessions, "NETWORK_HOST_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPageNetworkHost));
    CEditBox* name = Child<CEditBox>(kPageNetworkHost, 7);
    std::string shown;
    name->GetText(shown);
    EXPECT_EQ(shown, "Ada");
    HandClick(kPageNetworkHost, "NETWORK_HOST_INFO1");
    hand_.Type("abc");
    name->GetText(shown);
    ASSERT_EQ(shown, "Adaabc");
    hand_.Key(platform::key::kEscape);
    EXPECT_FALSE(Fe().IsOpen(kPageNetworkHost));
    EXPECT_TRUE(Fe().IsOpen(kPageNetworkSessions));
    EXPECT_EQ(Fe().focusedEditBox.get(), nullptr);
  }
}

// Every press of a list's keys moves it, however many come in one frame
// (quick presses, or a slow frame): one, two and six Down presses, and as
// many Page Down presses, between two frames.
TEST_F(FrontEndSaveLoadTest, EveryKeyPressOfAFrameMovesTheList) {
  OpenInputPath();
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  SandboxSavedFromTheSavePage("save 001");
  CopiesOfTheSave("save 001.sav", "save %03d.sav", 141);
  HandClick(kPageSave, "SAVE_CANCEL_BUTTON");
  HandClick(kPageInGameMenu, "MAIN_BUTT03");
  CListBox* list = Child<CListBox>(kPageSave, 17);
  ASSERT_EQ(list->count, 141);
  HandOver(list);
  for (int32_t presses : {1, 2, 6}) {
    SCOPED_TRACE(presses);
    hand_.Key(platform::key::kHome);
    ASSERT_EQ(list->selected, 0);
    hand_.Presses(platform::key::kDown, presses);
    EXPECT_EQ(list->selected, presses);
    EXPECT_TRUE(InView(list, list->selected));
    // A page at a time: the same as that many pages pressed apart.
    hand_.Key(platform::key::kHome);
    for (int32_t press = 0; press < presses; ++press) hand_.Key(platform::key::kPageDown);
    const int32_t paged = list->selected;
    ASSERT_GT(paged, presses);
    hand_.Key(platform::key::kHome);
    hand_.Presses(platform::key::kPageDown, presses);
    EXPECT_EQ(list->selected, paged);
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// Keys pressed within one frame are taken in the order pressed, on the load
// page over the main menu: a quick "Down, Up" at the top stays on the first
// save, "End, Up" ends on the one before the last; and after "Down Down Down
// Up End Home" the Delete question names the first save, which Return
// deletes.
TEST_F(FrontEndSaveLoadTest, KeysOfOneFrameAreTakenInTheOrderPressed) {
  OpenInputPath();
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  SandboxSavedFromTheSavePage("save 01");
  const fs::path folder = dir_ / "profiles/Ada";
  CopiesOfTheSave("save 01.sav", "save %02d.sav", 40);
  HandClick(kPageSave, "SAVE_CANCEL_BUTTON");
  HandClick(kPageInGameMenu, "MAIN_BUTT05");  // quit the game
  HandClick(kPagePrompt, "PROMPT_BUTTON_1");
  ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
  HandClick(kPageMainMenu, "MAIN_BUTT05");
  ASSERT_TRUE(Fe().IsOpen(kPageLoad));
  CListBox* list = Child<CListBox>(kPageLoad, 16);
  ASSERT_EQ(list->count, 40);
  HandOver(list);
  // Where one Page Down from the top goes, pressed alone.
  hand_.Key(platform::key::kHome);
  hand_.Key(platform::key::kPageDown);
  const int32_t paged = list->selected;
  ASSERT_GT(paged, 1);
  ASSERT_LT(paged, list->count - 1);

  namespace key = platform::key;
  const int32_t last = list->count - 1;
  struct Case {
    uint8_t from;  // Home or End, in a frame of its own
    std::initializer_list<uint8_t> keys;
    int32_t chosen;
  } const cases[] = {
      {key::kHome, {key::kDown, key::kUp}, 0},
      {key::kHome, {key::kUp, key::kDown}, 1},
      {key::kEnd, {key::kHome, key::kDown}, 1},
      {key::kEnd, {key::kDown, key::kHome}, 0},
      {key::kHome, {key::kEnd, key::kUp}, last - 1},
      {key::kHome, {key::kUp, key::kEnd}, last},
      {key::kHome, {key::kPageDown, key::kUp}, paged - 1},
      {key::kEnd, {key::kPageUp, key::kHome, key::kPageDown}, paged},
      {key::kHome, {key::kDown, key::kDown, key::kDown, key::kUp, key::kEnd, key::kHome}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<uint8_t>(c.keys)));
    hand_.Key(c.from);
    hand_.PressesInOneFrame(c.keys);
    EXPECT_EQ(list->selected, c.chosen);
    EXPECT_TRUE(InView(list, list->selected));
  }

  // The last case chose the first save: Delete asks about it, Return deletes it.
  const std::string first = list->text.LineText(list->FirstLineOf(0));
  const std::string lastName = list->text.LineText(list->FirstLineOf(last));
  HandClick(kPageLoad, "LOAD_DELETE_BUTTON");
  ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
  EXPECT_NE(Shown(kPagePrompt, 11).find("\"" + first + "\""), std::string::npos) << Shown(kPagePrompt, 11);
  hand_.Still();
  hand_.Key(key::kReturn);
  EXPECT_FALSE(Fe().IsOpen(kPagePrompt));
  EXPECT_FALSE(fs::exists(folder / (first + ".sav"))) << first;
  EXPECT_TRUE(fs::exists(folder / (lastName + ".sav"))) << lastName;
  EXPECT_EQ(list->count, 39);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// 141 saves and 41 players: the save page, the load page and the login page
// list every one of them, and the last is reached by the bar, the wheel and
// the keys (Home and End too) and loaded or made the player. A player made
// with New is the 42nd: it is listed, shown chosen, with OK lit.
TEST_F(FrontEndSaveLoadTest, EverySaveAndEveryPlayerIsListedAndInReach) {
  OpenInputPath();
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  SandboxSavedFromTheSavePage("save 001");
  const fs::path folder = dir_ / "profiles/Ada";
  CopiesOfTheSave("save 001.sav", "save %03d.sav", 141);
  fs::last_write_time(folder / "save 141.sav", fs::file_time_type{});  // long ago
  HandClick(kPageSave, "SAVE_CANCEL_BUTTON");
  HandClick(kPageInGameMenu, "MAIN_BUTT03");
  ASSERT_TRUE(Fe().IsOpen(kPageSave));

  // Home and End go to either end, choose it and show it.
  auto homeAndEnd = [this](CListBox* list) {
    HandOver(list);
    // From a line a page from the end: the player's scroll left the last chosen.
    hand_.Key(platform::key::kPageUp);
    ASSERT_LT(list->selected, list->count - 1);
    hand_.Key(platform::key::kEnd);
    EXPECT_EQ(list->selected, list->count - 1);
    EXPECT_TRUE(InView(list, list->count - 1));
    EXPECT_EQ(list->scrollBar->value, list->text.firstLine);
    hand_.Key(platform::key::kHome);
    EXPECT_EQ(list->selected, 0);
    EXPECT_EQ(list->text.firstLine, 0);
    hand_.Key(platform::key::kEnd);
    EXPECT_EQ(list->selected, list->count - 1);
  };
  {
    SCOPED_TRACE("save page");
    CListBox* list = Child<CListBox>(kPageSave, 17);
    ASSERT_EQ(list->count, 141);
    ScrollListByThePlayer(list);
    EXPECT_NE(Shown(kPageSave, 40).find("save 141"), std::string::npos) << Shown(kPageSave, 40);
    homeAndEnd(list);
    EXPECT_NE(Shown(kPageSave, 40).find("save 141"), std::string::npos) << Shown(kPageSave, 40);
    HandClick(kPageSave, "SAVE_SAVE_BUTTON");
    EXPECT_NE(Shown(kPagePrompt, 11).find("\"save 141\""), std::string::npos) << Shown(kPagePrompt, 11);
    HandClick(kPagePrompt, "PROMPT_BUTTON_1");
    EXPECT_NE(fs::last_write_time(folder / "save 141.sav"), fs::file_time_type{});
  }
  HandClick(kPageSave, "SAVE_CANCEL_BUTTON");
  HandClick(kPageInGameMenu, "MAIN_BUTT05");  // quit the game
  HandClick(kPagePrompt, "PROMPT_BUTTON_1");
  ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
  // Ada, the fixture's "p" and 39 more: 41 players.
  MorePlayers("player %02d", 39);
  {
    SCOPED_TRACE("login page");
    HandClick(kPageMainMenu, "MAIN_BUTT01");
    ASSERT_TRUE(Fe().IsOpen(kPageLogin));
    CListBox* list = Child<CListBox>(kPageLogin, 5);
    ASSERT_EQ(list->count, 41);
    ScrollListByThePlayer(list);
    EXPECT_EQ(list->text.LineText(list->GetLineCount() - 1), "player 39");
    homeAndEnd(list);
    HandClick(kPageLogin, "LOGIN_SELECT_OK_BUTTON");
    EXPECT_STREQ(PlayerProfile().name, "player 39");

    HandClick(kPageMainMenu, "MAIN_BUTT01");
    HandClick(kPageLogin, "LOGIN_SELECT_NEW_BUTTON");
    hand_.Type("zz newcomer\r");
    ASSERT_TRUE(Fe().IsOpen(kPageLogin));
    EXPECT_STREQ(PlayerProfile().name, "zz newcomer");
    ASSERT_EQ(list->count, 42);
    EXPECT_EQ(list->selected, 41);
    EXPECT_TRUE(InView(list, 41));
    for (int32_t id : {1, 2, 3}) EXPECT_FALSE(Child<CIconButton>(kPageLogin, id)->disabled) << id;
    HandClick(kPageLogin, "LOGIN_SELECT_OK_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
    EXPECT_STREQ(PlayerProfile().name, "zz newcomer");
  }
  // The saves are the first player's.
  HandClick(kPageMainMenu, "MAIN_BUTT01");
  HandOver(Child<CListBox>(kPageLogin, 5));
  hand_.Key(platform::key::kHome);
  HandClick(kPageLogin, "LOGIN_SELECT_OK_BUTTON");
  ASSERT_STREQ(PlayerProfile().name, "Ada");
  {
    SCOPED_TRACE("load page");
    HandClick(kPageMainMenu, "MAIN_BUTT05");
    ASSERT_TRUE(Fe().IsOpen(kPageLoad));
    CListBox* list = Child<CListBox>(kPageLoad, 16);
    ASSERT_EQ(list->count, 141);
    ScrollListByThePlayer(list);
    homeAndEnd(list);
    EXPECT_NE(Shown(kPageLoad, 40).find("save 141"), std::string::npos) << Shown(kPageLoad, 40);
    HandClick(kPageLoad, "LOAD_LOAD_BUTTON");
    EXPECT_TRUE(RunState().gameRunning);
  }

  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A click on a list's line picks it however short the click: pressed and
// released between two frames (a tap, or a slow frame), over two frames, or
// held; and a button acts on each alike. The save, load and login pages'
// lists, by the program's own input path.
TEST_F(FrontEndSaveLoadTest, AClickPicksAListLineOrPressesAButtonHoweverShort) {
  OpenInputPath();
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  ASSERT_TRUE(PlayerProfile().CreateNew("Bea"));
  SandboxSavedFromTheSavePage("first");
  fs::copy_file(dir_ / "profiles/Bea/first.sav", dir_ / "profiles/Bea/second.sav");
  HandClick(kPageSave, "SAVE_CANCEL_BUTTON");

  struct Target {
    const char* name;
    int32_t page, list;
  };
  const Target lists[] = {{"save page", kPageSave, 17}, {"load page", kPageLoad, 16}, {"login page", kPageLogin, 5}};
  for (const Target& t : lists) {
    if (t.page == kPageSave) {
      HandClick(kPageInGameMenu, "MAIN_BUTT03");
    } else if (t.page == kPageLoad) {
      HandClick(kPageSave, "SAVE_CANCEL_BUTTON");
      HandClick(kPageInGameMenu, "MAIN_BUTT05");  // quit the game
      HandClick(kPagePrompt, "PROMPT_BUTTON_1");
      HandClick(kPageMainMenu, "MAIN_BUTT05");
    } else {
      HandClick(kPageLoad, "LOAD_CANCEL_BUTTON");
      HandClick(kPageMainMenu, "MAIN_BUTT01");
    }
    ASSERT_TRUE(Fe().IsOpen(t.page)) << t.name;
    CListBox* list = Child<CListBox>(t.page, t.list);
    ASSERT_GE(list->count, 2) << t.name;
    for (InputHand::Click timing : InputHand::kClicks) {
      SCOPED_TRACE(std::string(t.name) + ", " + InputHand::Name(timing));
      for (int32_t row : {1, 0}) {
        HandClickRow(list, row, timing);
        EXPECT_EQ(list->selected, row);
        const std::string line = list->text.LineText(list->FirstLineOf(row));
        if (t.page == kPageLogin) {
          EXPECT_FALSE(Child<CIconButton>(kPageLogin, 2)->disabled);
        } else {
          EXPECT_EQ(Shown(t.page, 40).substr(0, 4), line.substr(0, 4)) << Shown(t.page, 40);
        }
      }
    }
  }
  // A button: the login page's New opens the entry, its Cancel closes it.
  for (InputHand::Click timing : InputHand::kClicks) {
    SCOPED_TRACE(InputHand::Name(timing));
    HandClick(kPageLogin, "LOGIN_SELECT_NEW_BUTTON", timing);
    ASSERT_TRUE(Fe().IsOpen(kPageNewProfile));
    HandClick(kPageNewProfile, "CONFIRM_OPTION3_BUTTON", timing);
    EXPECT_FALSE(Fe().IsOpen(kPageNewProfile));
  }
  // The chosen player is the one OK makes current.
  HandClickRow(Child<CListBox>(kPageLogin, 5), 0, InputHand::Click::kSameFrame);
  HandClick(kPageLogin, "LOGIN_SELECT_OK_BUTTON", InputHand::Click::kSameFrame);
  EXPECT_STREQ(PlayerProfile().name, "Ada");
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

}  // namespace
