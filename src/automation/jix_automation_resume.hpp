#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/scheduler.hpp"

namespace jix::automation {

// Turns the continuation of a coordinator step into the completion handler given to an adapter.
// The adapter's answer is always taken on a later turn of the main loop, never inside the
// adapter's own call, so a step resumes exactly as it would after an await: the owner's calls
// made in between (a stop, a settlement) have run, and nothing re-enters the step half-way. An
// answer that arrives after the coordinator is gone, or a second answer to the same request, is
// dropped. The handler is called on the main thread.
template <typename Result>
[[nodiscard]] std::function<void(Result)> resumeOnMainLoop(platform::Scheduler& scheduler, std::weak_ptr<int> alive,
                                                           std::function<void(Result)> continuation) {
  auto answered = std::make_shared<bool>(false);
  return [&scheduler, alive = std::move(alive), continuation = std::move(continuation),
          answered = std::move(answered)](Result result) {
    if (*answered) return;
    *answered = true;
    scheduler.post([alive, continuation, result = std::move(result)]() {
      if (alive.expired()) return;
      continuation(result);
    });
  };
}

}  // namespace jix::automation
