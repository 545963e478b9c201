/*
 * Checks the panel's text helpers, grouped by test. Percent and signed figures keep a decimal
 * point and an explicit sign under a decimal-comma numeric locale. Relative times switch unit
 * exactly at the second, minute, hour and day boundaries. Road tokens map to titles and colour
 * keys, and any token other than banker or player reads as tie.
 */
#include "baccarat/pages/baccarat_panel_text.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

namespace jix::baccarat {
namespace {

TEST(BaccaratPanelTextTest, FiguresUseAPointAndAnExplicitSignWhateverTheLocale) {
  // A decimal-comma locale, when the machine has one, must not leak into the figures.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // If the machine lacks this locale, setlocale returns null and keeps the current one, so the
  // checks still run, just without the comma case.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // 0.4586 becomes 45.86 with two places by default.
  EXPECT_EQ(BaccaratPanelText::percent(0.4586), "45.86%");
  EXPECT_EQ(BaccaratPanelText::signedPercent(-0.0106), "-1.06%");
  EXPECT_EQ(BaccaratPanelText::signedPercent(0), "+0.00%");
  // The third argument sets the decimal places, so 1.2346 rounds to 1.235.
  EXPECT_EQ(BaccaratPanelText::signedPercent(0.012346, 3), "+1.235%");
  EXPECT_EQ(BaccaratPanelText::signedFixed(0.95, 2), "+0.95");
  EXPECT_EQ(BaccaratPanelText::signedFixed(-1, 2), "-1.00");
  // printf's "%+.2f" keeps the sign of a small negative value that rounds to zero.
  EXPECT_EQ(BaccaratPanelText::signedFixed(-0.001, 2), "-0.00");
  // Restores the saved numeric locale so later tests in the same process don't run under the comma
  // one.
  std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(BaccaratPanelTextTest, RelativeTimesChangeUnitAtEachBoundary) {
  constexpr std::int64_t kNow = 1'700'000'000'000;
  struct Case {
    const char* name;
    std::int64_t ageMs;
    const char* expected;
  };
  const Case cases[] = {
      {"ahead of the clock", -2'000, "剛剛"},         {"now", 0, "剛剛"},
      {"just under a second", 999, "剛剛"},           {"one second", 1'000, "1 秒前"},
      {"just under a minute", 59'999, "59 秒前"},     {"one minute", 60'000, "1 分鐘前"},
      {"just under an hour", 3'599'999, "59 分鐘前"}, {"one hour", 3'600'000, "1 小時前"},
      {"just under a day", 86'399'999, "23 小時前"},  {"one day", 86'400'000, "1 天前"},
      {"ten days", 864'000'000, "10 天前"},
  };
  for (const Case& c : cases) {
    // Each age is subtracted from a fixed now, so the negative age stamps a time after now; the
    // streamed name identifies the failing boundary.
    EXPECT_EQ(BaccaratPanelText::relativeTime(kNow - c.ageMs, kNow), c.expected) << c.name;
  }
}

TEST(BaccaratPanelTextTest, RoadTokensOtherThanBankerAndPlayerReadAsTie) {
  EXPECT_EQ(BaccaratPanelText::tokenTitle("banker"), "莊");
  EXPECT_EQ(BaccaratPanelText::tokenTitle("player"), "閒");
  EXPECT_EQ(BaccaratPanelText::tokenTitle("tie"), "和");
  // A token that matches neither banker nor player falls through to the tie title.
  EXPECT_EQ(BaccaratPanelText::tokenTitle("unknown"), "和");
  EXPECT_EQ(BaccaratPanelText::sideColour("banker"), JixColourKey::pink);
  EXPECT_EQ(BaccaratPanelText::sideColour("player"), JixColourKey::blue);
  EXPECT_EQ(BaccaratPanelText::sideColour("tie"), JixColourKey::accent);
}

}  // namespace
}  // namespace jix::baccarat
