/*
 * Checks T9BaccaratResult::valid, which accepts a hand only when every card code is well formed,
 * each side holds two or three cards, the points match the cards, the card count follows the
 * drawing rules, and the winner matches the points. Also checks winnerTitle, which maps the winner
 * text to a display title.
 */
#include "baccarat/model/t9_baccarat_result.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jix::baccarat {
namespace {

// S9 plus H10 makes 9 and D5 plus C2 makes 7, a two-card natural for the player. Each variant
// below changes one thing, so one fault is isolated per case.
T9BaccaratResult playerNineOverSeven() { return {{"S9", "H10"}, {"D5", "C2"}, 9, 7, "player"}; }

TEST(T9BaccaratResult, ValidOnlyWhenCardsPointsAndWinnerAgree) {
  struct Case {
    std::string name;
    T9BaccaratResult result;
    bool valid;
  };
  auto withWinner = playerNineOverSeven();
  withWinner.winner = "banker";
  auto withPoints = playerNineOverSeven();
  withPoints.playerPoints = 8;
  auto withThird = playerNineOverSeven();
  withThird.playerCards.push_back("C1");
  auto oneCard = playerNineOverSeven();
  oneCard.bankerCards = {"D5"};
  auto fourCards = playerNineOverSeven();
  fourCards.bankerCards = {"D1", "D1", "D1", "D1"};
  // The last three cases show that ranks 10 to 13 count as zero. S10 plus H13 is 0, so a player
  // win over 7 is wrong. Two zero hands must draw, so the two-card tie is refused, while the same
  // hands with a third card each (3 against 3) pass.
  const std::vector<Case> cases{
      {"player 9 over banker 7", playerNineOverSeven(), true},
      {"wrong winner", withWinner, false},
      {"wrong points", withPoints, false},
      {"a third card after a natural", withThird, false},
      {"one card on a side", oneCard, false},
      {"four cards on a side", fourCards, false},
      {"S10 and H13 are codes", {{"S10", "H13"}, {"D5", "C2"}, 0, 7, "player"}, false},
      {"a tie of face cards", {{"S10", "H13"}, {"D12", "C11"}, 0, 0, "tie"}, false},
      {"a tie after third cards", {{"S10", "H13", "C3"}, {"D12", "C11", "D3"}, 3, 3, "tie"}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.valid(), c.valid) << c.name;
  }
}

TEST(T9BaccaratResult, OneMalformedCardCodeSpoilsTheResult) {
  // Each code replaces one valid banker card, so a single bad card is enough to fail. Ranks are 1
  // to 13 without a leading zero, suits are upper case letters from a fixed set, and no padding or
  // letters inside the rank are accepted.
  for (const std::string code : {"S0", "S14", "s5", "C05", "X5", " S5", "S5 ", "", "S", "S1O"}) {
    auto result = playerNineOverSeven();
    result.bankerCards[1] = code;
    EXPECT_FALSE(result.valid()) << "'" << code << "'";
  }
}

// Winner matching is exact: only lower-case player and banker get their own titles, and Banker
// with a capital falls to the third title.
TEST(T9BaccaratResult, WinnerTitleIsTieForAnyUnknownText) {
  auto result = playerNineOverSeven();
  EXPECT_EQ(result.winnerTitle(), "閒");
  result.winner = "banker";
  EXPECT_EQ(result.winnerTitle(), "莊");
  result.winner = "Banker";
  EXPECT_EQ(result.winnerTitle(), "和");
}

}  // namespace
}  // namespace jix::baccarat
