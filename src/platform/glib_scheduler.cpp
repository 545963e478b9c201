#include "platform/glib_scheduler.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace jix::platform {

class GlibScheduler::Timer final : public TimerHandle::Control {
 public:
  Timer(GlibScheduler* owner, bool repeating, std::function<void()> work)
      : owner_(owner), repeating_(repeating), work_(std::move(work)) {}

  ~Timer() override { assert(source_ == nullptr); }

  void cancel() noexcept override { finish(); }
  [[nodiscard]] bool pending() const noexcept override { return !done_; }

  // The source's callback data holds a strong reference to the timer and the timer holds the
  // source; finishing breaks that cycle by destroying the source.
  void start(const std::shared_ptr<Timer>& self, guint intervalMs, GMainContext* context) {
    source_ = g_timeout_source_new(intervalMs);
    g_source_set_priority(source_, G_PRIORITY_DEFAULT);
    g_source_set_callback(source_, &Timer::dispatch, new std::shared_ptr<Timer>(self),
                          [](gpointer data) { delete static_cast<std::shared_ptr<Timer>*>(data); });
    g_source_attach(source_, context);
  }

  void finish() noexcept {
    if (done_) return;
    done_ = true;
    if (owner_ != nullptr) owner_->timers_.erase(this);
    owner_ = nullptr;
    GSource* source = std::exchange(source_, nullptr);
    g_source_destroy(source);
    g_source_unref(source);
    // A callback that cancels its own timer is still running: its closure must outlive the call.
    if (!running_) work_ = nullptr;
  }

 private:
  static gboolean dispatch(gpointer data) {
    // GLib keeps the callback data alive during dispatch, but a copy makes the lifetime plain.
    const std::shared_ptr<Timer> timer = *static_cast<std::shared_ptr<Timer>*>(data);
    timer->running_ = true;
    timer->work_();
    timer->running_ = false;
    if (!timer->done_ && timer->repeating_) return G_SOURCE_CONTINUE;
    timer->finish();
    timer->work_ = nullptr;
    return G_SOURCE_REMOVE;
  }

  GlibScheduler* owner_;
  const bool repeating_;
  std::function<void()> work_;
  GSource* source_ = nullptr;
  bool running_ = false;
  bool done_ = false;
};

namespace {

guint clampInterval(std::int64_t milliseconds, std::int64_t minimum) {
  return static_cast<guint>(std::clamp<std::int64_t>(milliseconds, minimum, std::numeric_limits<guint>::max()));
}

}  // namespace

GlibScheduler::GlibScheduler(GMainContext* context)
    : context_(g_main_context_ref(context != nullptr ? context : g_main_context_default())),
      mainThread_(std::this_thread::get_id()) {}

GlibScheduler::~GlibScheduler() {
  // Copy first: finishing a timer removes it from the set.
  const std::vector<Timer*> timers(timers_.begin(), timers_.end());
  for (Timer* timer : timers) timer->finish();

  std::deque<std::function<void()>> dropped;
  {
    const std::lock_guard lock(postMutex_);
    closed_ = true;
    if (postSource_ != nullptr) {
      g_source_destroy(postSource_);
      g_source_unref(postSource_);
      postSource_ = nullptr;
    }
    dropped.swap(posted_);
  }
  // The dropped closures are destroyed outside the lock: one that posts from its destructor finds
  // the scheduler closed instead of deadlocking.
  dropped.clear();
  g_main_context_unref(context_);
}

void GlibScheduler::post(std::function<void()> work) {
  if (!work) return;
  const std::lock_guard lock(postMutex_);
  if (closed_) return;
  posted_.push_back(std::move(work));
  if (postSource_ == nullptr) {
    // g_source_attach is thread-safe and wakes the context up. An idle source of default
    // priority runs on the next turn, never inside this call, even on the main thread.
    postSource_ = g_idle_source_new();
    g_source_set_priority(postSource_, G_PRIORITY_DEFAULT);
    g_source_set_callback(postSource_, &GlibScheduler::dispatchPosted, this, nullptr);
    g_source_attach(postSource_, context_);
  }
}

gboolean GlibScheduler::dispatchPosted(gpointer self) {
  static_cast<GlibScheduler*>(self)->runPosted();
  return G_SOURCE_REMOVE;
}

void GlibScheduler::runPosted() {
  std::deque<std::function<void()>> batch;
  {
    const std::lock_guard lock(postMutex_);
    batch.swap(posted_);
    // Work posted from now on arms a fresh source and so runs on a later turn.
    if (postSource_ != nullptr) g_source_unref(std::exchange(postSource_, nullptr));
  }
  for (auto& work : batch) work();
}

TimerHandle GlibScheduler::after(std::int64_t delayMs, std::function<void()> work) {
  return arm(delayMs, false, std::move(work));
}

TimerHandle GlibScheduler::every(std::int64_t intervalMs, std::function<void()> work) {
  return arm(intervalMs, true, std::move(work));
}

bool GlibScheduler::isMainThread() const { return std::this_thread::get_id() == mainThread_; }

TimerHandle GlibScheduler::arm(std::int64_t delayMs, bool repeating, std::function<void()> work) {
  assert(isMainThread());
  if (!work) return {};
  auto timer = std::make_shared<Timer>(this, repeating, std::move(work));
  timer->start(timer, clampInterval(delayMs, repeating ? 1 : 0), context_);
  timers_.insert(timer.get());
  return TimerHandle(timer);
}

}  // namespace jix::platform
