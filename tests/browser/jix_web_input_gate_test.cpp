/*
 * Checks JixWebInputGate::decide against a table: with no visibility given, the effective
 * visibility follows the interactive flag, and a visibility that is given overrides it.
 */
#include "browser/jix_web_input_gate.hpp"

#include <gtest/gtest.h>

namespace jix {
namespace {

TEST(JixWebInputGate, VisibilityFollowsInputUnlessGiven) {
  using Decision = JixWebInputGate::Decision;
  struct Row {
    const char* name;
    bool interactive;
    std::optional<bool> visible;
    Decision expected;
  };
  // In every row the first field equals the interactive flag, the second is set exactly when the
  // effective visibility is false, and the third exactly when the pane is not interactive.
  const Row rows[] = {
      {"playing", true, std::nullopt, {true, false, false}},
      {"switching tables, pane hidden", false, std::nullopt, {false, true, true}},
      {"switching tables, page kept in view", false, true, {false, false, true}},
      {"interactive but hidden", true, false, {true, true, false}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(JixWebInputGate::decide(row.interactive, row.visible), row.expected) << row.name;
}

}  // namespace
}  // namespace jix
