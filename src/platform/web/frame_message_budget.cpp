#include "platform/web/frame_message_budget.hpp"

#include <algorithm>

namespace jix::platform::web {
namespace {

constexpr std::int64_t kSecondNs = 1'000'000'000;

}  // namespace

FrameMessageBudget::FrameMessageBudget(Limits limits) : limits_(limits) {}

void FrameMessageBudget::refill(Budget& budget, std::int64_t uptimeNs) const {
  // Monotonic time never goes back; should a caller's do, nothing is refilled for it.
  const std::int64_t elapsed = std::max<std::int64_t>(0, uptimeNs - budget.updatedNs);
  const double seconds = static_cast<double>(std::min(elapsed, kSecondNs)) / static_cast<double>(kSecondNs);
  budget.messages = std::min(static_cast<double>(limits_.messagesPerSecond),
                             budget.messages + seconds * static_cast<double>(limits_.messagesPerSecond));
  budget.bytes = std::min(static_cast<double>(limits_.bytesPerSecond),
                          budget.bytes + seconds * static_cast<double>(limits_.bytesPerSecond));
  budget.updatedNs = std::max(budget.updatedNs, uptimeNs);
}

void FrameMessageBudget::forgetQuietFrames(std::int64_t uptimeNs) {
  // A frame quiet for a second has its full budget back: forgetting it changes nothing, except
  // that drops not yet reported go unreported.
  std::erase_if(frames_, [&](const auto& entry) { return uptimeNs - entry.second.updatedNs >= kSecondNs; });
  // A page making frames faster than they go quiet: start over rather than grow without bound.
  if (frames_.size() >= kMaxTrackedFrames) frames_.clear();
}

FrameMessageBudget::Decision FrameMessageBudget::admit(const FrameRef& frame, std::size_t bytes,
                                                       std::int64_t uptimeNs) {
  auto found = frames_.find(frame);
  if (found == frames_.end()) {
    if (frames_.size() >= kMaxTrackedFrames) forgetQuietFrames(uptimeNs);
    Budget fresh;
    fresh.messages = limits_.messagesPerSecond;
    fresh.bytes = static_cast<double>(limits_.bytesPerSecond);
    fresh.updatedNs = uptimeNs;
    fresh.reportedNs = uptimeNs;
    found = frames_.emplace(frame, fresh).first;
  }
  Budget& budget = found->second;
  refill(budget, uptimeNs);

  Decision decision;
  const auto size = static_cast<double>(bytes);
  if (budget.messages >= 1.0 && budget.bytes >= size) {
    budget.messages -= 1.0;
    budget.bytes -= size;
    decision.admitted = true;
  } else {
    ++budget.dropped;
  }
  if (budget.dropped > 0 && uptimeNs - budget.reportedNs >= kSecondNs) {
    decision.droppedToReport = budget.dropped;
    budget.dropped = 0;
    budget.reportedNs = uptimeNs;
  }
  return decision;
}

}  // namespace jix::platform::web
