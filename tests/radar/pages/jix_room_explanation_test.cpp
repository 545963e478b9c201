/*
 * Checks the filter explanation a room card shows, and the way a filter bound is written back for
 * display. `JixRoomExplanation::make` takes a room's rate and volume, the minimum, maximum and
 * minimum-volume bounds as typed text, the period and sort keys, and whether the source data is
 * ready. It returns whether the room passes, a headline and the reasons behind it. The test feeds
 * it a table of rows, each holding inputs and an expected result.
 */
#include "radar/pages/jix_room_explanation.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace jix::radar {
namespace {

using Reasons = std::vector<std::string>;

// One case. `percent` is unset when the room has no rate, and an empty bound text leaves that
// bound unset, as the "no bounds" rows show. `expected` is compared whole: pass flag, headline and
// reasons in order.
struct Row {
  const char* name;
  std::optional<double> percent;
  double volume;
  const char* minimum;
  const char* maximum;
  const char* minimumVolume;
  const char* period;
  const char* sort;
  bool sourceReady;
  JixRoomExplanation expected;
};

// Failing results shared across rows. kInvalid is for bound text or room figures that cannot be
// judged, kUnmet for a valid filter the room misses, and kWaiting for data that is not ready yet.
const JixRoomExplanation kInvalid{false, "確認條件", {"請確認篩選數值"}};
const JixRoomExplanation kUnmet{false, "條件已變更", {"此房未符合目前篩選"}};
const JixRoomExplanation kWaiting{false, "等待更新", {"資料更新後再確認候選"}};

TEST(JixRoomExplanation, JudgesTheRoomAgainstTheFilter) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // This is the largest double below 96.5. Its row expects a 96.5 minimum to be met, while 96.49
  // in a later row is not, so the minimum is checked with a margin of about one ulp.
  const double justBelow = std::nextafter(96.5, 0.0);
  // Bound text must be plain digits with an optional fraction: a sign, exponent, separator, blank,
  // full-width digit, bare point or nine decimals each yield kInvalid. Readiness is checked before
  // the text, and crossed bounds are invalid even without a rate. With no bounds set, the reasons
  // name the sort and then the period. Unknown keys read as "low" and "rolling30".
  const Row rows[] = {
      {"data not ready wins over a broken filter", 97, 100, "abc", "", "", "rolling30", "fresh", false, kWaiting},
      {"equal bounds met",
       50,
       100,
       "50",
       "50",
       "",
       "rolling30",
       "low",
       true,
       {true, "符合條件", {"返還率 ≥ 50%", "返還率 ≤ 50%"}}},
      {"leading and trailing zeros",
       60,
       100,
       "055.50",
       "",
       "",
       "rolling30",
       "low",
       true,
       {true, "符合條件", {"返還率 ≥ 55.5%"}}},
      {"one ulp below the minimum",
       justBelow,
       100,
       "96.5",
       "",
       "",
       "rolling30",
       "low",
       true,
       {true, "符合條件", {"返還率 ≥ 96.5%"}}},
      {"clearly below the minimum", 96.49, 100, "96.5", "", "", "rolling30", "low", true, kUnmet},
      {"crossed bounds without a rate", std::nullopt, 100, "60", "40", "", "rolling30", "low", true, kInvalid},
      {"trailing point", 60, 100, "5.", "", "", "rolling30", "low", true, kInvalid},
      {"leading point", 60, 100, ".5", "", "", "rolling30", "low", true, kInvalid},
      {"sign", 60, 100, "-1", "", "", "rolling30", "low", true, kInvalid},
      {"exponent", 60, 100, "1e3", "", "", "rolling30", "low", true, kInvalid},
      {"thousands separator", 60, 100, "1,000", "", "", "rolling30", "low", true, kInvalid},
      {"leading space", 60, 100, " 5", "", "", "rolling30", "low", true, kInvalid},
      {"full-width digit", 60, 100, "\xEF\xBC\x95", "", "", "rolling30", "low", true, kInvalid},
      {"nine decimals", 60, 100, "1.123456789", "", "", "rolling30", "low", true, kInvalid},
      {"a single blank", 60, 100, "", "", " ", "rolling30", "low", true, kInvalid},
      {"largest volume bound",
       60,
       1e12,
       "",
       "",
       "1000000000000",
       "rolling30",
       "low",
       true,
       {true, "符合條件", {"投注量 ≥ 1000000000000"}}},
      {"volume bound beyond the largest", 60, 1e12, "", "", "1000000000001", "rolling30", "low", true, kInvalid},
      {"maximum without a rate", std::nullopt, 100, "", "90", "", "rolling30", "low", true, kUnmet},
      {"maximum exceeded", 95, 100, "", "90", "", "rolling30", "low", true, kUnmet},
      {"volume bound met exactly",
       97,
       500,
       "",
       "",
       "500",
       "rolling30",
       "low",
       true,
       {true, "符合條件", {"投注量 ≥ 500"}}},
      {"volume below its bound", 97, 499.99, "", "", "500", "rolling30", "low", true, kUnmet},
      {"volume not a number", 97, nan, "", "", "", "rolling30", "low", true, kInvalid},
      {"negative volume", 97, -1, "", "", "", "rolling30", "low", true, kInvalid},
      {"negative zero volume",
       97,
       -0.0,
       "",
       "",
       "",
       "rolling30",
       "low",
       true,
       {true, "尚未設定條件", {"返還率由低到高", "近30天歷史資料"}}},
      {"infinite rate", std::numeric_limits<double>::infinity(), 100, "", "", "", "rolling30", "low", true, kInvalid},
      {"no bounds, no rate",
       std::nullopt,
       100,
       "",
       "",
       "",
       "today",
       "high",
       true,
       {true, "尚未設定條件", {"此房尚無返還率", "今日歷史資料"}}},
      {"no bounds, fresh order",
       97.2,
       100,
       "",
       "",
       "",
       "rolling30",
       "fresh",
       true,
       {true, "尚未設定條件", {"資料最近更新優先", "近30天歷史資料"}}},
      {"no bounds, by volume",
       97.2,
       100,
       "",
       "",
       "",
       "today",
       "volume",
       true,
       {true, "尚未設定條件", {"投注量由高到低", "今日歷史資料"}}},
      {"unknown sort and period",
       97.2,
       100,
       "",
       "",
       "",
       "week",
       "random",
       true,
       {true, "尚未設定條件", {"返還率由低到高", "近30天歷史資料"}}},
  };
  for (const Row& row : rows) {
    // All rows share one assertion, so the trace names the row that failed.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(JixRoomExplanation::make(row.percent, row.volume, row.minimum, row.maximum, row.minimumVolume, row.period,
                                       row.sort, row.sourceReady),
              row.expected);
  }
}

TEST(JixRoomExplanation, DisplaysABoundWithoutTrailingZeros) {
  // Trailing zeros and a bare point are dropped, so 100 gives "100". 0.00000001 comes out in fixed
  // notation with all eight decimals, not in exponent form.
  const std::pair<double, const char*> rows[] = {
      {55.5, "55.5"}, {100, "100"}, {0, "0"}, {0.125, "0.125"}, {96.89, "96.89"}, {0.00000001, "0.00000001"},
  };
  for (const auto& [value, text] : rows) EXPECT_EQ(JixRoomExplanation::display(value), text) << value;
}

}  // namespace
}  // namespace jix::radar
