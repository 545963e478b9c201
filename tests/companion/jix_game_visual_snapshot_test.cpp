/*
 * Tests the visual data behind the live dock. JixVisualRound::valid refuses inconsistent rounds.
 * JixGameVisualSnapshot::scoped filters by game and room, sorts, drops repeated ids and keeps the
 * newest hundred. The recent, latest, trace and recentNet views read from those rounds. Phase
 * titles, pending payout text, phase raw values and matchingDetectedGame are checked case by case.
 * JixGameVisualFactory::newestRsgRounds must pick the same rounds as converting and scoping a
 * whole RSG history.
 */
#include "companion/jix_game_visual_snapshot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "slots/store/rsg_round_formats.hpp"

namespace jix::slots {
namespace {

// Builds a round whose amounts agree: after = before - cost + payout and net = payout - cost, with
// id "game:8:serial". For example, cost 100 and payout 40 give after 9'940 and net -60.
JixVisualRound round(std::string serial, std::int64_t settledAt, std::int64_t cost = 100, std::int64_t payout = 0,
                     std::string game = "golden-seth") {
  JixVisualRound r;
  r.id = game + ":8:" + serial;
  r.game = game;
  r.room = "8";
  r.serial = serial;
  r.before = 10'000;
  r.cost = cost;
  r.payout = payout;
  r.after = r.before - cost + payout;
  r.net = payout - cost;
  r.settledAt = settledAt;
  return r;
}

TEST(JixVisualRoundTest, RefusesEveryBrokenRound) {
  struct Case {
    const char* name;
    void (*breakIt)(JixVisualRound&);
  };
  // Each case breaks one rule and keeps the rest consistent; "zero cost" also fixes after and net,
  // and the 1'000'000'000'000 payout is refused even though its balances add up.
  const Case cases[] = {
      {"zero cost", [](JixVisualRound& r) { r.cost = 0, r.after = r.before + r.payout, r.net = r.payout; }},
      {"empty id", [](JixVisualRound& r) { r.id.clear(); }},
      {"empty game", [](JixVisualRound& r) { r.game.clear(); }},
      {"empty serial", [](JixVisualRound& r) { r.serial.clear(); }},
      {"settled at zero", [](JixVisualRound& r) { r.settledAt = 0; }},
      {"amount above the cap",
       [](JixVisualRound& r) { r.payout = 1'000'000'000'000, r.after = r.before - r.cost + r.payout; }},
      {"negative balance", [](JixVisualRound& r) { r.before = -1, r.after = -1 - r.cost + r.payout; }},
      {"balances disagree", [](JixVisualRound& r) { r.after += 1; }},
      {"net disagrees", [](JixVisualRound& r) { r.net += 1; }},
  };
  // The unbroken round is valid, so each refusal below comes from its one change.
  ASSERT_TRUE(round("1", 5).valid());
  for (const auto& c : cases) {
    auto r = round("1", 5, 100, 40);
    c.breakIt(r);
    EXPECT_FALSE(r.valid()) << c.name;
    // scoped drops invalid rounds, so a list holding only the broken one comes back empty.
    EXPECT_TRUE(JixGameVisualSnapshot::scoped({r}, "golden-seth", std::nullopt).empty()) << c.name;
  }
}

TEST(JixGameVisualSnapshotTest, ScopedSortsByTimeThenIdKeepsFirstOfEachIdAndFiltersGameAndRoom) {
  auto first = round("b", 10, 100, 0);
  auto duplicate = round("b", 20, 100, 300);
  auto tie = round("a", 10);
  auto other = round("c", 5, 100, 0, "egyptian-mythology");
  auto otherRoom = round("d", 7);
  otherRoom.room = "9";
  otherRoom.id = "golden-seth:9:d";
  // Sorted by settle time then id, a and b tie at 10 and a goes first; the b at 20 repeats an id
  // already kept and is dropped, and the other game and room 9 are filtered out.
  const auto kept = JixGameVisualSnapshot::scoped({duplicate, first, tie, other, otherRoom}, "golden-seth", "8");
  ASSERT_EQ(kept.size(), 2U);
  EXPECT_EQ(kept[0].serial, "a");
  EXPECT_EQ(kept[1], first);
  // With no room given, rooms are not filtered, so the room 9 round stays.
  EXPECT_EQ(JixGameVisualSnapshot::scoped({otherRoom, first}, "golden-seth", std::nullopt).size(), 2U);
}

TEST(JixGameVisualSnapshotTest, KeepsTheHundredMostRecentOfHundredFiftyWithTwentyRecent) {
  std::vector<JixVisualRound> rounds;
  // Rounds settle at 1…150, each losing 100.
  for (int i = 1; i <= 150; ++i) rounds.push_back(round(std::to_string(i), i));
  JixGameVisualSnapshot snapshot;
  snapshot.game = "golden-seth";
  snapshot.rounds = JixGameVisualSnapshot::scoped(rounds, "golden-seth", std::nullopt);
  // The cap keeps the newest hundred, settled at 51…150.
  ASSERT_EQ(snapshot.rounds.size(), 100U);
  EXPECT_EQ(snapshot.rounds.front().settledAt, 51);
  // recent is the last twenty, 131…150.
  ASSERT_EQ(snapshot.recent().size(), 20U);
  EXPECT_EQ(snapshot.recent().front().settledAt, 131);
  ASSERT_NE(snapshot.latest(), nullptr);
  EXPECT_EQ(snapshot.latest()->settledAt, 150);
  // The trace has one point per recent round plus its starting zero, 20 + 1 = 21.
  EXPECT_EQ(snapshot.trace().size(), 21U);
  // recentNet sums only the recent twenty: 20 × -100.
  EXPECT_EQ(snapshot.recentNet(), -2'000);
}

// The dock takes only the newest records of a long history; the rounds must be those that
// converting every record would give, whichever order the ledger holds them in.
TEST(JixGameVisualSnapshotTest, TheNewestRsgRoundsEqualThoseOfTheWholeHistory) {
  // Serials are "S" + 1000 + (i × 7) % 600; because 7 and 600 share no factor they are all
  // distinct and five digits long. Within a group they need not follow i: i = 84, 85, 86 give
  // S1588, S1595, S1002.
  std::vector<RsgRecordedRound> history;
  for (int i = 0; i < 600; ++i) {
    // Groups of three share a settle time, so the serial decides among them.
    const std::int64_t settledAt = 1'000'000 + (i / 3) * 1'000;
    history.push_back({.game = "PowerOfThor",
                       .version = "4.0.3",
                       .serial = "S" + std::to_string(1'000 + (i * 7) % 600),
                       .before = 10'000,
                       .after = 9'900,
                       .cost = 100,
                       .payout = 0,
                       .net = -100,
                       .startedAt = settledAt - 500,
                       .settledAt = settledAt});
  }
  // The newest 150 break the rule that a round's amounts add up, so the rounds come from deeper.
  for (int i = 450; i < 600; ++i) history[static_cast<std::size_t>(i)].after += 1;
  // One copy is sorted by settle time then serial. The other is reversed and rotated by 77, so
  // newestRsgRounds must give the same result whatever the input order.
  std::vector<const RsgRecordedRound*> sorted;
  for (const auto& record : history) sorted.push_back(&record);
  std::sort(sorted.begin(), sorted.end(), [](const auto* left, const auto* right) {
    return std::pair(left->settledAt, left->serial) < std::pair(right->settledAt, right->serial);
  });
  auto shuffled = sorted;
  std::reverse(shuffled.begin(), shuffled.end());
  std::rotate(shuffled.begin(), shuffled.begin() + 77, shuffled.end());

  // The expected rounds come from converting every record and scoping. That drops the 150 broken
  // ones, which are the newest by time since settledAt rises with i, and keeps the newest hundred
  // of the remaining 450.
  std::vector<JixVisualRound> all;
  for (const auto& record : history) all.push_back(JixVisualRound::from(record));
  const auto expected = JixGameVisualSnapshot::scoped(all, "PowerOfThor", std::nullopt);
  ASSERT_EQ(expected.size(), JixGameVisualSnapshot::kMaxRounds);
  EXPECT_EQ(JixGameVisualFactory::newestRsgRounds(sorted, "PowerOfThor"), expected);
  EXPECT_EQ(JixGameVisualFactory::newestRsgRounds(shuffled, "PowerOfThor"), expected);

  // With every record valid the newest hundred are the sorted tail, ties broken by serial.
  for (auto& record : history) record.after = record.before - record.cost + record.payout;
  // After the repair all 600 records are valid, so the newest hundred come from indices 500…599.
  all.clear();
  for (const auto& record : history) all.push_back(JixVisualRound::from(record));
  const auto newest = JixGameVisualSnapshot::scoped(all, "PowerOfThor", std::nullopt);
  EXPECT_EQ(JixGameVisualFactory::newestRsgRounds(sorted, "PowerOfThor"), newest);
  EXPECT_EQ(JixGameVisualFactory::newestRsgRounds(shuffled, "PowerOfThor"), newest);
}

TEST(JixGameVisualSnapshotTest, TraceRunsFromZeroInCurrencyUnits) {
  JixGameVisualSnapshot snapshot;
  // An empty snapshot has no trace, zero net and no latest round.
  EXPECT_TRUE(snapshot.trace().empty());
  EXPECT_EQ(snapshot.recentNet(), 0);
  EXPECT_EQ(snapshot.latest(), nullptr);
  snapshot.rounds = {round("1", 1, 250, 0)};
  // Amounts are held in hundredths, so a cost of 250 plots as -2.5 after the starting 0.0.
  EXPECT_EQ(snapshot.trace(), (std::vector<double>{0.0, -2.5}));
  EXPECT_EQ(snapshot.recentNet(), -250);
}

TEST(JixGameVisualSnapshotTest, PhaseTitlesAndPendingPayout) {
  using enum JixCycleVisualPhase;
  struct Case {
    const char* name;
    JixCycleVisualPhase phase;
    bool connected;
    bool ledgerReady;
    std::optional<std::int64_t> freeRemaining;
    const char* title;
    std::optional<std::string> payout;
  };
  // Only waiting with a live screen but no ledger gets its own title. A payout line appears only
  // for free games and playing, where it is pending settlement, and for review, where it awaits
  // checking.
  const Case cases[] = {
      {"waiting, nothing live", waiting, false, false, {}, "等待完整資料", {}},
      {"waiting, screen live", waiting, true, false, {}, "畫面已同步，等待紀錄連線", {}},
      {"waiting, ledger too", waiting, true, true, {}, "等待完整資料", {}},
      {"free games with a count", freeGames, true, true, 3, "免費局剩餘 3 次", "本輪派彩 待結算"},
      {"free games without a count", freeGames, true, true, {}, "免費局進行中", "本輪派彩 待結算"},
      {"playing", playing, true, true, {}, "本局進行中", "本輪派彩 待結算"},
      {"review", review, true, true, {}, "結算待核對", "本輪派彩 待核對"},
      {"recorded", recorded, true, true, {}, "完整一局已記錄", {}},
      {"offline", offline, false, false, {}, "等待重新連線", {}},
      {"unsupported", unsupported, false, false, {}, "目前版本待支援", {}},
      {"ready", ready, true, true, {}, "已連線，等待開始", {}},
  };
  for (const auto& c : cases) {
    JixGameVisualSnapshot snapshot;
    snapshot.phase = c.phase;
    snapshot.connected = c.connected;
    snapshot.ledgerReady = c.ledgerReady;
    snapshot.freeRemaining = c.freeRemaining;
    EXPECT_EQ(snapshot.phaseTitle(), c.title) << c.name;
    EXPECT_EQ(snapshot.pendingPayoutText(), c.payout) << c.name;
  }
}

TEST(JixGameVisualSnapshotTest, PhaseRawValuesRoundTripAndStepsFollowTheStrip) {
  using enum JixCycleVisualPhase;
  // All eight phases survive a round trip through their raw value.
  for (auto phase : {waiting, ready, playing, freeGames, review, recorded, offline, unsupported}) {
    EXPECT_EQ(JixCycleVisualPhases::fromRawValue(JixCycleVisualPhases::rawValue(phase)), phase);
  }
  // Raw values are matched exactly, so the capitalised "Review" is not recognised.
  EXPECT_EQ(JixCycleVisualPhases::fromRawValue("Review"), std::nullopt);
  EXPECT_EQ(JixCycleVisualPhases::step(playing), 1);
  EXPECT_EQ(JixCycleVisualPhases::step(review), 2);
  // The strip steps are playing 1, review 2 and recorded 3.
  EXPECT_EQ(JixCycleVisualPhases::step(recorded), 3);
}

TEST(JixGameVisualSnapshotTest, MatchingAnotherOrNoDetectedGameGivesTheWaitingSnapshot) {
  JixGameVisualSnapshot live;
  live.game = "golden-seth";
  live.title = "戰神賽特 2";
  live.connected = true;
  live.phase = JixCycleVisualPhase::recorded;
  live.rounds = {round("1", 1)};
  // When the detected game is the snapshot's own, the snapshot comes back unchanged.
  EXPECT_EQ(live.matchingDetectedGame("golden-seth"), live);
  for (const std::optional<std::string>& detected :
       {std::optional<std::string>{"sl2602"}, std::optional<std::string>{}}) {
    // Any other game, or none, gives a waiting snapshot that carries the detected value, the
    // waiting title, no connection and no rounds.
    const auto waiting = live.matchingDetectedGame(detected);
    EXPECT_EQ(waiting.game, detected);
    EXPECT_EQ(waiting.title, "等待遊戲");
    EXPECT_FALSE(waiting.connected);
    EXPECT_EQ(waiting.phase, JixCycleVisualPhase::waiting);
    EXPECT_TRUE(waiting.rounds.empty());
  }
}

}  // namespace
}  // namespace jix::slots
