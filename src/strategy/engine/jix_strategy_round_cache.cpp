/*
 * Builds one game's strategy rounds from the RSG ledger, keeping converted rounds between calls
 * and converting only records added since the last call. rsgRounds compares the ledger's span
 * (lineage, first, end) with the cached state. With the same lineage, game and scope and a span
 * that only moved forward, it trims and extends the cache; otherwise it resets the cache. Verified
 * records become rounds along with their positions; the positions of unverified ones are held and
 * set hasExcluded.
 */
#include "strategy/engine/jix_strategy_round_cache.hpp"

#include <algorithm>

namespace jix::strategy {
namespace {

// How many of the leading `positions` lie before `first`.
std::size_t countBefore(const std::deque<std::uint64_t>& positions, std::uint64_t first) {
  // Needs positions ascending: {3, 5, 8} with first 6 gives 2.
  return static_cast<std::size_t>(std::lower_bound(positions.begin(), positions.end(), first) - positions.begin());
}

}  // namespace

JixStrategyRound JixStrategyRoundCache::round(const JixStrategyRsgFeed::Record& record, const std::string& scope) {
  return {record.id,     scope,        record.startedAt, record.settledAt, record.cost,
          record.payout, std::nullopt, record.mode,      record.freeGame};
}

JixStrategyRoundCache::Rounds JixStrategyRoundCache::rsgRounds(const JixStrategyRsgFeed& ledger,
                                                               const std::string& game, const std::string& scope) {
  const auto span = ledger.recordSpan(game);
  // Lineage 0 means the ledger cannot describe its span, so all records are read again and the
  // cache is cleared, so that a later call cannot extend stale state.
  if (span.lineage == 0) {
    *this = JixStrategyRoundCache();
    const auto records = ledger.verifiedRecords(game);
    std::vector<JixStrategyRound> rounds;
    rounds.reserve(records.size());
    for (const auto& record : records) rounds.push_back(round(record, scope));
    return {std::move(rounds), ledger.recordCount(game) > records.size()};
  }
  const bool extends =
      lineage_ == span.lineage && game_ == game && scope_ == scope && span.first >= first_ && span.end >= end_;
  if (!extends) {
    *this = JixStrategyRoundCache();
    game_ = game;
    scope_ = scope;
    lineage_ = span.lineage;
    review_ = span.review;
    // Setting end_ to span.first makes the read below start at the span's first record.
    first_ = end_ = span.first;
  }
  const std::size_t dropped = countBefore(positions_, span.first);
  positions_.erase(positions_.begin(), positions_.begin() + static_cast<std::ptrdiff_t>(dropped));
  rounds_.dropFront(dropped);
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(countBefore(held_, span.first)));
  // Starting at the larger of end_ and span.first skips records that are already converted and
  // records that have left the ledger.
  for (const auto& entry : ledger.recordsFrom(game, std::max(end_, span.first))) {
    if (entry.verified) {
      rounds_.push_back(round(entry.record, scope));
      positions_.push_back(entry.position);
    } else {
      held_.push_back(entry.position);
    }
  }
  first_ = span.first;
  end_ = span.end;
  return {rounds_, !held_.empty()};
}

}  // namespace jix::strategy
