#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace jix::strategy {

// The values the strategy page's pickers offer, shared by the cards that show the same setting,
// and the column count of the page's adaptive grids.
struct StrategyPlanChoices {
  StrategyPlanChoices() = delete;

  static constexpr std::array<double, 3> kRoundLimits{30, 50, 100};
  static constexpr std::array<double, 3> kZeroLimits{5, 10, 20};
  static constexpr std::array<double, 3> kMultiples{50, 100, 500};

  [[nodiscard]] static std::vector<std::string> roundTitles() { return {"30 局", "50 局", "100 局"}; }
  [[nodiscard]] static std::vector<std::string> zeroTitles() { return {"5 局", "10 局", "20 局"}; }
  [[nodiscard]] static std::vector<std::string> multipleTitles() { return {"50 倍", "100 倍", "500 倍"}; }

  // The segment of `value`, if one offers it.
  [[nodiscard]] static std::optional<std::size_t> indexOf(const std::array<double, 3>& values, double value) {
    for (std::size_t i = 0; i < values.size(); ++i)
      if (values[i] == value) return i;
    return std::nullopt;
  }

  // Columns of an adaptive grid: as many of at least `minimum` points as fit the width.
  [[nodiscard]] static int adaptiveColumns(double width, double minimum, double spacing) {
    if (width <= minimum) return 1;
    return std::max(1, static_cast<int>((width + spacing) / (minimum + spacing)));
  }
};

}  // namespace jix::strategy
