/*
 * Tests `BaccaratRadar` against a fake source that holds per-table maps; a missing entry gives an
 * empty road, `nullopt`, an empty span or epoch 0. The tests cover when patterns are withheld,
 * which road source wins, how a candidate is built, and how confirming rechecks every value the
 * candidate pinned.
 */
#include "baccarat/model/baccarat_radar.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace jix::baccarat {
namespace {

// This is a fixed clock in milliseconds; every freshness check below is measured against it.
constexpr std::int64_t kNow = 1'700'000'000'000;

// A table store reduced to what the radar reads.
class FakeStore final : public BaccaratRadarSource {
 public:
  std::map<std::int64_t, T9BaccaratTable> tables;
  std::string session = "session-1";
  bool h5 = false;
  std::map<std::int64_t, std::vector<std::string>> h5Roads;
  std::map<std::int64_t, std::vector<std::string>> legacyRoads;
  std::map<std::int64_t, std::vector<T9BaccaratRound>> rounds;
  std::map<std::int64_t, std::int64_t> epochs;
  bool connected = true;
  // This holds the id last accepted by `confirmCandidate`. It stays empty whenever confirmation is
  // refused.
  std::optional<std::int64_t> confirmed;

  const T9BaccaratTable* table(std::int64_t id) const override {
    const auto it = tables.find(id);
    return it == tables.end() ? nullptr : &it->second;
  }
  std::string sessionID() const override { return session; }
  bool sourceIsH5() const override { return h5; }
  std::vector<std::string> h5Road(std::int64_t id) const override {
    const auto it = h5Roads.find(id);
    return it == h5Roads.end() ? std::vector<std::string>{} : it->second;
  }
  // The round argument is ignored. A table with no entry gives `nullopt`, which is not the same as
  // an empty road.
  std::optional<std::vector<std::string>> legacyRoad(std::int64_t id, std::int64_t) const override {
    const auto it = legacyRoads.find(id);
    return it == legacyRoads.end() ? std::nullopt : std::optional(it->second);
  }
  std::span<const T9BaccaratRound> observedRounds(std::int64_t id) const override {
    const auto it = rounds.find(id);
    return it == rounds.end() ? std::span<const T9BaccaratRound>() : std::span<const T9BaccaratRound>(it->second);
  }
  std::int64_t radarObservationEpoch(std::int64_t id) const override {
    const auto it = epochs.find(id);
    return it == epochs.end() ? 0 : it->second;
  }
  // A table is fresh only while connected, when `checkedAt` is not after `now`, and when it is
  // under 15000 ms old. For example, `checkedAt = now - 15000` is already stale.
  bool tableIsFresh(const T9BaccaratTable& t, std::int64_t now) const override {
    return connected && now >= t.checkedAt && now - t.checkedAt < 15'000;
  }
  // Selection always judges freshness at `kNow` rather than at the caller's time. A table also
  // needs to be off review and in a status that does not withhold patterns.
  bool canSelectCandidate(std::int64_t id) const override {
    const auto* t = table(id);
    return t != nullptr && tableIsFresh(*t, kNow) && !t->needsReview &&
           !BaccaratRadarReading::withholdsPatterns(t->status);
  }
  bool confirmCandidate(std::int64_t id) override {
    if (!canSelectCandidate(id)) {
      return false;
    }
    confirmed = id;
    return true;
  }
};

// Only the winner is set on the result; every other result field keeps its default.
T9BaccaratRound recorded(std::int64_t table, const std::string& round, const std::string& winner, std::int64_t at) {
  T9BaccaratResult result;
  result.winner = winner;
  return {table, round, result, at};
}

class BaccaratRadarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Table 7 is on round "900" with status 101 and was checked 1000 ms before `kNow`, so it is
    // fresh.
    store.tables[7] = {7, "900", 101, std::nullopt, false, kNow - 1'000};
    // With the tie skipped this road is player followed by five bankers. That gives one dragon of
    // length 5 and six observed results.
    store.legacyRoads[7] = {"player", "banker", "banker", "tie", "banker", "banker", "banker"};
  }
  FakeStore store;
};

TEST_F(BaccaratRadarTest, ReadingWithholdsPatternsFromStaleReviewedAndPausedTables) {
  auto reading = BaccaratRadar::radarReading(store, store.tables[7], kNow);
  ASSERT_EQ(reading.matches.size(), 1u);
  EXPECT_EQ(reading.matches[0].length, 5);
  EXPECT_EQ(reading.observedCount, 6);

  // Statuses 102, 104, 105 and 109 withhold every match, and the empty reason then falls back to
  // the table's own stage text.
  for (const std::int64_t status : {102, 104, 105, 109}) {
    auto table = store.tables[7];
    table.status = status;
    reading = BaccaratRadar::radarReading(store, table, kNow);
    EXPECT_TRUE(reading.matches.empty()) << status;
    EXPECT_EQ(reading.emptyReason(), table.stage()) << status;
  }
  // Status 106 still shows the pattern.
  auto dealing = store.tables[7];
  dealing.status = 106;
  EXPECT_EQ(BaccaratRadar::radarReading(store, dealing, kNow).matches.size(), 1u);

  // Exactly 15000 ms old counts as stale. The matches are withheld, but the six results are still
  // counted.
  auto stale = store.tables[7];
  stale.checkedAt = kNow - 15'000;
  reading = BaccaratRadar::radarReading(store, stale, kNow);
  EXPECT_FALSE(reading.fresh);
  EXPECT_TRUE(reading.matches.empty());
  EXPECT_EQ(reading.observedCount, 6);
  EXPECT_EQ(reading.emptyReason(), "資料待更新");
}

