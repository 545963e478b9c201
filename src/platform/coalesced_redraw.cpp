#include "platform/coalesced_redraw.hpp"

#include <utility>

namespace jix::platform {

CoalescedRedraw::CoalescedRedraw(Scheduler& scheduler, std::function<void()> redraw)
    : scheduler_(scheduler), redraw_(std::move(redraw)) {}

void CoalescedRedraw::request() {
  if (timer_.pending()) return;
  // A zero delay still runs on a later turn, after the work already queued for this one.
  timer_ = scheduler_.after(0, [this] {
    timer_ = {};
    redraw_();
  });
}

void CoalescedRedraw::flush() {
  if (!timer_.pending()) return;
  timer_.cancel();
  redraw_();
}

}  // namespace jix::platform
