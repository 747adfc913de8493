// Every box a player meets answers its keys: Return its first button,
// Backspace and Escape its way out, and a key a box answered does nothing
// more (the Escape that closes the level's box does not also open the
// menus); a box without a button answers none. Each row runs the program in a child process. In the game the
// keys go in through the headless input source, as a keyboard's; the
// dialog windows before the game (the safe-mode question, the launcher and
// its pages) run in the program's own window on SDL's off-screen display,
// their keys pushed as the display's key events, and a click there is a
// control saying it was pressed.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>
#include <iterator>
#include <string>
#include <vector>

#include "app/card_commands.h"
#include "app/front_end_wiring.h"
#include "app/game.h"
#include "engine/core/run_state.h"
#include "engine/input/input_device.h"
#include "engine/render/soft_renderer.h"
#include "frontend/front_end.h"
#include "panels/card_panel.h"
#include "panels/hud_panels.h"
#include "panels/prompt_panel.h"
#include "platform/choice_box.h"
#include "platform/dialog_window.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/sdl/sdl_window.h"
#include "presentation/game_program.h"
#include "session/chance_cards.h"
#include "session/player.h"
#include "shell/game_loop.h"
#include "shell/startup.h"
#include "shell/startup_messages.h"
#include "ui/buttons.h"
#include "ui/game_requests.h"
#include "ui/text_rect.h"
#include "visuals/overlay/cut_scene.h"
#include "visuals/overlay/frame_draw.h"
#include "started_programs.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::key;

// ---- Boxes in the game -------------------------------------------------------

enum class Box { kLevel, kTutorial, kLessonStep, kCardPlayed, kCardKept, kQuitQuestion, kNothing, kCredits };

constexpr int32_t kCardPlayedAtOnce = 33;  // a film crew rents your premises: money now
constexpr int32_t kCardToKeep = 66;        // played later on a block picked in the city
// Interface ticks (fifty a second) for a second action of the key to show.
constexpr uint32_t kTicksAfterTheKey = 50;
// The credits' fade once skipped, and more.
constexpr uint32_t kTicksToLeaveTheCredits = 400;
// The clock's seconds the game may take to arrange the box (a loaded
// machine draws its frames slowly).
constexpr double kSecondsToBeReady = 240;

bool MenuOpen() { return FrontEndScreens().created && FrontEndScreens().IsOpen(kPageInGameMenu); }
bool QuestionOpen() { return FrontEndScreens().created && FrontEndScreens().IsOpen(kPagePrompt); }
// The prompt's text as shown; empty when it is closed.
std::string PromptShown() {
  CPromptPanel& prompt = CurrentPrompt();
  if (!prompt.open || prompt.Head() == nullptr) return "";
  CTextRect& text = const_cast<CTextRect&>(prompt.Head()->lines[1]);
  text.Layout();
  std::string all = "open:";
  for (int32_t line = 0; line < text.LineCount(); ++line) all += text.LineText(line);
  return all;
}
platform::HeadlessInputSource* Keys() {
  CInputDevice* device = TheInputDevice();
  return device ? dynamic_cast<platform::HeadlessInputSource*>(device->Source()) : nullptr;
}

// The child: brings its box up as the game does, presses the key, lets the
// game go on a while and writes what it sees to "result.txt".
class BoxProgram : public TestGameProgram {
 public:
  Box box = Box::kLevel;
  uint8_t key = kReturn;

 protected:
  void AfterGameFrame() override {
    const uint32_t ticks = RunState().interfaceTicks;
    switch (stage_) {
      case Stage::kArrange:
        if (Arranged()) {
          before_ = PromptShown();
          Keys()->PressKey(key);
          pressedAt_ = ticks;
          stage_ = Stage::kPressed;
        } else if (toBeReady_.Over()) {
          End("never arranged");
        }
        return;
      case Stage::kPressed:
        if (ticks < pressedAt_ + 2) return;
        Keys()->ReleaseKey(key);
        stage_ = Stage::kReleased;
        return;
      case Stage::kReleased:
        if (box == Box::kCredits ? !CutScene().Running() || ticks > pressedAt_ + kTicksToLeaveTheCredits
                                 : ticks > pressedAt_ + kTicksAfterTheKey)
          End(Seen().c_str());
        return;
    }
  }

