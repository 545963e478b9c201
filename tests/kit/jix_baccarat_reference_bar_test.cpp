/*
 * Tests the baccarat reference bar value: its label speaks banker, player and tie in percent to
 * two decimals. The label is worded as eight-deck reference proportions when the fourth value is
 * true, and as this shoe's conditional probabilities when it is false. Its segments lie side by
 * side in banker, player, tie order, coloured pink, blue and accent.
 */
#include "kit/jix_baccarat_reference_bar.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace jix {
namespace {

TEST(JixBaccaratReferenceBar, SpeaksTheThreeSharesInPercent) {
  const JixBaccaratReferenceBar reference{0.4586, 0.4462, 0.0952, true};
  EXPECT_EQ(reference.accessibilityLabel(), "標準八副牌參考比例，莊 45.86%，閒 44.62%，和 9.52%");
  const JixBaccaratReferenceBar shoe{0.5, 0.4, 0.1, false};
  EXPECT_EQ(shoe.accessibilityLabel(), "本靴已核對牌面的條件機率，莊 50.00%，閒 40.00%，和 10.00%");
}

TEST(JixBaccaratReferenceBar, SegmentsLieSideBySideEachLimitedToTheWholeWidth) {
  struct Row {
    const char* name;
    double banker, player, tie;
    double bankerWidth, playerWidth, tieWidth;
  };
  // Each width is the share times the whole width, clamped to between zero and the whole width,
  // with NaN counting as zero; shares are not rescaled, so 0.3, 0.3 and 0.1 fill only 70 of 100.
  const Row rows[] = {
      {"reference shares", 0.5, 0.4, 0.1, 50, 40, 10},
      {"short of one leaves the end empty", 0.3, 0.3, 0.1, 30, 30, 10},
      {"above one is the full width", 1.4, 0, 0, 100, 0, 0},
      {"negative is no width", -0.2, 0.5, 0.1, 0, 50, 10},
      {"undefined is no width", std::numeric_limits<double>::quiet_NaN(), 0.5, 0.1, 0, 50, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto s = JixBaccaratReferenceBar{row.banker, row.player, row.tie}.segments(100);
    EXPECT_DOUBLE_EQ(s[0].width, row.bankerWidth);
    EXPECT_DOUBLE_EQ(s[1].width, row.playerWidth);
    EXPECT_DOUBLE_EQ(s[2].width, row.tieWidth);
    EXPECT_DOUBLE_EQ(s[1].x, s[0].width);
    EXPECT_DOUBLE_EQ(s[2].x, s[0].width + s[1].width);
  }
}

TEST(JixBaccaratReferenceBar, BankerPlayerTieArePinkBlueAccent) {
  const auto s = JixBaccaratReferenceBar{}.segments(10);
  EXPECT_EQ(s[0].colour, JixColourKey::pink);
  EXPECT_EQ(s[1].colour, JixColourKey::blue);
  EXPECT_EQ(s[2].colour, JixColourKey::accent);
}

}  // namespace
}  // namespace jix
