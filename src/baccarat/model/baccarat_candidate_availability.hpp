#pragma once

#include <string_view>

namespace jix::baccarat {

// Why a table may or may not become the radar's switch candidate.
enum class BaccaratCandidateAvailability {
  ready,
  missing,
  disconnected,
  stale,
  review,
  cancelled,
  shuffling,
  closed,
  dealerAway
};

// The short text of the candidate button.
[[nodiscard]] std::string_view label(BaccaratCandidateAvailability availability);
// The sentence that explains the button's state.
[[nodiscard]] std::string_view explanation(BaccaratCandidateAvailability availability);

}  // namespace jix::baccarat