 private:
  enum class Stage { kArrange, kPressed, kReleased };

  CPlayerChance* Chance() {
    CPlayer* local = PlayerTable().Local();
    return local ? &local->Chance() : nullptr;
  }
  // The box up and still (its key is read from its second frame), through
  // the game's own calls; the level's opening box answered first where the
  // row's box is another.
  bool Arranged() {
    if (!RunState().startupFinished || Keys() == nullptr) return false;
    if (box == Box::kCredits) {
      if (!credits_) {
        if (GetScreenMode() != kScreenMenu || !FrontEndScreens().created) return false;
        PostGameRequest(FlybyRequest{true});  // the Options page's Credits
        credits_ = true;
        return false;
      }
      return CutScene().Running() && ++still_ > 100;
    }
    if (!RunState().gameRunning || !CurrentPrompt().built) return false;
    CPromptPanel& prompt = CurrentPrompt();
    if (box == Box::kLevel || box == Box::kTutorial)
      return prompt.open && !prompt.animating && ++still_ > 10;
    if (box == Box::kLessonStep) {
      // The lesson's messages with a Continue are answered up to its first
      // step that waits for the player, whose message has no button.
      if (!prompt.open || prompt.animating) return false;
      if (prompt.buttons[0]->visible) {
        prompt.OnEvent(kNotifyClicked, 0, 0);
        still_ = 0;
        return false;
      }
      return ++still_ > 10;
    }
    if (!answeredLevel_) {
      if (!prompt.open) return false;
      prompt.OnEvent(kNotifyClicked, 0, 0);
      answeredLevel_ = true;
      return false;
    }
    if (prompt.open) return false;
    switch (box) {
      case Box::kCardPlayed:
      case Box::kCardKept: {
        CCardPanel& card = HudPanels().card;
        if (card.open) return !card.animating && ++still_ > 10;
        const int32_t wanted = box == Box::kCardPlayed ? kCardPlayedAtOnce : kCardToKeep;
        CPlayerChance* chance = Chance();
        if (chance == nullptr) return false;
        if (!dealt_) {
          chance->PostChanceMessage(wanted);
          dealt_ = true;
        } else if (chance->HeldCard() == wanted) {
          ShowLocalHeldCard();  // the chance icon
        }
        return false;
      }
      case Box::kQuitQuestion:
        if (QuestionOpen()) return ++still_ > 10;
        if (!MenuOpen()) EnterFrontEnd();
        else FrontEndScreens().Page(kPageInGameMenu)->OnEvent(kNotifyClicked, 3, 0);  // Quit Game
        return false;
      case Box::kNothing: return !MenuOpen() && ++still_ > 10;
      default: return false;
    }
  }
  std::string Seen() {
    std::string seen;
    switch (box) {
      case Box::kLevel:
      case Box::kTutorial: seen = PromptShown() != before_ ? "box answered" : "box unanswered"; break;
      case Box::kLessonStep: seen = PromptShown() == before_ ? "box kept" : "box answered"; break;
      case Box::kCardPlayed:
      case Box::kCardKept: {
        const CPlayerChance* chance = Chance();
        seen = HudPanels().card.open ? "card open" : "card closed";
        if (box == Box::kCardKept && chance)
          seen += chance->CardState() == kCardKept ? ", kept" : chance->CardState() == kCardDealt ? ", dealt" : ", gone";
        break;
      }
      case Box::kQuitQuestion:
        seen = QuestionOpen() ? "question open" : "question answered";
        if (!RunState().gameRunning) seen += ", game left";
        break;
      case Box::kNothing: break;
      case Box::kCredits:
        seen = CutScene().Running() ? "credits running" : "credits left";
        return seen;
    }
    return seen + (MenuOpen() ? ", menu" : ", no menu");
  }
  void End(const char* how) {
    std::ofstream("result.txt") << how;
    RunState().quit = true;
  }

