#pragma once
// Waits on the programs a test started, bounded by how far those programs
// have come rather than by the clock. Their progress is the processor time
// they have had: a machine starved by other programs gives them little, so
// a wait stretches with it, and a fast one does not shorten a wait below the
// seconds it names either (a game's own behaviour may be timed by its
// clock). A started program that has ended, or one that no longer runs at
// all, ends a wait at once or within seconds, and no wait outlasts the test
// runner's limit: a failing test ends with its message, not the runner's.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "sanitizer_build.h"

namespace started_programs {

using Clock = std::chrono::steady_clock;

// The test presets' limit for one test (CMakePresets.json), which a wait
// leaves room under to say why it failed.
inline constexpr int kRunnerLimitSeconds = kSanitizerBuild ? 600 : 300;
// Started programs that have had no processor time at all for this long
// are stuck (a running game, even one waiting for the network, turns its
// loop every few milliseconds).
inline constexpr double kStillSeconds = 30;

// The processor time, in seconds, that process `pid` (all its threads) has
// had; -1 when it is gone.
inline double ProcessorSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return -1;
  // The fields after the command's closing parenthesis: the state is the
  // third field, user and system time the 14th and 15th.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i < 14; ++i) fields >> field;
  long long user = 0, system = 0;
  fields >> user >> system;
  return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

// Every process below `pid` (children, theirs, and so on) with its
// processor time.
inline void AddDescendants(pid_t pid, std::map<pid_t, double>& times) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream children(task.path() / "children");
    for (pid_t child = 0; children >> child;) {
      if (times.count(child) != 0) continue;
      const double seconds = ProcessorSeconds(child);
      if (seconds < 0) continue;
      times[child] = seconds;
      AddDescendants(child, times);
    }
  }
}

// How far the programs this test started (every process below this one)
// have come since the progress was taken.
class Progress {
 public:
  Progress() : start_(Times()), last_(start_), began_(Clock::now()), lastRun_(began_) {}

  // Takes the programs' times now.
  void Update() {
    const std::map<pid_t, double> now = Times();
    for (const auto& [pid, seconds] : now) {
      const auto before = last_.find(pid);
      if (before == last_.end() || seconds > before->second) lastRun_ = Clock::now();
      const auto at = start_.find(pid);
      ran_ = std::max(ran_, seconds - (at == start_.end() ? 0.0 : at->second));
    }
    last_ = now;
  }
  // The processor time the busiest program has had since the start.
  double Ran() const { return ran_; }
  // Seconds of the clock since the start, and since any program last ran.
  double Waited() const { return Seconds(Clock::now() - began_); }
  double Still() const { return Seconds(Clock::now() - lastRun_); }

 private:
  static std::map<pid_t, double> Times() {
    std::map<pid_t, double> times;
    AddDescendants(::getpid(), times);
    return times;
  }
  static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

  std::map<pid_t, double> start_, last_;
  Clock::time_point began_, lastRun_;
  double ran_ = 0;
};

// How a started process ended, or "" while it runs; it is not collected.
inline std::string HowItEnded(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return "is gone";
  if (info.si_pid != pid) return "";
  if (info.si_code == CLD_EXITED) return "exited with status " + std::to_string(info.si_status);
  return "was ended by signal " + std::to_string(info.si_status);
}

// Waits until `done()` holds. Fails, saying why, at once when `ended()`
// names how the program the wait is about ended; when the started programs
// have run `seconds` (the busiest one's processor time) and as many seconds
// of the clock have passed; when none of them has run for kStillSeconds; or
// at `testDeadline`, near the runner's limit. `what` names what was awaited.
inline testing::AssertionResult WaitUntil(const std::function<bool()>& done, double seconds, const std::string& what,
                                          const std::function<std::string()>& ended, Clock::time_point testDeadline) {
  Progress progress;
  char figures[160];
  for (;;) {
    if (done()) return testing::AssertionSuccess();
    const std::string end = ended();
    if (!end.empty()) {
      if (done()) return testing::AssertionSuccess();  // its last words
      return testing::AssertionFailure() << what << " did not come: " << end;
    }
    progress.Update();
    std::snprintf(figures, sizeof figures, "%.1f s of processor time in %.1f s", progress.Ran(), progress.Waited());
    if (progress.Ran() >= seconds && progress.Waited() >= seconds)
      return testing::AssertionFailure() << what << " did not come while the started programs ran " << figures
                                         << " (the limit: " << seconds << " s of each)";
    if (progress.Still() >= kStillSeconds)
      return testing::AssertionFailure() << what << " did not come: no started program has run for "
                                         << kStillSeconds << " s (" << figures << ")";
    if (Clock::now() >= testDeadline)
      return testing::AssertionFailure() << what << " did not come before the test runner's limit of "
                                         << kRunnerLimitSeconds << " s neared (" << figures << ")";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The latest a wait may end for a test that began at `began`: room for the
// rest of the test's report under the runner's limit.
inline Clock::time_point TestDeadline(Clock::time_point began) {
  return began + std::chrono::seconds(kRunnerLimitSeconds * 9 / 10);
}

}  // namespace started_programs
