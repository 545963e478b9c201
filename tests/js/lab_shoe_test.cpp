// The imitation tables' shoe (tests/fixtures/sites/lib/shoe.js) under node: the lab's tables show
// what it deals, so its hands must follow the game's drawing rules and a shoe must hold exactly
// eight decks from the first card to the cut card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/node_runner.hpp"
#include "support/site_fixtures.hpp"

namespace jix::test {
namespace {

// Runs `program` after the shoe script and returns what it printed.
std::string runWithShoe(const std::string& program) {
  std::string diagnostics;
  const auto output =
      runNode(sitePage("lib/random.js") + "\n" + sitePage("lib/shoe.js") + "\n" + program, &diagnostics);
  EXPECT_TRUE(output) << diagnostics;
  return output.value_or("");
}

struct HandCase {
  const char* name;
  std::vector<int> ranks;  // in dealing order: player, banker, player, banker, then any third cards
  const char* expected;    // "<player cards>/<banker cards> <player points>:<banker points> <winner>"
};

TEST(LabShoeNode, HandsFollowTheDrawingRules) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  const std::vector<HandCase> cases{
      {"player natural nine against with a king against five", {9, 2, 13, 3}, "2/2 9:5 P"},
      {"banker natural eight stops the player drawing on six", {2, 8, 4, 10}, "2/2 6:8 B"},
      {"two naturals of eight tie", {8, 8, 10, 13}, "2/2 8:8 T"},
      {"banker natural nine stops the player drawing on two", {1, 4, 1, 5}, "2/2 2:9 B"},
      {"player stands on six, banker draws on five", {3, 2, 3, 3, 1}, "2/3 6:6 T"},
      {"player stands on seven, banker stands on six", {3, 3, 4, 3}, "2/2 7:6 P"},
      {"banker two draws on a player third eight", {10, 1, 10, 1, 8, 7}, "3/3 8:9 B"},
      {"banker three stands on a player third eight", {2, 1, 3, 2, 8}, "3/2 3:3 T"},
      {"banker three draws on a player third nine", {2, 1, 3, 2, 9, 4}, "3/3 4:7 B"},
      {"banker four stands on a player third ace", {10, 2, 10, 2, 1}, "3/2 1:4 B"},
      {"banker four draws on a player third two", {10, 2, 10, 2, 2, 5}, "3/3 2:9 B"},
      {"banker five stands on a player third three", {10, 2, 10, 3, 3}, "3/2 3:5 B"},
      {"banker five draws on a player third four", {10, 2, 10, 3, 4, 10}, "3/3 4:5 B"},
      {"banker six stands on a player third five", {1, 3, 2, 3, 5}, "3/2 8:6 P"},
      {"banker six draws on a player third six", {1, 3, 2, 3, 6, 10}, "3/3 9:6 P"},
      {"banker seven stands whatever the player drew", {10, 3, 10, 4, 9}, "3/2 9:7 P"},
  };
  std::string program = "const rows = [";
  for (const auto& row : cases) {
    program += "[";
    for (const int rank : row.ranks) program += std::to_string(rank) + ",";
    program += "],";
  }
  // Every card of a row must be drawn, and no more: a rule that draws one card too few or too many
  // shows as a count, not only as points.
  program += R"JS(];
for (const ranks of rows) {
  let next = 0;
  const hand = LabShoe.playHand(() => {
    if (next >= ranks.length) throw new Error('drew past the row');
    return {suit: 'S', rank: ranks[next++]};
  });
  const used = next === ranks.length ? '' : ' unused ' + (ranks.length - next);
  console.log(`${hand.player.length}/${hand.banker.length} ${hand.playerPoint}:${hand.bankerPoint} ${hand.winner}${used}`);
}
)JS";
  const std::string output = runWithShoe(program);
  std::size_t start = 0;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const std::size_t end = output.find('\n', start);
    ASSERT_NE(end, std::string::npos) << output;
    EXPECT_EQ(output.substr(start, end - start), row.expected);
    start = end + 1;
  }
}

// Each shoe, dealt to its cut card, holds every card of eight decks once per deck: the burnt and
// dealt cards plus the cards left make 416, no card shows more than eight times, the cut card is
// near the end, and the same seed deals the same shoe.
TEST(LabShoeNode, AShoeDealtToTheCutCardConservesItsEightDecks) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  const std::string output = runWithShoe(R"JS(
const deal = (seed) => {
  const shoe = LabShoe.create({seed});
  const seen = [...shoe.burnt];
  const winners = [];
  let before = shoe.position;
  while (!shoe.finished) {
    before = shoe.position;
    const hand = shoe.deal();
    seen.push(...hand.player, ...hand.banker);
    winners.push(hand.winner);
  }
  return {shoe, seen, winners: winners.join(''), lastStart: before};
};
const faults = [];
for (const seed of [1, 2, 77, 4294967295]) {
  const {shoe, seen, winners, lastStart} = deal(seed);
  if (seen.length !== shoe.position) faults.push(`${seed}: ${seen.length} cards seen at ${shoe.position}`);
  if (shoe.position + shoe.remaining !== LabShoe.CARDS) faults.push(`${seed}: ${shoe.remaining} left`);
  const counts = new Map();
  for (const card of seen) counts.set(card.suit + card.rank, (counts.get(card.suit + card.rank) ?? 0) + 1);
  for (const [card, count] of counts) if (count > 8) faults.push(`${seed}: ${card} ${count} times`);
  if (!(lastStart < shoe.cut && shoe.position >= shoe.cut)) faults.push(`${seed}: stopped at ${shoe.position}`);
  if (shoe.remaining < 35 || shoe.remaining > 70) faults.push(`${seed}: cut with ${shoe.remaining} left`);
  if (deal(seed).winners !== winners) faults.push(`${seed}: dealt differently the second time`);
  let thrown = false;
  try { shoe.deal(); } catch (error) { thrown = true; }
  if (!thrown) faults.push(`${seed}: dealt past the cut card`);
}
if (deal(1).winners === deal(2).winners) faults.push('two seeds dealt the same shoe');
console.log(LabShoe.CARDS, faults.join('; ') || 'none');
)JS");
  EXPECT_EQ(output, "416 none\n");
}

}  // namespace
}  // namespace jix::test
