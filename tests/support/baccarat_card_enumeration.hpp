/*
 * Computes next-hand odds by walking card sequences, each carrying a probability weight. Dealing a
 * card of a rank multiplies the weight by that rank's count over the cards left. Every finished
 * hand adds its weight into the outcome, pair, size and banker-six totals in out_. counts_, ranks_
 * and total_ are shared state for one run. deal recurses on them and restores each count after its
 * branch, and exact() builds a fresh object for every call.
 */
#pragma once

#include <array>
#include <optional>
#include <span>

#include "baccarat/model/baccarat_math.hpp"
#include "baccarat/model/baccarat_odds.hpp"

// The straightforward card-by-card enumeration of the next hand: every ordered sequence of cards
// is visited once, depth first on one working copy of the counts. It is far too slow for the
// application and exists as the reference that the fast method must agree with.
namespace jix::test {

class BaccaratCardEnumeration {
 public:
  // Gives nullopt unless there are exactly 13 counts, each from 0 to 32, with a total from 6 to
  // 416. Six is the most cards a hand can use, so no divisor below reaches zero.
  static std::optional<baccarat::BaccaratOdds> exact(std::span<const int> remaining) {
    if (remaining.size() != 13) {
      return std::nullopt;
    }
    BaccaratCardEnumeration run;
    for (int i = 0; i < 13; ++i) {
      if (remaining[i] < 0 || remaining[i] > 32) {
        return std::nullopt;
      }
      run.counts_[i] = remaining[i];
      run.total_ += remaining[i];
    }
    if (run.total_ < 6 || run.total_ > 416) {
      return std::nullopt;
    }
    run.deal(0, 1.0);
    return run.out_;
  }

 private:
  // Rank indices are zero-based, so index i is passed to pointValue as rank i + 1.
  static int value(int rankIndex) { return baccarat::BaccaratMath::pointValue(rankIndex + 1); }

  void add(int playerPoints, int bankerPoints, double weight, bool fourCards) {
    if (bankerPoints > playerPoints) {
      out_.banker += weight;
    } else if (playerPoints > bankerPoints) {
      out_.player += weight;
    } else {
      out_.tie += weight;
    }
    // Pairs compare rank indices, not point values, so two different zero-point ranks are not a
    // pair.
    if (ranks_[0] == ranks_[2]) {
      out_.playerPair += weight;
    }
    if (ranks_[1] == ranks_[3]) {
      out_.bankerPair += weight;
    }
    (fourCards ? out_.small : out_.big) += weight;
  }

  // The first four cards alternate: ranks_[0] and ranks_[2] go to the player, ranks_[1] and
  // ranks_[3] to the banker. For example, with 416 cards left and 32 of the first rank, that first
  // card has weight 32/416.
  void deal(int depth, double weight) {
    if (depth < 4) {
      for (int i = 0; i < 13; ++i) {
        const int c = counts_[i];
        if (c == 0) {
          continue;
        }
        --counts_[i];
        ranks_[depth] = i;
        deal(depth + 1, weight * c / (total_ - depth));
        ++counts_[i];
      }
      return;
    }
    const int p = (value(ranks_[0]) + value(ranks_[2])) % 10;
    const int b = (value(ranks_[1]) + value(ranks_[3])) % 10;
    // Four-card hands: either side has 8 or 9, or both have 6 or 7.
    if (p >= 8 || b >= 8 || (p >= 6 && b >= 6)) {
      add(p, b, weight, true);
      return;
    }
    // The player stands on 6 or 7 while the banker has at most 5, so the banker draws. The last
    // card is not removed from the counts because nothing is dealt after it.
    if (p >= 6) {
      for (int j = 0; j < 13; ++j) {
        if (counts_[j] > 0) {
          add(p, (b + value(j)) % 10, weight * counts_[j] / (total_ - 4), false);
        }
      }
      return;
    }
    for (int i = 0; i < 13; ++i) {
      const int c = counts_[i];
      if (c == 0) {
        continue;
      }
      --counts_[i];
      const double w = weight * c / (total_ - 4);
      const int p3 = (p + value(i)) % 10;
      // The player's third card changes the player total and also decides, through bankerDraws,
      // whether the banker draws.
      if (!baccarat::BaccaratMath::bankerDraws(b, value(i))) {
        add(p3, b, w, false);
        // This counts a banker win with a two-card 6.
        if (b == 6 && b > p3) {
          out_.bankerSixTwo += w;
        }
      } else {
        for (int j = 0; j < 13; ++j) {
          if (counts_[j] == 0) {
            continue;
          }
          const double w2 = w * counts_[j] / (total_ - 5);
          const int b3 = (b + value(j)) % 10;
          add(p3, b3, w2, false);
          if (b3 > p3 && b3 == 6) {
            out_.bankerSixThree += w2;
          }
        }
      }
      ++counts_[i];
    }
  }

  std::array<int, 13> counts_{};
  std::array<int, 4> ranks_{};
  int total_ = 0;
  baccarat::BaccaratOdds out_;
};

}  // namespace jix::test
