/*
 * Exercises CloudRadarPage in four areas: valid(game, offset, now), which decides whether a
 * received page may be used; the fromJson and toJson round trip; replaces() and doesNotRegress(),
 * which compare a new page with the one shown; and matches() with CloudRadarFormat::filterNumber,
 * which check a page against the chosen period, sort and bounds. Most validity tests copy a
 * fixture page, bend one field and compare the result with the expected verdict. The edges are set
 * 1 ms or one unit apart, so each tolerance (6,000 ms ahead of server time, 120,000 ms of clock
 * skew, 7,200,000 ms of first-check age, one day of scan reports) is pinned exactly.
 */
#include "radar/store/cloud_radar_page.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "radar/radar_fixtures.hpp"

namespace jix::radar {
namespace {

using test::capturedPage;
using test::emptyPage;
using test::initialScanPage;
using test::kServerTime;
using test::room;

struct ValidityCase {
  const char* name;
  std::function<void(CloudRadarPage&)> change;
  bool valid;
};

// Each case works on its own copy of base and always asks for egyptian-mythology at the given
// offset, judged at kServerTime.
void expectCases(const CloudRadarPage& base, std::initializer_list<ValidityCase> cases, std::int64_t offset = 0) {
  for (const auto& row : cases) {
    auto page = base;
    row.change(page);
    EXPECT_EQ(page.valid("egyptian-mythology", offset, kServerTime), row.valid) << row.name;
  }
}

// The fixture page has three rooms checked 60,000 ms before server time, a capture 30,000 ms
// before it and a first check 600,000 ms before it, so each row crosses just one rule.
TEST(CloudRadarPageValidity, CapturedPageRules) {
  expectCases(
      capturedPage(),
      {
          {"as built", [](auto&) {}, true},
          {"schema 2", [](auto& p) { p.schema = 2; }, false},
          {"other scope", [](auto& p) { p.scope = "ttc"; }, false},
          {"other game", [](auto& p) { p.game = "golden-seth"; }, false},
          {"version of the other game", [](auto& p) { p.version = "v1.1.5_8"; }, false},
          {"offset other than requested", [](auto& p) { p.offset = 100; }, false},
          {"page size 50", [](auto& p) { p.pageSize = 50; }, false},
          {"matched above total", [](auto& p) { p.matched = p.total + 1; }, false},
          {"12 and 012 on one page", [](auto& p) { p.rooms[0].number = "012", p.rooms[1].number = "12"; }, false},
          {"seven-digit room", [](auto& p) { p.rooms[0].number = "1234567"; }, false},
          {"room checked 6,000 ms after server time",
           [](auto& p) {
             // lastCheckedAt and capturedAt move with the room, so it stays inside the captured
             // range and only the 6,000 ms bound past server time is tested.
             p.rooms[0].checkedAt = kServerTime + 6'000;
             p.lastCheckedAt = p.capturedAt = kServerTime + 6'000;
           },
           true},
          {"room checked 6,001 ms after server time",
           [](auto& p) {
             p.rooms[0].checkedAt = kServerTime + 6'001;
             p.lastCheckedAt = p.capturedAt = kServerTime + 6'001;
           },
           false},
          {"room checked before the capture's range", [](auto& p) { p.rooms[0].checkedAt = *p.firstCheckedAt - 1; },
           false},
          {"captured 6,000 ms before last check", [](auto& p) { p.capturedAt = *p.lastCheckedAt - 6'000; }, true},
          {"captured 6,001 ms before last check", [](auto& p) { p.capturedAt = *p.lastCheckedAt - 6'001; }, false},
          {"first check 7,199,999 ms old", [](auto& p) { p.firstCheckedAt = kServerTime - 7'199'999; }, true},
          {"first check 7,200,000 ms old", [](auto& p) { p.firstCheckedAt = kServerTime - 7'200'000; }, false},
          {"old first check on a stale page",
           [](auto& p) {
             // A stale page lifts the 7,200,000 ms limit on the age of the first check.
             p.firstCheckedAt = kServerTime - 7'200'000;
             p.stale = true;
           },
           true},
          {"revision in upper case", [](auto& p) { p.revision = std::string(64, 'A'); }, false},
          {"revision of 63 digits", [](auto& p) { p.revision = std::string(63, 'a'); }, false},
          {"no revision", [](auto& p) { p.revision.reset(); }, false},
          {"no capture time", [](auto& p) { p.capturedAt.reset(); }, false},
          {"free gap 0", [](auto& p) { p.rooms[0].freeGap = 0; }, true},
          {"free gap 1e9", [](auto& p) { p.rooms[0].freeGap = 1'000'000'000; }, true},
          {"free gap -1", [](auto& p) { p.rooms[0].freeGap = -1; }, false},
          {"free gap 1e9 + 1", [](auto& p) { p.rooms[0].freeGap = 1'000'000'001; }, false},
          {"period not verified", [](auto& p) { p.rooms[0].period.days = 31; }, false},
          {"negative bet", [](auto& p) { p.rooms[0].today.bet = -1; }, false},
          {"any title", [](auto& p) { p.title = "\xE2\x80\xAE anything"; }, true},
      });
}

TEST(CloudRadarPageValidity, CollectionRules) {
  // matched is 250, so total becomes max(250, 1) = 250. The three fixture rooms are replaced by
  // 100 to fill a page of 100 at offset 0.
  auto base = capturedPage(3, 250);
  base.rooms.clear();
  for (int i = 1; i <= 100; ++i) base.rooms.push_back(room(std::to_string(i)));
  // The test expects a collection's read to lie strictly between 0 and the page total, its total
  // to equal the page's, its state to be "refreshing" rather than "done", and its start to be no
  // more than 6,000 ms ahead of server time.
  base.collection = CloudRadarCollection{"refreshing", 10, base.total, kServerTime - 1'000};
  expectCases(base,
              {
                  {"refreshing 10 of total", [](auto&) {}, true},
                  {"read 0", [](auto& p) { p.collection->read = 0; }, false},
                  {"read equals total", [](auto& p) { p.collection->read = p.total; }, false},
                  {"other total", [](auto& p) { p.collection->total = p.total - 1; }, false},
                  {"state done", [](auto& p) { p.collection->state = "done"; }, false},
                  {"started 6,001 ms ahead", [](auto& p) { p.collection->startedAt = kServerTime + 6'001; }, false},
              });
}

TEST(CloudRadarPageValidity, RoomCountFollowsMatchedAndOffset) {
  struct Row {
    std::int64_t offset;
    int rooms;
    bool valid;
  };
  // With 250 matched and pages of 100, the room count must equal min(100, 250 − offset). Offset
  // 200 needs exactly 50 rooms and offset 300 needs 0; one room more or fewer is refused.
  for (const auto row : {Row{0, 100, true}, Row{100, 100, true}, Row{200, 50, true}, Row{200, 49, false},
                         Row{200, 51, false}, Row{300, 0, true}, Row{300, 1, false}, Row{0, 99, false}}) {
    auto page = capturedPage(row.rooms, 250);
    page.offset = row.offset;
    EXPECT_EQ(page.valid("egyptian-mythology", row.offset, kServerTime), row.valid)
        << "offset " << row.offset << " rooms " << row.rooms;
  }
}

TEST(CloudRadarPageValidity, EmptyAndInitialScanPages) {
  // An empty page is valid only when it is stale and has no revision, capture time or rooms.
  expectCases(emptyPage(), {
                               {"stale empty page", [](auto&) {}, true},
                               {"fresh empty page", [](auto& p) { p.stale = false; }, false},
                               {"empty page with a revision", [](auto& p) { p.revision = test::kRevisionA; }, false},
                               {"empty page with a capture time", [](auto& p) { p.capturedAt = kServerTime; }, false},
                               {"empty page with a room", [](auto& p) { p.rooms.push_back(room("1")); }, false},
                           });
  // The scan fixture has read 40 of 200, started 3,600,000 ms before server time and reported
  // 1,000 ms before it, with the page's own total and matched at 0.
  expectCases(initialScanPage(),
              {
                  {"scan 40 of 200", [](auto&) {}, true},
                  {"scan page with total 5", [](auto& p) { p.total = p.matched = 5; }, false},
                  {"scan page with a room", [](auto& p) { p.rooms.push_back(room("1")); }, false},
                  {"scan total 1", [](auto& p) { p.initialScan->total = 1, p.initialScan->read = 0; }, false},
                  {"scan read 0", [](auto& p) { p.initialScan->read = 0; }, false},
                  {"scan read all", [](auto& p) { p.initialScan->read = p.initialScan->total; }, false},
                  {"reported a day ago",
                   [](auto& p) {
                     // A report exactly 86,400,000 ms old (one day) passes and one 1 ms older
                     // fails; a scan may also run at most one day from start to report.
                     p.initialScan->startedAt = kServerTime - 86'400'000;
                     p.initialScan->reportedAt = kServerTime - 86'400'000;
                   },
                   true},
                  {"reported a day and 1 ms ago",
                   [](auto& p) {
                     p.initialScan->startedAt = kServerTime - 86'400'001;
                     p.initialScan->reportedAt = kServerTime - 86'400'001;
                   },
                   false},
                  {"scan running more than a day",
                   [](auto& p) { p.initialScan->startedAt = p.initialScan->reportedAt - 86'400'001; }, false},
              });
}

TEST(CloudRadarPageValidity, ClockSkewEdges) {
  const auto page = capturedPage();
  // The same strict ±120,000 ms clock-skew bound that the manifest uses.
  for (const std::int64_t skew : {119'999, -119'999}) {
    EXPECT_TRUE(page.valid("egyptian-mythology", 0, kServerTime + skew)) << skew;
  }
  for (const std::int64_t skew : {120'000, -120'000}) {
    EXPECT_FALSE(page.valid("egyptian-mythology", 0, kServerTime + skew)) << skew;
  }
}

TEST(CloudRadarPageValidity, ExtremeTimesNeverOverflow) {
  auto page = capturedPage();
  // The difference between the times does not fit in int64 in either direction, and the page must
  // still be refused.
  page.serverTime = std::numeric_limits<std::int64_t>::min();
  EXPECT_FALSE(page.valid("egyptian-mythology", 0, std::numeric_limits<std::int64_t>::max()));
  page.serverTime = std::numeric_limits<std::int64_t>::max();
  EXPECT_FALSE(page.valid("egyptian-mythology", 0, std::numeric_limits<std::int64_t>::min()));
  // A server time far ahead of the local clock is refused even with an ordinary local time.
  EXPECT_FALSE(page.valid("egyptian-mythology", 0, kServerTime));
}

TEST(CloudRadarPageValidity, GameMissingFromTheVersionTableHasNoValidPage) {
  auto page = capturedPage();
  page.game = "thor";
  // The page is refused even when "thor" is the game asked for.
  EXPECT_FALSE(page.valid("thor", 0, kServerTime));
}

TEST(CloudRadarPageDecoding, RoundTripsAndRefusesMissingOrMistypedKeys) {
  const auto page = capturedPage();
  // The page read back must equal the one written; after that, each required key is removed in
  // turn.
  EXPECT_EQ(CloudRadarPage::fromJson(page.toJson()), page);
  for (const char* key : {"schema", "scope", "rooms", "serverTime", "stale"}) {
    auto json = page.toJson();
    json.erase(key);
    EXPECT_THROW((void)CloudRadarPage::fromJson(json), platform::json::DecodeError) << key;
  }
  auto json = page.toJson();
  // A number written as a string is a type error, not a value to convert.
  json["total"] = "3";
  EXPECT_THROW((void)CloudRadarPage::fromJson(json), platform::json::DecodeError);
  json = page.toJson();
  json["rooms"][0].erase("period");
  EXPECT_THROW((void)CloudRadarPage::fromJson(json), platform::json::DecodeError);
}

// --- ordering ---------------------------------------------------------------------------------

TEST(CloudRadarPageOrdering, ComparesPushedAndFetchedPagesDifferently) {
  const auto shown = capturedPage();
  // A page replaces, and does not regress, when nothing is shown yet.
  EXPECT_TRUE(shown.replaces(nullptr));
  EXPECT_TRUE(shown.doesNotRegress(nullptr));

  auto otherGame = shown;
  otherGame.game = "golden-seth";
  // The test expects another game's page not to replace the shown one, while doesNotRegress still
  // holds for it.
  EXPECT_FALSE(otherGame.replaces(&shown));
  EXPECT_TRUE(otherGame.doesNotRegress(&shown));

  auto olderServerLaterCapture = shown;
  olderServerLaterCapture.serverTime -= 1;
  *olderServerLaterCapture.capturedAt += 1;
  // replaces() needs a strictly later server time, so a later capture alone is not enough.
  EXPECT_FALSE(olderServerLaterCapture.replaces(&shown));
  EXPECT_TRUE(olderServerLaterCapture.doesNotRegress(&shown));

  auto sameCaptureLaterServer = shown;
  sameCaptureLaterServer.serverTime += 1;
  EXPECT_TRUE(sameCaptureLaterServer.replaces(&shown));
  EXPECT_TRUE(sameCaptureLaterServer.doesNotRegress(&shown));
  // A page never replaces itself, because its server time is equal.
  EXPECT_FALSE(shown.replaces(&shown));
  // Same revision but a different total is read as a regression.
  sameCaptureLaterServer.total += 1;
  EXPECT_FALSE(sameCaptureLaterServer.doesNotRegress(&shown));

  auto otherRevision = shown;
  otherRevision.serverTime += 1;
  otherRevision.revision = test::kRevisionB;
  // A different revision at the same capture time fails both checks, even with a later server
  // time.
  EXPECT_FALSE(otherRevision.replaces(&shown));
  EXPECT_FALSE(otherRevision.doesNotRegress(&shown));

  auto otherOffset = shown;
  otherOffset.offset = 100;
  EXPECT_FALSE(otherOffset.replaces(&shown));
}

TEST(CloudRadarPageOrdering, InitialScanProgressRule) {
  const auto shown = initialScanPage(40, kServerTime - 1'000);
  auto same = shown;
  EXPECT_TRUE(same.doesNotRegress(&shown));
  EXPECT_FALSE(same.replaces(&shown));  // same server time
  same.serverTime += 1;
  EXPECT_TRUE(same.replaces(&shown));

  // Read rose from 40 to 41 with no later report time, which the test treats as a regression
  // rather than progress.
  auto moreWithoutLaterReport = initialScanPage(41, kServerTime - 1'000);
  moreWithoutLaterReport.serverTime += 1;
  EXPECT_FALSE(moreWithoutLaterReport.replaces(&shown));
  EXPECT_FALSE(moreWithoutLaterReport.doesNotRegress(&shown));

  const auto ahead = initialScanPage(41, kServerTime - 1'000);
  // This page is reported later but has read less (40 against 41), so it neither replaces nor
  // keeps progress.
  auto behind = initialScanPage(40, kServerTime);
  behind.serverTime += 5;
  EXPECT_FALSE(behind.replaces(&ahead));
  EXPECT_FALSE(behind.doesNotRegress(&ahead));

  auto newerScanSameReport = shown;
  // A different scan start with the same report time fails both checks.
  newerScanSameReport.initialScan->startedAt += 1;
  newerScanSameReport.serverTime += 1;
  EXPECT_FALSE(newerScanSameReport.replaces(&shown));
  EXPECT_FALSE(newerScanSameReport.doesNotRegress(&shown));

  const auto empty = emptyPage();
  // Dropping from a running scan to an empty page regresses, while the reverse does not.
  EXPECT_FALSE(empty.doesNotRegress(&shown));
  EXPECT_TRUE(shown.doesNotRegress(&empty));
}

// --- filter match -----------------------------------------------------------------------------

TEST(CloudRadarFilterNumber, AcceptsOnlyPlainDecimalsInRange) {
  struct Row {
    const char* text;
    bool valid;
  };
  // Accepted: the empty string, plain digits with an optional fraction of up to 8 digits, and
  // values up to 1,000,000,000,000. Refused: a bare leading or trailing dot, 9 fraction digits,
  // any sign, space, exponent or comma, and the final non-ASCII sequence.
  for (const auto row :
       {Row{"", true}, Row{"0", true}, Row{"96.89", true}, Row{"5.12345678", true}, Row{"1000000000000", true},
        Row{"1000000000000.1", false}, Row{"5.", false}, Row{".5", false}, Row{"5.123456789", false}, Row{"-1", false},
        Row{" 5", false}, Row{"1e3", false}, Row{"1,000", false}, Row{"5,", false}, Row{"\xEF\xBC\x95", false}}) {
    EXPECT_EQ(CloudRadarFormat::filterNumber(row.text, 0).has_value(), row.valid) << row.text;
  }
  // Empty text yields the given fallback (here 7) rather than no value.
  EXPECT_EQ(CloudRadarFormat::filterNumber("", 7), 7);
  EXPECT_EQ(CloudRadarFormat::filterNumber("5.5", 0), 5.5);
}

TEST(CloudRadarPageMatch, FilterBoundsAndTolerance) {
  auto page = capturedPage(1);
  // The test expects "month" as a period and "newest" as a sort to be refused, along with a
  // minimum above the maximum and a negative minimum.
  EXPECT_FALSE(page.matches("month", "fresh", "", "", ""));
  EXPECT_FALSE(page.matches("today", "newest", "", "", ""));
  EXPECT_FALSE(page.matches("today", "fresh", "10", "5", ""));
  EXPECT_FALSE(page.matches("today", "fresh", "-1", "", ""));

  // 4.999999995 % lies within the tolerance of a 5 % minimum; 4.99999998 % does not.
  page.rooms[0].today = {100, 4.999999995};
  EXPECT_TRUE(page.matches("today", "fresh", "5", "", ""));
  page.rooms[0].today = {100, 4.99999998};
  EXPECT_FALSE(page.matches("today", "fresh", "5", "", ""));

  // A room with a bet of 0 matches only when no rate bound, volume sort or volume floor is asked
  // for; a minimum of "0" already excludes it.
  page.rooms[0].today = {0, 0};
  EXPECT_TRUE(page.matches("today", "fresh", "", "", ""));
  EXPECT_FALSE(page.matches("today", "fresh", "0", "", ""));
  EXPECT_FALSE(page.matches("today", "volume", "", "", ""));
  EXPECT_FALSE(page.matches("today", "fresh", "", "", "1"));
}

TEST(CloudRadarPageMatch, RoomsMustStandInTheSortOrder) {
  auto page = capturedPage(0);
  const auto withRates = [&](std::initializer_list<std::pair<const char*, double>> rows) {
    page.rooms.clear();
    for (const auto& [number, rate] : rows) page.rooms.push_back(room(number, 100, rate));
  };
  // Under "low", rates must rise and equal rates must run by ascending room number, so 5 before 7
  // passes and 7 before 5 fails.
  withRates({{"5", 1.0}, {"7", 1.0}, {"3", 2.0}});
  EXPECT_TRUE(page.matches("rolling30", "low", "", "", ""));
  EXPECT_FALSE(page.matches("rolling30", "high", "", "", ""));
  withRates({{"7", 1.0}, {"5", 1.0}});
  EXPECT_FALSE(page.matches("rolling30", "low", "", "", ""));
  withRates({{"3", 2.0}, {"5", 1.0}, {"7", 1.0}});
  // Under "high", rates must fall, with ties still ordered 5 then 7.
  EXPECT_TRUE(page.matches("rolling30", "high", "", "", ""));
  withRates({{"007", 1.0}, {"8", 1.0}});
  // The leading zeros of "007" do not break the order against "8".
  EXPECT_TRUE(page.matches("rolling30", "low", "", "", ""));

  // "volume" reads the bet of the chosen period; "fresh" the check time whatever the period.
  page.rooms = {room("1", 500), room("2", 100)};
  page.rooms[1].today.bet = 900;
  EXPECT_TRUE(page.matches("rolling30", "volume", "", "", ""));
  EXPECT_FALSE(page.matches("today", "volume", "", "", ""));
  // Room 2, listed second, is now checked 1 ms later than room 1. "fresh" wants later checks
  // first, so the order fails even with the period set to today.
  page.rooms[1].checkedAt += 1;
  EXPECT_FALSE(page.matches("today", "fresh", "", "", ""));
}

}  // namespace
}  // namespace jix::radar
