/*
 * Tests the display mode of RoomScoutStore entered through receiveThorReading, which takes a body,
 * its origin, the expected nonce and a frame URL, or nullopt for the fixed site. Readings from a
 * game frame carry HUD values and must meet coupled rules on state, reader readiness, values and
 * version. Readings from the fixed site carry no values and are read key by key. Once a reading is
 * accepted, isThor holds, the scan state stays "waiting" without control, and a display silent
 * past four seconds is marked disconnected on the next clock tick. Frame take-over needs the same
 * four seconds of silence as room events.
 */
#include <gtest/gtest.h>

#include <string>

#include "slots/store/room_scout_fixture.hpp"
#include "slots/store/room_scout_store.hpp"

namespace jix::slots::test {
namespace {

TEST_F(RoomScoutStoreTest, AReadyDisplayReadingPutsTheStoreInDisplayMode) {
  // No room scan came first, so the reading alone sets the game, title and owning frame.
  EXPECT_EQ(takeThor(thorReading()), Verdict::accepted);
  EXPECT_TRUE(store_.isThor());
  EXPECT_EQ(store_.game(), "PowerOfThor");
  EXPECT_EQ(store_.title(), "雷神之錘");
  EXPECT_EQ(store_.sourceFrame(), "hud1");
  EXPECT_TRUE(store_.thorConnected());
  EXPECT_EQ(store_.thorLastSeen(), kNow);
  EXPECT_EQ(store_.thorHUD(), (ThorVisibleHUD{1'234.5, 2, 0, std::nullopt}));
  EXPECT_EQ(store_.thorOrigin(), kRsgOrigin);
  EXPECT_EQ(store_.thorVersion(), "4.0.3");
  EXPECT_EQ(store_.thorReaderStage(), "ready");
  // Display mode leaves the room-scan state waiting and offers no control.
  EXPECT_EQ(store_.state(), "waiting");
  EXPECT_FALSE(store_.canControl());
  EXPECT_EQ(store_.statusText(), "即時資訊已同步");
  EXPECT_EQ(store_.emptyText(), "此遊戲尚無已核對的房間歷史來源，暫不列入篩選。");
}

// Each row gets a fresh store, and isThor shows that a refused reading does not switch the mode.
TEST_F(RoomScoutStoreTest, RsgFrameReadingsAreCheckedInFull) {
  auto with = [&](const char* key, json::Value value, const std::string& state = "ready") {
    return withKey(thorReading(state), key, std::move(value));
  };
  const struct {
    const char* name;
    json::Value body;
    Verdict expected;
  } rows[] = {
      {"4,096 bytes", paddedTo(thorReading(), 4'096), Verdict::accepted},
      {"4,097 bytes", paddedTo(thorReading(), 4'097), Verdict::tooLarge},
      {"adapter version 1", with("adapterVersion", 1), Verdict::wrongAdapter},
      {"another nonce", with("nonce", std::string(48, 'b')), Verdict::wrongNonce},
      {"another game than the frame", with("game", "PowerOfThor2"), Verdict::wrongGame},
      {"a verified settlement", with("settlementVerified", true), Verdict::claimsHistory},
      {"a room history", with("roomHistoryAvailable", true), Verdict::claimsHistory},
      {"no room history flag", with("roomHistoryAvailable", nullptr), Verdict::notAnEvent},
      {"a frame id in capitals", with("frameID", "HUD1"), Verdict::badFrameID},
      {"6 s old", with("checkedAt", kNow - 6'000), Verdict::clockSkew},
      {"an unknown state", with("state", "playing"), Verdict::badReading},
      {"an unknown stage", with("diagnosticStage", "waiting-sdk"), Verdict::badReading},
      {"a version of four parts", with("gameVersion", "4.0.3.1"), Verdict::badReading},
      {"ready but not reader-ready", with("readerReady", false), Verdict::badReading},
      {"waiting but reader-ready", with("readerReady", true, "waiting"), Verdict::badReading},
      {"ready without values", with("current", nullptr), Verdict::badReading},
      {"ready with a zero stake", with("current", {{"balance", 1}, {"stake", 0}, {"displayWin", 0}}),
       Verdict::badReading},
      {"ready without a version", with("gameVersion", nullptr), Verdict::wrongVersion},
      {"ready with another version", with("gameVersion", "4.0.4"), Verdict::wrongVersion},
      {"waiting with values", with("current", {{"balance", 1}, {"stake", 1}, {"displayWin", 0}}, "waiting"),
       Verdict::badReading},
      {"waiting without values", thorReading("waiting"), Verdict::accepted},
  };
  for (const auto& row : rows) {
    RoomScoutStore store(clock_, sites());
    EXPECT_EQ(store.receiveThorReading(row.body, kRsgOrigin, kNonce, kRsgFrame), row.expected) << row.name;
    EXPECT_EQ(store.isThor(), row.expected == Verdict::accepted) << row.name;
  }
}

TEST_F(RoomScoutStoreTest, DisplayReadingsNeedAGoodNonceAndAGameFrame) {
  // The expected nonce is checked on its own: in capitals it is refused even when the body carries
  // the same value.
  EXPECT_EQ(store_.receiveThorReading(thorReading(), kRsgOrigin, std::string(48, 'A'), kRsgFrame),
            Verdict::badExpectedNonce);
  auto uppercase = thorReading();
  uppercase["nonce"] = std::string(48, 'A');
  EXPECT_EQ(store_.receiveThorReading(uppercase, kRsgOrigin, std::string(48, 'A'), kRsgFrame),
            Verdict::badExpectedNonce);
  // A frame URL is required, and it must name the known game and sit on kRsgOrigin's host. A dir
  // of Unknown or another host gives notGameFrame.
  EXPECT_EQ(takeThor(thorReading(), kRsgOrigin, std::nullopt), Verdict::notGameFrame);
  EXPECT_EQ(takeThor(thorReading(), kRsgOrigin, kRsgOrigin + "/Web/SlotGame5?dir=Unknown"), Verdict::notGameFrame);
  EXPECT_EQ(takeThor(thorReading(), kRsgOrigin, "https://rsg-web08.rsg.example/Web/SlotGame5?dir=PowerOfThor"),
            Verdict::notGameFrame);
  // A site reading from an unknown origin is refused as wrongOrigin, and the store stays out of
  // display mode.
  EXPECT_EQ(takeThor(siteReading(), "https://elsewhere.example", std::nullopt), Verdict::wrongOrigin);
  EXPECT_FALSE(store_.isThor());
}

TEST_F(RoomScoutStoreTest, AnotherDisplayFrameWaitsForFourSecondsOfSilence) {
  ASSERT_EQ(takeThor(thorReading()), Verdict::accepted);
  clock_.advanceMs(3'000);
  // After three seconds hud1 still owns the store, so hud2 is refused.
  EXPECT_EQ(takeThor(thorReading("ready", "hud2")), Verdict::otherSourceLive);
  EXPECT_EQ(store_.sourceFrame(), "hud1");
  clock_.advanceMs(2'000);
  // After five seconds of silence hud2 takes over.
  EXPECT_EQ(takeThor(thorReading("ready", "hud2")), Verdict::accepted);
  EXPECT_EQ(store_.sourceFrame(), "hud2");
}

TEST_F(RoomScoutStoreTest, TheClockDisconnectsASilentDisplayAfterMoreThanFourSeconds) {
  ASSERT_EQ(takeThor(thorReading()), Verdict::accepted);
  int notified = 0;
  const auto connection = store_.changed.connect([&] { ++notified; });
  clock_.advanceMs(4'000);
  store_.refreshClock();
  // At exactly 4,000 ms the display still counts as connected.
  EXPECT_TRUE(store_.thorConnected());
  EXPECT_TRUE(store_.thorHUD());
  EXPECT_EQ(notified, 1);  // every tick notifies: the texts depend on the time
  clock_.advanceMs(500);
  store_.refreshClock();
  // At 4,500 ms it is disconnected. The HUD is cleared while thorLastSeen keeps the last reading's
  // time.
  EXPECT_FALSE(store_.thorConnected());
  EXPECT_EQ(store_.thorHUD(), std::nullopt);
  EXPECT_EQ(store_.thorLastSeen(), kNow);
  EXPECT_EQ(store_.statusText(), "等待遊戲畫面");
  EXPECT_EQ(notified, 2);
}

TEST_F(RoomScoutStoreTest, ADisplayOfAnotherGameResetsTheRoomScan) {
  // One second after a room scan, the display reading is still accepted and replaces the scan.
  scanRooms({"1", "2"}, {90, 95});
  store_.setSort(ScoutSort::high);
  clock_.advanceMs(1'000);
  ASSERT_EQ(takeThor(thorReading("unsupported")), Verdict::accepted);
  EXPECT_TRUE(store_.rows().empty());
  // Scan id, rooms and total are cleared, and the state becomes the reading's "unsupported". The
  // sort set earlier is kept.
  EXPECT_EQ(store_.scanID(), std::nullopt);
  EXPECT_EQ(store_.total(), 0);
  EXPECT_EQ(store_.state(), "unsupported");
  EXPECT_EQ(store_.statusText(), "這個遊戲版本尚未支援");
  EXPECT_EQ(store_.sort(), ScoutSort::high);
}

TEST_F(RoomScoutStoreTest, TheFixedSiteIsReadKeyByKeyAndCarriesNoValues) {
  ASSERT_EQ(takeThor(thorReading()), Verdict::accepted);
  // Ten seconds of silence from hud1 let the site take the store over.
  clock_.advanceMs(10'000);
  ASSERT_EQ(takeThor(siteReading(true), kThorSite, std::nullopt), Verdict::accepted);
  EXPECT_EQ(store_.game(), "PowerOfThor");
  EXPECT_EQ(store_.sourceFrame(), "site1");
  EXPECT_TRUE(store_.thorConnected());
  // The site reading leaves HUD, version and reader stage empty even though the frame reading had
  // set them.
  EXPECT_EQ(store_.thorHUD(), std::nullopt);
  EXPECT_EQ(store_.thorVersion(), std::nullopt);
  EXPECT_EQ(store_.thorReaderStage(), std::nullopt);
  EXPECT_EQ(store_.thorOrigin(), kThorSite);
  EXPECT_EQ(store_.statusText(), "遊戲已連線，等待畫面資料");

  auto with = [&](const char* key, json::Value value) { return withKey(siteReading(), key, std::move(value)); };
  const struct {
    const char* name;
    json::Value body;
    Verdict expected;
  } rows[] = {
      {"adapter version 2", with("adapterVersion", 2), Verdict::wrongAdapter},
      {"another game", with("game", "PowerOfThor2"), Verdict::wrongGame},
      {"no reader flag", with("readerReady", nullptr), Verdict::notAnEvent},
      {"reader flag as text", with("readerReady", "true"), Verdict::notAnEvent},
      {"6 s old", with("checkedAt", static_cast<double>(kNow) + 10'000 - 6'000), Verdict::clockSkew},
      {"a fractional time just inside", with("checkedAt", static_cast<double>(kNow) + 10'000 - 5'999.5),
       Verdict::accepted},
      {"a room history", with("roomHistoryAvailable", true), Verdict::claimsHistory},
      {"an empty frame id", with("frameID", ""), Verdict::badFrameID},
      {"a frame id of 81 characters", with("frameID", std::string(81, 'f')), Verdict::badFrameID},
      // The site's dictionary is bounded like the frame's reading, not read at any size.
      {"4,097 bytes", paddedTo(siteReading(), 4'097), Verdict::tooLarge},
      {"4,096 bytes", paddedTo(siteReading(), 4'096), Verdict::accepted},
  };
  // All rows share store_ and frame site1, so the accepted rows keep the same owner and never
  // trigger the take-over rule for the rows after them.
  for (const auto& row : rows) {
    EXPECT_EQ(takeThor(row.body, kThorSite, std::nullopt), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace jix::slots::test
