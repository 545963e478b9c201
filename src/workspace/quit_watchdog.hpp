#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/browser_session.hpp"

namespace jix {

// The application's quit, held within its bounds by a thread of its own.
//
// The stores' files are written whole or not at all (a temporary file renamed into place), so a
// process that ends during a write leaves every file as its last finished write, as a kill would.
// A disk that does not answer therefore ends the process instead of keeping it alive for good:
// with a failure status, once the stores have logged which of them was still writing.
//
// The quit has two steps with a bound each. The stores' writes get one deadline, the one they are
// given themselves: when they answer that a store did not finish, the process ends at once. Should
// they not answer by then, the watch ends it a moment later (`report`: the time their answer and
// its log lines need) and says so itself. Once they answered that everything is on disk, the
// teardown (the session, the engine, the window) has a bound of its own: nothing is left unwritten
// then, so a teardown that does not end in time ends the process with success, and a line that
// says so.
class QuitWatchdog {
 public:
  using Clock = std::chrono::steady_clock;
  // Ends the process with a status: std::_Exit in the application. A test's may return; the quit
  // then does nothing more, and the watch fires no more.
  using Exit = std::function<void(int status)>;

  // The stores answer their own deadline within a moment; a second is generous on a loaded
  // machine.
  static constexpr std::chrono::milliseconds kReportBound{1'000};
  // The teardown after the stores has nothing to wait for on the disk and normally takes a tenth
  // of a second.
  static constexpr std::chrono::milliseconds kTeardownBound{5'000};

  struct Bounds {
    std::chrono::milliseconds storeWrites = BrowserSession::kStoreWriteBound;
    std::chrono::milliseconds report = kReportBound;
    std::chrono::milliseconds teardown = kTeardownBound;
  };

  QuitWatchdog(Bounds bounds, Exit exit);
  // Stops the watch: what follows the quit is no longer bounded.
  ~QuitWatchdog();
  QuitWatchdog(const QuitWatchdog&) = delete;
  QuitWatchdog& operator=(const QuitWatchdog&) = delete;

  // Runs the quit on the calling thread, once: `finishStoreWrites` waits for the stores' files
  // until the deadline it is given and answers whether every store finished by then (logging each
  // one that did not); then `teardown` destroys what is left. The teardown's bound holds until the
  // watchdog goes.
  void run(const std::function<bool(Clock::time_point deadline)>& finishStoreWrites,
           const std::function<void()>& teardown);

 private:
  struct Alarm {
    Clock::time_point at;
    int status = 0;
    std::string line;
  };

  // Replaces the alarm; false, arming nothing, once the process's end was claimed.
  bool arm(Alarm alarm);
  // Claims the process's end for the caller: false when it was claimed already.
  bool claimExit();
  void watch();

  Bounds bounds_;
  Exit exit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Alarm> alarm_;
  bool exited_ = false;
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace jix
