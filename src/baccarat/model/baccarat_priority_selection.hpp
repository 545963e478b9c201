#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "baccarat/model/baccarat_road_filter.hpp"

namespace jix::baccarat {

// The radar's chosen table, kept by the panel across redraws so the choice does not jump while
// the ranking moves.
struct BaccaratPrioritySelection {
  std::optional<BaccaratRoadFilter> filter;
  std::optional<std::int64_t> tableID;

  // Keeps the chosen table under the same filter, even when it left the ranking; otherwise
  // takes the best ranked table.
  void update(BaccaratRoadFilter newFilter, const std::vector<std::int64_t>& rankedIDs);
  // Moves to the next ranked table, wrapping from the last to the first.
  void advance(BaccaratRoadFilter newFilter, const std::vector<std::int64_t>& rankedIDs);

  friend bool operator==(const BaccaratPrioritySelection&, const BaccaratPrioritySelection&) = default;
};

}  // namespace jix::baccarat
