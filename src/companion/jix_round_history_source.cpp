/*
 * Builds the round records page's rows from the companion and RSG ledgers, along with the
 * unresolved count and the unreadable-files flag the page shows. rows() first refreshes a cached
 * list of RSG record indices, which is rebuilt only when the ledger's revision or the requested
 * game differs from the last build. It then converts and sorts every matching companion record and
 * walks both newest-first lists together. The walk stops at the window cutoff or at the row limit,
 * so only the RSG records it reaches are ever converted into rows.
 */
#include "companion/jix_round_history_source.hpp"

#include <algorithm>
#include <string>

#include "slots/store/game_companion_store.hpp"
#include "slots/store/rsg_round_store.hpp"
#include "strategy/store/jix_strategy_kind.hpp"

namespace jix::slots {

// Keeps only valid records of the requested game, stored as indices rather than copies, then
// orders them newest first. stable_sort leaves equal settle times in ledger order, which the merge
// in rows() needs to match JixRoundHistoryRows::shown.
void JixRoundHistorySource::rebuildRsgOrder(std::optional<strategy::JixStrategyGame> requested) {
  const auto& records = rsg_.records();
  rsgOrder_.clear();
  rsgOrder_.reserve(records.size());
  for (std::size_t index = 0; index < records.size(); ++index) {
    const auto& record = records[index];
    if (!strategy::JixHistorySelection::includes(record.game, requested) || !record.valid()) continue;
    rsgOrder_.push_back(static_cast<std::uint32_t>(index));
  }
  std::stable_sort(rsgOrder_.begin(), rsgOrder_.end(), [&records](std::uint32_t left, std::uint32_t right) {
    return records[left].settledAt > records[right].settledAt;
  });
  // Recording the revision and the game here lets rows() skip this rebuild on later calls until
  // one of them changes.
  rsgRevision_ = rsg_.recordsRevision();
  rsgRequested_ = requested;
  ++rsgRebuilds_;
}

std::vector<JixRoundHistoryRow> JixRoundHistorySource::rows(std::optional<strategy::JixStrategyGame> requested,
                                                            std::int64_t nowMs) {
  // rsgRevision_ starts empty and never equals a revision, so the first call always rebuilds.
  if (rsgRevision_ != rsg_.recordsRevision() || rsgRequested_ != requested) rebuildRsgOrder(requested);

  // The companion ledger keeps at most 500 records: converting them all costs less than keeping
  // them in step with its review scopes.
  const auto companionReview = companion_.reviewRecordIDs();
  std::vector<JixRoundHistoryRow> companion;
  for (const auto& record : companion_.records()) {
    if (!strategy::JixHistorySelection::includes(record.game, requested)) continue;
    // A record that fails its validity check yields no row and is skipped. The review flag is
    // looked up in the set fetched once above.
    if (auto row = JixRoundHistoryRow::from(record, companionReview.contains(record.id()))) {
      companion.push_back(std::move(*row));
    }
  }
  std::stable_sort(
      companion.begin(), companion.end(),
      [](const JixRoundHistoryRow& left, const JixRoundHistoryRow& right) { return left.settledAt > right.settledAt; });

  // A stable merge of two newest-first lists that prefers the companion row on equal times is the
  // stable sort of the companion rows followed by the RSG rows.
  const std::int64_t from = JixRoundHistoryRows::cutoff(nowMs);
  const auto& records = rsg_.records();
  std::vector<JixRoundHistoryRow> shown;
  std::size_t nextCompanion = 0;
  std::size_t nextRsg = 0;
  while (shown.size() < JixRoundHistoryRows::kShownRows) {
    const JixRoundHistoryRow* companionRow = nextCompanion < companion.size() ? &companion[nextCompanion] : nullptr;
    // The indices are read only after the rebuild at the top of this call has run for the ledger's
    // current revision.
    const RsgRecordedRound* rsgRecord = nextRsg < rsgOrder_.size() ? &records[rsgOrder_[nextRsg]] : nullptr;
    if (!companionRow && !rsgRecord) break;
    // Ties go to the companion row because the test is >=, matching a stable sort where companion
    // rows come before RSG rows. For example, a companion row at 1000 and an RSG record at 1000
    // put the companion row first.
    if (companionRow && (!rsgRecord || companionRow->settledAt >= rsgRecord->settledAt)) {
      // The chosen row is the newer of the two heads. If it is already older than the cutoff,
      // every remaining row in both lists is older too.
      if (companionRow->settledAt < from) break;
      shown.push_back(std::move(companion[nextCompanion++]));
      continue;
    }
    if (rsgRecord->settledAt < from) break;
    // Advances before converting, so a record whose conversion returns nothing is passed over.
    // Such a record does not count toward the hundred rows.
    ++nextRsg;
    if (auto row = JixRoundHistoryRow::from(*rsgRecord, rsg_.recordNeedsReview(*rsgRecord))) {
      shown.push_back(std::move(*row));
    }
  }
  return shown;
}

std::int64_t JixRoundHistorySource::unresolvedCount(std::optional<strategy::JixStrategyGame> requested) const {
  std::optional<std::string> game;
  // With no requested game an empty optional is passed, which stands for all games in both
  // ledgers' counts.
  if (requested) game = std::string(strategy::rawValue(*requested));
  return static_cast<std::int64_t>(rsg_.incompleteCount(game)) +
         static_cast<std::int64_t>(companion_.incompleteCount(game));
}

bool JixRoundHistorySource::ledgerUnreadable(std::optional<strategy::JixStrategyGame> requested) const {
  // A requested game reads one ledger only; the other one's files do not matter to it.
  const bool readsRsg = !requested || strategy::isRsg(*requested);
  // With no requested game both flags are true, so corruption in either ledger counts.
  const bool readsCompanion = !requested || !strategy::isRsg(*requested);
  return (readsRsg && rsg_.storageCorrupt()) || (readsCompanion && companion_.storageCorrupt());
}

}  // namespace jix::slots
