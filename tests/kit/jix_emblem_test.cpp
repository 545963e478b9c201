/*
 * Checks the emblem's derived geometry: every layer at the default size of 72, the arc's angles at
 * size 52, and that a negative, NaN or infinite size gives zero geometry.
 */
#include "kit/jix_emblem.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

namespace jix {
namespace {

TEST(JixEmblem, LayersFollowTheSizeOfTheStandardEmblem) {
  const JixEmblemGeometry g = JixEmblem{.icon = "gamecontroller.fill"}.geometry();
  EXPECT_DOUBLE_EQ(g.size, 72);
  // At size 72 these values are 0.27, 0.13, 0.21 and 0.34 of the size, and the dot offsets 20.88
  // and 17.28 are 0.29 and 0.24.
  EXPECT_DOUBLE_EQ(g.cornerRadius, 19.44);
  EXPECT_DOUBLE_EQ(g.ringRadius, 36 - 9.36);
  EXPECT_DOUBLE_EQ(g.arcRadius, 36 - 15.12);
  EXPECT_DOUBLE_EQ(g.iconPointSize, 24.48);
  // Right of and above the centre.
  EXPECT_DOUBLE_EQ(g.dotCentreX, 36 + 20.88);
  EXPECT_DOUBLE_EQ(g.dotCentreY, 36 - 17.28);
}

TEST(JixEmblem, ArcRunsFromEightToSeventyPercentTurnedBackThirtyFiveDegrees) {
  const JixEmblemGeometry g = JixEmblem{.icon = "x", .size = 52}.geometry();
  const double degree = std::numbers::pi / 180;
  // Start: 0.08 of a turn is 28.8°, less 35° gives −6.2°. End: 0.70 of a turn is 252°, less 35°
  // gives 217°. The sweep is 0.62 of a turn.
  EXPECT_NEAR(g.arcStartAngle, -6.2 * degree, 1e-12);
  EXPECT_NEAR(g.arcEndAngle, 217 * degree, 1e-12);
  EXPECT_NEAR(g.arcEndAngle - g.arcStartAngle, 0.62 * 2 * std::numbers::pi, 1e-12);
}

TEST(JixEmblem, NegativeOrUndefinedSizeDrawsNothing) {
  for (const double size : {-10.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    const JixEmblemGeometry g = JixEmblem{.icon = "x", .size = size}.geometry();
    EXPECT_EQ(g.size, 0);
    EXPECT_EQ(g.ringRadius, 0);
  }
}

}  // namespace
}  // namespace jix
