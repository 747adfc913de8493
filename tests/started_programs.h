#pragma once
// Waits on the programs a test started, bounded by the time those programs
// had to run rather than by the clock: the seconds of the clock less the
// time they stood ready for a processor that the machine's other programs
// held. On a quiet machine that is the clock; a starved one stretches a
// wait by what it kept from them. A game that waits for its own clock, for
// the network or for nothing (stuck) still runs out its limit in as many
// seconds. A started program that has ended ends a wait at once, and no wait
// outlasts the test runner's limit: a failing test ends with its message,
// not the runner's.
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
#include <string>
#include <thread>

#include "sanitizer_build.h"

namespace started_programs {

using Clock = std::chrono::steady_clock;

// The test presets' limit for one test (CMakePresets.json), which a wait
// leaves room under to say why it failed.
inline constexpr int kRunnerLimitSeconds = kSanitizerBuild ? 600 : 300;

// Adds, for every thread of every process below `pid` (children, theirs,
// and so on), the seconds it has stood ready to run without a processor
// (the kernel's scheduling statistics; none where it keeps none).
inline void AddWaitsForAProcessor(pid_t pid, std::map<pid_t, double>& byThread) {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream children(task.path() / "children");
    for (pid_t child = 0; children >> child;) {
      std::error_code childError;
      for (const auto& thread :
           std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/task", childError)) {
        std::ifstream stats(thread.path() / "schedstat");
        long long ran = 0, waited = 0;
        if (stats >> ran >> waited) byThread[std::stoi(thread.path().filename().string())] = double(waited) / 1e9;
      }
      AddWaitsForAProcessor(child, byThread);
    }
  }
}

// How much time the programs this test started (every process below this
// one) have had to run since the progress was taken.
class Progress {
 public:
  Progress() : start_(Waits()), began_(Clock::now()) {}

  // Takes the programs' waits now.
  void Update() {
    for (const auto& [thread, seconds] : Waits()) {
      const auto at = start_.find(thread);
      held_ = std::max(held_, seconds - (at == start_.end() ? 0.0 : at->second));
    }
  }
  // Seconds of the clock since the start.
  double Waited() const { return std::chrono::duration<double>(Clock::now() - began_).count(); }
  // Of those, the longest any thread of theirs stood ready without a processor.
  double Held() const { return held_; }
  // The time they had: the clock less what the machine held from them.
  double Had() const { return Waited() - held_; }

 private:
  static std::map<pid_t, double> Waits() {
    std::map<pid_t, double> byThread;
    AddWaitsForAProcessor(::getpid(), byThread);
    return byThread;
  }

  std::map<pid_t, double> start_;
  Clock::time_point began_;
  double held_ = 0;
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
// have had `seconds` to run; or at `testDeadline`, near the runner's limit.
// `what` names what was awaited.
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
    std::snprintf(figures, sizeof figures, "%.1f s of the clock, %.1f s of it waiting for a processor",
                  progress.Waited(), progress.Held());
    if (progress.Had() >= seconds)
      return testing::AssertionFailure() << what << " did not come while the started programs had " << seconds
                                         << " s to run (" << figures << ")";
    if (Clock::now() >= testDeadline)
      return testing::AssertionFailure() << what << " did not come before the test runner's limit of "
                                         << kRunnerLimitSeconds << " s neared (" << figures << ")";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Waits until `done()` holds, for at most `seconds` of the steady clock;
// fails at once, saying so, when `wrong()` names an outcome it has seen that
// `done()` can no longer follow. For a test whose machines all run in its
// own process; one that started programs waits by the time they had.
inline testing::AssertionResult WaitWithin(double seconds, const std::string& what,
                                           const std::function<bool()>& done,
                                           const std::function<std::string()>& wrong = {}) {
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(seconds));
  return WaitUntil(done, seconds, what, wrong ? wrong : [] { return std::string(); }, deadline);
}

// A wait in a started program's own frames, bounded by the steady clock
// rather than by a count of frames (a loaded machine draws fewer a second):
// it begins at Start, or at its first look.
class FrameWait {
 public:
  explicit FrameWait(double seconds) : limit_(seconds) {}
  void Start() { began_ = Clock::now(); }
  // Whether the wait has lasted its seconds.
  bool Over() {
    if (began_ == Clock::time_point{}) Start();
    return Clock::now() - began_ > limit_;
  }

 private:
  std::chrono::duration<double> limit_;
  Clock::time_point began_{};
};

// The latest a wait may end for a test that began at `began`: room for the
// rest of the test's report under the runner's limit.
inline Clock::time_point TestDeadline(Clock::time_point began) {
  return began + std::chrono::seconds(kRunnerLimitSeconds * 9 / 10);
}

}  // namespace started_programs
