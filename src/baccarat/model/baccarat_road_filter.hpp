#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "platform/raw_value_enum.hpp"

namespace jix::baccarat {

// A road pattern, or `all` as a filter that selects every pattern. The raw value is the case name;
// the panels store it under a user-defaults key, so the names must not change.
enum class BaccaratRoadFilter { all, dragon, singleJump, doubleJump, bankerHeavy, playerHeavy };

[[nodiscard]] constexpr auto rawValueCases(BaccaratRoadFilter) {
  using enum BaccaratRoadFilter;
  return std::to_array<std::pair<BaccaratRoadFilter, std::string_view>>({
      {all, "all"},
      {dragon, "dragon"},
      {singleJump, "singleJump"},
      {doubleJump, "doubleJump"},
      {bankerHeavy, "bankerHeavy"},
      {playerHeavy, "playerHeavy"},
  });
}

[[nodiscard]] std::string_view title(BaccaratRoadFilter filter);
[[nodiscard]] std::string_view rule(BaccaratRoadFilter filter);
// Dragon, single jump and double jump describe the shape of the latest results.
[[nodiscard]] bool isShapePattern(BaccaratRoadFilter filter);

}  // namespace jix::baccarat
