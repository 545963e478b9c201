/*
 * Tests the two value types in the recency header. CloudRadarScanProgress is read from a page's
 * complete capture, its refresh collection or its first scan, and reports a whole-number percent.
 * CloudRadarRecency is an age in seconds, built from the service's time, a reference time and the
 * seconds elapsed locally, and turned into display text and an attention flag. The cases fix the
 * exact boundaries: totals that disagree, a scan longer than a day, clock skew, non-finite input
 * and the text thresholds.
 */
#include "radar/store/cloud_radar_recency.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "radar/radar_fixtures.hpp"

namespace jix::radar {
namespace {

using test::kServerTime;

TEST(CloudRadarScanProgress, ReadsCaptureRefreshAndFirstScan) {
  auto page = test::capturedPage(3, 200);
  // With the room list emptied, progress is still 200 of 200, so a complete capture reads its
  // counts from the page's totals and not from the listed rooms.
  page.rooms.clear();
  EXPECT_EQ(CloudRadarScanProgress::of(page), (CloudRadarScanProgress{200, 200, *page.capturedAt, false, false}));

  page.collection = CloudRadarCollection{"refreshing", 57, 200, kServerTime - 1'000};
  const auto refreshing = CloudRadarScanProgress::of(page);
  ASSERT_TRUE(refreshing);
  EXPECT_EQ(*refreshing, (CloudRadarScanProgress{57, 200, *page.capturedAt, true, false}));
  // 57 of 200 is 28.5 percent; percent() drops the fraction and gives 28.
  EXPECT_EQ(refreshing->percent(), 28);

  // A collection that disagrees gives no progress, not the complete-capture one.
  page.collection->total = 199;
  EXPECT_FALSE(CloudRadarScanProgress::of(page));
  page.collection = CloudRadarCollection{"refreshing", 200, 200, kServerTime - 1'000};
  // A refreshing collection that already claims 200 of 200 also gives no progress.
  EXPECT_FALSE(CloudRadarScanProgress::of(page));
  page.collection.reset();
  page.capturedAt.reset();
  EXPECT_FALSE(CloudRadarScanProgress::of(page));

  const auto scan = test::initialScanPage(40);
  EXPECT_EQ(CloudRadarScanProgress::of(scan),
            (CloudRadarScanProgress{40, 200, scan.initialScan->reportedAt, true, true}));
  auto tooLong = scan;
  // One millisecond more than a day (86,400,000 ms) between start and report makes the first scan
  // unreportable.
  tooLong.initialScan->startedAt = tooLong.initialScan->reportedAt - 86'400'001;
  EXPECT_FALSE(CloudRadarScanProgress::of(tooLong));
  EXPECT_FALSE(CloudRadarScanProgress::of(test::emptyPage()));
}

TEST(CloudRadarScanProgress, PercentDropsTheRemainder) {
  struct Row {
    std::int64_t read, total, percent;
  };
  // Worked rows: 2/3 is 66.7 and gives 66, 1/10,000 gives 0, and a zero total gives 0 instead of
  // dividing.
  for (const auto row : {Row{0, 0, 0}, Row{2, 3, 66}, Row{1, 10'000, 0}, Row{9'999, 10'000, 99}, Row{57, 200, 28}}) {
    EXPECT_EQ((CloudRadarScanProgress{row.read, row.total, 1, true, false}.percent()), row.percent)
        << row.read << "/" << row.total;
  }
}

TEST(CloudRadarRecency, AgeFromServerTimeAndElapsedSeconds) {
  // A reference 10,000 ms before the service time plus 2.5 s elapsed is 12.5 s, which is shown as
  // 12.
  EXPECT_EQ(CloudRadarRecency::make(kServerTime, kServerTime - 10'000, 2.5)->seconds, 12);
  // A reference 5 s ahead, less 3 s elapsed, gives -2 s, which is clamped to 0.
  EXPECT_EQ(CloudRadarRecency::make(kServerTime, kServerTime + 5'000, 3)->seconds, 0);
  EXPECT_EQ(CloudRadarRecency::make(kServerTime, kServerTime + 6'000, 0)->seconds, 0);
  // Up to 6,000 ms ahead of the service time counts as skew and gives age 0; 6,001 ms ahead is
  // refused.
  EXPECT_FALSE(CloudRadarRecency::make(kServerTime, kServerTime + 6'001, 0));
  // A negative elapsed time is ignored and leaves the plain 10 s.
  EXPECT_EQ(CloudRadarRecency::make(kServerTime, kServerTime - 10'000, -50)->seconds, 10);
  // A zero service time, a zero reference or a non-finite elapsed time all give no recency.
  EXPECT_FALSE(CloudRadarRecency::make(0, 1, 0));
  EXPECT_FALSE(CloudRadarRecency::make(kServerTime, 0, 0));
  EXPECT_FALSE(CloudRadarRecency::make(kServerTime, 1, std::nan("")));
  EXPECT_FALSE(CloudRadarRecency::make(kServerTime, 1, std::numeric_limits<double>::infinity()));
  // Overflowing input is capped at 315,360,000 s, which is 3,650 days.
  EXPECT_EQ(CloudRadarRecency::make(std::numeric_limits<std::int64_t>::max(), 1, 1e300)->seconds, 315'360'000);
}

TEST(CloudRadarRecency, TextsAndAttention) {
  struct Row {
    std::int64_t seconds;
    const char* text;
  };
  // Thresholds: below 5 s one text, then seconds up to 59, minutes from 60, hours from 3,600 and
  // days from 86,400.
  for (const auto row : {Row{0, "剛剛"}, Row{4, "剛剛"}, Row{5, "約 5 秒前"}, Row{59, "約 59 秒前"},
                         Row{60, "1 分鐘前"}, Row{3'599, "59 分鐘前"}, Row{3'600, "1 小時前"}, Row{86'399, "23 小時前"},
                         Row{86'400, "1 天前"}, Row{315'360'000, "3650 天前"}}) {
    EXPECT_EQ(CloudRadarRecency{row.seconds}.text(), row.text) << row.seconds;
  }
  EXPECT_FALSE(CloudRadarRecency{299}.needsAttention());
  // Attention starts at exactly 300 s.
  EXPECT_TRUE(CloudRadarRecency{300}.needsAttention());
}

}  // namespace
}  // namespace jix::radar
