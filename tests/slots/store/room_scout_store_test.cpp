/*
 * Tests how RoomScoutStore takes in room events: every check runs before anything changes, one
 * source frame claims the store and another may take it over only after silence, scan ids keep or
 * empty the data, and catalogue pages, list pages and details each have their own rules. Bodies
 * come from fixture builders and go either to store_ through take or to a fresh store through
 * receiveRoomEvent with an origin and the expected nonce. Each call returns a Verdict that names
 * the failed check. The order matters: a scan claims the store, details need the complete
 * catalogue, and a "complete" scan state needs rooms that bear it out.
 */
#include "slots/store/room_scout_store.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "slots/store/room_scout_fixture.hpp"

namespace jix::slots::test {
namespace {

// Each row gets a fresh store so that no accepted row claims the store for the next. The game()
// check then shows that a refused body changes nothing.
TEST_F(RoomScoutStoreTest, CommonChecksRefuseBeforeAnythingChanges) {
  const auto base = scan("s1", "scanning", 3);
  struct Row {
    const char* name;
    json::Value body;
    std::string origin;
    Verdict expected;
  };
  // Each row changes one key of base, so a refusal can be laid to that key alone.
  auto with = [&](const char* key, json::Value value) { return withKey(base, key, std::move(value)); };
  // Limits shown: at most 100,000 bytes, a frame id of 1 to 80 characters, checkedAt 5,999 ms
  // ahead accepted and 6,000 ms behind refused. INT64_MIN is still refused as clock skew, so its
  // distance from now must not wrap.
  const Row rows[] = {
      {"an array", json::Value::array({1}), kSlotOrigin, Verdict::notObject},
      {"100,000 bytes", paddedTo(base, 100'000), kSlotOrigin, Verdict::accepted},
      {"100,001 bytes", paddedTo(base, 100'001), kSlotOrigin, Verdict::tooLarge},
      {"checkedAt as text", with("checkedAt", "1"), kSlotOrigin, Verdict::notAnEvent},
      {"another channel", with("channel", "jix:mobile-thor"), kSlotOrigin, Verdict::wrongChannel},
      {"another nonce", with("nonce", std::string(48, 'b')), kSlotOrigin, Verdict::wrongNonce},
      {"an unknown game", with("game", "PowerOfThor"), kSlotOrigin, Verdict::wrongGame},
      {"the other provider's origin", base, kScoutAtgOrigin, Verdict::wrongOrigin},
      {"another version", with("version", "v0.0.64"), kSlotOrigin, Verdict::wrongVersion},
      {"an empty frame id", with("frameID", ""), kSlotOrigin, Verdict::badFrameID},
      {"a frame id of 80 characters", with("frameID", std::string(80, 'f')), kSlotOrigin, Verdict::accepted},
      {"a frame id of 81 characters", with("frameID", std::string(81, 'f')), kSlotOrigin, Verdict::badFrameID},
      {"5,999 ms ahead", with("checkedAt", kNow + 5'999), kSlotOrigin, Verdict::accepted},
      {"6,000 ms behind", with("checkedAt", kNow - 6'000), kSlotOrigin, Verdict::clockSkew},
      {"checkedAt at the int64 limit", with("checkedAt", INT64_MIN), kSlotOrigin, Verdict::clockSkew},
      {"an unknown kind", with("kind", "room-history"), kSlotOrigin, Verdict::unknownKind},
  };
  for (const auto& row : rows) {
    RoomScoutStore store(clock_, sites());
    EXPECT_EQ(store.receiveRoomEvent(row.body, row.origin, kNonce), row.expected) << row.name;
    EXPECT_EQ(store.game().has_value(), row.expected == Verdict::accepted) << row.name;
  }
}

TEST_F(RoomScoutStoreTest, PagesAndDetailsNeedTheFrameThatClaimedTheStore) {
  // Before any message claims the store, pages and details are refused as notSameSource.
  EXPECT_EQ(take(listPage(0, {})), Verdict::notSameSource);
  EXPECT_EQ(take(cataloguePage("s1", 1, 0, {"1"}, true)), Verdict::notSameSource);
  EXPECT_EQ(take(detail("s1", "1", totals(1, 1))), Verdict::notSameSource);
  auto diagnostic = event("reader-diagnostic");
  diagnostic["diagnostic"] = {{"stage", "Ready"}};
  // The stage has to be the exact lowercase "ready"; "Ready" is refused.
  EXPECT_EQ(take(diagnostic), Verdict::badDiagnostic);
  diagnostic["diagnostic"] = {{"stage", "ready"}, {"dataKeys", {"list", "total"}}};
  EXPECT_EQ(take(diagnostic), Verdict::accepted);
  EXPECT_EQ(store_.lastDiagnostic()->dataKeys, (std::vector<std::string>{"list", "total"}));
  EXPECT_EQ(store_.sourceFrame(), "f1");
  // A diagnostic claims the store but starts no scan.
  EXPECT_EQ(take(listPage(0, {})), Verdict::noScan);
}

TEST_F(RoomScoutStoreTest, AnotherFrameTakesOverOnlyAfterFourSecondsOfSilence) {
  scanRooms({"1", "2"}, {90, 95});
  store_.choose("1");
  clock_.advanceMs(3'000);
  // Three seconds after f1's last message, f2 is refused and f1 keeps the store.
  EXPECT_EQ(take(scan("t1", "scanning", 5, 0, false, "f2")), Verdict::otherSourceLive);
  EXPECT_EQ(store_.sourceFrame(), "f1");
  clock_.advanceMs(2'000);
  // After five seconds of silence f2 takes over. The store then drops f1's rooms, catalogue and
  // selection, not just the frame id.
  EXPECT_EQ(take(scan("t1", "scanning", 5, 0, false, "f2")), Verdict::accepted);
  EXPECT_EQ(store_.sourceFrame(), "f2");
  EXPECT_EQ(store_.scanID(), "t1");
  EXPECT_TRUE(store_.rows().empty());
  EXPECT_TRUE(store_.catalogue().empty());
  EXPECT_EQ(store_.selectedRoom(), std::nullopt);
}

TEST_F(RoomScoutStoreTest, ANewScanIdEmptiesTheScanAndTheSameOneKeepsIt) {
  scanRooms({"1", "2"}, {90, 95});
  store_.choose("1");
  // The same scan id with a new state keeps the rooms and the selection.
  EXPECT_EQ(take(scan("s1", "partial", 2, 1, true)), Verdict::accepted);
  EXPECT_EQ(store_.rows().size(), 2u);
  EXPECT_EQ(store_.selectedRoom(), "1");
  // The partial text takes read 1 and failed 0 from this message.
  EXPECT_EQ(store_.statusText(), "已讀取 1 房，0 房待重試");
  ASSERT_TRUE(store_.confirmSelection());
  EXPECT_EQ(store_.confirmedRoom(), "1");
  // Repeating the same id keeps the confirmation.
  EXPECT_EQ(take(scan("s1", "scanning", 2, 1, true)), Verdict::accepted);
  EXPECT_EQ(store_.confirmedRoom(), "1");
  // A new id s2 empties rooms, catalogue and confirmation.
  EXPECT_EQ(take(scan("s2", "scanning", 2)), Verdict::accepted);
  EXPECT_TRUE(store_.rows().empty());
  EXPECT_TRUE(store_.catalogue().empty());
  EXPECT_EQ(store_.confirmedRoom(), std::nullopt);
}

TEST_F(RoomScoutStoreTest, ACompleteScanMustBeBorneOutByTheStore) {
  ASSERT_EQ(take(scan("s1", "scanning", 2)), Verdict::accepted);
  ASSERT_EQ(take(cataloguePage("s1", 2, 0, {"1", "2"}, true)), Verdict::accepted);
  ASSERT_EQ(take(detail("s1", "1", totals(100, 90))), Verdict::accepted);
  // complete builds a valid "complete" body for s1 (total 2, read 2, catalogue done), then lets
  // one lambda break it.
  auto complete = [&](auto change) {
    auto body = scan("s1", "complete", 2, 2, true);
    change(body);
    return take(body);
  };
  const auto none = [](json::Value&) {};
  // A complete scan must have no failures, read equal to total, a nonzero total and the catalogue
  // flag set. Breaking any of these gives badScan.
  EXPECT_EQ(complete([](json::Value& b) { b["failed"] = 1; }), Verdict::badScan);
  EXPECT_EQ(complete([](json::Value& b) { b["read"] = 1; }), Verdict::badScan);
  // The comma operator runs both assignments, so read stays equal to total and only the zero total
  // is wrong.
  EXPECT_EQ(complete([](json::Value& b) { b["total"] = 0, b["read"] = 0; }), Verdict::badScan);
  EXPECT_EQ(complete([](json::Value& b) { b["catalogueComplete"] = false; }), Verdict::badScan);
  // A complete claim for another scan id is well formed but cannot be shown by this store, so it
  // gets completeNotShown, not badScan.
  EXPECT_EQ(complete([](json::Value& b) { b["id"] = "s0"; }), Verdict::completeNotShown);
  EXPECT_EQ(complete(none), Verdict::completeNotShown);  // one room of two detailed
  ASSERT_EQ(take(detail("s1", "2", totals(100, 95))), Verdict::accepted);
  // Once both catalogued rooms are detailed, the same complete body is accepted.
  EXPECT_EQ(complete(none), Verdict::accepted);
  EXPECT_EQ(store_.statusText(), "已讀取 2 / 2 房");
}

TEST_F(RoomScoutStoreTest, ACompleteScanFromANewSourceIsNotBorneOutByThePreviousOwnersRooms) {
  // Taking the store over empties it, so the rooms another frame or game gathered under the same
  // scan id cannot bear out the newcomer's "complete".
  struct Case {
    const char* name;
    const char* frame;
    const char* game;
    const char* version;
    std::string origin;
  };
  for (const auto& [name, frame, game, version, origin] : {
           // The first case changes only the frame. The second keeps frame f1 but changes game,
           // version and origin.
           Case{"another frame", "f2", "sl2602", "v0.0.63", kSlotOrigin},
           Case{"another game", "f1", "golden-seth", "v1.1.5_8", kScoutAtgOrigin},
       }) {
    SCOPED_TRACE(name);
    RoomScoutStore store(clock_, sites());
    auto send = [&](const json::Value& body, const std::string& from) {
      return store.receiveRoomEvent(body, from, kNonce);
    };
    ASSERT_EQ(send(scan("s1", "scanning", 2), kSlotOrigin), Verdict::accepted);
    ASSERT_EQ(send(cataloguePage("s1", 2, 0, {"1", "2"}, true), kSlotOrigin), Verdict::accepted);
    ASSERT_EQ(send(detail("s1", "1", totals(100, 90)), kSlotOrigin), Verdict::accepted);
    ASSERT_EQ(send(detail("s1", "2", totals(100, 95)), kSlotOrigin), Verdict::accepted);
    // Five seconds of silence let the newcomer past the four-second take-over rule, so only the
    // completeness check can refuse it.
    clock_.advanceMs(5'000);
    auto complete = scan("s1", "complete", 2, 2, true, frame);
    complete["game"] = game;
    complete["version"] = version;
    // checkedAt is set to the advanced clock so that the skew check passes.
    complete["checkedAt"] = clock_.nowMs();
    EXPECT_EQ(send(complete, origin), Verdict::completeNotShown);
    // After the refusal the old owner, game, state and both rooms all remain, so the take-over is
    // judged but not applied.
    EXPECT_EQ(store.sourceFrame(), "f1");
    EXPECT_EQ(store.game(), "sl2602");
    EXPECT_EQ(store.state(), "scanning");
    EXPECT_EQ(store.rows().size(), 2u);
  }
}

TEST_F(RoomScoutStoreTest, ScanFieldsAreCheckedAndTheCatalogueClaimNeedsTheCatalogue) {
  auto body = scan("s1", "catalogue", 10, 0, true);
  EXPECT_EQ(take(body), Verdict::accepted);
  // The flag alone does not mark the catalogue complete; catalogueComplete() waits for the pages.
  EXPECT_FALSE(store_.catalogueComplete());
  EXPECT_EQ(store_.statusText(), "正在讀取房間清單 0 / 10");
  const struct {
    const char* name;
    const char* key;
    json::Value value;
  } bad[] = {
      {"unknown state", "state", "done"},
      {"empty id", "id", ""},
      {"id of 161 characters", "id", std::string(161, 'i')},
      {"total past 10,000", "total", 10'001},
      {"read past total", "read", 11},
      {"negative failed", "failed", -1},
      {"catalogued past total", "catalogued", 11},
      {"no catalogue flag", "catalogueComplete", nullptr},
      {"unknown reason", "reason", "crash"},
  };
  for (const auto& row : bad) {
    auto broken = scan("s1", "scanning", 10);
    // Each broken body is built fresh from a valid scan, so each row breaks only its own key.
    broken[row.key] = row.value;
    EXPECT_EQ(take(broken), Verdict::badScan) << row.name;
  }
  // A 160-character id is the longest accepted. It also starts a new scan, since it differs from
  // s1.
  body["id"] = std::string(160, 'i');
  EXPECT_EQ(take(body), Verdict::accepted);
}

TEST_F(RoomScoutStoreTest, CataloguePagesMustContinueTheCatalogue) {
  ASSERT_EQ(take(scan("s1", "catalogue", 4)), Verdict::accepted);
  // After this page two numbers are catalogued, so the next page must start at offset 2.
  ASSERT_EQ(take(cataloguePage("s1", 4, 0, {"1", "2"}, false)), Verdict::accepted);
  const struct {
    const char* name;
    json::Value body;
    Verdict expected;
  } rows[] = {
      {"offset behind", cataloguePage("s1", 4, 1, {"3"}, false), Verdict::badCatalogue},
      {"number already catalogued", cataloguePage("s1", 4, 2, {"2"}, false), Verdict::badCatalogue},
      {"number twice in the page", cataloguePage("s1", 4, 2, {"3", "3"}, false), Verdict::badCatalogue},
      {"no numbers", cataloguePage("s1", 4, 2, {}, false), Verdict::badCatalogue},
      {"not a room number", cataloguePage("s1", 4, 2, {"3x"}, false), Verdict::badCatalogue},
      {"done while numbers are missing", cataloguePage("s1", 4, 2, {"3"}, true), Verdict::badCatalogue},
      {"not done at the end", cataloguePage("s1", 4, 2, {"3", "4"}, false), Verdict::badCatalogue},
      {"past the total", cataloguePage("s1", 4, 2, {"3", "4", "5"}, true), Verdict::badCatalogue},
      {"another total", cataloguePage("s1", 5, 2, {"3"}, false), Verdict::wrongTotal},
      {"another scan", cataloguePage("s2", 4, 2, {"3"}, false), Verdict::scanMismatch},
  };
  for (const auto& row : rows) EXPECT_EQ(take(row.body), row.expected) << row.name;
  // None of the refused pages changed the catalogue.
  EXPECT_EQ(store_.catalogue(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(RoomScoutStoreTest, TheLastCataloguePageDropsRoomsOutsideIt) {
  ASSERT_EQ(take(scan("s1", "catalogue", 2)), Verdict::accepted);
  // Before any catalogue page, a list page may add rooms, including 9, which the total of 2 would
  // not allow.
  ASSERT_EQ(take(listPage(2, {{"1", totals(10, 9)}, {"9", totals(10, 9)}})), Verdict::accepted);
  ASSERT_EQ(store_.rows().size(), 2u);
  const auto& listed = store_.rows().at("9");
  // A room known only from a list page has checkedAt 0 and no scan id; only its today figures are
  // set.
  EXPECT_EQ(listed.checkedAt, 0);
  EXPECT_EQ(listed.scanID, std::nullopt);
  EXPECT_EQ(listed.today, (RoomTotals{10, 9}));
  ASSERT_EQ(take(cataloguePage("s1", 2, 0, {"1", "2"}, true)), Verdict::accepted);
  EXPECT_TRUE(store_.catalogueComplete());
  // The last page drops room 9 because it is outside the finished catalogue.
  EXPECT_EQ(store_.rows().size(), 1u);
  EXPECT_TRUE(store_.rows().contains("1"));
}

TEST_F(RoomScoutStoreTest, ListPagesAreCheckedWholeAndOnlyRefreshTodayFigures) {
  scanRooms({"1", "2"}, {90, 95});
  const ScoutRoom before = store_.rows().at("1");
  // A page is checked whole: a wrong total, a negative figure, a duplicate number and more than 50
  // rows each refuse the entire page.
  EXPECT_EQ(take(listPage(3, {{"1", totals(5, 5)}})), Verdict::wrongTotal);
  EXPECT_EQ(take(listPage(2, {{"1", totals(5, 5)}, {"2", totals(-1, 5)}})), Verdict::badRows);
  EXPECT_EQ(take(listPage(2, {{"1", totals(5, 5)}, {"1", totals(6, 5)}})), Verdict::badRows);
  std::vector<std::pair<std::string, json::Value>> fiftyOne(51, {"1", totals(1, 1)});
  EXPECT_EQ(take(listPage(2, fiftyOne)), Verdict::badRows);
  // Room 1's good entries in the refused pages were not applied.
  EXPECT_EQ(store_.rows().at("1"), before);
  EXPECT_EQ(take(listPage(2, {{"1", totals(5, 4)}})), Verdict::accepted);
  ScoutRoom expected = before;
  expected.today = RoomTotals{5, 4};
  // An accepted page replaces only today, leaving month, period and check time as the detail set
  // them.
  EXPECT_EQ(store_.rows().at("1"), expected);
  EXPECT_EQ(take(listPage(2, {})), Verdict::accepted);
}

// A page posting ever new room numbers must not grow the store: rooms outside a catalogue that
// has numbers are left out, and no more rooms are kept than the largest scan has.
TEST_F(RoomScoutStoreTest, ListPagesNeverGrowTheRoomsPastTheScan) {
  ASSERT_EQ(take(scan("s1", "catalogue", 3)), Verdict::accepted);
  ASSERT_EQ(take(cataloguePage("s1", 3, 0, {"1", "2"}, false)), Verdict::accepted);
  EXPECT_EQ(take(listPage(3, {{"1", totals(1, 1)}, {"777", totals(1, 1)}})), Verdict::accepted);
  // Only 1 and 2 are catalogued, so 777 is left out, and room 2 stays absent because no page
  // listed it.
  EXPECT_EQ(store_.rows().size(), 1u);
  EXPECT_FALSE(store_.rows().contains("777"));

  RoomScoutStore store(clock_, sites());
  // This store has no catalogue numbers, so only the scan total of 10,000 limits its rooms.
  ASSERT_EQ(store.receiveRoomEvent(scan("s1", "scanning", 10'000), kSlotOrigin, kNonce), Verdict::accepted);
  for (int page = 0; page < 200; ++page) {
    std::vector<std::pair<std::string, json::Value>> rows;
    // 200 pages of 50 give rooms 0 to 9,999, exactly the total.
    for (int entry = 0; entry < 50; ++entry) rows.emplace_back(std::to_string(page * 50 + entry), totals(1, 1));
    ASSERT_EQ(store.receiveRoomEvent(listPage(10'000, rows), kSlotOrigin, kNonce), Verdict::accepted);
  }
  ASSERT_EQ(store.rows().size(), 10'000u);
  EXPECT_EQ(
      store.receiveRoomEvent(listPage(10'000, {{"10000", totals(1, 1)}, {"5", totals(7, 7)}}), kSlotOrigin, kNonce),
      Verdict::accepted);
  EXPECT_EQ(store.rows().size(), 10'000u);
  // At the cap, the new room 10000 is left out while existing room 5 is still updated.
  EXPECT_FALSE(store.rows().contains("10000"));
  EXPECT_EQ(store.rows().at("5").today, (RoomTotals{7, 7}));
}

TEST_F(RoomScoutStoreTest, DetailsNeedTheCompleteCatalogueAndTheirOwnRules) {
  ASSERT_EQ(take(scan("s1", "scanning", 2)), Verdict::accepted);
  ASSERT_EQ(take(cataloguePage("s1", 2, 0, {"1"}, false)), Verdict::accepted);
  // Details are refused as catalogueOpen until the done page arrives.
  EXPECT_EQ(take(detail("s1", "1", totals(1, 1))), Verdict::catalogueOpen);
  ASSERT_EQ(take(cataloguePage("s1", 2, 1, {"2"}, true)), Verdict::accepted);
  auto with = [&](const char* key, json::Value value) {
    return withKey(detail("s1", "1", totals(100, 97)), key, std::move(value));
  };
  const struct {
    const char* name;
    json::Value body;
    Verdict expected;
  } rows[] = {
      {"another scan", with("scanId", "s0"), Verdict::scanMismatch},
      {"no scan id", with("scanId", nullptr), Verdict::scanMismatch},
      {"another source", with("source", "room-list"), Verdict::badDetail},
      {"a number not catalogued", with("number", "3"), Verdict::badDetail},
      {"negative month", with("month", totals(-1, 1)), Verdict::badDetail},
      {"today above 1e12", with("today", totals(2e12, 1)), Verdict::badDetail},
      {"free gap past a billion", with("freeGap", 1'000'000'001), Verdict::badDetail},
      {"a label of 41 characters",
       with("monthPeriod", {{"kind", "rolling-days"}, {"label", std::string(41, 'l')}, {"source", "x"}}),
       Verdict::badDetail},
      {"an unknown period kind", with("monthPeriod", {{"kind", "week"}, {"label", "w"}, {"source", "x"}}),
       Verdict::badDetail},
      {"a label of 40 characters",
       with("monthPeriod", {{"kind", "calendar-month"}, {"label", std::string(40, 'l')}, {"source", "x"}}),
       Verdict::accepted},
      {"a free gap of a billion", with("freeGap", 1'000'000'000), Verdict::accepted},
  };
  for (const auto& row : rows) EXPECT_EQ(take(row.body), row.expected) << row.name;
  const auto& room = store_.rows().at("1");
  // The last accepted row (freeGap of a billion) is what the room keeps, with its default verified
  // period replacing the calendar-month one from the row before.
  EXPECT_EQ(room.freeGap, 1'000'000'000);
  EXPECT_EQ(room.checkedAt, kNow);
  EXPECT_EQ(room.scanID, "s1");
  EXPECT_EQ(room.month, (RoomTotals{100, 97}));
  EXPECT_EQ(room.period, RoomPeriod::fromJson(verifiedPeriod()));
}

TEST_F(RoomScoutStoreTest, ResetKeepsTheFilterAndNotifiesOnlyWhenSomethingGoes) {
  int notified = 0;
  const auto connection = store_.changed.connect([&] { ++notified; });
  store_.reset();
  // A reset that clears nothing sends no notification.
  EXPECT_EQ(notified, 0);
  store_.setPeriod(ScoutPeriod::provider);
  store_.setMinimumReturn("90");
  store_.setMinimumReturn("90");
  // Two, not three: setting the same minimum again sends no notification.
  EXPECT_EQ(notified, 2);
  scanRooms({"1"}, {95});
  notified = 0;
  store_.reset();
  // One reset sends one notification, however much it clears.
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(store_.game(), std::nullopt);
  EXPECT_EQ(store_.state(), "waiting");
  EXPECT_TRUE(store_.rows().empty());
  // reset returns game, state and rooms to their start but keeps period and bounds.
  EXPECT_EQ(store_.period(), ScoutPeriod::provider);
  EXPECT_EQ(store_.minimumReturn(), "90");
}

TEST_F(RoomScoutStoreTest, TitleAndControlFollowTheOwningGame) {
  // Until a scan names a game, the store shows the default title and offers no control.
  EXPECT_EQ(store_.title(), "選房雷達");
  EXPECT_FALSE(store_.canControl());
  ASSERT_EQ(take(scan("s1", "scanning", 1)), Verdict::accepted);
  EXPECT_EQ(store_.title(), "天堂．奢華");
  EXPECT_FALSE(store_.isThor());
  EXPECT_TRUE(store_.canControl());
  ASSERT_EQ(take(scan("s1", "unsupported", 1)), Verdict::accepted);
  // Control ends when the game's scan state is unsupported.
  EXPECT_FALSE(store_.canControl());
  EXPECT_EQ(store_.statusText(), "這個版本尚未支援選房");
}

}  // namespace
}  // namespace jix::slots::test
