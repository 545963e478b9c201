/*
 * Tests the rate gauge's geometry and label: the fill is the clamped percent's share of the 0 to
 * 200 scale, the mark for 100% is clamped for small or invalid widths, and the spoken rate has two
 * decimals.
 */
#include "kit/jix_historical_rate_gauge.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace jix {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(JixHistoricalRateGauge, FillsItsShareOfTheZeroToTwoHundredScale) {
  struct Row {
    const char* name;
    double percent;
    double fillWidth;
  };
  // With a 200 track each percent maps to the same number of pixels; NaN fills nothing and
  // infinity fills to the top.
  const Row rows[] = {
      {"nothing returned", 0, 0},     {"as much as staked reaches the mark", 100, 100},
      {"one and a half", 150, 150},   {"the top of the scale", 200, 200},
      {"beyond the scale", 350, 200}, {"negative", -20, 0},
      {"undefined", kNaN, 0},         {"infinite", std::numeric_limits<double>::infinity(), 200},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const JixRateGaugeGeometry g = JixHistoricalRateGauge{row.percent}.geometry(200);
    EXPECT_DOUBLE_EQ(g.fillWidth, row.fillWidth);
    EXPECT_DOUBLE_EQ(g.trackWidth, 200);
  }
}

TEST(JixHistoricalRateGauge, MarkStandsCentredOnTheTrackAndNeverBeforeItsStart) {
  // For 100% on a 200 track the middle is 100, less 0.5 gives 99.5. On a 0.6 track the same sum is
  // 0.3 − 0.5 = −0.2, clamped to 0; a negative width also gives 0.
  EXPECT_DOUBLE_EQ(JixHistoricalRateGauge{100}.geometry(200).markX, 99.5);
  EXPECT_DOUBLE_EQ(JixHistoricalRateGauge{100}.geometry(0.6).markX, 0);
  EXPECT_DOUBLE_EQ(JixHistoricalRateGauge{100}.geometry(-5).markX, 0);
  // A NaN width gives a zero track.
  EXPECT_DOUBLE_EQ(JixHistoricalRateGauge{100}.geometry(kNaN).trackWidth, 0);
  EXPECT_DOUBLE_EQ(JixRateGaugeGeometry::kMarkOverhang, 2.5);
}

TEST(JixHistoricalRateGauge, SpeaksTheRateAsTheCFormatPrintsIt) {
  struct Row {
    double percent;
    const char* label;
  };
  const Row rows[] = {
      {96.5, "歷史返還率 96.50%，圖表刻度最高 200%"},
      // An exact tie rounds to even, as printf does.
      {0.125, "歷史返還率 0.12%，圖表刻度最高 200%"},
      {-20, "歷史返還率 -20.00%，圖表刻度最高 200%"},
  };
  for (const Row& row : rows) EXPECT_EQ(JixHistoricalRateGauge{row.percent}.accessibilityLabel(), row.label);
}

}  // namespace
}  // namespace jix