// Rounds are recorded at 100, 200 and 300, and the epoch is 200. While a legacy road exists, it is
// the one used.
TEST_F(BaccaratRadarTest, RoadComesFromH5ThenLegacyThenRecordedRoundsAfterTheEpoch) {
  store.rounds[7] = {recorded(7, "1", "player", 100), recorded(7, "2", "banker", 200), recorded(7, "3", "tie", 300)};
  store.epochs[7] = 200;
  EXPECT_EQ(BaccaratRadar::radarOutcomes(store, 7, kNow), store.legacyRoads[7]);

  store.legacyRoads.clear();
  // With no legacy road, only the recorded rounds at or after the epoch count, so the round at 100
  // is dropped.
  EXPECT_EQ(BaccaratRadar::radarOutcomes(store, 7, kNow), (std::vector<std::string>{"banker", "tie"}));
  // Called with false, this shows every recorded round, ignoring the epoch.
  EXPECT_EQ(BaccaratRadar::displayedOutcomes(store, 7, false, kNow),
            (std::vector<std::string>{"player", "banker", "tie"}));
  // For recorded rounds, the revision joins table:round:winner for each counted round with "|".
  EXPECT_EQ(BaccaratRadar::roadRevision(store, 7, kNow), "7:2:banker|7:3:tie");

  store.h5 = true;
  store.h5Roads[7] = {"banker", "player"};
  EXPECT_EQ(BaccaratRadar::radarOutcomes(store, 7, kNow), store.h5Roads[7]);
  // For an H5 source the revision is the outcomes joined with "|". If that road is empty, the
  // revision is empty and recorded rounds are not used.
  EXPECT_EQ(BaccaratRadar::roadRevision(store, 7, kNow), "banker|player");
  store.h5Roads.clear();
  EXPECT_EQ(BaccaratRadar::roadRevision(store, 7, kNow), "");
}

// Table 8's road has no pattern. Under `all` it still gives a candidate with no match, and its
// revision joins the legacy road with "|". Under `dragon` it gives none, and an unknown table
// gives none under any filter.
TEST_F(BaccaratRadarTest, CandidateNeedsAMatchExceptUnderAll) {
  store.tables[8] = {8, "55", 101, std::nullopt, false, kNow - 1'000};
  store.legacyRoads[8] = {"banker", "player", "tie"};
  const auto plain = BaccaratRadar::radarCandidate(store, 8, BaccaratRoadFilter::all, kNow);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->match);
  EXPECT_EQ(plain->roadRevision, "banker|player|tie");
  EXPECT_FALSE(BaccaratRadar::radarCandidate(store, 8, BaccaratRoadFilter::dragon, kNow));
  EXPECT_FALSE(BaccaratRadar::radarCandidate(store, 99, BaccaratRoadFilter::all, kNow));

  // The candidate pins the table's round, the source session and the dragon of length 5.
  const auto dragon = BaccaratRadar::radarCandidate(store, 7, BaccaratRoadFilter::dragon, kNow);
  ASSERT_TRUE(dragon);
  EXPECT_EQ(dragon->roundID, "900");
  EXPECT_EQ(dragon->sessionID, "session-1");
  ASSERT_TRUE(dragon->match);
  EXPECT_EQ(dragon->match->length, 5);
}

// Each case copies the store and changes one pinned value: the session, the table, the round, the
// match length, the road revision, or whether the table can be selected. Any one change must
// refuse the candidate and leave nothing confirmed. Appending a tie keeps the dragon at 5 but
// still changes the revision.
TEST_F(BaccaratRadarTest, ConfirmFailsOnceAnythingPinnedHasMoved) {
  const auto candidate = *BaccaratRadar::radarCandidate(store, 7, BaccaratRoadFilter::dragon, kNow);
  struct Case {
    std::string name;
    std::function<void(FakeStore&)> change;
  };
  const std::vector<Case> cases{
      {"reader refresh", [](FakeStore& s) { s.session = "session-2"; }},
      {"table gone", [](FakeStore& s) { s.tables.erase(7); }},
      {"new round", [](FakeStore& s) { s.tables[7].roundID = "901"; }},
      {"dragon grew from 5 to 6", [](FakeStore& s) { s.legacyRoads[7].push_back("banker"); }},
      {"a tie keeps the pattern but changes the road", [](FakeStore& s) { s.legacyRoads[7].push_back("tie"); }},
      {"no longer selectable", [](FakeStore& s) { s.tables[7].needsReview = true; }},
  };
  for (const auto& c : cases) {
    // Working on a copy leaves the original store unchanged, so the final confirmation succeeds on
    // it.
    FakeStore changed = store;
    c.change(changed);
    EXPECT_FALSE(BaccaratRadar::confirmRadarCandidate(changed, candidate, kNow)) << c.name;
    EXPECT_FALSE(changed.confirmed) << c.name;
  }
  EXPECT_TRUE(BaccaratRadar::confirmRadarCandidate(store, candidate, kNow));
  EXPECT_EQ(store.confirmed, 7);
}

}  // namespace
}  // namespace jix::baccarat