  Stage stage_ = Stage::kArrange;
  started_programs::FrameWait toBeReady_{kSecondsToBeReady};
  int still_ = 0;
  uint32_t pressedAt_ = 0;
  bool answeredLevel_ = false, dealt_ = false, credits_ = false;
  std::string before_;
};

// A game folder of the test's own, the built game's folders linked in.
fs::path GameFolder(const std::string& name) {
  const fs::path dir = LinkedGameFolder("rc_box_keys_" + name);
  fs::create_directories(dir / "profiles" / "ada");
  return dir;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void RunBoxGame(const fs::path& dir, Box box, uint8_t key) {
  EndWithTheTest();
  if (::chdir(dir.c_str()) != 0) ::_exit(120);
  if (!std::freopen("out.log", "w", stderr)) ::_exit(121);
  const char* level = box == Box::kTutorial || box == Box::kLessonStep ? "STARTLEVEL 100001\n" : box == Box::kCredits ? "" : "STARTLEVEL 200001\n";
  std::ofstream(dir / "config.cfg") << "SysSetup api Software\nSysSetup Window 1\nSysSetup width 640\n"
                                       "SysSetup height 480\nSysSetup NoMovie 1\n"
                                    << level;
  platform::SetHeadless(true);
  SetRendererFactory(kApiSoftware, CreateSoftwareRenderer);
  HurryTheLoadingScreen();
  TheGame().Prepare();
  static BoxProgram program;
  program.box = box;
  program.key = key;
  ::_exit(WinMain("FRONTEND", program));
}

struct GameRow {
  const char* name;
  Box box;
  uint8_t key;
  const char* seen;
};

void PlayRows(std::initializer_list<GameRow> rows) {
  for (const GameRow& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path dir = GameFolder("game");
    const pid_t pid = ::fork();
    if (pid == 0) RunBoxGame(dir, row.box, row.key);
    int status = 0;
    const bool ended = AwaitTestGame(pid, dir, status);
    const std::string log = Read(dir / "out.log");
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << log.substr(0, 6000);
    EXPECT_EQ(Read(dir / "result.txt"), row.seen) << log.substr(0, 6000);
    fs::remove_all(dir);
  }
}

TEST(BoxKeysTest, TheLevelsAndTheLessonsBoxesAnswerTheKeysAndKeepTheirEscapeFromTheMenus) {
  PlayRows({
      {"level box, Return", Box::kLevel, kReturn, "box answered, no menu"},
      {"level box, Backspace", Box::kLevel, kBackspace, "box answered, no menu"},
      {"level box, Escape", Box::kLevel, kEscape, "box answered, no menu"},
      {"tutorial box, Return", Box::kTutorial, kReturn, "box answered, no menu"},
      {"tutorial box, Escape", Box::kTutorial, kEscape, "box answered, no menu"},
  });
}

// A lesson's step that waits for the player has a message without a button:
// no key closes it (the step's words stay until the step is done), and
// Escape is the menu's key as without a box.
TEST(BoxKeysTest, ALessonsStepWithoutAButtonKeepsItsMessageOnEveryKey) {
  PlayRows({
      {"lesson's step, Return", Box::kLessonStep, kReturn, "box kept, no menu"},
      {"lesson's step, Backspace", Box::kLessonStep, kBackspace, "box kept, no menu"},
      {"lesson's step, Escape", Box::kLessonStep, kEscape, "box kept, menu"},
  });
}

// Return takes the card's first button; Backspace and Escape close it
// losing nothing: a card that can be kept is kept.
TEST(BoxKeysTest, TheChanceCardAnswersTheKeysAndKeepsItsEscapeFromTheMenus) {
  PlayRows({
      {"card played as shown, Return", Box::kCardPlayed, kReturn, "card closed, no menu"},
      {"card played as shown, Backspace", Box::kCardPlayed, kBackspace, "card closed, no menu"},
      {"card played as shown, Escape", Box::kCardPlayed, kEscape, "card closed, no menu"},
      {"card to keep, Return", Box::kCardKept, kReturn, "card closed, kept, no menu"},
      {"card to keep, keypad Enter", Box::kCardKept, kNumpadEnter, "card closed, kept, no menu"},
      {"card to keep, Backspace", Box::kCardKept, kBackspace, "card closed, kept, no menu"},
      {"card to keep, Escape", Box::kCardKept, kEscape, "card closed, kept, no menu"},
  });
}

// The menus' question answers Escape as No and leaves the menu open; with
// nothing open Escape is still the menu key; the credits leave on a key.
TEST(BoxKeysTest, TheMenusQuestionAndTheCreditsAnswerTheKeys) {
  PlayRows({
      {"quit question, Escape", Box::kQuitQuestion, kEscape, "question answered, menu"},
      {"quit question, Return", Box::kQuitQuestion, kReturn, "question answered, game left, no menu"},
      {"nothing open, Escape", Box::kNothing, kEscape, ", menu"},
      {"credits, Escape", Box::kCredits, kEscape, "credits left"},
      {"credits, Return", Box::kCredits, kReturn, "credits left"},
  });
}

// ---- Dialog windows before the game -------------------------------------------

// One thing the player does at a dialog window: press a control (by its
// text), a key of the display or the window's close box.
struct Act {
  const char* control = nullptr;
  SDL_Keycode key = SDLK_UNKNOWN;
  bool closeBox = false;
};

// The window as the player sees it: every control drawn by the real window,
// and the one the player presses this frame says it was pressed.
class PlayerAtTheWindow : public platform::DialogUi {
 public:
  PlayerAtTheWindow(platform::DialogUi& real, std::string pressed) : real_(real), pressed_(std::move(pressed)) {}
  void SetCaption(std::string_view caption) override { real_.SetCaption(caption); }
  void Picture(std::string_view path) override { real_.Picture(path); }
  void Image(std::string_view path) override { real_.Image(path); }
  void MoveTo(int x, int y) override { real_.MoveTo(x, y); }
  void Label(std::string_view text) override { real_.Label(text); }
  void CentredLine(std::string_view text, int y) override { real_.CentredLine(text, y); }
  bool Button(std::string_view text, bool enabled) override { return real_.Button(text, enabled) || Pressed(text); }
  bool DefaultButton(std::string_view text, bool enabled) override {
    return real_.DefaultButton(text, enabled) || Pressed(text);
  }
  bool Radio(std::string_view text, bool selected, bool enabled) override {
    return real_.Radio(text, selected, enabled) || (!selected && Pressed(text));
  }
  bool Check(std::string_view text, bool& value, bool enabled) override {
    if (real_.Check(text, value, enabled)) return true;
    if (!Pressed(text)) return false;
    value = !value;
    return true;
  }
  bool List(std::string_view id, const std::vector<std::string>& items, int& selected, bool enabled) override {
    return real_.List(id, items, selected, enabled);
  }
  bool TextField(std::string_view id, std::string& text) override { return real_.TextField(id, text); }
  bool CloseRequested() override { return real_.CloseRequested(); }

 private:
  bool Pressed(std::string_view text) {
    if (pressed_.empty() || text != pressed_) return false;
    pressed_.clear();
    return true;
  }
  platform::DialogUi& real_;
  std::string pressed_;
};

void PushKey(SDL_Keycode key) {
  for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
  }
}

