/*
 * Checks the lineage rules of JixStrategyRounds. Copies share a lineage, and the first copy to
 * append keeps it. A copy that then appends at the same position takes a new one. Dropping the
 * oldest rounds keeps absolute positions and the lineage, even across a compaction that must leave
 * a sharing copy intact.
 */
#include "strategy/store/jix_strategy_rounds.hpp"

#include <gtest/gtest.h>

#include <string>

namespace jix::strategy {
namespace {

// The id is n followed by the index, so idsIn shows order and origin.
JixStrategyRound numbered(int index) {
  return {"n" + std::to_string(index), "s", index, index, 1, 0, std::nullopt, std::nullopt, false};
}

std::string idsIn(const JixStrategyRounds& rounds) {
  std::string ids;
  for (const auto& round : rounds) ids += round.id + " ";
  return ids;
}

TEST(JixStrategyRoundsTest, ACopyThatFellBehindTakesANewLineageWhenItAppends) {
  JixStrategyRounds leader{numbered(0), numbered(1)};
  // Never appends, so it shows the leader's append did not reach the rounds it shares.
  const JixStrategyRounds snapshot = leader;
  JixStrategyRounds behind = leader;
  leader.push_back(numbered(2));
  EXPECT_EQ(leader.lineage(), snapshot.lineage()) << "the first to append goes on in the lineage";
  EXPECT_EQ(idsIn(snapshot), "n0 n1 ");

  behind.push_back(numbered(9));
  EXPECT_NE(behind.lineage(), leader.lineage()) << "position 2 holds another round now";
  EXPECT_EQ(idsIn(behind), "n0 n1 n9 ");
  EXPECT_EQ(idsIn(leader), "n0 n1 n2 ");
}

TEST(JixStrategyRoundsTest, DroppingTheOldestKeepsPositionsAcrossACompaction) {
  JixStrategyRounds rounds;
  for (int i = 0; i < 3'000; ++i) rounds.push_back(numbered(i));
  const JixStrategyRounds before = rounds;  // shares the storage, so a compaction must copy
  rounds.dropFront(2'000);
  EXPECT_EQ(rounds.lineage(), before.lineage());
  // Positions stay absolute: after dropping 2000 the front is n2000 at position 2000.
  EXPECT_EQ(rounds.firstPosition(), 2'000U);
  EXPECT_EQ(rounds.front().id, "n2000");
  EXPECT_EQ(rounds.size(), 1'000U);
  rounds.push_back(numbered(3'000));
  EXPECT_EQ(rounds.lineage(), before.lineage());
  // The shared copy still sees all 3000 rounds, so compaction did not alter storage it shares.
  EXPECT_EQ(before.size(), 3'000U);
  EXPECT_EQ(before.back().id, "n2999");

  // The list left behind may not append under the lineage its compacted copy carries on.
  JixStrategyRounds old = before;
  // old ends at n2999 where rounds already continues with n3000, so appending n7 there must leave
  // the lineage.
  old.push_back(numbered(7));
  EXPECT_NE(old.lineage(), rounds.lineage());
  EXPECT_EQ(old.back().id, "n7");
}

}  // namespace
}  // namespace jix::strategy
