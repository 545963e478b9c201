/*
 * Tests the listing side of RoomScoutStore: how the text bounds are parsed, how the filtered and
 * sorted room list follows sort, period, bounds and the clock, how selection and confirmation
 * track that list, and which status, empty and coverage texts result. Each test first feeds the
 * shared fixture store_ messages through helpers such as take and scanRooms, asserting each is
 * accepted, and then reads listed() and the text getters. Time moves only when clock_ is advanced,
 * so freshness and take-over windows are checked at exact millisecond edges.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "slots/store/room_scout_fixture.hpp"
#include "slots/store/room_scout_store.hpp"

namespace jix::slots::test {
namespace {

// Each row sets all three bounds before reading bounds(), so no value from the row before leaks
// in. The bounds fail as a whole when any one field is invalid: "volume not a number" has blank
// return fields and still yields nullopt. Blank fields mean no bound, so the blank row's minimum
// reads as 0, and "minimum equal to maximum" shows that equal bounds are allowed.
TEST_F(RoomScoutStoreTest, BoundsAreReadAsPosixNumbersWithinZeroAndOneTrillion) {
  const struct {
    const char* name;
    const char* minimumReturn;
    const char* maximumReturn;
    const char* minimumVolume;
    std::optional<double> minimum;  // nothing: the bounds are invalid
  } rows[] = {
      {"blank", "", "", "", 0},
      {"spaces around", " 95.5\n", "", "", 95.5},
      {"plus sign", "+5", "", "", 5},
      {"exponent", "1e1", "", "", 10},
      {"letters", "abc", "", "", std::nullopt},
      {"decimal comma", "95,5", "", "", std::nullopt},
      {"negative", "-1", "", "", std::nullopt},
      {"past 1e12", "", "2e12", "", std::nullopt},
      {"infinity", "", "inf", "", std::nullopt},
      {"minimum above maximum", "90", "80", "", std::nullopt},
      {"minimum equal to maximum", "80", "80", "", 80},
      {"volume not a number", "", "", "1 000", std::nullopt},
  };
  for (const auto& row : rows) {
    store_.setMinimumReturn(row.minimumReturn);
    store_.setMaximumReturn(row.maximumReturn);
    store_.setMinimumVolume(row.minimumVolume);
    const auto bounds = store_.bounds();
    // ASSERT stops the loop at the first row whose validity differs, naming it, before row.minimum
    // could be dereferenced while empty.
    ASSERT_EQ(bounds.has_value(), row.minimum.has_value()) << row.name;
    if (bounds) {
      EXPECT_EQ(bounds->minimumReturn, *row.minimum) << row.name;
    }
  }
}

TEST_F(RoomScoutStoreTest, BoundsIgnoreTheDecimalCommaOfTheUserLocale) {
  // The locale name is copied into a std::string because the buffer setlocale returns may be
  // overwritten by the next setlocale call.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // The test skips rather than fails where no comma locale is installed. In de_DE a locale-aware
  // strtod stops at the dot and reads 95, so getting 95.5 shows the parse ignores LC_NUMERIC.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no decimal-comma locale";
  store_.setMinimumReturn("95.5");
  const auto bounds = store_.bounds();
  // The old locale is restored before any assertion, so a failing check cannot leave the rest of
  // the run in a comma locale.
  std::setlocale(LC_NUMERIC, previous.c_str());
  ASSERT_TRUE(bounds);
  EXPECT_EQ(bounds->minimumReturn, 95.5);
}

// A single scan is carried through sort, both bounds and volume. Each step reads listed() again,
// so each setter has to take effect on the next read.
TEST_F(RoomScoutStoreTest, TheListFiltersFreshRoomsAndSortsWithTheRoomNumberAsTieBreak) {
  // Rates: 103 → 95, 12 → 95, 7 → 80, 5 → 101, 9 → 0 (bet 0 is never listed).
  scanRooms({"103", "12", "7", "5", "9"}, {95, 95, 80, 101, 0});
  ASSERT_EQ(take(detail("s1", "9", totals(0, 0))), Verdict::accepted);
  // The default sort is by rate ascending. 12 comes before 103 although "103" sorts first as text,
  // so ties are broken by the room number's numeric value.
  EXPECT_EQ(listed(), (std::vector<std::string>{"7", "12", "103", "5"}));
  store_.setSort(ScoutSort::high);
  // High reverses the rates (101, 95, 95, 80) but not the tie-break, which still puts 12 before
  // 103.
  EXPECT_EQ(listed(), (std::vector<std::string>{"5", "12", "103", "7"}));
  store_.setMinimumReturn("80");
  store_.setMaximumReturn("95");
  // Both bounds are inclusive: 80 and 95 stay in and only 101 drops out.
  EXPECT_EQ(listed(), (std::vector<std::string>{"12", "103", "7"}));
  store_.setMinimumVolume("101");
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(store_.emptyText(), "目前沒有符合條件的房間。");
  store_.setMinimumReturn("90");
  store_.setMaximumReturn("80");
  EXPECT_TRUE(listed().empty());
  // Invalid bounds (minimum 90 above maximum 80) give a different empty text from valid bounds
  // that match no room.
  EXPECT_EQ(store_.emptyText(), "請輸入有效數值，下限不能大於上限。");
}

// The list is kept between reads of the same instant; every change must still show at once.
TEST_F(RoomScoutStoreTest, TheListFollowsEveryChangeWithinTheSameMillisecond) {
  // Both rooms are fresh and carry the default verified period, so both count toward
  // periodVerifiedCount.
  scanRooms({"1", "2"}, {90, 95});
  EXPECT_EQ(listed(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(store_.periodVerifiedCount(), 2);
  ASSERT_EQ(take(detail("s1", "2", totals(100, 80))), Verdict::accepted);
  // totals(100, 80) gives room 2 a rate of 80 %, below room 1's 90 %, so room 2 now comes first.
  EXPECT_EQ(listed(), (std::vector<std::string>{"2", "1"}));
  ASSERT_EQ(take(detail("s1", "1", totals(100, 80), verifiedPeriod(29))), Verdict::accepted);
  // A 29-day verified period does not count for the default period, so room 1 leaves the list and
  // the verified count.
  EXPECT_EQ(listed(), (std::vector<std::string>{"2"}));
  EXPECT_EQ(store_.periodVerifiedCount(), 1);
  store_.setMinimumReturn("81");
  // Room 2's 80 % is below the new minimum of 81.
  EXPECT_TRUE(listed().empty());
  store_.reset();
  store_.setMinimumReturn("");
  // reset empties the rooms but keeps the filter, so the list stays empty even once the minimum is
  // cleared, and coverage reads zero of zero rooms.
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(store_.coverage(), "近30天 0 / 0 房");
}

TEST_F(RoomScoutStoreTest, VolumeSortsByBetDescending) {
  // Total 3, one complete catalogue page, then a detail per room with the same 90 win and bets of
  // 100, 300 and 200.
  ASSERT_EQ(take(scan("s1", "scanning", 3)), Verdict::accepted);
  ASSERT_EQ(take(cataloguePage("s1", 3, 0, {"1", "2", "3"}, true)), Verdict::accepted);
  ASSERT_EQ(take(detail("s1", "1", totals(100, 90))), Verdict::accepted);
  ASSERT_EQ(take(detail("s1", "2", totals(300, 90))), Verdict::accepted);
  ASSERT_EQ(take(detail("s1", "3", totals(200, 90))), Verdict::accepted);
  store_.setSort(ScoutSort::volume);
  // The volume sort orders by bet descending: 300, 200, 100.
  EXPECT_EQ(listed(), (std::vector<std::string>{"2", "3", "1"}));
}

TEST_F(RoomScoutStoreTest, ThePeriodChoosesWhichFiguresCount) {
  ASSERT_EQ(take(scan("s1", "scanning", 3)), Verdict::accepted);
  ASSERT_EQ(take(cataloguePage("s1", 3, 0, {"1", "2", "3"}, true)), Verdict::accepted);
  ASSERT_EQ(take(detail("s1", "1", totals(100, 90), verifiedPeriod(30))), Verdict::accepted);
  ASSERT_EQ(take(detail("s1", "2", totals(100, 90), verifiedPeriod(29))), Verdict::accepted);
  ASSERT_EQ(take(detail("s1", "3", totals(100, 90), std::nullopt)), Verdict::accepted);
  // Only room 1, with a 30-day verified period, counts for the default period. Room 2 (29 days)
  // and room 3 (no period) are left out.
  EXPECT_EQ(listed(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(store_.periodVerifiedCount(), 1);
  store_.setPeriod(ScoutPeriod::provider);
  // The provider period lists all three rooms, but periodVerifiedCount stays 1: it counts 30-day
  // verified rooms whichever period is chosen.
  EXPECT_EQ(listed(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(store_.periodVerifiedCount(), 1);
  store_.setPeriod(ScoutPeriod::today);
  // Under today, room 3 reads {100, 90} even though it has no verified period, and all three rooms
  // list.
  EXPECT_EQ(store_.totals(store_.rows().at("3")), (RoomTotals{100, 90}));
  EXPECT_EQ(listed().size(), 3u);
}

TEST_F(RoomScoutStoreTest, ARoomIsFreshForLessThanThirtyMinutesOfItsOwnScan) {
  scanRooms({"1"}, {90});
  // 1,799,999 ms after the scan is one millisecond short of thirty minutes, so the room is still
  // fresh.
  clock_.advanceMs(1'799'999);
  EXPECT_EQ(listed(), (std::vector<std::string>{"1"}));
  clock_.advanceMs(1);
  // At exactly 1,800,000 ms the room is stale. Freshness is strictly less than thirty minutes.
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(store_.emptyText(), "尚無已核對的近30天資料。可查看今日或來源統計。");
  // A stale room also leaves the coverage count, while the denominator still counts the scan's one
  // room.
  EXPECT_EQ(store_.coverage(), "近30天 0 / 1 房");
}

TEST_F(RoomScoutStoreTest, SelectionFollowsTheList) {
  scanRooms({"1", "2"}, {90, 95});
  int notified = 0;
  const auto connection = store_.changed.connect([&] { ++notified; });
  // Room 3 is not in the list, so choose ignores it and sends no change notification.
  store_.choose("3");
  EXPECT_EQ(store_.selectedRoom(), std::nullopt);
  EXPECT_EQ(notified, 0);
  store_.choose("1");
  // Confirming moves the room from selectedRoom to confirmedRoom.
  ASSERT_TRUE(store_.confirmSelection());
  EXPECT_EQ(store_.confirmedRoom(), "1");
  EXPECT_EQ(store_.selectedRoom(), std::nullopt);
  store_.choose("2");
  // Choosing a room again drops the earlier confirmation.
  EXPECT_EQ(store_.confirmedRoom(), std::nullopt);
  store_.cancelSelection();
  EXPECT_EQ(store_.selectedRoom(), std::nullopt);
  // With nothing selected after cancelSelection, confirmSelection returns false.
  EXPECT_FALSE(store_.confirmSelection());

  // The bounds move the room out of the list: the next tick drops the selection.
  store_.choose("2");
  store_.setMaximumReturn("94");
  // A maximum of 94 excludes room 2 (95 %). The selection is dropped on the refreshClock tick.
  store_.refreshClock();
  EXPECT_EQ(store_.selectedRoom(), std::nullopt);
  // So does the next accepted message.
  store_.setMaximumReturn("");
  store_.choose("2");
  store_.setMaximumReturn("94");
  // An accepted empty list page also checks the selection again against the filtered list.
  ASSERT_EQ(take(listPage(2, {})), Verdict::accepted);
  EXPECT_EQ(store_.selectedRoom(), std::nullopt);
}

TEST_F(RoomScoutStoreTest, ConfirmingNeedsTheCompleteCatalogue) {
  ASSERT_EQ(take(scan("s1", "scanning", 2)), Verdict::accepted);
  ASSERT_EQ(take(cataloguePage("s1", 2, 0, {"1", "2"}, true)), Verdict::accepted);
  ASSERT_EQ(take(detail("s1", "1", totals(100, 90))), Verdict::accepted);
  store_.choose("1");
  // A later scan message that does not bear out the catalogue makes it incomplete again.
  ASSERT_EQ(take(scan("s1", "scanning", 2, 1, false)), Verdict::accepted);
  ASSERT_EQ(store_.selectedRoom(), "1");
  // A failed confirm clears the selection too, and confirms nothing.
  EXPECT_FALSE(store_.confirmSelection());
  EXPECT_EQ(store_.selectedRoom(), std::nullopt);
  EXPECT_EQ(store_.confirmedRoom(), std::nullopt);
}

TEST_F(RoomScoutStoreTest, CoverageCountsVerifiedRoomsOfTheScan) {
  std::vector<std::string> numbers;
  std::vector<double> wins;
  for (int room = 1; room <= 80; ++room) {
    numbers.push_back(std::to_string(room));
    wins.push_back(90);
  }
  ASSERT_EQ(take(scan("s1", "scanning", 80)), Verdict::accepted);
  // 80 rooms arrive in pages of 50 and 30. Only the second page carries the done flag, because
  // only it reaches the total.
  ASSERT_EQ(take(cataloguePage("s1", 80, 0, std::vector(numbers.begin(), numbers.begin() + 50), false)),
            Verdict::accepted);
  ASSERT_EQ(take(cataloguePage("s1", 80, 50, std::vector(numbers.begin() + 50, numbers.end()), true)),
            Verdict::accepted);
  for (int room = 1; room <= 12; ++room) {
    ASSERT_EQ(take(detail("s1", std::to_string(room), totals(100, 90))), Verdict::accepted);
  }
  // Room 13's 29-day period does not count, so coverage reads 12 verified out of the 80 rooms in
  // the scan.
  ASSERT_EQ(take(detail("s1", "13", totals(100, 90), verifiedPeriod(29))), Verdict::accepted);
  EXPECT_EQ(store_.coverage(), "近30天 12 / 80 房");
}

// Every row reports total 9, read 4, failed 2 and catalogued 3, so each expected text shows which
// of these counts its state uses: catalogued for "catalogue", read for "scanning", read and failed
// for "partial".
TEST_F(RoomScoutStoreTest, StatusTextsFollowTheScanStateAndReason) {
  const struct {
    const char* state;
    const char* reason;  // nullptr: none
    const char* expected;
  } rows[] = {
      {"waiting", nullptr, "開啟支援的遊戲後，自動讀取房間"},
      {"waiting", "picker", "開啟遊戲的選房頁後，自動掃描全部房間"},
      {"catalogue", "busy", "正在讀取房間清單 3 / 9"},
      {"scanning", nullptr, "正在掃描 4 / 9 房"},
      {"partial", nullptr, "已讀取 4 房，2 房待重試"},
      {"paused", "manual", "掃描已暫停"},
      {"cooldown", "rate", "稍後繼續掃描"},
      {"unsupported", "version", "這個版本尚未支援選房"},
      {"error", "auth", "請重新登入遊戲"},
      {"error", "timeout", "房間清單回應逾時，可重試"},
      {"error", "invalid", "房間資料格式待適配"},
      {"error", "network", "掃描中斷，可重試"},
      {"error", nullptr, "掃描中斷，可重試"},
  };
  for (const auto& row : rows) {
    // All rows reuse scan id s1, so the store keeps the one scan and each row only replaces its
    // state and counts.
    auto body = scan("s1", row.state, 9, 4);
    body["failed"] = 2;
    body["catalogued"] = 3;
    // The key is set only for a non-null reason, so the nullptr rows test a missing reason, not a
    // null one. An error without a reason reads like a network error.
    if (row.reason) body["reason"] = row.reason;
    ASSERT_EQ(take(body), Verdict::accepted) << row.state;
    EXPECT_EQ(store_.statusText(), row.expected) << row.state << " " << (row.reason ? row.reason : "-");
  }
}

// What a player sees: a scan read in three pages, the rooms it lists, and then the Power-of-Thor
// display taking the panel over.
TEST_F(RoomScoutStoreTest, ScenarioOfAScanInThreePagesAndADisplayUpdate) {
  std::vector<std::string> numbers;
  for (int room = 1; room <= 120; ++room) numbers.push_back(std::to_string(room));
  ASSERT_EQ(take(scan("scan-7", "catalogue", 120)), Verdict::accepted);
  // Offsets 0, 50 and 100 give pages of 50, 50 and 20. Only the last carries the done flag,
  // because end reaches 120 only there.
  for (std::size_t offset = 0; offset < 120; offset += 50) {
    const auto end = std::min<std::size_t>(offset + 50, 120);
    ASSERT_EQ(take(cataloguePage("scan-7", 120, static_cast<std::int64_t>(offset),
                                 std::vector(numbers.begin() + offset, numbers.begin() + end), end == 120)),
              Verdict::accepted);
  }
  ASSERT_TRUE(store_.catalogueComplete());
  // Three rooms detailed with verified figures, one with a calendar month only.
  ASSERT_EQ(take(detail("scan-7", "12", totals(5'000, 4'850))), Verdict::accepted);
  ASSERT_EQ(take(detail("scan-7", "103", totals(2'000, 1'940))), Verdict::accepted);
  ASSERT_EQ(take(detail("scan-7", "7", totals(1'000, 880))), Verdict::accepted);
  ASSERT_EQ(
      take(detail("scan-7", "55", totals(9'000, 9'900),
                  json::Value{{"kind", "calendar-month"}, {"label", "本月"}, {"source", "visible-provider-label"}})),
      Verdict::accepted);
  auto progress = scan("scan-7", "scanning", 120, 4, true);
  ASSERT_EQ(take(progress), Verdict::accepted);

  store_.setSort(ScoutSort::high);
  store_.setMinimumReturn("90");
  EXPECT_EQ(listed(), (std::vector<std::string>{"12", "103"}));  // both 97 %, the lower number first
  EXPECT_EQ(store_.statusText(), "正在掃描 4 / 120 房");
  // Room 55's calendar month is not a verified 30-day period, so coverage counts three of the 120
  // rooms.
  EXPECT_EQ(store_.coverage(), "近30天 3 / 120 房");
  store_.setPeriod(ScoutPeriod::provider);
  // The provider period lets room 55 in, and at 110 % the high sort puts it first.
  EXPECT_EQ(listed(), (std::vector<std::string>{"55", "12", "103"}));
  store_.choose("55");
  ASSERT_TRUE(store_.confirmSelection());

  // Five seconds of silence from the scan frame lets the display reading take the panel over.
  clock_.advanceMs(5'000);
  ASSERT_EQ(takeThor(thorReading()), Verdict::accepted);
  EXPECT_TRUE(store_.isThor());
  // The display takes over the list and the confirmation but keeps the chosen provider period.
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(store_.confirmedRoom(), std::nullopt);
  EXPECT_EQ(store_.statusText(), "即時資訊已同步");
  EXPECT_EQ(store_.emptyText(), "此遊戲尚無已核對的房間歷史來源，暫不列入篩選。");
  EXPECT_EQ(store_.period(), ScoutPeriod::provider);
}

}  // namespace
}  // namespace jix::slots::test
