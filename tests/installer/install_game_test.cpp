#include "installer/install_game.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "platform/paths.h"
#include "platform/settings_store.h"
#include "platform/temp_dir.h"
#include "started_programs.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::string> Setting(const fs::path& folder, std::string_view name) {
  return platform::FindSettingInText(ReadAll(folder / "settings.ini"), name);
}

// The game's own timetables: people with a day for every class.
std::string GameTimetables() { return ReadAll(fs::path(RC_GAME_ROOT) / "parameters" / "timetable.prm"); }

// The files a game folder is known by, each with a line (the timetables
// the game's own): a medium without them installs nothing.
void WriteGameDataFiles(const TempDir& medium) {
  for (const platform::GameDataFile& file : platform::kGameDataFiles) {
    std::string name = file.name;
    std::replace(name.begin(), name.end(), '\\', '/');
    medium.Write(name, file.name == std::string_view(platform::kTimetablesFile) ? GameTimetables() : "\n");
  }
}

// Every entry below a folder with its contents ("" for a folder).
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  if (!fs::exists(folder)) return entries;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
    entries[fs::relative(e.path(), folder).string()] = e.is_regular_file() ? ReadAll(e.path()) : "";
  return entries;
}

TEST(InstallGame, CopiesTheGameAndWritesTheSettings) {
  TempDir medium, home;
  WriteGameDataFiles(medium);
  medium.Write("cityrun", "program");
  medium.Write("gamedata/loading.bmp", "BM");
  medium.Write("language/usa/text.txt", "words");
  for (const char* played : {"settings.ini", "config.cfg", "ZKS.txt", "cityrun.lock", "error.log",
                             "profiles/Ada/settings.lua", "profiles/Ada/first save", "civano0001.tga",
                             "__crash.sav"})
    medium.Write(played, "left by a played game");
  const std::string target = home / "games/Rentopia Civano ";  // a blank at the end survives

  std::string error;
  ASSERT_TRUE(InstallGame(medium.path(), target, "ger", error)) << error;
  EXPECT_EQ(ReadAll(fs::path(target) / "gamedata/loading.bmp"), "BM");
  EXPECT_EQ(ReadAll(fs::path(target) / "language/usa/text.txt"), "words");
  for (const char* played : {"config.cfg", "ZKS.txt", "cityrun.lock", "error.log", "profiles",
                             "civano0001.tga", "__crash.sav"})
    EXPECT_FALSE(fs::exists(fs::path(target) / played)) << played;
  EXPECT_EQ(Setting(target, "Language"), "ger");
  EXPECT_EQ(Setting(target, "LANGUAGE"), "ger");  // the installer's name for the same value
  EXPECT_EQ(Setting(target, "Path"), fs::weakly_canonical(target).string());
  EXPECT_EQ(Setting(target, "UNINSTALLPATH"), fs::weakly_canonical(target).string());

  // Again over the installation: files are replaced, nothing fails.
  medium.Write("gamedata/loading.bmp", "BM2");
  ASSERT_TRUE(InstallGame(medium.path(), target, "usa", error)) << error;
  EXPECT_EQ(ReadAll(fs::path(target) / "gamedata/loading.bmp"), "BM2");
  EXPECT_EQ(Setting(target, "Language"), "usa");
}

// A medium without one of the game's files (or with it empty) is refused
// with the file named, before anything is copied: a fresh target is not
// made, an installation is left as it was.
TEST(InstallGame, RefusesAMediumWithoutTheGamesFiles) {
  for (const platform::GameDataFile& file : platform::kGameDataFiles) {
    for (const bool empty : {false, true}) {
      SCOPED_TRACE(std::string(file.name) + (empty ? " empty" : " missing"));
      TempDir medium, home;
      WriteGameDataFiles(medium);
      medium.Write("cityrun", "program");
      std::string name = file.name;
      std::replace(name.begin(), name.end(), '\\', '/');
      if (empty) medium.Write(name, "");
      else fs::remove(medium / name);
      std::string error;
      EXPECT_FALSE(InstallGame(medium.path(), home / "fresh", "usa", error));
      // Named as this system writes it: no game name's backslash.
      EXPECT_NE(error.find(name + (empty ? " is empty" : " is missing")), std::string::npos) << error;
      EXPECT_EQ(error.find('\\'), std::string::npos) << error;
      EXPECT_FALSE(fs::exists(home / "fresh"));

      home.Write("game/cityrun", "the old program");
      home.Write("game/settings.ini", "Path=old\n");
      const auto before = Tree(home / "game");
      EXPECT_FALSE(InstallGame(medium.path(), home / "game", "usa", error));
      EXPECT_EQ(Tree(home / "game"), before);
    }
  }
}

