// bench_ai_game's level report, stopped while its workers play: however it
// is stopped (SIGTERM, SIGINT, or SIGKILL, which it cannot catch), its
// workers end with it and leave no scratch root behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "started_programs.h"

namespace {

namespace fs = std::filesystem;

std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (pid_t child = 0; list >> child;) children.push_back(child);
  return children;
}

std::vector<std::string> ScratchRoots(const TempDir& tmp) {
  std::vector<std::string> roots;
  for (const fs::directory_entry& e : fs::directory_iterator(tmp.path()))
    if (e.path().filename().string().starts_with("bench_ai_game_")) roots.push_back(e.path().filename().string());
  return roots;
}

// The game's folders as the report's workers copy them, with the first
// level asking a day's profit no player makes: no play of it is decided, so
// a worker plays all its days (hours of them) unless it is stopped.
void CopyGameWithAnUndecidedLevel(const TempDir& game) {
  for (const char* folder : {"scripts", "parameters", "gamedata", "gamedata2/paths"}) {
    fs::create_directories(game / folder);
    fs::copy(fs::path(RC_GAME_ROOT) / folder, game / folder, fs::copy_options::recursive);
  }
  std::ofstream(game / "scripts/corner_shop/hub.lua", std::ios::app) << "\nLevelTarget = 1000000000\n";
}

#ifdef BENCH_AI_GAME_PATH
TEST(ReportStopTest, AStoppedReportsWorkersEndWithIt) {
  // The workers a killed report leaves come to this test, not to init, so
  // that their end is seen here.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const auto began = started_programs::Clock::now();
  TempDir game;
  CopyGameWithAnUndecidedLevel(game);
  for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    TempDir tmp;
    const pid_t report = ::fork();
    if (report == 0) {
      const int log = ::open((tmp / "log.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(log, STDOUT_FILENO);
      ::dup2(log, STDERR_FILENO);
      ::setenv("TMPDIR", tmp.path().c_str(), 1);
      ::setenv("CITYRUN_HEADLESS", "1", 1);
      ::setenv("CITYRUN_ROOT", game.path().c_str(), 1);
      // Two plays that would outlast any test.
      ::execl(BENCH_AI_GAME_PATH, BENCH_AI_GAME_PATH, "--levels", "--level", "200001", "--seeds", "1..4", "--jobs",
              "2", "--days", "100000", static_cast<char*>(nullptr));
      ::_exit(121);
    }
    ASSERT_GT(report, 0);
    const auto log = [&tmp] {
      std::ifstream in(tmp / "log.txt");
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Both workers playing: each has made its scratch root.
    std::vector<pid_t> workers;
    const auto playing = [&] {
      workers = ChildrenOf(report);
      if (workers.size() != 2) return false;
      for (pid_t worker : workers)
        if (!fs::exists(tmp / ("bench_ai_game_" + std::to_string(worker)))) return false;
      return true;
    };
    ASSERT_TRUE(started_programs::WaitUntil(playing, 120, "two workers at play",
                                            [&] { return started_programs::HowItEnded(report); },
                                            started_programs::TestDeadline(began)))
        << log();

    ASSERT_EQ(::kill(report, signal), 0);
    // Its workers end with it, told by the report or by the system once the
    // report is gone: reaped by the report, or left to this test (which takes
    // its orphans) and reaped here.
    const auto ended = [](pid_t worker) {
      return ::waitpid(worker, nullptr, WNOHANG) == worker || (::kill(worker, 0) != 0 && errno == ESRCH);
    };
    const auto workersEnded = [&] { return std::all_of(workers.begin(), workers.end(), ended); };
    EXPECT_TRUE(started_programs::WaitUntil(workersEnded, 60, "the end of both workers", [] { return std::string(); },
                                            started_programs::TestDeadline(began)))
        << log();
    for (pid_t worker : workers)
      if (!ended(worker)) {
        ::kill(worker, SIGKILL);
        ::waitpid(worker, nullptr, 0);
      }
    // The report ends as the signal asks, once its workers have.
    const auto reportEnded = [report] { return !started_programs::HowItEnded(report).empty(); };
    EXPECT_TRUE(started_programs::WaitUntil(reportEnded, 60, "the end of the report", [] { return std::string(); },
                                            started_programs::TestDeadline(began)))
        << log();
    if (!reportEnded()) ::kill(report, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(report, &status, 0), report);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status << "\n" << log();
    EXPECT_EQ(ScratchRoots(tmp), std::vector<std::string>{}) << log();
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}
#endif

}  // namespace
