/*
 * Tallies winners and per-rank card counts over a table's observed results, skipping every result
 * whose valid() is false.
 */
#include "baccarat/model/baccarat_observation_summary.hpp"

#include <numeric>

#include "baccarat/model/t9_identifiers.hpp"

namespace jix::baccarat {

std::int64_t BaccaratObservationSummary::cards() const {
  return std::accumulate(rankCounts.begin(), rankCounts.end(), std::int64_t{0});
}

BaccaratObservationSummary BaccaratObservationSummary::make(const std::vector<T9BaccaratResult>& results) {
  BaccaratObservationSummary summary;
  for (const auto& result : results) {
    if (!result.valid()) {
      continue;
    }
    for (const auto* side : {&result.playerCards, &result.bankerCards}) {
      for (const auto& code : *side) {
        // The rank (1 for A to 13 for K) is shifted down by one to index rankCounts, and the
        // optional is dereferenced unchecked, after the result passed valid().
        ++summary.rankCounts[static_cast<std::size_t>(*T9Identifiers::cardRank(code) - 1)];
      }
    }
    if (result.winner == "banker") {
      ++summary.banker;
    } else if (result.winner == "player") {
      ++summary.player;
    } else {
      // Any winner other than banker or player counts as a tie.
      ++summary.tie;
    }
  }
  summary.rounds = summary.banker + summary.player + summary.tie;
  return summary;
}

}  // namespace jix::baccarat
