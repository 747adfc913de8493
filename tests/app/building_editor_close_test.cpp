// The building editor's preview window closed by its close box or left by
// Escape asks first when the design has unsaved changes, and "No" keeps the
// editor and the design; a signal ends the editor at once, question or not.
// The editor runs headless in a child process as cityrun runs it; its own
// window is a stand-in that presses the case's controls, the close box
// comes through the preview window's events and Escape through the input
// device's keys.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cityrun_fixture.h"
#include "app/fresh_process.h"
#include "app/game.h"
#include "app/headless_child.h"
#include "editor/pressing_ui.h"
#include "engine/input/input_device.h"
#include "engine/core/run_state.h"
#include "platform/editor_ui.h"
#include "platform/input.h"
#include "shell/startup.h"
#include "window_events.h"

namespace {

// How long a step may wait for the question, or the editor may go on after
// the last step, before the case says so and ends it: the clock's seconds,
// generous for a loaded machine.
constexpr auto kLongestWait = std::chrono::seconds(120);

// The user at the editor: a step of the case each frame of the editor's
// window, each written down with the loops the design then has. A step is
// a control to press, "close box" (the preview window's), "Escape" (held
// down until the next step), "SIGTERM", "asked" (waits for the question
// over the window) or an answer to it.
class EditorUser {
 public:
  explicit EditorUser(std::vector<std::string> steps) : steps_(std::move(steps)) {}
  QueuedWindowEvents events;

  void Frame(const std::function<void(platform::EditorUi&)>& draw) {
    const std::string done = TakeStep(ui_.question);
    ui_.question.clear();
    ui_.shown.clear();
    draw(ui_);
    // The loop list is drawn before the buttons: what a step did shows in
    // the next frame.
    WriteDown();
    done_ = done;
  }
  // After the editor's end: the last step, then the end.
  void Ended() {
    WriteDown();
    transcript_ << "ended" << std::endl;
  }

 private:
  // What the step this frame takes is written down as, or nothing while it
  // waits.
  std::string TakeStep(const std::string& question) {
    ui_.press.clear();
    const auto now = std::chrono::steady_clock::now();
    if (stepTaken_ == std::chrono::steady_clock::time_point{}) stepTaken_ = now;  // the editor's first frame
    if (now - stepTaken_ > kLongestWait) {
      transcript_ << (next_ < steps_.size() ? "no question for " + steps_[next_] : "runs on after its last step")
                  << std::endl;
      RunState().quit = true;
      return {};
    }
    if (next_ == steps_.size()) return {};
    const std::string& step = steps_[next_];
    const bool answers = step == "asked" || step == "Yes" || step == "No";
    if (answers && question.empty()) return {};
    std::string done = step;
    if (escapeDown_) Keys().ReleaseKey(platform::key::kEscape);
    escapeDown_ = step == "Escape";
    if (step == "asked")
      done = question.find("has changes that are not saved.\nDo you want to quit the editor") != std::string::npos
                 ? "asked to quit"
                 : "asked \"" + question + "\"";
    else if (step == "close box")
      events.Push(platform::WindowEventKind::CloseBox);
    else if (step == "Escape")
      Keys().PressKey(platform::key::kEscape);
    else if (step == "SIGTERM")
      ::raise(SIGTERM);
    else
      ui_.press = step;
    ++next_;
    stepTaken_ = now;
    return done;
  }
  static platform::HeadlessInputSource& Keys() {
    return dynamic_cast<platform::HeadlessInputSource&>(*TheInputDevice()->Source());
  }

  // The step taken in the last frame, with the loops the design has now
  // (the loop list's rows: the base, then a row a loop).
  void WriteDown() {
    if (!done_.empty()) transcript_ << done_ << ": " << int(ui_.loopRows.size()) - 1 << " loop(s)" << std::endl;
    done_.clear();
  }

