/*
 * Converts records from the RSG and companion ledgers into JixStrategyRound values and keeps the
 * last conversion so that repeated calls can reuse it. For RSG, followRsg checks whether the
 * ledger's current span still extends the kept state and trims positions that fell off its front.
 * convertRsg then appends records from the kept end up to a target, keeping verified ones as
 * rounds and only the positions of unverified ones in held. catchUpRsg advances in bounded steps,
 * while rsgRounds converts everything outstanding at once. Companion results are reused whole
 * while the revision, game, room and scope all match.
 */
#include "strategy/store/jix_strategy_round_cache.hpp"

#include <algorithm>
#include <utility>

namespace jix::strategy {
namespace {

// How many of the leading `positions` lie before `first`.
std::size_t countPositionsBefore(const std::deque<std::uint64_t>& positions, std::uint64_t first) {
  // Positions are pushed in ledger order and stay ascending, which lower_bound requires. For
  // example, positions 3, 5, 8 with first 6 give 2.
  return static_cast<std::size_t>(std::lower_bound(positions.begin(), positions.end(), first) - positions.begin());
}

// The record is the caller's to give up: its id moves into the round.
JixStrategyRound rsgRound(JixStrategyRsgFeed::Record&& record, const std::string& scope) {
  return {std::move(record.id), scope,        record.startedAt,       record.settledAt, record.cost,
          record.payout,        std::nullopt, std::move(record.mode), record.freeGame};
}

}  // namespace

JixStrategyRoundCache::Rounds JixStrategyRoundCache::rsgRounds(const JixStrategyRsgFeed& ledger,
                                                               const std::string& game, const std::string& scope) {
  const auto span = ledger.recordSpan(game);
  // A zero lineage is never cached: the kept state is reset and all verified records are converted
  // on every call.
  if (span.lineage == 0) {
    rsg_ = RsgRounds();
    auto records = ledger.verifiedRecords(game);
    std::vector<JixStrategyRound> rounds;
    rounds.reserve(records.size());
    for (auto& record : records) rounds.push_back(rsgRound(std::move(record), scope));
    // Excluded records are reported when the ledger holds more records than verified ones.
    const bool hasExcluded = ledger.recordCount(game) > records.size();
    return {std::move(rounds), hasExcluded};
  }
  followRsg(span, game, scope);
  convertRsg(ledger, game, scope, span.end);
  // Excluded records are reported when any unverified position is still held inside the span.
  return {rsg_.rounds, !rsg_.held.empty()};
}

bool JixStrategyRoundCache::catchUpRsg(const JixStrategyRsgFeed& ledger, const std::string& game,
                                       const std::string& scope, std::size_t limit) {
  const auto span = ledger.recordSpan(game);
  // With a zero lineage there is nothing to resume, so the catch-up reports itself finished.
  if (span.lineage == 0) return true;
  followRsg(span, game, scope);
  // Resumes from the kept end, but never from before the span's start.
  const std::uint64_t from = std::max(rsg_.end, span.first);
  // For example, with span.end 250, from 100 and limit 100, this call converts up to 200 and
  // returns false; the next call converts up to 250 and returns true.
  const bool last = span.end - from <= limit;
  convertRsg(ledger, game, scope, last ? span.end : from + limit);
  return last;
}

void JixStrategyRoundCache::followRsg(const JixStrategyRsgFeed::Span& span, const std::string& game,
                                      const std::string& scope) {
  auto& kept = rsg_;
  // A changed review scope can move a record kept as verified into the review, or back: the
  // verification of each kept round is then unknown.
  const bool extends = kept.lineage == span.lineage && kept.review == span.review && kept.game == game &&
                       kept.scope == scope && span.first >= kept.first && span.end >= kept.end;
  // Any mismatch, or a span that moved backwards, discards everything and restarts at span.first.
  if (!extends) {
    kept = RsgRounds();
    kept.game = game;
    kept.scope = scope;
    kept.lineage = span.lineage;
    kept.review = span.review;
    kept.first = kept.end = span.first;
  }
  // Rounds and positions are trimmed by the same count so that they stay parallel; held is trimmed
  // by its own count.
  const std::size_t dropped = countPositionsBefore(kept.positions, span.first);
  kept.positions.erase(kept.positions.begin(), kept.positions.begin() + static_cast<std::ptrdiff_t>(dropped));
  kept.rounds.dropFront(dropped);
  kept.held.erase(kept.held.begin(),
                  kept.held.begin() + static_cast<std::ptrdiff_t>(countPositionsBefore(kept.held, span.first)));
  kept.first = span.first;
  // Keeps end at or after first once the front has moved.
  kept.end = std::max(kept.end, span.first);
}

void JixStrategyRoundCache::convertRsg(const JixStrategyRsgFeed& ledger, const std::string& game,
                                       const std::string& scope, std::uint64_t to) {
  auto& kept = rsg_;
  ledger.forEachRecordIn(game, kept.end, to, [&](JixStrategyRsgFeed::Entry&& entry) {
    // Verified entries become rounds with their positions kept in parallel; unverified entries
    // leave only their position.
    if (entry.verified) {
      kept.rounds.push_back(rsgRound(std::move(entry.record), scope));
      kept.positions.push_back(entry.position);
    } else {
      kept.held.push_back(entry.position);
    }
  });
  // The ledger holds each round id once.
  kept.rounds.promiseUniqueIds();
  // Taking the max keeps end from moving backwards when the target lies below it.
  kept.end = std::max(kept.end, to);
}

JixStrategyRoundCache::Rounds JixStrategyRoundCache::companionRounds(const JixStrategyCompanionFeed& ledger,
                                                                     const std::string& game, const std::string& room,
                                                                     const std::string& scope) {
  const auto revision = ledger.recordsRevision();
  auto& kept = companion_;
  // A missing revision never matches, so without one the ledger is reread on every call.
  if (revision && kept.revision == revision && kept.game == game && kept.room == room && kept.scope == scope) {
    return kept.taken;
  }
  const auto records = ledger.verifiedRecords(game, room);
  std::vector<JixStrategyRound> rounds;
  rounds.reserve(records.size());
  for (const auto& record : records) {
    rounds.push_back({record.id, scope, record.startedAt, record.settledAt, record.cost, record.payout, std::nullopt,
                      std::nullopt, record.freeAwarded >= 1});
  }
  const bool hasExcluded = ledger.recordCount(game, room) > records.size();
  Rounds taken{std::move(rounds), hasExcluded};
  // Without a revision a later call could not tell whether this result is stale, so the cache is
  // cleared instead of kept.
  if (!revision) {
    kept = CompanionRounds();
    return taken;
  }
  kept = CompanionRounds{revision, game, room, scope, taken};
  return taken;
}

}  // namespace jix::strategy