void PushCloseBox() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&event);
}

// Frames between two acts, and after the last before the window is left
// open as the player found it (the row then says so).
constexpr int kFramesPerAct = 4;
constexpr int kFramesAfterTheActs = 60;

struct NothingToRun : ShellProgram {
  static inline bool ran = false;
  // What the game's start would open its renderer with.
  void Run() override {
    ran = true;
    const RendererSettings& r = g_RendererSettings;
    std::ofstream("ran.txt") << "api " << r.api << ", " << r.width << " x " << r.height << ", fog " << int(r.fog);
  }
  void Frame() override {}
  void Shutdown() override {}
};

[[noreturn]] void RunDialogs(const fs::path& dir, const std::string& caption, std::vector<Act> acts) {
  EndWithTheTest();
  if (::chdir(dir.c_str()) != 0) ::_exit(120);
  if (!std::freopen("out.log", "w", stderr)) ::_exit(121);
  // No display SDL's message box can use: the questions come in the game's
  // own window.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("CITYRUN_HEADLESS");
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  platform::SetHeadless(false);
  platform::InstallSdlChoiceBoxes();
  static std::ofstream out("dialogs.txt");
  static std::string wanted;
  static std::vector<Act> plan;
  wanted = caption;
  plan = std::move(acts);
  platform::SetDialogBackend([](const platform::DialogSpec& spec, const platform::DialogFrame& frame) {
    if (spec.caption != wanted) return false;  // another window: not shown
    int frames = 0;
    size_t next = 0;
    const bool shown = platform::RunSdlDialogWindowOnAnyDisplay(spec, [&](platform::DialogUi& ui) {
      ++frames;
      std::string pressed;
      if (frames % kFramesPerAct == 0 && next < plan.size()) {
        const Act& act = plan[next++];
        if (act.control) pressed = act.control;
        else if (act.closeBox) PushCloseBox();
        else PushKey(act.key);
      }
      if (next == plan.size() && frames > kFramesPerAct * int(plan.size()) + kFramesAfterTheActs) {
        out << "left open\n";
        return false;
      }
      PlayerAtTheWindow player(ui, pressed);
      return frame(player);
    });
    out << (shown ? "shown\n" : "not shown\n");
    return shown;
  });
  static NothingToRun program;
  const int code = WinMain("", program);
  out << (NothingToRun::ran ? "played\n" : "quit\n");
  out.flush();
  ::_exit(code);
}

