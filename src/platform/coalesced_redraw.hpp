#pragma once

#include <functional>

#include "platform/scheduler.hpp"

namespace jix::platform {

// Folds any number of change notifications within one turn of the main loop into one call of
// `redraw` on the next turn: a store operation may emit several `changed` signals, and several
// stores may change in one turn, but a view needs to read them only once, after all of them.
// Destroying it drops a redraw that has not run yet.
class CoalescedRedraw {
 public:
  CoalescedRedraw(Scheduler& scheduler, std::function<void()> redraw);
  CoalescedRedraw(const CoalescedRedraw&) = delete;
  CoalescedRedraw& operator=(const CoalescedRedraw&) = delete;

  // Asks for a redraw on a later turn; a request while one is pending adds nothing.
  void request();
  // Whether a redraw is waiting.
  [[nodiscard]] bool pending() const { return timer_.pending(); }
  // Runs a pending redraw now instead of later.
  void flush();

 private:
  Scheduler& scheduler_;
  std::function<void()> redraw_;
  TimerHandle timer_;
};

}  // namespace jix::platform
