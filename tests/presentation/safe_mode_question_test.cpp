// The safe-mode question at the start after an unclean end, with a display
// whose SDL message box cannot open (no helper program for it, or no
// display it can reach): the question comes in the game's own dialog window
// instead, the player's answer counts, and after a crash it names the
// crash save. The program's start (WinMain) runs in a child process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/dialog_window.h"
#include "platform/headless.h"
#include "platform/sdl/sdl_window.h"
#include "shell/startup.h"
#include "shell/startup_messages.h"
#include "game_program.h"

namespace {

namespace fs = std::filesystem;

// A player at the dialog windows: notes every text of each window's first
// frame in "dialogs.txt", picks the first choice of the safe-mode question
// and presses OK. Any other window (the launcher) is left unshown.
class PlayerAtTheDialogs : public platform::DialogUi {
 public:
  explicit PlayerAtTheDialogs(std::ofstream& out) : out_(out) {}
  void SetCaption(std::string_view caption) override { out_ << "caption: " << caption << '\n'; }
  void Picture(std::string_view) override {}
  void Image(std::string_view) override {}
  void MoveTo(int, int) override {}
  void Label(std::string_view text) override { out_ << "label: " << text << '\n'; }
  bool Button(std::string_view text, bool) override {
    out_ << "button: " << text << '\n';
    return picked_;
  }
  bool Radio(std::string_view text, bool selected, bool) override {
    out_ << "choice: " << text << (selected ? " (chosen)" : "") << '\n';
    if (picked_ || selected) return false;
    picked_ = true;  // the first choice not chosen yet
    return true;
  }
  bool Check(std::string_view, bool&, bool) override { return false; }
  bool List(std::string_view, const std::vector<std::string>&, int&, bool) override { return false; }
  bool TextField(std::string_view, std::string&) override { return false; }
  bool CloseRequested() override { return false; }

 private:
  std::ofstream& out_;
  bool picked_ = false;
};

struct NothingToRun : ShellProgram {
  void Run() override {}
  void Frame() override {}
  void Shutdown() override {}
};

[[noreturn]] void StartTheProgram(const fs::path& dir) {
  EndWithTheTest();
  if (::chdir(dir.c_str()) != 0) ::_exit(120);
  if (!std::freopen("out.log", "w", stderr)) ::_exit(121);
  // No display SDL's message box can use, as on a machine without its
  // helper program.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  platform::SetHeadless(false);
  platform::InstallSdlChoiceBoxes();
  static std::ofstream out("dialogs.txt");
  platform::SetDialogBackend([](const platform::DialogSpec& spec, const platform::DialogFrame& frame) {
    if (spec.caption != GetStartupMessage(35)) return false;
    out << "window: " << spec.caption << '\n';
    PlayerAtTheDialogs player(out);
    for (int pass = 0; pass < 3 && frame(player); ++pass) {
    }
    out << "closed\n";
    out.flush();
    return true;
  });
  static NothingToRun program;
  ::_exit(WinMain("", program));
}

class SafeModeQuestionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("rc_safe_mode_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "profiles" / "ada");
    std::ofstream(dir_ / "config.cfg") << "SysSetup api D3D\nSysSetup NoMovie 1\n";
    std::ofstream(dir_ / "ZKS.txt");  // the last run did not end in order
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Read(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string Start() {
    const pid_t pid = ::fork();
    if (pid == 0) StartTheProgram(dir_);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Read(dir_ / "out.log");
    return Read(dir_ / "dialogs.txt");
  }
  fs::path dir_;
};

// After a crash (its save written after the marker) and after a run ended
// otherwise (no crash save, or an older one): the question is asked in the
// dialog window, the first choice is taken (the software renderer's safe
// settings are written), and only the crash's start names the crash save.
TEST_F(SafeModeQuestionTest, IsAskedInTheGamesOwnWindowWhenTheMessageBoxCannotOpen) {
  struct Case {
    const char* name;
    const char* crashSave;  // where the last run left one; null: none
    bool older;             // written before the marker
    bool named;
  } const cases[] = {
      {"crash with a player", "profiles/ada/__crash.sav", false, true},
      {"crash with no player", "profiles/__crash.sav", false, true},
      {"killed", nullptr, false, false},
      {"killed after an older crash", "profiles/ada/__crash.sav", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "profiles/ada/__crash.sav");
    fs::remove(dir_ / "profiles/__crash.sav");
    std::ofstream(dir_ / "config.cfg") << "SysSetup api D3D\nSysSetup NoMovie 1\n";
    std::ofstream(dir_ / "ZKS.txt");
    if (c.crashSave) {
      std::ofstream(dir_ / c.crashSave) << "the game at its last hour";
      const auto marker = fs::last_write_time(dir_ / "ZKS.txt");
      fs::last_write_time(dir_ / c.crashSave, c.older ? marker - std::chrono::hours(1) : marker);
    }
    const std::string seen = Start();
    EXPECT_NE(seen.find("window: " + std::string(GetStartupMessage(35))), std::string::npos) << seen;
    EXPECT_NE(seen.find(GetStartupMessage(38)), std::string::npos) << seen;
    EXPECT_NE(seen.find("did not start or shutdown properly"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("__crash.sav") != std::string::npos, c.named) << seen;
    EXPECT_NE(seen.find("closed"), std::string::npos) << seen;
    EXPECT_NE(Read(dir_ / "config.cfg").find("SysSetup api Software"), std::string::npos)
        << Read(dir_ / "config.cfg");
  }
}

}  // namespace