struct DialogRow {
  const char* name;
  bool afterACrash;  // the safe-mode question comes first
  std::vector<Act> acts;
  const char* line;  // a line config.cfg holds after it
  bool played;
  const char* ranWith = nullptr;  // the settings the game was started with
  const char* config = "SysSetup api D3D\nSysSetup Window 0\nSysSetup NoMovie 1\n";
};

void PlayDialogRows(std::span<const DialogRow> rows) {
  for (const DialogRow& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path dir = GameFolder("dialogs");
    std::ofstream(dir / "config.cfg") << row.config;
    if (row.afterACrash) std::ofstream(dir / "ZKS.txt");  // the last run did not end in order
    const std::string caption = row.afterACrash ? GetStartupMessage(35) : "Rentopia Civano";
    const pid_t pid = ::fork();
    if (pid == 0) RunDialogs(dir, caption, row.acts);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string log = Read(dir / "out.log"), seen = Read(dir / "dialogs.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << log.substr(0, 6000);
    EXPECT_EQ(seen, std::string("shown\n") + (row.played ? "played\n" : "quit\n")) << log.substr(0, 6000);
    const std::string config = Read(dir / "config.cfg");
    EXPECT_NE(config.find(std::string("SysSetup ") + row.line + "\n"), std::string::npos) << config;
    if (row.ranWith) {
      EXPECT_EQ(Read(dir / "ran.txt"), row.ranWith) << config;
    }
    fs::remove_all(dir);
  }
}

TEST(BoxKeysTest, TheDialogWindowsTakeReturnAsTheirDefaultButtonAndEscapeAsTheirCancel) {
  const std::string software = GetStartupMessage(38);
  const std::string configuration = GetStartupMessage(19), advanced = GetStartupMessage(23);
  const std::string softwareApi = GetStartupMessage(3), windowed = GetStartupMessage(29);
  const Act returnKey{nullptr, SDLK_RETURN}, escape{nullptr, SDLK_ESCAPE};
  const DialogRow rows[] = {
      {"safe-mode window, a choice and Return", true, {{software.c_str()}, returnKey}, "api Software", true},
      {"safe-mode window, a choice and keypad Enter", true, {{software.c_str()}, {nullptr, SDLK_KP_ENTER}},
       "api Software", true},
      {"safe-mode window, a choice and Escape", true, {{software.c_str()}, escape}, "api D3D", true},
      {"launcher, Return", false, {returnKey}, "api D3D", true},
      {"launcher, Escape", false, {escape}, "api D3D", false},
      {"configuration, a change and Return", false, {{configuration.c_str()}, {softwareApi.c_str()}, returnKey, escape},
       "api Software", false},
      {"configuration, a change and Escape", false, {{configuration.c_str()}, {softwareApi.c_str()}, escape, escape},
       "api D3D", false},
      {"advanced options, a change and Return", false, {{advanced.c_str()}, {windowed.c_str()}, returnKey, returnKey},
       "Window 1", true},
      {"advanced options, a change and Escape", false, {{advanced.c_str()}, {windowed.c_str()}, escape, escape},
       "Window 0", false},
  };
  PlayDialogRows(rows);
}

// A change cancelled in an option dialog (Escape, as the close box) is put
// back as the dialog found it: the game then starts with what config.cfg
// says, and the other dialog's Done does not write it. Done with nothing
// changed keeps the file's size, which the software renderer's list does
// not offer.
TEST(BoxKeysTest, AChangeCancelledInAnOptionDialogNeitherStartsTheGameNorIsWritten) {
  const std::string configuration = GetStartupMessage(19), advanced = GetStartupMessage(23);
  const std::string softwareApi = GetStartupMessage(3), noFog = GetStartupMessage(32);
  const Act returnKey{nullptr, SDLK_RETURN}, escape{nullptr, SDLK_ESCAPE};
  const char* const direct3d1024 = "SysSetup api D3D\nSysSetup width 1024\nSysSetup height 768\nSysSetup bitdepth 32\n"
                                   "SysSetup Window 0\nSysSetup NoMovie 1\nSysSetup Fog 1\n";
  const char* const software1024 = "SysSetup api Software\nSysSetup width 1024\nSysSetup height 768\n"
                                    "SysSetup bitdepth 16\nSysSetup Window 0\nSysSetup NoMovie 1\nSysSetup Fog 1\n";
  const DialogRow rows[] = {
      {"configuration, the software renderer and Escape, then Play", false,
       {{configuration.c_str()}, {softwareApi.c_str()}, escape, returnKey}, "api D3D", true,
       "api 0, 1024 x 768, fog 1", direct3d1024},
      {"configuration, the software renderer and its close box, then Play", false,
       {{configuration.c_str()}, {softwareApi.c_str()}, {nullptr, SDLK_UNKNOWN, true}, returnKey}, "width 1024", true,
       "api 0, 1024 x 768, fog 1", direct3d1024},
      {"advanced options, fog off and Escape, then Done in configuration and Play", false,
       {{advanced.c_str()}, {noFog.c_str()}, escape, {configuration.c_str()}, returnKey, returnKey}, "Fog 1", true,
       "api 2, 1024 x 768, fog 1", software1024},
      {"configuration of a software renderer at 1024 x 768, Done, then Play", false,
       {{configuration.c_str()}, returnKey, returnKey}, "width 1024", true, "api 2, 1024 x 768, fog 1",
       software1024},
  };
  PlayDialogRows(rows);
}

}  // namespace
