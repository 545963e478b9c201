/*
 * Checks how the guide history model counts hint entries and lists them alongside manual ladder
 * bets. Entries sit on table 7 with a banker hint, so the winner alone decides each count. Bets
 * are player bets of 10.50, placed by their confirmation time and run order.
 */
#include "baccarat/pages/baccarat_guide_history_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jix::baccarat {
namespace {

BaccaratGuideEntry entry(std::int64_t round, std::optional<std::string> winner, bool conflict = false) {
  BaccaratGuideEntry value;
  value.tableID = 7;
  value.roundID = std::to_string(round);
  value.strategy = "banker";
  value.side = "banker";
  value.winner = std::move(winner);
  value.conflict = conflict;
  return value;
}

JixBaccaratManualBet bet(const std::string& round, std::int64_t confirmedAt, std::int64_t level = 0) {
  JixBaccaratManualBet value;
  value.tableID = 7;
  value.roundID = round;
  value.side = "player";
  value.stakeCents = 1'050;
  value.confirmedAt = confirmedAt;
  value.level = level;
  return value;
}

// Twelve entries: rounds 1 to 8 match, 9 misses, 10 ties, 11 has no winner and 12 conflicts. Only
// rounds 12 down to 5 are listed, with ids of the form table:round.
TEST(BaccaratGuideHistoryModelTest, EveryEntryCountsOnceAndTheLatestEightAreShownNewestFirst) {
  std::vector<BaccaratGuideEntry> entries;
  for (int round = 1; round <= 8; ++round) entries.push_back(entry(round, "banker"));
  entries.push_back(entry(9, "player"));
  entries.push_back(entry(10, "tie"));
  entries.push_back(entry(11, std::nullopt));
  entries.push_back(entry(12, "banker", true));
  const BaccaratGuideHistoryState state = BaccaratGuideHistoryModel::build(entries, {}, false);
  EXPECT_EQ(state.matched, 8);
  EXPECT_EQ(state.missed, 1);
  EXPECT_EQ(state.ties, 1) << "a tie on a banker hint is no miss";
  EXPECT_EQ(state.open, 2) << "a settled but conflicting entry is still open";
  ASSERT_EQ(state.hints.size(), 8u);
  EXPECT_EQ(state.hints.front().id, "7:12");
  EXPECT_EQ(state.hints.back().id, "7:5");
  EXPECT_EQ(state.hints[0].status, "資料衝突・待核對");
  EXPECT_EQ(state.hints[0].statusColour, JixColourKey::gold);
  EXPECT_EQ(state.hints[1].status, "等待開牌核對");
  EXPECT_EQ(state.hints[1].detail, "局號 11 · 提示 莊");
  EXPECT_EQ(state.hints[1].title, "7 桌 · banker");
  EXPECT_TRUE(state.bets.empty());
}

// Rounds 1 and 3 share confirmation time 300 and round 3 sits in the later run, so round 3 is
// listed first; round 2, confirmed at 100, comes last. A stored level of 2 shows as step 3.
TEST(BaccaratGuideHistoryModelTest, BetsAreSortedStablyByConfirmationAndShownLatestFirst) {
  JixBaccaratLadderJournal ladder;
  ladder.runs.resize(2);
  ladder.runs[0].bets = {bet("1", 300, 2), bet("2", 100)};
  JixBaccaratManualBet cancelled = bet("3", 300);
  cancelled.winner = "cancelled";
  ladder.runs[1].bets = {cancelled};
  const BaccaratGuideHistoryState state = BaccaratGuideHistoryModel::build({}, ladder, true);
  EXPECT_TRUE(state.showsSaveWarning);
  EXPECT_EQ(state.open + state.matched + state.missed + state.ties, 0) << "bets never count as hints";
  ASSERT_EQ(state.bets.size(), 3u);
  EXPECT_EQ(state.bets[0].id, "7:3") << "of two bets at the same time the later run's comes first";
  EXPECT_EQ(state.bets[0].detail, "局號 3 · 本局取消・階數保持");
  EXPECT_EQ(state.bets[1].title, "7 桌 · 第 3 階 · 閒 10.50");
  EXPECT_EQ(state.bets[1].detail, "局號 1 · 等待結果");
  EXPECT_EQ(state.bets[2].id, "7:2");
}

}  // namespace
}  // namespace jix::baccarat
