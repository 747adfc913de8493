#pragma once
// Runs the game program headless in a folder of its own, as a user would:
// its standard error and output go to a log file; the test waits for texts
// in it, bounded by the time the programs had to run (started_programs.h),
// and every process still running at the end is killed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "free_udp_port.h"
#include "game_data_links.h"
#include "started_programs.h"

namespace {

namespace fs = std::filesystem;

// A point a network game passes: the host has checked the snapshots of the
// `players` (of any machine when none are named) at `tick` or later. The
// host checks every machine's snapshot each 200 ticks, once it has itself
// reached it. (Seats follow the order machines join in, not their start.)
struct HostPassed {
  fs::path hostLog;
  uint32_t tick = 0;
  std::vector<int> players;
};

// The programs a test starts, each in a folder under the test's own, and
// the waits on their logs. A test that is not all started programs (one
// that plays a machine in its own process too) holds one of these; a
// CityrunTest is one.
class StartedMachines {
 public:
  // The test's folder, made afresh with the game's data linked in.
  void OpenMachines() {
    began_ = started_programs::Clock::now();
    dir_ = fs::temp_directory_path() / ("cityrun_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    LinkGameData(dir_);
  }
  // Every program still running is killed, and the folder removed. A test
  // whose machines played a network game fails on any line of theirs that
  // says they went out of step, unless it puts them out of step itself.
  void CloseMachines() {
    if (!outOfStepWanted) {
      EXPECT_EQ(OutOfStep(), "");
    }
    for (pid_t pid : running_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    running_.clear();
    logs_.clear();
    startedLogs_.clear();
    inProcessLines = nullptr;
    falsePlayers.clear();
    outOfStepWanted = false;
    fs::remove_all(dir_);
  }

  // Starts cityrun in the test folder with its standard error in `log` and
  // up to two command-line arguments.
  pid_t Start(const std::string& log, const char* arg1 = nullptr, const char* arg2 = nullptr) {
    std::vector<std::string> args;
    for (const char* a : {arg1, arg2})
      if (a != nullptr) args.emplace_back(a);
    return StartIn(dir_, log, args);
  }

  // Starts cityrun in `folder` with the arguments.
  pid_t StartIn(const fs::path& folder, const std::string& log, const std::vector<std::string>& args) {
    GiveStartFiles(folder);
    return StartProgram(CITYRUN_PATH, folder, log, args, folder);  // the test's folder is the game root
  }

  // Starts the program at `program` in the working folder `folder`; with
  // `root` empty the program settles its root itself, as an installed game.
  pid_t StartProgram(const fs::path& program, const fs::path& folder, const std::string& log,
                     const std::vector<std::string>& args, const fs::path& root) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(folder.c_str()) != 0) ::_exit(120);
      if (root.empty())
        ::unsetenv("CITYRUN_ROOT");
      else
        ::setenv("CITYRUN_ROOT", root.c_str(), 1);
      int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, STDERR_FILENO);
      ::dup2(fd, STDOUT_FILENO);
      ::setenv("CITYRUN_HEADLESS", "1", 1);
      ::execv(program.c_str(), argv.data());
      ::_exit(121);
    }
    running_.push_back(pid);
    logs_[pid] = fs::path(log).lexically_normal();
    startedLogs_.push_back(logs_[pid]);
    return pid;
  }

  // The first line of any machine of the test saying that a machine's game
  // went out of step with the host's (a sync check's "People out of sync
  // (tick 200, player 2)", a message delivered late), with whose it is; ""
  // while none has. Every started program's log is read, and
  // `inProcessLines` for a machine the test plays in its own process.
  std::string OutOfStep() {
    auto firstIn = [this](const std::string& text) -> std::string {
      for (size_t at = text.find("out of sync"); at != std::string::npos; at = text.find("out of sync", at + 1)) {
        const size_t from = text.rfind('\n', at) + 1;  // npos + 1 is the text's start
        const std::string line = text.substr(from, text.find('\n', at) - from);
        const size_t player = line.find(", player ");
        const int whose = player == std::string::npos ? 0 : std::atoi(line.c_str() + player + 9);
        if (std::find(falsePlayers.begin(), falsePlayers.end(), whose) == falsePlayers.end()) return line;
      }
      return "";
    };
    for (const fs::path& log : startedLogs_)
      if (const std::string line = firstIn(Read(log)); !line.empty()) return log.string() + ": " + line;
    if (inProcessLines)
      if (const std::string line = firstIn(inProcessLines()); !line.empty()) return "this process: " + line;
    return "";
  }

  // Waits for a program that is ending (told to, or of itself); one that
  // runs on is killed, and the test fails.
  int Wait(pid_t pid) {
    int status = 0;
    if (const auto ended = WaitAtMost(pid, 60, status); !ended) {
      ADD_FAILURE() << ended.message() << "; killed";
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      Forget(pid);
    }
    return status;
  }

  // Waits for the program to end, for at most `seconds` that the started
  // programs had to run; false, saying why, if it runs on.
  testing::AssertionResult WaitAtMost(pid_t pid, int seconds, int& status) {
    auto collected = [&] {
      if (::waitpid(pid, &status, WNOHANG) != pid) return false;
      Forget(pid);
      return true;
    };
    return WaitUntil(collected, seconds, "the end of program " + std::to_string(pid), [] { return std::string(); });
  }

  testing::AssertionResult WaitForFile(const fs::path& p, int seconds = 30) {
    return WaitUntil([&] { return fs::exists(p); }, seconds, p.string(), [&] { return EndOfAll(); });
  }

  // Start-up loads every asset first and frames draw the whole city, which
  // takes a while in a sanitizer build: the limits are generous. The wait
  // ends at once when the program writing the log has ended.
  testing::AssertionResult WaitForText(const fs::path& p, const std::string& text, int seconds = 30) {
    return WaitUntil([&] { return Read(p).find(text) != std::string::npos; }, seconds,
                     "\"" + text + "\" in " + p.string(), [&] { return EndOfWriter(p); });
  }

  // Waits until the log `p` holds `count` lines with `text`, as long as the
  // game takes: it fails only once the game has gone past `by`, which it
  // reaches only after writing them all, once the program writing the log or
  // the host has ended, or near the runner's limit. A slow build on a busy
  // machine plays as many ticks in more time, and the wait follows it.
  testing::AssertionResult WaitForLines(const fs::path& p, const std::string& text, size_t count,
                                        const HostPassed& by) {
    const std::string what = std::to_string(count) + " lines with \"" + text + "\" in " + p.string();
    size_t found = 0;
    bool passed = false;
    auto done = [&] {
      // The host's progress is read first: a line the game wrote before it
      // is in the log by then.
      const std::string hostLog = Read(by.hostLog);
      passed = true;
      for (int player : by.players.empty() ? std::vector<int>{0} : by.players)
        passed = passed && LastCheckedTick(hostLog, player) >= by.tick;
      found = CountOf(Read(p), text);
      return found >= count || passed;
    };
    auto ended = [&] {
      const std::string writer = EndOfWriter(p);
      return writer.empty() ? EndOfWriter(by.hostLog) : writer;
    };
    const auto waited = started_programs::WaitUntil(done, std::numeric_limits<double>::infinity(), what, OrOutOfStep(ended),
                                                    started_programs::TestDeadline(began_));
    if (!waited || found >= count) return waited;
    std::string whom = by.players.empty() ? " a machine" : " player";
    for (int player : by.players) whom += " " + std::to_string(player);
    return testing::AssertionFailure() << what << ": " << found << " came before the host checked" << whom
                                       << " at tick " << by.tick;
  }

  // The latest tick at which the host's log shows it checked the snapshot of
  // `player` (of any machine for 0), in step or not; 0 before the first.
  static uint32_t LastCheckedTick(const std::string& hostLog, int player) {
    uint32_t last = 0;
    auto scan = [&](const std::string& before, const std::string& between) {
      for (size_t at = hostLog.find(before); at != std::string::npos; at = hostLog.find(before, at + 1)) {
        char* end = nullptr;
        const unsigned long tick = std::strtoul(hostLog.c_str() + at + before.size(), &end, 10);
        if (end == nullptr || std::strncmp(end, between.c_str(), between.size()) != 0) continue;
        if (player != 0 && std::strtol(end + between.size(), nullptr, 10) != player) continue;
        last = std::max(last, uint32_t(tick));
      }
    };
    scan("Sync check at tick ", " with player ");
    scan(" out of sync (tick ", ", player ");
    return last;
  }

  // How often `text` is in `log`.
  static size_t CountOf(const std::string& log, const std::string& text) {
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  // Waits until `done()` holds, for at most `seconds` that the started
  // programs had to run, or until every started program has ended.
  testing::AssertionResult WaitUntil(const std::function<bool()>& done, int seconds, const std::string& what) {
    return WaitUntil(done, seconds, what, [&] { return EndOfAll(); });
  }
  // A machine seen out of step ends a wait at once too, unless the test
  // puts it out of step itself.
  testing::AssertionResult WaitUntil(const std::function<bool()>& done, int seconds, const std::string& what,
                                     const std::function<std::string()>& ended) {
    return started_programs::WaitUntil(done, seconds, what, OrOutOfStep(ended),
                                       started_programs::TestDeadline(began_));
  }
  std::function<std::string()> OrOutOfStep(const std::function<std::string()>& ended) {
    if (outOfStepWanted) return ended;
    return [this, ended] {
      const std::string end = ended();
      if (!end.empty()) return end;
      const std::string line = OutOfStep();
      return line.empty() ? line : "a machine went out of step: " + line;
    };
  }

  // How the program writing the log `p` ended ("" while it runs); for a log
  // of no program the fixture started, how they all ended.
  std::string EndOfWriter(const fs::path& p) const {
    for (const auto& [pid, log] : logs_)
      if (log == p.lexically_normal() && std::find(running_.begin(), running_.end(), pid) != running_.end()) {
        const std::string end = started_programs::HowItEnded(pid);
        if (end.empty()) return end;
        // A program that ended with nothing written may have lost its
        // folder: say what is left of it.
        std::error_code error;
        const std::uintmax_t size = fs::file_size(p, error);
        const std::string left = error ? (fs::exists(p.parent_path()) ? "; its log is gone" : "; its folder is gone")
                                       : "; its log holds " + std::to_string(size) + " bytes";
        return "its program (" + std::to_string(pid) + ") " + end + left;
      }
    return EndOfAll();
  }
  // How the started programs ended, or "" while any of them runs.
  std::string EndOfAll() const {
    std::string ends;
    for (pid_t pid : running_) {
      const std::string end = started_programs::HowItEnded(pid);
      if (end.empty()) return "";
      ends += (ends.empty() ? "" : ", ") + std::to_string(pid) + " " + end;
    }
    return ends.empty() ? "no started program runs" : "every started program has ended (" + ends + ")";
  }
  void Forget(pid_t pid) {
    running_.erase(std::remove(running_.begin(), running_.end(), pid), running_.end());
    logs_.erase(pid);
  }

  std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }

  // The compiled data a game start reads (the route table, the building
  // library, the sky table and the architect's tables) and the language
  // folder of a game root.
  void CopyCompiledData() { CopyCompiledData(dir_); }
  void CopyCompiledData(const fs::path& folder) {
    fs::create_directories(folder / "language" / "usa");
    for (const char* name : {"gamedata/route_smalltable.bin", "max/BuildEditorModels/BuildFile.dat",
                             "gamedata/suncols.tga", "architect.txt"}) {
      const fs::path built = fs::path(RC_GAME_ROOT) / name;
      if (!fs::exists(built)) continue;
      fs::create_directories((folder / name).parent_path());
      fs::copy(built, folder / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
  }

  // One machine of a network game: its own folder under the test's, with the
  // game's scripts and parameters to change, and the data linked or copied.
  fs::path MachineFolder(const std::string& name) {
    const fs::path folder = dir_ / name;
    fs::create_directories(folder / "profiles");
    for (const char* f : {"scripts", "parameters"})
      fs::copy(fs::path(RC_GAME_ROOT) / f, folder / f, fs::copy_options::recursive);
    LinkGameData(folder);
    CopyCompiledData(folder);
    return folder;
  }

  // The port of the test's network games, the same for the whole test.
  uint16_t NetworkPort() const {
    if (port_ == 0) port_ = FreeUdpPort();
    return port_;
  }

  fs::path dir_;
  started_programs::Clock::time_point began_;
  std::vector<pid_t> running_;
  std::map<pid_t, fs::path> logs_;  // each started program's log
  std::vector<fs::path> startedLogs_;  // the logs of every program started, ended or not
  // The console of a machine the test plays in its own process, read with
  // the logs for lines saying a machine went out of step.
  std::function<std::string()> inProcessLines;
  // The players (host's seat numbers) whose machines a test puts out of
  // step on purpose: the host's lines about them are expected.
  std::vector<int> falsePlayers;
  // A test whose every guest is out of step on purpose waits for the lines.
  bool outOfStepWanted = false;
  mutable uint16_t port_ = 0;
};

class CityrunTest : public ::testing::Test, protected StartedMachines {
 protected:
  void SetUp() override { OpenMachines(); }
  void TearDown() override { CloseMachines(); }
};

}  // namespace
