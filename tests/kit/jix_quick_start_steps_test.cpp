/*
 * Checks which of the three quick start steps is marked current, and the texts and label the model
 * builds from them.
 */
#include "kit/jix_quick_start_steps.hpp"

#include <array>

#include <gtest/gtest.h>

namespace jix {
namespace {

TEST(JixQuickStartSteps, HighlightsOnlyTheCurrentStepOneToThree) {
  struct Row {
    int current;
    std::array<bool, 3> highlighted;
  };
  // Steps count from one, so current 2 marks index 1 only, and 0, 4 and -1 mark none.
  const Row rows[] = {
      {0, {false, false, false}}, {1, {true, false, false}},  {2, {false, true, false}},
      {3, {false, false, true}},  {4, {false, false, false}}, {-1, {false, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.current);
    const auto steps = JixQuickStartSteps{row.current}.steps();
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].current, row.highlighted[i]) << i;
  }
}

TEST(JixQuickStartSteps, ReadsAsOneElementOfNumberedSteps) {
  const auto steps = JixQuickStartSteps{2}.steps();
  EXPECT_EQ(steps[0].number, "1");
  EXPECT_EQ(steps[2].title, "遊戲核對");
  // Each step gives its number and title, and the steps are joined by a comma and a space.
  EXPECT_EQ(JixQuickStartSteps{2}.accessibilityLabel(), "1 挑機台, 2 確認換機, 3 遊戲核對");
}

}  // namespace
}  // namespace jix
