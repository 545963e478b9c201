/*
 * Tests BaccaratMath: exact turns a shoe, given as thirteen per-rank counts from ace to king, into
 * the odds of every outcome and refuses counts it cannot use, while points, bankerDraws and legal
 * apply the hand rules. exact is checked against fixed eight-deck figures, two shoes whose deal is
 * forced, and a card-by-card enumeration on random shoes.
 */
#include "baccarat/model/baccarat_math.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "support/baccarat_card_enumeration.hpp"

namespace jix::baccarat {
namespace {

// Eight decks hold 32 cards of each of the 13 ranks, 8 decks times 4 suits.
std::vector<int> fullShoe() { return std::vector<int>(13, 32); }

TEST(BaccaratMath, FullShoeGivesTheEightDeckReferenceOdds) {
  const auto odds = BaccaratMath::exact(fullShoe());
  ASSERT_TRUE(odds);
  EXPECT_NEAR(odds->banker, 0.45859742, 1e-8);
  EXPECT_NEAR(odds->player, 0.44624661, 1e-8);
  EXPECT_NEAR(odds->tie, 0.09515597, 1e-8);
  EXPECT_NEAR(odds->bankerPair, 0.07469880, 1e-8);
  EXPECT_NEAR(odds->playerPair, 0.07469880, 1e-8);
  EXPECT_NEAR(odds->small, 0.37886849, 1e-8);
  EXPECT_NEAR(odds->big, 0.62113151, 1e-8);
  EXPECT_NEAR(odds->bankerSixTwo, 0.03724672, 1e-8);
  EXPECT_NEAR(odds->bankerSixThree, 0.01661700, 1e-8);
  // Worked check: 0.45859742 × 0.95 − 0.44624661 = −0.01057906, so a tie returns the banker stake
  // and drops out of the sum.
  EXPECT_NEAR(odds->bankerCommission5EV(), -0.01057906, 1e-8);
  EXPECT_NEAR(odds->playerEV(), -0.01235081, 1e-8);
  EXPECT_NEAR(odds->tiePays8EV(), -0.14359629, 1e-8);
}

// With only aces each side holds 2 after two cards, so the player draws a third ace to 3 and the
// banker on 2 draws too: 3 against 3 with six cards dealt, hence tie, both pairs and big.
TEST(BaccaratMath, SixAcesAlwaysTieWithBothPairsAfterSixCards) {
  std::vector<int> aces(13, 0);
  aces[0] = 6;
  const auto odds = BaccaratMath::exact(aces);
  ASSERT_TRUE(odds);
  EXPECT_EQ(*odds, (BaccaratOdds{.banker = 0,
                                 .player = 0,
                                 .tie = 1,
                                 .bankerPair = 1,
                                 .playerPair = 1,
                                 .small = 0,
                                 .big = 1,
                                 .bankerSixTwo = 0,
                                 .bankerSixThree = 0}));
}

// Two nines make 18, which counts 8, a natural on both sides, so nobody draws and only four cards
// are dealt, hence small.
TEST(BaccaratMath, SixNinesAreTwoNaturalEightsThatTie) {
  std::vector<int> nines(13, 0);
  nines[8] = 6;
  const auto odds = BaccaratMath::exact(nines);
  ASSERT_TRUE(odds);
  EXPECT_EQ(*odds, (BaccaratOdds{.banker = 0,
                                 .player = 0,
                                 .tie = 1,
                                 .bankerPair = 1,
                                 .playerPair = 1,
                                 .small = 1,
                                 .big = 0,
                                 .bankerSixTwo = 0,
                                 .bankerSixThree = 0}));
}

// Five cards in all is refused while the six cards above are accepted; so are a rank above the 32
// a full shoe holds, a negative count, and any length other than 13.
TEST(BaccaratMath, RefusesRemaindersOutOfRange) {
  struct Case {
    std::string name;
    std::vector<int> remaining;
  };
  std::vector<int> five(13, 0);
  five[3] = 5;
  std::vector<int> overfull = fullShoe();
  overfull[12] = 33;
  std::vector<int> negative = fullShoe();
  negative[0] = -1;
  const std::vector<Case> cases{
      {"five cards in all", five},
      {"a count of 33", overfull},
      {"a negative count", negative},
      {"twelve entries", std::vector<int>(12, 32)},
      {"fourteen entries", std::vector<int>(14, 8)},
      {"no entries", {}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(BaccaratMath::exact(c.remaining)) << c.name;
  }
}

// Each of the nine fields must agree to 1e-10, two orders tighter than the fixed figures above.
void expectSameOdds(const BaccaratOdds& fast, const BaccaratOdds& reference, const std::string& name) {
  constexpr double kTolerance = 1e-10;
  EXPECT_NEAR(fast.banker, reference.banker, kTolerance) << name;
  EXPECT_NEAR(fast.player, reference.player, kTolerance) << name;
  EXPECT_NEAR(fast.tie, reference.tie, kTolerance) << name;
  EXPECT_NEAR(fast.bankerPair, reference.bankerPair, kTolerance) << name;
  EXPECT_NEAR(fast.playerPair, reference.playerPair, kTolerance) << name;
  EXPECT_NEAR(fast.small, reference.small, kTolerance) << name;
  EXPECT_NEAR(fast.big, reference.big, kTolerance) << name;
  EXPECT_NEAR(fast.bankerSixTwo, reference.bankerSixTwo, kTolerance) << name;
  EXPECT_NEAR(fast.bankerSixThree, reference.bankerSixThree, kTolerance) << name;
}

std::string describe(const std::vector<int>& counts) {
  std::string text;
  for (const int c : counts) {
    text += std::to_string(c) + " ";
  }
  return text;
}

// A fixed seed keeps the random shoes the same on every run, so a failure repeats.
TEST(BaccaratMath, AgreesWithCardByCardEnumerationOnFullPartialAndDepletedShoes) {
  std::mt19937 random(20261214);
  std::vector<std::vector<int>> shoes{fullShoe()};
  // Partial shoes: every rank still present, in uneven numbers.
  std::uniform_int_distribution<int> anyCount(0, 32);
  for (int i = 0; i < 6; ++i) {
    std::vector<int> counts(13);
    for (auto& c : counts) {
      c = anyCount(random);
    }
    shoes.push_back(counts);
  }
  // Depleted shoes: few ranks and few cards, where exhausted ranks and the smallest totals matter.
  std::uniform_int_distribution<int> rank(0, 12);
  std::uniform_int_distribution<int> fewCards(6, 14);
  std::uniform_int_distribution<int> someCards(15, 60);
  for (int i = 0; i < 80; ++i) {
    std::vector<int> counts(13, 0);
    // Every fourth depleted shoe gets 15 to 60 cards, the rest 6 to 14; each card goes to a
    // uniformly drawn rank, so many ranks end at zero.
    const int cards = i % 4 == 0 ? someCards(random) : fewCards(random);
    for (int k = 0; k < cards; ++k) {
      ++counts[rank(random)];
    }
    shoes.push_back(counts);
  }
  for (const auto& shoe : shoes) {
    const auto fast = BaccaratMath::exact(shoe);
    const auto reference = test::BaccaratCardEnumeration::exact(shoe);
    ASSERT_TRUE(fast && reference) << describe(shoe);
    expectSameOdds(*fast, *reference, describe(shoe));
  }
}

// Tens and face cards count zero: 13 and 12 give 0, 9 + 9 = 18 gives 8, 5 + 6 + 10 = 11 gives 1,
// and no cards give 0.
TEST(BaccaratMath, PointsAreThePointValuesModTen) {
  EXPECT_EQ(BaccaratMath::points(std::vector<int>{13, 12}), 0);
  EXPECT_EQ(BaccaratMath::points(std::vector<int>{9, 9}), 8);
  EXPECT_EQ(BaccaratMath::points(std::vector<int>{5, 6, 10}), 1);
  EXPECT_EQ(BaccaratMath::points(std::vector<int>{}), 0);
}

// Read as rules: banker on 0 to 2 always draws, on 3 unless the player's third card is 8, on 4
// against 2 to 7, on 5 against 4 to 7, on 6 against 6 or 7, and on 7 or more stands.
TEST(BaccaratMath, BankerDrawsByTheThirdCardTable) {
  // Each row: banker's two-card points and the player's third-card values on which the banker draws.
  const std::array<std::vector<int>, 10> drawsOn{{
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
      {0, 1, 2, 3, 4, 5, 6, 7, 9},
      {2, 3, 4, 5, 6, 7},
      {4, 5, 6, 7},
      {6, 7},
      {},
      {},
      {},
  }};
  for (int banker = 0; banker < 10; ++banker) {
    for (int third = 0; third < 10; ++third) {
      const bool expected = std::find(drawsOn[banker].begin(), drawsOn[banker].end(), third) != drawsOn[banker].end();
      EXPECT_EQ(BaccaratMath::bankerDraws(banker, third), expected) << banker << " vs " << third;
    }
    // When the player drew no third card, the banker draws on 5 or less.
    EXPECT_EQ(BaccaratMath::bankerDraws(banker, std::nullopt), banker <= 5) << banker;
  }
}

// legal judges a whole finished deal: each side holds two or three cards of ranks 1 to 13, a
// two-card 8 or 9 on either side ends the round, and each third card must follow the drawing
// rules, e.g. player 2 + 3 = 5 draws an 8, so banker on 3 must stand.
TEST(BaccaratMath, LegalFollowsTheDrawingRules) {
  struct Case {
    std::string name;
    std::vector<int> player;
    std::vector<int> banker;
    bool legal;
  };
  const std::vector<Case> cases{
      {"player 7 and banker 6 both stand", {4, 3}, {10, 6}, true},
      {"player on 7 may not draw", {4, 3, 1}, {10, 6}, false},
      {"natural with a player third card", {4, 4, 1}, {1, 1}, false},
      {"natural with a banker third card", {2, 3}, {9, 10, 1}, false},
      {"two naturals stand", {9, 10}, {4, 4}, true},
      {"banker on 3 stands against a third 8", {2, 3, 8}, {2, 1}, true},
      {"banker on 3 may not draw against a third 8", {2, 3, 8}, {2, 1, 5}, false},
      {"player on 5 must draw", {2, 3}, {10, 10, 4}, false},
      {"player on 5 draws, banker on 0 draws", {2, 3, 4}, {10, 10, 4}, true},
      {"banker on 0 must draw", {2, 3, 4}, {10, 10}, false},
      {"player stands, banker on 5 draws", {3, 3}, {2, 3, 9}, true},
      {"player stands, banker on 6 stands", {3, 3}, {2, 4}, true},
      {"one card on a side", {5}, {2, 3}, false},
      {"four cards on a side", {1, 1, 1, 1}, {2, 3}, false},
      {"rank 0", {0, 5}, {2, 3}, false},
      {"rank 14", {14, 5}, {2, 3}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BaccaratMath::legal(c.player, c.banker), c.legal) << c.name;
  }
}

}  // namespace
}  // namespace jix::baccarat
