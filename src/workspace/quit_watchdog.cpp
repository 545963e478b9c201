#include "workspace/quit_watchdog.hpp"

#include <cstdlib>
#include <utility>

#include "platform/log.hpp"

namespace jix {
namespace {

const platform::Logger& shutdownLog() {
  static const platform::Logger log("com.qorvat.jix.browser", "shutdown");
  return log;
}

std::string seconds(std::chrono::milliseconds span) {
  return std::to_string(std::chrono::round<std::chrono::seconds>(span).count());
}

}  // namespace

QuitWatchdog::QuitWatchdog(Bounds bounds, Exit exit)
    : bounds_(bounds), exit_(std::move(exit)), watcher_([this] { watch(); }) {}

QuitWatchdog::~QuitWatchdog() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  watcher_.join();
}

void QuitWatchdog::run(const std::function<bool(Clock::time_point deadline)>& finishStoreWrites,
                       const std::function<void()>& teardown) {
  // One deadline for the stores and the watch, taken once: the watch fires only after the stores'
  // own answer at that deadline, and its log lines, had their moment.
  const auto deadline = Clock::now() + bounds_.storeWrites;
  (void)arm({deadline + bounds_.report, EXIT_FAILURE,
             "the stores had not answered " + seconds(bounds_.storeWrites + bounds_.report) +
                 " s after the quit began; the process ends with each file as its last finished write"});
  if (!finishStoreWrites(deadline)) {
    // The stores have named each one still writing.
    if (claimExit()) exit_(EXIT_FAILURE);
    return;
  }
  // Everything the stores were given is on disk: the teardown is timed on its own, and whatever
  // holds it up, ending the process loses nothing.
  if (!arm({Clock::now() + bounds_.teardown, EXIT_SUCCESS,
            "the process had not ended " + seconds(bounds_.teardown) +
                " s after every store's files were written; it ends now"})) {
    return;  // the watch has ended the process meanwhile
  }
  teardown();
}

bool QuitWatchdog::arm(Alarm alarm) {
  {
    const std::lock_guard lock(mutex_);
    if (exited_) return false;
    alarm_ = std::move(alarm);
  }
  changed_.notify_all();
  return true;
}

bool QuitWatchdog::claimExit() {
  {
    const std::lock_guard lock(mutex_);
    if (exited_) return false;
    exited_ = true;
    alarm_.reset();
  }
  changed_.notify_all();
  return true;
}

void QuitWatchdog::watch() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_ || exited_) return;
    if (!alarm_) {
      changed_.wait(lock);
      continue;
    }
    if (const auto at = alarm_->at; Clock::now() < at) {
      changed_.wait_until(lock, at);
      continue;
    }
    const Alarm fired = std::move(*alarm_);
    alarm_.reset();
    exited_ = true;
    lock.unlock();
    shutdownLog().warning(fired.line);
    exit_(fired.status);
    return;
  }
}

}  // namespace jix
