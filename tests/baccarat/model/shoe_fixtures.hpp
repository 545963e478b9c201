#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "baccarat/model/baccarat_math.hpp"
#include "baccarat/model/t9_baccarat_result.hpp"
#include "baccarat/model/t9_shoe_ledger.hpp"
#include "baccarat/model/t9_shoe_row.hpp"

// Shoes, hands and ledgers for the shoe tests.
namespace jix::baccarat::fixtures {

// The 416 card codes of an eight-deck shoe in a seeded random order.
inline std::vector<std::string> shuffledShoe(unsigned seed) {
  std::vector<std::string> cards;
  for (int deck = 0; deck < 8; ++deck) {
    for (const char* suit : {"C", "D", "H", "S"}) {
      for (int rank = 1; rank <= 13; ++rank) {
        cards.push_back(suit + std::to_string(rank));
      }
    }
  }
  std::mt19937 random(seed);
  std::shuffle(cards.begin(), cards.end(), random);
  return cards;
}

// Deals one hand by the drawing rules from the end of `shoe`.
inline T9BaccaratResult deal(std::vector<std::string>& shoe) {
  const auto take = [&shoe] {
    std::string card = shoe.back();
    shoe.pop_back();
    return card;
  };
  const auto value = [](const std::string& code) { return BaccaratMath::pointValue(std::stoi(code.substr(1))); };
  const auto points = [&](const std::vector<std::string>& cards) {
    int sum = 0;
    for (const auto& c : cards) sum += value(c);
    return sum % 10;
  };
  T9BaccaratResult result;
  result.playerCards = {take()};
  result.bankerCards = {take()};
  result.playerCards.push_back(take());
  result.bankerCards.push_back(take());
  const int player = points(result.playerCards);
  const int banker = points(result.bankerCards);
  if (player < 8 && banker < 8) {
    std::optional<int> third;
    if (player <= 5) {
      result.playerCards.push_back(take());
      third = value(result.playerCards.back());
    }
    if (BaccaratMath::bankerDraws(banker, third)) {
      result.bankerCards.push_back(take());
    }
  }
  result.playerPoints = points(result.playerCards);
  result.bankerPoints = points(result.bankerCards);
  result.winner = result.playerPoints > result.bankerPoints   ? "player"
                  : result.bankerPoints > result.playerPoints ? "banker"
                                                              : "tie";
  return result;
}

// Player 9 against banker 7.
inline T9BaccaratResult playerNine() { return {{"H9", "S10"}, {"D7", "C13"}, 9, 7, "player"}; }
// Player 7 against banker 6, both standing.
inline T9BaccaratResult playerSeven() { return {{"C5", "H2"}, {"D3", "S3"}, 7, 6, "player"}; }
// A banker natural 9 against player 3.
inline T9BaccaratResult bankerNine() { return {{"C1", "D2"}, {"S4", "H5"}, 3, 9, "banker"}; }

inline T9ShoeRow row(std::int64_t index, std::string round, T9BaccaratResult result) {
  return {index, std::move(round), std::move(result)};
}

// `count` dealt rounds with round identifiers from `firstRound`, as consecutive rows from 0.
inline std::vector<T9ShoeRow> dealtRows(int count, unsigned seed = 7, long long firstRound = 1001) {
  auto shoe = shuffledShoe(seed);
  std::vector<T9ShoeRow> rows;
  for (int i = 0; i < count; ++i) {
    rows.push_back(row(i, std::to_string(firstRound + i), deal(shoe)));
  }
  return rows;
}

inline std::vector<std::string> roadOf(const std::vector<T9ShoeRow>& rows) {
  std::vector<std::string> road;
  for (const auto& r : rows) road.push_back(r.result.winner);
  return road;
}

// A ledger holding `rows` as a complete shoe in betting-open status for the next round.
inline T9ShoeLedger completeLedger(const std::vector<T9ShoeRow>& rows, std::int64_t updatedAt = 1'000) {
  auto ledger = T9ShoeLedger::started(7, "gen-00001");
  ledger.anchor = rows.empty() ? std::nullopt : std::optional<std::string>(rows.front().roundId);
  ledger.road = roadOf(rows);
  ledger.rows = rows;
  ledger.roundID = std::to_string(1001 + static_cast<long long>(rows.size()));
  ledger.status = 101;
  ledger.updatedAt = updatedAt;
  return ledger;
}

}  // namespace jix::baccarat::fixtures
