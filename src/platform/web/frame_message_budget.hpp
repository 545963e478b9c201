#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/web/web_types.hpp"

namespace jix::platform::web {

// How much work one frame may make the main thread do with the messages it posts. A page can post
// as fast as its web process runs, and every message the UI takes is parsed and handed to a store
// on the main thread: without a bound, one frame posting in a loop freezes the window.
//
// Each frame has two budgets, refilled continuously: a number of messages and a number of body
// bytes per second. The byte budget is also the largest burst, so the messages of one frame that
// arrive together (the engine hands them over in batches) never cost the main thread more than
// parsing that many bytes; it holds the largest body the bridge lets through. A message over
// either budget is dropped, unparsed. Readers post small state reports a few times a second, far
// inside both.
class FrameMessageBudget {
 public:
  struct Limits {
    std::uint32_t messagesPerSecond = 0;
    std::size_t bytesPerSecond = 0;
  };
  // Fifty messages and 192 KiB a second: a reader's burst of table reports when a lobby opens,
  // or one slot-symbol picture packet, fits; parsing 192 KiB of hostile JSON takes about 10 ms.
  static constexpr Limits kReaderLimits{50, 192 * 1024};
  static_assert(kReaderLimits.bytesPerSecond >= ScriptMessage::kMaxBodyBytes,
                "the largest body the bridge lets through must fit the byte budget");
  // What the web process lets one frame send before anything crosses to the UI process: twice
  // the session's budget, so that a frame the session would hear in full is never cut short by
  // the different moments at which the two processes count, while a frame posting in a loop
  // sends about a hundred messages a second instead of as many as its script can make.
  static constexpr Limits kWebProcessLimits{2 * kReaderLimits.messagesPerSecond, 2 * kReaderLimits.bytesPerSecond};
  static_assert(kWebProcessLimits.messagesPerSecond <= bridge::kMaxBatchMessages &&
                    kWebProcessLimits.bytesPerSecond <= bridge::kMaxBatchBodyBytes,
                "what one frame may send at once must fit one batch");

  struct Decision {
    bool admitted = false;
    // When a report is due (at most once a second per frame, and only after drops): how many
    // messages of this frame were dropped since its last report. Zero otherwise.
    std::uint64_t droppedToReport = 0;
  };

  explicit FrameMessageBudget(Limits limits = kReaderLimits);

  // Charges one message of `bytes` to `frame` at monotonic time `uptimeNs`, or drops it when
  // either budget is spent. A message larger than the byte budget is always dropped.
  Decision admit(const FrameRef& frame, std::size_t bytes, std::int64_t uptimeNs);

  // Frames with an entry; a frame quiet for a second needs none and is forgotten when many are.
  [[nodiscard]] std::size_t trackedFrames() const { return frames_.size(); }

  // Past this many tracked frames, quiet ones are forgotten.
  static constexpr std::size_t kMaxTrackedFrames = 256;

 private:
  struct Budget {
    double messages = 0;
    double bytes = 0;
    std::int64_t updatedNs = 0;
    std::uint64_t dropped = 0;
    std::int64_t reportedNs = 0;
  };

  void refill(Budget& budget, std::int64_t uptimeNs) const;
  void forgetQuietFrames(std::int64_t uptimeNs);

  Limits limits_;
  std::unordered_map<FrameRef, Budget> frames_;
};

}  // namespace jix::platform::web
