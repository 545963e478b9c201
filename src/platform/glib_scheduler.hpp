#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>

#include <glib.h>

#include "platform/scheduler.hpp"

namespace jix::platform {

// The scheduler of the running application: GLib sources on one main context. Construct it on the
// thread that iterates that context; it is that thread which isMainThread() recognises.
//
// Destroying the scheduler cancels every timer and drops every posted function that has not run
// yet. Worker threads must be stopped before that, since a post afterwards would reach a dead
// object.
class GlibScheduler final : public Scheduler {
 public:
  // `context` nullptr means the process's default main context. The scheduler holds a reference.
  explicit GlibScheduler(GMainContext* context = nullptr);
  ~GlibScheduler() override;

  GlibScheduler(const GlibScheduler&) = delete;
  GlibScheduler& operator=(const GlibScheduler&) = delete;

  void post(std::function<void()> work) override;
  [[nodiscard]] TimerHandle after(std::int64_t delayMs, std::function<void()> work) override;
  [[nodiscard]] TimerHandle every(std::int64_t intervalMs, std::function<void()> work) override;
  [[nodiscard]] bool isMainThread() const override;

 private:
  class Timer;

  TimerHandle arm(std::int64_t delayMs, bool repeating, std::function<void()> work);
  static gboolean dispatchPosted(gpointer self);
  void runPosted();

  GMainContext* context_;
  const std::thread::id mainThread_;
  std::unordered_set<Timer*> timers_;  // live timers, main thread only

  std::mutex postMutex_;
  std::deque<std::function<void()>> posted_;  // guarded by postMutex_
  // One idle source drains the whole queue, which keeps posts in order. Guarded by postMutex_.
  GSource* postSource_ = nullptr;
  bool closed_ = false;  // set by the destructor; guarded by postMutex_
};

}  // namespace jix::platform
