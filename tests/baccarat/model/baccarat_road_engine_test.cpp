/*
 * Checks the patterns `matches` finds at the end of a road: which patterns, their order, lengths,
 * next sides and evidence. Only the exact tokens "banker", "player" and "tie" count, ties are
 * skipped, and any other token at the end hides the pattern before it.
 */
#include "baccarat/model/baccarat_road_engine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jix::baccarat {
namespace {

using Road = std::vector<std::string>;

// Builds a road of `count` copies of one side.
Road repeat(const std::string& side, int count) { return Road(static_cast<std::size_t>(count), side); }

Road concat(std::initializer_list<Road> parts) {
  Road road;
  for (const auto& part : parts) {
    road.insert(road.end(), part.begin(), part.end());
  }
  return road;
}

struct Expected {
  BaccaratRoadFilter pattern;
  std::int64_t length;
  std::string nextSide;
};

struct Case {
  std::string name;
  Road road;
  std::vector<Expected> matches;
};

TEST(BaccaratRoadEngine, FindsThePatternsAtTheEndOfARoad) {
  // A dragon needs a run of at least 3 and reports the run length. A single jump needs at least 4
  // alternating results and points to the side opposite the last one. A double jump counts runs of
  // two, including an open last pair, and points to the side that continues the pattern. A run of
  // three breaks it.
  const auto B = BaccaratRoadFilter::dragon;
  const auto S = BaccaratRoadFilter::singleJump;
  const auto D = BaccaratRoadFilter::doubleJump;
  const auto BH = BaccaratRoadFilter::bankerHeavy;
  const auto PH = BaccaratRoadFilter::playerHeavy;
  // The heavy patterns count the last ten non-tie results and need at least 7 of one side, for
  // example 8 bankers in the last ten of the 15-result mixed road. A road of only nine results
  // gives no heavy pattern. Shape patterns are listed before heavy ones.
  const std::vector<Case> cases{
      {"empty road", {}, {}},
      {"ties only", {"tie", "tie"}, {}},
      {"an unknown token hides a dragon", {"banker", "banker", "banker", "b"}, {}},
      {"an empty token hides a dragon", {"banker", "banker", "banker", ""}, {}},
      {"another letter case hides a dragon", {"banker", "banker", "banker", "Banker"}, {}},
      {"ties are invisible", {"banker", "tie", "banker", "banker"}, {{B, 3, "banker"}}},
      {"fifteen bankers", repeat("banker", 15), {{B, 15, "banker"}, {BH, 10, "banker"}}},
      {"nine bankers need ten for heavy", repeat("banker", 9), {{B, 9, "banker"}}},
      {"single jump of four", {"player", "banker", "player", "banker"}, {{S, 4, "player"}}},
      {"three alternating give nothing", {"banker", "player", "banker"}, {}},
      {"double jump with the pair complete", {"banker", "banker", "player", "player"}, {{D, 4, "banker"}}},
      {"double jump with the pair open", {"banker", "banker", "player", "player", "banker"}, {{D, 5, "banker"}}},
      {"run 1 of three breaks a double jump", {"player", "player", "player", "banker", "banker"}, {}},
      {"seven bankers of ten",
       concat({{"banker", "banker", "banker"}, repeat("player", 3), repeat("banker", 4)}),
       {{B, 4, "banker"}, {BH, 7, "banker"}}},
      {"three bankers of ten", concat({repeat("banker", 2), repeat("player", 7), {"banker"}}), {{PH, 7, "player"}}},
      {"four bankers of ten", concat({repeat("banker", 3), repeat("player", 6), {"banker"}}), {}},
      {"six bankers of ten", concat({repeat("banker", 5), repeat("player", 4), {"banker"}}), {}},
      {"a short shape goes before a longer heavy pattern",
       concat({repeat("player", 5), repeat("banker", 7), {"player", "banker", "player"}}),
       {{S, 4, "banker"}, {BH, 8, "banker"}}},
  };
  for (const auto& c : cases) {
    const auto found = BaccaratRoadEngine::matches(c.road);
    ASSERT_EQ(found.size(), c.matches.size()) << c.name;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].pattern, c.matches[i].pattern) << c.name;
      EXPECT_EQ(found[i].length, c.matches[i].length) << c.name;
      EXPECT_EQ(found[i].nextSide, c.matches[i].nextSide) << c.name;
    }
  }
}

// Evidence drops ties. With a run of 15 bankers, the dragon keeps the latest 12 and the heavy
// pattern keeps 10.
TEST(BaccaratRoadEngine, EvidenceIsTheLatestResultsWithoutTies) {
  const auto dragon = BaccaratRoadEngine::matches({"banker", "tie", "banker", "banker"});
  ASSERT_EQ(dragon.size(), 1u);
  EXPECT_EQ(dragon[0].evidence, repeat("banker", 3));

  const auto long_ = BaccaratRoadEngine::matches(concat({{"player"}, repeat("banker", 15)}));
  ASSERT_EQ(long_.size(), 2u);
  EXPECT_EQ(long_[0].evidence, repeat("banker", 12));
  EXPECT_EQ(long_[1].evidence, repeat("banker", 10));

  Road alternating;
  for (int i = 0; i < 14; ++i) {
    alternating.push_back(i % 2 == 0 ? "banker" : "player");
  }
  // Fourteen alternating results give a length of 14 but 12 pieces of evidence. Those are the
  // results from index 2 on, so the evidence starts with "banker".
  const auto jump = BaccaratRoadEngine::matches(alternating);
  ASSERT_FALSE(jump.empty());
  EXPECT_EQ(jump[0].pattern, BaccaratRoadFilter::singleJump);
  EXPECT_EQ(jump[0].length, 14);
  EXPECT_EQ(jump[0].evidence.size(), 12u);
  EXPECT_EQ(jump[0].evidence.front(), "banker");
}

}  // namespace
}  // namespace jix::baccarat
