/*
 * Checks T9ShoeForecast. The advised side and its expected return are recomputed from the banker
 * and player odds unless they are stored. The paper return and Brier score exist only once a
 * result is set. JSON round trips leave the advice keys out when they are unset.
 */
#include "baccarat/model/t9_shoe_forecast.hpp"

#include <gtest/gtest.h>

#include "baccarat/model/json_round_trip.hpp"
#include "baccarat/model/shoe_fixtures.hpp"

namespace jix::baccarat {
namespace {

// A forecast for round 1002 with a 64-character input hash and the given odds. Advice, result and
// policy are left unset.
T9ShoeForecast forecast(BaccaratOdds odds) {
  T9ShoeForecast f;
  f.roundID = "1002";
  f.inputHash = std::string(64, 'a');
  f.odds = odds;
  return f;
}

// Maps a winner text to a fixture hand. Any other text gives the 3 against 3 tie with third cards.
T9BaccaratResult withWinner(const std::string& winner) {
  if (winner == "banker") return fixtures::bankerNine();
  if (winner == "player") return fixtures::playerNine();
  return {{"S10", "H13", "C3"}, {"D12", "C11", "D3"}, 3, 3, "tie"};
}

TEST(T9ShoeForecast, AdviceIsRecomputedFromOddsWhenNotStored) {
  // 0.95 b - p == p - b exactly when b = 0.4 and p = 0.39: 0.38 - 0.39 = -0.01 = 0.39 - 0.4.
  const auto equal = forecast({.banker = 0.4, .player = 0.39, .tie = 0.21});
  EXPECT_EQ(equal.side(), "banker");
  // Banker returns 0.95 × 0.40 − 0.45 = −0.07, and player returns 0.45 − 0.40 = 0.05, so player is
  // advised with an expected return of 0.05.
  const auto playerSide = forecast({.banker = 0.40, .player = 0.45, .tie = 0.15});
  EXPECT_EQ(playerSide.side(), "player");
  EXPECT_DOUBLE_EQ(playerSide.expectedReturn(), 0.05);

  // Stored advice wins over recomputation, even though these odds would advise player.
  auto stored = playerSide;
  stored.adviceSide = "banker";
  stored.adviceEV = 0.5;
  EXPECT_EQ(stored.side(), "banker");
  EXPECT_EQ(stored.expectedReturn(), 0.5);
}

TEST(T9ShoeForecast, PaperReturnAndBrierScoreOnceSettled) {
  auto bankerAdvice = forecast({.banker = 0.5, .player = 0.4, .tie = 0.1});
  auto playerAdvice = forecast({.banker = 0.4, .player = 0.5, .tie = 0.1});
  EXPECT_FALSE(bankerAdvice.paperReturn());
  EXPECT_FALSE(bankerAdvice.brierScore());

  // On a tie both advices return 0.0, so the stake comes back. The Brier score adds the squared
  // errors over banker, player and tie: 0.5², 0.4² and (1 − 0.1)².
  bankerAdvice.result = withWinner("tie");
  playerAdvice.result = withWinner("tie");
  EXPECT_EQ(bankerAdvice.paperReturn(), 0.0);
  EXPECT_EQ(playerAdvice.paperReturn(), 0.0);
  EXPECT_DOUBLE_EQ(*bankerAdvice.brierScore(), 0.5 * 0.5 + 0.4 * 0.4 + 0.9 * 0.9);

  bankerAdvice.result = withWinner("banker");
  playerAdvice.result = withWinner("banker");
  // A banker win pays banker advice 0.95 after commission and costs player advice its stake of 1.
  // A player win pays player advice 1.
  EXPECT_EQ(bankerAdvice.paperReturn(), 0.95);
  EXPECT_EQ(playerAdvice.paperReturn(), -1.0);
  playerAdvice.result = withWinner("player");
  EXPECT_EQ(playerAdvice.paperReturn(), 1.0);
}

TEST(T9ShoeForecast, JsonKeepsOptionalAdviceOptional) {
  auto f = forecast({.banker = 0.4, .player = 0.5, .tie = 0.1, .small = 0.3, .big = 0.7});
  f.knownRounds = 3;
  f.knownCards = 14;
  f.lockedAt = 99;
  EXPECT_EQ(fixtures::roundTrip(f), f);
  // With no advice set, the adviceSide key is left out of the JSON entirely.
  EXPECT_EQ(f.toJson().dump().find("adviceSide"), std::string::npos);
  f.result = withWinner("player");
  f.adviceSide = "player";
  f.adviceEV = 0.1;
  f.policy = T9ShoeForecast::kPolicy;
  EXPECT_EQ(fixtures::roundTrip(f), f);
}

}  // namespace
}  // namespace jix::baccarat
