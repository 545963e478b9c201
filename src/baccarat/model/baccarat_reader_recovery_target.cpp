/*
 * Picks the refresh frame: nothing unless the window is owned, then the observer frame if present
 * and trusted, else the visible main frame if present and trusted.
 */
#include "baccarat/model/baccarat_reader_recovery_target.hpp"

namespace jix::baccarat {

std::optional<BaccaratReaderRecoveryTarget> BaccaratReaderRecovery::choose(bool owned, bool observerPresent,
                                                                           bool observerTrusted, bool visiblePresent,
                                                                           bool visibleTrusted) {
  if (!owned) {
    return std::nullopt;
  }
  if (observerPresent && observerTrusted) {
    return BaccaratReaderRecoveryTarget::observer;
  }
  // An observer that is present but fails its check falls through to the visible frame rather than
  // blocking it.
  if (visiblePresent && visibleTrusted) {
    return BaccaratReaderRecoveryTarget::visibleMain;
  }
  return std::nullopt;
}

}  // namespace jix::baccarat
