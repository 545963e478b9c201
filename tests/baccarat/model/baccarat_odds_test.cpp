/*
 * Checks that toJson writes the nine fields as keys in declaration order, that fromJson reads them
 * back to an equal value, and that a missing key or a number given as a string throws DecodeError.
 */
#include "baccarat/model/baccarat_odds.hpp"

#include <gtest/gtest.h>

#include "platform/json.hpp"

namespace jix::baccarat {
namespace {

TEST(BaccaratOdds, JsonHasTheNineKeysInFieldOrderAndAllAreRequired) {
  const BaccaratOdds odds{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
  const std::string text = odds.toJson().dump();
  EXPECT_EQ(text, R"({"banker":0.1,"player":0.2,"tie":0.3,"bankerPair":0.4,"playerPair":0.5,"small":0.6,"big":0.7,)"
                  R"("bankerSixTwo":0.8,"bankerSixThree":0.9})");
  const auto parsed = platform::json::parse(text, 1'000);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(BaccaratOdds::fromJson(*parsed), odds);

  auto missing = *parsed;
  missing.erase("bankerSixThree");
  EXPECT_THROW((void)BaccaratOdds::fromJson(missing), platform::json::DecodeError);
  auto wrongType = *parsed;
  wrongType["tie"] = "0.3";
  EXPECT_THROW((void)BaccaratOdds::fromJson(wrongType), platform::json::DecodeError);
}

// Banker pays 0.95 and ties push: 0.5 × 0.95 − 0.4 = 0.075; player 0.4 − 0.5 = −0.1; tie pays 8,
// so 0.1 × 8 − 0.9 = −0.1.
TEST(BaccaratOdds, ExpectedValuesFollowThePayouts) {
  const BaccaratOdds odds{.banker = 0.5, .player = 0.4, .tie = 0.1};
  EXPECT_DOUBLE_EQ(odds.bankerCommission5EV(), 0.075);
  EXPECT_DOUBLE_EQ(odds.playerEV(), -0.1);
  EXPECT_DOUBLE_EQ(odds.tiePays8EV(), -0.1);
}

}  // namespace
}  // namespace jix::baccarat
