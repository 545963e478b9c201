#pragma once

#include <array>
#include <string>
#include <string_view>

namespace jix {

// The three steps of moving to another machine, with the current one highlighted.
struct JixQuickStartSteps {
  static constexpr std::string_view kAccessibilityId = "radar-quick-start";
  static constexpr std::array<std::string_view, 3> kTitles{"挑機台", "確認換機", "遊戲核對"};

  struct Step {
    std::string number{};  // "1" to "3"
    std::string_view title{};
    bool current = false;
  };

  int current = 0;  // 1-based; any other number highlights no step

  [[nodiscard]] std::array<Step, 3> steps() const;
  // The strip is read as one element: "1 挑機台, 2 確認換機, 3 遊戲核對".
  [[nodiscard]] std::string accessibilityLabel() const;
};

}  // namespace jix