  std::vector<std::string> steps_;
  std::string done_;
  size_t next_ = 0;
  std::chrono::steady_clock::time_point stepTaken_{};
  bool escapeDown_ = false;
  PressingUi ui_;
  std::ofstream transcript_{"transcript.txt"};
};

class UserAtTheEditor : public platform::EditorWindow {
 public:
  explicit UserAtTheEditor(EditorUser& user) : user_(user) {}
  void Frame(const std::function<void(platform::EditorUi&)>& draw) override { user_.Frame(draw); }

 private:
  EditorUser& user_;
};

[[noreturn]] void RunEditor(const fs::path& folder, const std::vector<std::string>& steps) {
  BecomeHeadlessGame(folder);
  static EditorUser user(steps);
  TheGame().Prepare();
  platform::SetEditorWindowFactory(
      [](const platform::EditorWindowSpec&) { return std::make_unique<UserAtTheEditor>(user); });
  platform::SetEventSource(&user.events);  // the headless window has none of its own
  const int code = WinMain("EDITOR", TheGame());
  user.Ended();
  ::_exit(code);
}

const bool kEditorRole = RegisterFreshRole("building_editor_user", [](const std::vector<std::string>& args) {
  if (args.empty()) ::_exit(123);
  RunEditor(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
});

using BuildingEditorCloseTest = CityrunTest;

TEST_F(BuildingEditorCloseTest, TheCloseBoxAsksAsEscapeDoesAndASignalEndsAtOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    const char* transcript;
  };
  const Case cases[] = {
      {"unsaved, close box: No keeps the editor and the design, Yes ends",
       {"Add", "close box", "asked", "No", "close box", "asked", "Yes"},
       "Add: 1 loop(s)\nclose box: 1 loop(s)\nasked to quit: 1 loop(s)\nNo: 1 loop(s)\n"
       "close box: 1 loop(s)\nasked to quit: 1 loop(s)\nYes: 1 loop(s)\nended\n"},
      {"unsaved, Escape: No keeps the editor and the design, Yes ends",
       {"Add", "Escape", "asked", "No", "Escape", "asked", "Yes"},
       "Add: 1 loop(s)\nEscape: 1 loop(s)\nasked to quit: 1 loop(s)\nNo: 1 loop(s)\n"
       "Escape: 1 loop(s)\nasked to quit: 1 loop(s)\nYes: 1 loop(s)\nended\n"},
      {"nothing unsaved, close box", {"close box"}, "close box: 0 loop(s)\nended\n"},
      {"unsaved, SIGTERM", {"Add", "SIGTERM"}, "Add: 1 loop(s)\nSIGTERM: 1 loop(s)\nended\n"},
      {"unsaved, SIGTERM while the question waits",
       {"Add", "close box", "asked", "SIGTERM"},
       "Add: 1 loop(s)\nclose box: 1 loop(s)\nasked to quit: 1 loop(s)\nSIGTERM: 1 loop(s)\nended\n"},
  };
  // The cases' editors run side by side, each in a folder of its own.
  std::vector<std::pair<pid_t, fs::path>> editors;
  for (const Case& c : cases) {
    const fs::path folder = MachineFolder("editor_" + std::to_string(editors.size()));
    std::vector<std::string> args{folder.string()};
    args.insert(args.end(), c.steps.begin(), c.steps.end());
    const pid_t pid = StartFreshRole("building_editor_user", args,
                                     "BuildingEditorCloseTest.TheCloseBoxAsksAsEscapeDoesAndASignalEndsAtOnce");
    running_.push_back(pid);
    editors.emplace_back(pid, folder);
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const auto& [pid, folder] = editors[i];
    SCOPED_TRACE(c.name);
    int status = 0;
    const bool ended = WaitAtMost(pid, 900, status);  // a hang's bound only
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(folder / "run.log").substr(0, 8000);
    EXPECT_EQ(Read(folder / "transcript.txt"), c.transcript);
  }
}

}  // namespace
