#include "baccarat/model/baccarat_math.hpp"

#include <array>

namespace jix::baccarat {

namespace {

constexpr int kPointValues = 10;

// Adds `weight` to the win or tie sum that the final points decide.
inline void addOutcome(BaccaratOdds& out, int playerPoints, int bankerPoints, double weight) {
  if (bankerPoints > playerPoints) {
    out.banker += weight;
  } else if (playerPoints > bankerPoints) {
    out.player += weight;
  } else {
    out.tie += weight;
  }
}

// Settles every third-card branch that follows one set of first four cards.
//
// `left` holds the cards left per point value after the first four cards, `cardsLeft` their
// total, and `weight` the probability of those four cards. Only point values matter from here on:
// the four zero-point ranks draw and score alike, and pairs were settled from the first four cards.
//
// A banker third card is counted in closed form: mapping each value j to the banker's final points
// (B + j) mod 10 turns "the banker ends above p" into a suffix sum over that mapping, so a branch
// costs a few additions instead of a loop over ten values.
inline void settleThirdCards(BaccaratOdds& out, const std::array<int, kPointValues>& left, int cardsLeft, int player,
                             int banker, double weight) {
  const bool natural = player >= 8 || banker >= 8;
  if (natural || (player >= 6 && banker >= 6)) {
    addOutcome(out, player, banker, weight);
    out.small += weight;
    return;
  }
  out.big += weight;

  // finalCount[f]: cards that would bring the banker to f points; above[f]: those reaching f or more.
  std::array<int, kPointValues> finalCount{};
  for (int value = 0; value < kPointValues; ++value) {
    finalCount[(banker + value) % kPointValues] = left[value];
  }
  std::array<int, kPointValues + 1> above{};
  for (int points = kPointValues - 1; points >= 0; --points) {
    above[points] = above[points + 1] + finalCount[points];
  }

  if (player >= 6) {
    // The player stands on 6 or 7 and the banker, below 6, draws once.
    const double perCard = weight / cardsLeft;
    const int wins = above[player + 1];
    const int ties = finalCount[player];
    out.banker += perCard * wins;
    out.tie += perCard * ties;
    out.player += perCard * (cardsLeft - wins - ties);
    return;
  }

  // The player draws. A banker 6 can only win against a player below 6 here.
  const double perPlayerCard = weight / cardsLeft;
  const double perBankerCard = perPlayerCard / (cardsLeft - 1);
  for (int third = 0; third < kPointValues; ++third) {
    const int count = left[third];
    if (count == 0) {
      continue;
    }
    const int playerFinal = (player + third) % kPointValues;
    if (!BaccaratMath::bankerDraws(banker, third)) {
      const double w = perPlayerCard * count;
      addOutcome(out, playerFinal, banker, w);
      if (banker == 6 && banker > playerFinal) {
        out.bankerSixTwo += w;
      }
      continue;
    }
    // The player's third card is no longer in the shoe: take it out of the banker's counts.
    const int takenFinal = (banker + third) % kPointValues;
    const int wins = above[playerFinal + 1] - (takenFinal > playerFinal ? 1 : 0);
    const int ties = finalCount[playerFinal] - (takenFinal == playerFinal ? 1 : 0);
    const int losses = cardsLeft - 1 - wins - ties;
    const double w = perBankerCard * count;
    out.banker += w * wins;
    out.tie += w * ties;
    out.player += w * losses;
    if (playerFinal < 6) {
      out.bankerSixThree += w * (finalCount[6] - (takenFinal == 6 ? 1 : 0));
    }
  }
}

}  // namespace

int BaccaratMath::points(std::span<const int> ranks) {
  int sum = 0;
  for (const int rank : ranks) {
    sum = (sum + pointValue(rank)) % 10;
  }
  return (sum + 10) % 10;
}

bool BaccaratMath::bankerDraws(int banker, std::optional<int> playerThird) {
  if (banker < 0 || banker > 9) {
    return false;
  }
  if (!playerThird) {
    return banker <= 5;
  }
  const int t = *playerThird;
  switch (banker) {
    case 0:
    case 1:
    case 2: return true;
    case 3: return t != 8;
    case 4: return t >= 2 && t <= 7;
    case 5: return t >= 4 && t <= 7;
    case 6: return t == 6 || t == 7;
    default: return false;
  }
}

bool BaccaratMath::legal(std::span<const int> player, std::span<const int> banker) {
  const auto sizeOk = [](std::span<const int> side) { return side.size() == 2 || side.size() == 3; };
  if (!sizeOk(player) || !sizeOk(banker)) {
    return false;
  }
  for (const auto side : {player, banker}) {
    for (const int rank : side) {
      if (rank < 1 || rank > kRankCount) {
        return false;
      }
    }
  }
  const int playerTwo = points(player.first(2));
  const int bankerTwo = points(banker.first(2));
  if (playerTwo >= 8 || bankerTwo >= 8) {
    return player.size() == 2 && banker.size() == 2;
  }
  const bool playerDrew = player.size() == 3;
  if (playerDrew != (playerTwo <= 5)) {
    return false;
  }
  const std::optional<int> playerThird = playerDrew ? std::optional<int>(pointValue(player[2])) : std::nullopt;
  return (banker.size() == 3) == bankerDraws(bankerTwo, playerThird);
}

std::optional<BaccaratOdds> BaccaratMath::exact(std::span<const int> remaining) {
  if (remaining.size() != static_cast<std::size_t>(kRankCount)) {
    return std::nullopt;
  }
  int total = 0;
  std::array<int, kPointValues> byValue{};
  double samePairs = 0;
  for (int index = 0; index < kRankCount; ++index) {
    const int count = remaining[index];
    if (count < 0 || count > kCardsPerRankInShoe) {
      return std::nullopt;
    }
    total += count;
    byValue[pointValue(index + 1)] += count;
    samePairs += static_cast<double>(count) * (count - 1);
  }
  if (total < kMostCardsPerHand || total > kCardsInShoe) {
    return std::nullopt;
  }

  BaccaratOdds out;
  // A pair is decided by the two cards of one side alone, whatever happens after: its probability
  // is that of two cards of one rank in the first and third (or second and fourth) positions.
  const double pair = samePairs / (static_cast<double>(total) * (total - 1));
  out.playerPair = pair;
  out.bankerPair = pair;

  // The first four cards are enumerated as a player pair {a, b} and a banker pair {c, d} of point
  // values, each unordered pair standing for its two dealing orders. The probability of a set of
  // four cards does not depend on the order they are dealt in: it is the falling product of the
  // counts over total × (total − 1) × (total − 2) × (total − 3).
  const double fourCardWays = static_cast<double>(total) * (total - 1) * (total - 2) * (total - 3);
  const int cardsLeft = total - 4;
  std::array<int, kPointValues> left = byValue;
  for (int a = 0; a < kPointValues; ++a) {
    if (left[a] == 0) {
      continue;
    }
    const double waysA = left[a];
    --left[a];
    for (int b = a; b < kPointValues; ++b) {
      if (left[b] == 0) {
        continue;
      }
      const double waysB = waysA * left[b] * (a == b ? 1 : 2);
      --left[b];
      const int player = (a + b) % kPointValues;
      for (int c = 0; c < kPointValues; ++c) {
        if (left[c] == 0) {
          continue;
        }
        const double waysC = waysB * left[c];
        --left[c];
        for (int d = c; d < kPointValues; ++d) {
          if (left[d] == 0) {
            continue;
          }
          const double waysD = waysC * left[d] * (c == d ? 1 : 2);
          --left[d];
          settleThirdCards(out, left, cardsLeft, player, (c + d) % kPointValues, waysD / fourCardWays);
          ++left[d];
        }
        ++left[c];
      }
      ++left[b];
    }
    ++left[a];
  }
  return out;
}

}  // namespace jix::baccarat
