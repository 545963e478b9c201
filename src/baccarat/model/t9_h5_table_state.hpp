#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/model/t9_baccarat_result.hpp"

namespace jix::baccarat {

// One table as the game's H5 client last reported it; the store compares a new state with the
// kept one to tell whether the table changed.
struct T9H5TableState {
  std::string roundID;
  std::int64_t status = 0;
  std::vector<std::string> road;  // oldest first
  std::optional<T9BaccaratResult> result;
  bool needsReview = false;

  friend bool operator==(const T9H5TableState&, const T9H5TableState&) = default;
};

}  // namespace jix::baccarat
