/*
 * Turns the current step number into three display rows, and joins those rows into one spoken
 * label.
 */
#include "kit/jix_quick_start_steps.hpp"

namespace jix {

std::array<JixQuickStartSteps::Step, 3> JixQuickStartSteps::steps() const {
  std::array<Step, 3> result;
  for (std::size_t i = 0; i < result.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    // Step numbers are 1-based, so current 2 marks only the middle row and 0 marks none.
    result[i] = Step{std::to_string(number), kTitles[i], current == number};
  }
  return result;
}

std::string JixQuickStartSteps::accessibilityLabel() const {
  std::string label;
  for (const Step& step : steps()) {
    if (!label.empty()) label += ", ";
    label += step.number;
    label += ' ';
    label += step.title;
  }
  return label;
}

}  // namespace jix
