/*
 * Checks how `BaccaratCardFace::make` splits a card code into a suit letter and a rank number. It
 * checks how ranks 1, 11 and 13 become letters and how a missing or unreadable rank becomes 0. It
 * also checks that an unknown suit letter becomes "?", and that only H and D are red.
 */
#include "baccarat/panels/baccarat_panel_parts.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

TEST(BaccaratPanelPartsTest, ACardFaceShowsItsRankOverItsSuitInTheSuitsInk) {
  struct Case {
    const char* code;
    const char* rank;
    const char* suit;
    bool red;
  };
  // The number 14 passes through as digits, a code with no number or a non-number gives rank 0,
  // and an unknown or missing suit letter gives "?" in black.
  const Case cases[] = {
      {"H1", "A", "♥", true},    {"D10", "10", "♦", true}, {"S11", "J", "♠", false},
      {"C13", "K", "♣", false},  {"C", "0", "♣", false},   {"Dx", "0", "♦", true},
      {"S14", "14", "♠", false}, {"X5", "5", "?", false},  {"", "0", "?", false},
  };
  for (const Case& c : cases) {
    const BaccaratCardFace face = BaccaratCardFace::make(c.code);
    EXPECT_EQ(face.rank, c.rank) << c.code;
    EXPECT_EQ(face.suit, c.suit) << c.code;
    EXPECT_EQ(face.red, c.red) << c.code;
  }
}

}  // namespace
}  // namespace jix::baccarat
