/*
 * Checks how the settled trace model turns a run of cumulative results into plot geometry, and
 * into the panel's header, scope, label and colour. geometry is called with an area 200 wide and
 * 100 high, so x runs to 200 and y goes from 0 at the top to 100 at the bottom.
 */
#include "companion/jix_settled_trace_model.hpp"

#include <gtest/gtest.h>

namespace jix::slots {
namespace {

TEST(JixSettledTraceModelTest, ScaleFollowsTheTrace) {
  struct Case {
    const char* name;
    std::vector<double> trace;
    double low;
    double high;
    double range;
    double zeroY;  // in an area 100 high
    double lastY;
  };
  // For spans of at least one unit, y = 100 × (high − value) / range. In "up then down", zero sits
  // at 100 × 3 / 4 = 75 and the final −1 at 100. Spans under one still use a range of one.
  const Case cases[] = {
      {"one losing round", {0, -2.5}, -2.5, 0, 2.5, 0, 100},
      {"flat", {0, 0, 0}, 0, 0, 1, 50, 50},
      {"half a unit keeps a scale of one", {0, 0.5}, 0, 0.5, 1, 50, 0},
      {"up then down", {0, 3, -1}, -1, 3, 4, 75, 100},
  };
  for (const auto& c : cases) {
    const auto g = JixSettledTraceModel::geometry(c.trace, 200, 100);
    EXPECT_DOUBLE_EQ(g.low, c.low) << c.name;
    EXPECT_DOUBLE_EQ(g.high, c.high) << c.name;
    EXPECT_DOUBLE_EQ(g.range, c.range) << c.name;
    EXPECT_DOUBLE_EQ(g.zeroY, c.zeroY) << c.name;
    EXPECT_DOUBLE_EQ(g.points.back().y, c.lastY) << c.name;
    EXPECT_DOUBLE_EQ(g.points.back().x, 200) << c.name;
    // The end dot sits 3 to the left of the last point, at x 197, with the same y.
    EXPECT_EQ(g.endDot, (JixTracePoint{197, c.lastY})) << c.name;
  }
  // A single value gets one point at the left edge, at mid-height; an empty trace gets no points.
  const auto single = JixSettledTraceModel::geometry({0}, 200, 100);
  EXPECT_EQ(single.points, (std::vector<JixTracePoint>{{0, 50}}));
  EXPECT_TRUE(JixSettledTraceModel::geometry({}, 200, 100).points.empty());
}

TEST(JixSettledTraceModelTest, HeaderLabelAndColour) {
  JixGameVisualSnapshot snapshot;
  snapshot.historyNeedsReview = true;
  auto state = JixSettledTraceModel::state(snapshot);
  EXPECT_EQ(state.header, "盈虧走勢");
  EXPECT_EQ(state.scope, "僅已核對紀錄");
  EXPECT_EQ(state.emptyText, "目前沒有可顯示的已核對紀錄。");
  EXPECT_EQ(state.accessibilityLabel, "紀錄待核對，暫無走勢");
  EXPECT_TRUE(state.trace.empty());

  JixVisualRound round;
  round.id = "golden-seth:8:1";
  round.game = "golden-seth";
  round.serial = "1";
  round.before = 1'000;
  round.cost = 250;
  round.after = 750;
  // Nets are in hundredths: −250 shows as −2.50, and a loss picks the pink colour.
  round.net = -250;
  round.settledAt = 1;
  snapshot.rounds = {round};
  snapshot.historyNeedsReview = false;
  state = JixSettledTraceModel::state(snapshot);
  EXPECT_EQ(state.header, "本機最近 1 局");
  EXPECT_EQ(state.scope, "僅完整結算");
  EXPECT_EQ(state.accessibilityLabel, "最近 1 局已核對，盈虧 -2.50");
  EXPECT_EQ(state.colour, JixColourKey::pink);
}

}  // namespace
}  // namespace jix::slots
