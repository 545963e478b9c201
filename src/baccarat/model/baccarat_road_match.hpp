#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "baccarat/model/baccarat_road_filter.hpp"

namespace jix::baccarat {

// One pattern found at the end of a road. A road yields at most one match per pattern, so the
// pattern is the match's identity.
struct BaccaratRoadMatch {
  BaccaratRoadFilter pattern = BaccaratRoadFilter::dragon;  // never `all`
  // Shape patterns: the results that form it; heavy patterns: the heavy side's share of ten.
  std::int64_t length = 0;
  std::string nextSide;               // "banker" or "player"
  std::vector<std::string> evidence;  // oldest first, never a tie

  [[nodiscard]] std::string_view id() const { return platform::rawValue(pattern); }
  [[nodiscard]] std::string_view sideTitle() const;
  [[nodiscard]] std::string title() const;
  [[nodiscard]] std::string direction() const;
  [[nodiscard]] std::string reason() const;

  friend bool operator==(const BaccaratRoadMatch&, const BaccaratRoadMatch&) = default;
};

}  // namespace jix::baccarat
