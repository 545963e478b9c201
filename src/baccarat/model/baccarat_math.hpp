#pragma once

#include <array>
#include <optional>
#include <span>

#include "baccarat/model/baccarat_odds.hpp"

namespace jix::baccarat {

// Cards are handled by rank number: 1 for A, 2 to 10, 11 for J, 12 for Q, 13 for K.
inline constexpr int kRankCount = 13;
inline constexpr int kCardsPerRankInShoe = 32;  // eight decks of four suits
inline constexpr int kCardsInShoe = kRankCount * kCardsPerRankInShoe;
// One hand never uses more than six cards.
inline constexpr int kMostCardsPerHand = 6;

// The arithmetic of one baccarat hand dealt from an eight-deck shoe. Pure and thread-safe.
struct BaccaratMath {
  BaccaratMath() = delete;

  // The point value of a rank: the rank for 1 to 9, 0 for 10 to 13.
  [[nodiscard]] static constexpr int pointValue(int rank) { return (rank < 10 ? rank : 10) % 10; }

  // The points of a hand of rank numbers: the sum of point values mod 10 (0 for no cards).
  [[nodiscard]] static int points(std::span<const int> ranks);

  // Whether the banker takes a third card, given the banker's two-card points and the point value
  // of the player's third card, or nothing when the player stood.
  [[nodiscard]] static bool bankerDraws(int banker, std::optional<int> playerThird);

  // Whether two dealt hands (rank numbers in dealing order per side) follow the drawing rules.
  // The final points and the winner are not looked at.
  [[nodiscard]] static bool legal(std::span<const int> player, std::span<const int> banker);

  // The exact probabilities of the next hand dealt from `remaining` (13 per-rank counts, entry i
  // for rank i + 1), or nothing when the list is not 13 counts of 0 to 32 totalling 6 to 416.
  // Allocation-free; about a tenth of a millisecond for a full shoe on a desktop core.
  [[nodiscard]] static std::optional<BaccaratOdds> exact(std::span<const int> remaining);
};

}  // namespace jix::baccarat