// Timetables that are not empty by their size, yet give some people no day
// (the game would warn that they never leave the street), are refused as
// the game reads them: nothing is installed.
TEST(InstallGame, RefusesTimetablesThatGiveSomePeopleNoDay) {
  const std::string dayForAll = GameTimetables();
  ASSERT_NE(dayForAll.find("\nADD_DAILY_OBJECTIVE"), std::string::npos);
  const struct {
    const char* what;
    std::string text;
    const char* classes;
  } cases[] = {
      {"a newline", "\n", "ADULT"},
      {"blank lines and a comment", "\r\n  \n// the timetables\n", "ADULT"},
      {"timetables without daily objectives", "TIMETABLE 0 HOUR1 SLEEP\nTIMETABLE 0 HOUR2 STROLL\n", "ADULT"},
      {"only the adults' list", dayForAll.substr(0, dayForAll.find("\nADD_DAILY_OBJECTIVE") + 1) +
                                    "ADD_DAILY_OBJECTIVE ADULT 0\n", "UNHOUSED, SENIOR_CITIZENS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir medium, home;
    WriteGameDataFiles(medium);
    medium.Write("parameters/timetable.prm", c.text);
    std::string error;
    EXPECT_FALSE(InstallGame(medium.path(), home / "fresh", "usa", error));
    EXPECT_NE(error.find("parameters/timetable.prm gives no day to the people of"), std::string::npos) << error;
    EXPECT_NE(error.find(c.classes), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(home / "fresh"));
  }
  TempDir medium, home;
  WriteGameDataFiles(medium);
  std::string error;
  EXPECT_TRUE(InstallGame(medium.path(), home / "game", "usa", error)) << error;
}

// An install killed while it wrote the settings leaves the settings'
// temporaries; the next install removes them (and no other hidden file).
TEST(InstallGame, AKilledInstallsSettingsTemporariesGoWithTheNextInstall) {
  TempDir medium, home;
  WriteGameDataFiles(medium);
  const fs::path game = home / "game";
  const std::string left[] = {".settings.ini.cityrun-AbC123", ".settings.ini.cityrun-x9Y8z7"};
  const std::string kept[] = {".notes.backup", ".settings.ini.cityrun-abc", ".readme.txt.cityrun-AbCdEf"};
  home.Write("game/" + left[0], "");
  home.Write("game/" + left[1], "Language=ger\nPath=/half");
  for (const std::string& name : kept) home.Write("game/" + name, "the player's own");
  std::string error;
  ASSERT_TRUE(InstallGame(medium.path(), game.string(), "usa", error)) << error;
  for (const std::string& name : left) EXPECT_FALSE(fs::exists(game / name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(ReadAll(game / name), "the player's own") << name;
  EXPECT_EQ(Setting(game, "Language"), "usa");
}

// A write that fails as on a full disk after some of the game is written.
size_t g_bytesBeforeFull = 0;
ssize_t WriteUntilFull(int fd, const void* data, size_t size) {
  if (g_bytesBeforeFull == 0) {
    errno = ENOSPC;
    return -1;
  }
  const size_t n = std::min(size, g_bytesBeforeFull);
  g_bytesBeforeFull -= n;
  return ::write(fd, data, n);
}

// A full disk is said as the system says it, and nothing this install
// copied or made stays: a fresh target is gone again, an installation keeps
// its files as they were (none half replaced) and no temporary is left.
TEST(InstallGame, AFullDiskIsReportedAndLeavesTheTargetAsItWas) {
  TempDir medium, home;
  WriteGameDataFiles(medium);
  medium.Write("cityrun", std::string(5000, 'p'));
  medium.Write("gamedata/loading.bmp", std::string(5000, 'b'));
  medium.Write("gamedata/deep/er/model.dat", std::string(5000, 'm'));
  home.Write("game/cityrun", "the old program");
  home.Write("game/gamedata/loading.bmp", "the old picture");
  home.Write("game/settings.ini", "Path=old\n");
  home.Write("game/profiles/Ada/save", "a player's save");
  const auto installed = Tree(home / "game");
  for (const size_t room : {size_t(0), size_t(100), size_t(7000), size_t(12000)}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    for (const char* target : {"fresh/games/Civano", "game"}) {
      SCOPED_TRACE(target);
      g_bytesBeforeFull = room;
      SetInstallWrite(WriteUntilFull);
      std::string error;
      EXPECT_FALSE(InstallGame(medium.path(), home / target, "usa", error));
      SetInstallWrite(nullptr);
      EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
      EXPECT_EQ(error.find("Input/output error"), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(home / "fresh"));
    EXPECT_EQ(Tree(home / "game"), installed);
  }
  // With room, the same install goes through.
  std::string error;
  ASSERT_TRUE(InstallGame(medium.path(), home / "game", "usa", error)) << error;
  EXPECT_EQ(ReadAll(home / "game/gamedata/deep/er/model.dat"), std::string(5000, 'm'));
  EXPECT_EQ(ReadAll(home / "game/profiles/Ada/save"), "a player's save");
}

TEST(InstallGame, RefusesFoldersItCannotUse) {
  TempDir medium, home;
  WriteGameDataFiles(medium);
  medium.Write("cityrun", "program");
  const std::string bad[] = {"", medium.path(), medium / "inside", home / "line\nbreak"};
  for (const std::string& target : bad) {
    std::string error;
    EXPECT_FALSE(InstallGame(medium.path(), target, "usa", error)) << target;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(fs::exists(medium / "inside"));
  EXPECT_FALSE(fs::exists(home / "line\nbreak"));
  std::string error;
  EXPECT_FALSE(InstallGame(medium / "missing", home / "game", "usa", error));
  EXPECT_FALSE(fs::exists(home / "game"));
}

// The programs as a user runs them, headless: from a medium holding them.
class InstallerProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    began_ = started_programs::Clock::now();
    for (const char* program : {RUNSETUP_PATH, SETUP_PATH, CITYRUN_PATH})
      fs::copy_file(program, fs::path(medium_.path()) / fs::path(program).filename());
    fs::copy(fs::path(RC_GAME_ROOT) / "language", medium_ / "language", fs::copy_options::recursive);
    WriteGameDataFiles(medium_);
  }
  // Every entry of a folder, by name.
  static std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }
  // Runs a program in `folder` with the environment's additions; its exit
  // status, or -1 (the test failing) when it does not end within `seconds`
  // that it had to run (started_programs.h).
  // Runs the program in the folder; with `terminate`, closes it by SIGTERM
  // once its start has left its safe-mode marker in the installed game (it
  // listens for the signal by then, however slow the machine). Only a hang
  // reaches the limit.
  // `fileLimit`: the largest file the program may write (0: any), as a
  // disk that fills up would stop it.
  int Run(const std::string& program, const std::string& folder, int seconds = 600,
          bool terminate = false, const char* locale = "de_CH.UTF-8", rlim_t fileLimit = 0) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (fileLimit > 0) {
        const rlimit limit{fileLimit, fileLimit};
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(122);
      }
      if (::chdir(folder.c_str()) != 0) ::_exit(120);
      const int log = ::open((home_ / "log.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(log, STDERR_FILENO);
      ::dup2(log, STDOUT_FILENO);
      ::setenv("CITYRUN_HEADLESS", "1", 1);
      ::setenv("CITYRUN_INSTALL_FOLDER", (home_ / "game").c_str(), 1);
      ::setenv("LANG", locale, 1);
      ::unsetenv("CITYRUN_ROOT");
      ::unsetenv("LC_ALL");
      ::unsetenv("LC_MESSAGES");
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(121);
    }
    int status = 0;
    bool closed = false;
    auto ended = [&] {
      if (terminate && !closed && fs::exists(home_ / "game/ZKS.txt")) closed = ::kill(pid, SIGTERM) == 0;
      return ::waitpid(pid, &status, WNOHANG) == pid;
    };
    const auto waited = started_programs::WaitUntil(ended, seconds, "the end of " + program,
                                                    [] { return std::string(); }, started_programs::TestDeadline(began_));
    if (waited) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    ADD_FAILURE() << waited.message();
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  TempDir medium_, home_;
  started_programs::Clock::time_point began_;
};

TEST_F(InstallerProgramTest, RunsetupInstallsAGameThatStarts) {
  // No stored language and a Swiss German locale: the language dialog,
  // headless, takes its preselected Deutsch.
  ASSERT_EQ(Run(medium_ / "runsetup", home_.path()), 0) << ReadAll(home_ / "log.txt");
  const fs::path game = home_ / "game";
  EXPECT_EQ(Setting(game, "Language"), "ger");
  ASSERT_TRUE(fs::exists(game / "cityrun"));
  EXPECT_TRUE(fs::exists(game / "setup"));
}

// Installed under a German locale of Germany, the game starts from another
// folder: it finds its own folder, leaves nothing where it was started and
// shows German, or English where the German texts are missing.
TEST_F(InstallerProgramTest, TheInstalledGameStartsFromAnotherFolderInItsLanguage) {
  ASSERT_EQ(Run(medium_ / "runsetup", home_.path(), 600, false, "de_DE.UTF-8"), 0) << ReadAll(home_ / "log.txt");
  const fs::path game = home_ / "game";
  ASSERT_EQ(Setting(game, "Language"), "ger");
  const std::set<std::string> before = Entries(home_.path());

  EXPECT_EQ(Run((game / "cityrun").string(), home_.path(), 600, true), 0) << ReadAll(home_ / "log.txt");
  EXPECT_EQ(Entries(home_.path()), before);
  fs::remove(game / "D3DEnum.txt");  // nothing left in the folder it started from
  EXPECT_FALSE(fs::exists(game / "ZKS.txt"));  // it ended in order, in its own folder
  const std::string log = ReadAll(home_ / "log.txt");
  EXPECT_EQ(log.find("language\\usa\\civano cannot be read"), std::string::npos) << log;
  if (!fs::exists(game / "language" / "ger")) {
    EXPECT_NE(log.find("no language/ger folder; it is played in English"), std::string::npos) << log;
  }

  // A copy of the program elsewhere finds the game by the stored path, a
  // folder that holds the game's data (this medium brings none of its own:
  // the files a game folder is known by stand in for it).
  for (const char* folder : {"parameters", "gamedata", "scripts/gamestart"}) fs::create_directories(game / folder);
  for (const char* file : {"parameters/parameter.prm", "scripts/gamestart/hub.lua"}) std::ofstream(game / file) << "\n";
  const fs::path bin = home_ / "bin";
  fs::create_directories(bin);
  fs::copy_file(game / "cityrun", bin / "cityrun");
  fs::copy_file(game / "settings.ini", bin / "settings.ini");
  EXPECT_EQ(Run((bin / "cityrun").string(), home_.path(), 600, true), 0) << ReadAll(home_ / "log.txt");
  EXPECT_EQ(Entries(bin), (std::set<std::string>{"cityrun", "settings.ini"}));
  EXPECT_TRUE(fs::exists(game / "D3DEnum.txt"));  // what it writes, it writes there
}

// The programs on a damaged medium, and on a disk that fills up: each
// says why, exits with failure and leaves no installation behind.
TEST_F(InstallerProgramTest, ADamagedMediumOrAFullDiskInstallsNothing) {
  fs::remove(medium_ / "scripts/gamestart/hub.lua");
  EXPECT_EQ(Run(medium_ / "runsetup", home_.path()), 1) << ReadAll(home_ / "log.txt");
  std::string log = ReadAll(home_ / "log.txt");
  EXPECT_NE(log.find("scripts/gamestart/hub.lua is missing"), std::string::npos) << log;
  EXPECT_EQ(log.find("gamestart\\"), std::string::npos) << log;
  EXPECT_EQ(log.find("is installed in"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(home_ / "game"));

  WriteGameDataFiles(medium_);
  fs::remove(home_ / "log.txt");
  // The programs are the medium's largest files: the copy fails at the first.
  EXPECT_EQ(Run(medium_ / "runsetup", home_.path(), 600, false, "de_CH.UTF-8", 64 * 1024), 1);
  log = ReadAll(home_ / "log.txt");
  EXPECT_NE(log.find("File too large"), std::string::npos) << log;
  EXPECT_EQ(log.find("Input/output error"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(home_ / "game"));
}

TEST_F(InstallerProgramTest, AMissingSetUpProgramIsReported) {
  fs::remove(medium_ / "setup");
  EXPECT_EQ(Run(medium_ / "runsetup", home_.path()), 1);
  EXPECT_NE(ReadAll(home_ / "log.txt").find("is missing"), std::string::npos);
  EXPECT_FALSE(fs::exists(home_ / "game"));
}

// A set-up program ended by a signal (killed, or crashed) says nothing
// itself: the launcher says what happened.
TEST_F(InstallerProgramTest, ASetUpProgramEndedByASignalIsReported) {
  fs::remove(medium_ / "setup");
  std::ofstream(medium_ / "setup") << "#!/bin/sh\nkill -KILL $$\n";
  fs::permissions(medium_ / "setup", fs::perms::owner_all);
  EXPECT_EQ(Run(medium_ / "runsetup", home_.path()), 1);
  const std::string log = ReadAll(home_ / "log.txt");
  EXPECT_NE(log.find("The set-up program was ended by signal 9 (Killed) before it finished"), std::string::npos)
      << log;
}

TEST_F(InstallerProgramTest, SetupRefusesAMalformedArgument) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("CITYRUN_HEADLESS", "1", 1);
    ::execl((medium_ / "setup").c_str(), "setup", "ger", static_cast<char*>(nullptr));
    ::_exit(121);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
