#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace jix::baccarat {

// A road pattern, or `all` as a filter that selects every pattern. The raw value is the case name;
// the panels store it under a user-defaults key, so the names must not change.
enum class BaccaratRoadFilter { all, dragon, singleJump, doubleJump, bankerHeavy, playerHeavy };

inline constexpr std::array<BaccaratRoadFilter, 6> kAllRoadFilters{
    BaccaratRoadFilter::all,         BaccaratRoadFilter::dragon,      BaccaratRoadFilter::singleJump,
    BaccaratRoadFilter::doubleJump,  BaccaratRoadFilter::bankerHeavy, BaccaratRoadFilter::playerHeavy};

[[nodiscard]] std::string_view rawValue(BaccaratRoadFilter filter);
[[nodiscard]] std::optional<BaccaratRoadFilter> roadFilterFromRaw(std::string_view raw);
[[nodiscard]] std::string_view title(BaccaratRoadFilter filter);
[[nodiscard]] std::string_view rule(BaccaratRoadFilter filter);
// Dragon, single jump and double jump describe the shape of the latest results.
[[nodiscard]] bool isShapePattern(BaccaratRoadFilter filter);

}  // namespace jix::baccarat
