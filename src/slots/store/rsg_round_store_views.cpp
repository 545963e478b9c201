/*
 * Works out, for each game, which recorded rounds still need review, using the journal's pending
 * and unresolved incomplete rounds, and answers the pages' and dock's view queries from that.
 * buildReviewScope gathers serials, start times and an unlinked cutoff into a ReviewScope.
 * reviewScope caches that scope per game by journalRevision_ and counts each real change.
 * historyNeedsReview and verifiedRecent30 keep per-game caches keyed by that count and by
 * recordsLineage_, so they scan only records appended since their last answer. Positions are
 * absolute: a record's index in records_ is its position minus positionBase_, and positions below
 * positionBase_ belong to records no longer held.
 */
#include <algorithm>
#include <limits>

#include "slots/store/rsg_round_store.hpp"

namespace jix::slots {

// Builds one game's scope from scratch, with pending and unresolved journal entries contributing
// alike.
RsgRoundStore::ReviewScope RsgRoundStore::buildReviewScope(const std::string& game,
                                                           const std::optional<RsgIncompleteRound>& pending,
                                                           const std::vector<RsgIncompleteRound>& unresolved,
                                                           const std::set<std::string>& reviewAllGames) {
  ReviewScope scope;
  // A game listed in reviewAllGames starts with cutoff at its maximum and marked unlinked,
  // whatever the entries add.
  if (reviewAllGames.contains(game)) {
    scope.cutoff = std::numeric_limits<std::int64_t>::max();
    scope.hasUnlinked = true;
  }
  const auto consider = [&](const RsgIncompleteRound& entry) {
    // Entries not flagged for review, or from another game, contribute nothing.
    if (!entry.review || entry.game != game) return;
    // A serial is the preferred key; the start time is added beside it when known, so a record
    // matching either is caught.
    if (entry.serial) {
      scope.serials.insert(*entry.serial);
      if (entry.startedAt) scope.starts.insert(*entry.startedAt);
    } else if (entry.startedAt) {
      scope.starts.insert(*entry.startedAt);
    } else {
      // An entry with neither serial nor start cannot be tied to a record, so it marks the scope
      // unlinked and pushes the cutoff past its observation time.
      scope.hasUnlinked = true;
      // Saturating add: an observedAt within kUnlinkedMarginMs of the int64 maximum gives the
      // maximum instead of overflowing.
      const auto limit = entry.observedAt > std::numeric_limits<std::int64_t>::max() - kUnlinkedMarginMs
                             ? std::numeric_limits<std::int64_t>::max()
                             : entry.observedAt + kUnlinkedMarginMs;
      // The cutoff ends as the latest limit over all unlinked entries.
      scope.cutoff = std::max(scope.cutoff, limit);
    }
  };
  if (pending) consider(*pending);
  for (const auto& entry : unresolved) consider(entry);
  return scope;
}

const RsgRoundStore::ReviewScope& RsgRoundStore::reviewScope(const std::string& game) const {
  // The dock asks for the verified views every second; a scope is rebuilt only after the journal
  // changed, so a query costs one pass over the records.
  auto& cached = scopes_[game];
  if (cached.revision == journalRevision_) return cached.scope;
  auto scope = buildReviewScope(game, journalPending_, unresolved_, reviewAllGames_);
  // changes moves only when the rebuilt scope differs, so a journal edit that leaves the scope
  // alone keeps the hit and verified caches valid.
  if (scope != cached.scope) ++cached.changes;
  cached.scope = std::move(scope);
  cached.revision = journalRevision_;
  return cached.scope;
}

// Leaves newestHit untouched when nothing in range matches, so a hit found on an earlier pass
// survives an append-only rescan.
void RsgRoundStore::scanReviewHits(const std::vector<RsgRecordedRound>& records, std::size_t base, std::size_t from,
                                   const std::string& game, const ReviewScope& scope,
                                   std::optional<std::size_t>& newestHit) {
  // With no serial or start to match, no record can hit; unlinked entries are handled by the
  // caller.
  if (scope.serials.empty() && scope.starts.empty()) return;
  const std::size_t end = base + records.size();
  for (std::size_t position = std::max(from, base); position < end; ++position) {
    const auto& record = records[position - base];
    if (record.game == game && (scope.serials.contains(record.serial) || scope.starts.contains(record.startedAt))) {
      newestHit = position;
    }
  }
}

// Appends the positions of the game's records outside the scope, in position order, and clears
// bySettlement once a record settles earlier than the last one kept.
void RsgRoundStore::scanVerified(const std::vector<RsgRecordedRound>& records, std::size_t base, std::size_t from,
                                 const std::string& game, const ReviewScope& scope, std::deque<std::size_t>& positions,
                                 bool& bySettlement) {
  const std::size_t end = base + records.size();
  for (std::size_t position = std::max(from, base); position < end; ++position) {
    const auto& record = records[position - base];
    if (record.game != game || scope.holds(record)) continue;
    // positions.back() must not be below base; the caller drops stale positions before calling.
    if (!positions.empty() && record.settledAt < records[positions.back() - base].settledAt) bySettlement = false;
    positions.push_back(position);
  }
}

// Installs views computed for every record currently held, marking both the hit cache and the
// verified cache as scanned to the end under the current lineage.
void RsgRoundStore::adoptViews(const std::string& game, GameViews&& views) {
  auto& scope = scopes_[game];
  if (views.scope != scope.scope) ++scope.changes;
  scope.scope = std::move(views.scope);
  scope.revision = journalRevision_;
  const std::size_t end = positionBase_ + records_.size();
  reviewHits_[game] = ReviewHits{
      .scopeChanges = scope.changes, .recordsLineage = recordsLineage_, .scannedTo = end, .newestHit = views.newestHit};
  // The pointers into the records are taken on first use.
  auto& verified = verified_[game];
  // Resetting first returns the pointer and recent lists, and every field not set below, to their
  // defaults.
  verified = CachedVerified{};
  verified.recordsLineage = recordsLineage_;
  verified.scopeChanges = scope.changes;
  verified.positions = std::move(views.verified);
  verified.scannedTo = end;
  verified.bySettlement = views.bySettlement;
}

std::uint64_t RsgRoundStore::reviewScopeChanges(const std::string& game) const {
  // Brings the game's cached scope, and with it its count of changes, up to date.
  (void)reviewScope(game);
  // at() finds the entry, since reviewScope created it on the call above.
  return scopes_.at(game).changes;
}

bool RsgRoundStore::recordNeedsReview(const RsgRecordedRound& record) const {
  return reviewScope(record.game).holds(record);
}

std::function<bool(const RsgRecordedRound&)> RsgRoundStore::reviewCheck(const std::string& game) const {
  // The check refers to the store's cached scope, not a copy, so it sees later rebuilds and must
  // not outlive the store.
  return [&scope = reviewScope(game)](const RsgRecordedRound& record) { return scope.holds(record); };
}

std::optional<std::string> RsgRoundStore::reviewGame() const {
  // A game is named only while review is latched and a pending journal entry exists.
  if (reviewLatched_ && journalPending_) return journalPending_->game;
  return std::nullopt;
}

// Counts unresolved entries, the latched pending entry and one per game under full review; no game
// counts across all games, e.g. two unresolved entries in a game also under full review give 3.
int RsgRoundStore::incompleteCount(const std::optional<std::string>& game) const {
  int count = 0;
  for (const auto& entry : unresolved_) {
    if (!game || entry.game == *game) ++count;
  }
  if (reviewLatched_ && journalPending_ && (!game || journalPending_->game == *game)) ++count;
  for (const auto& reviewed : reviewAllGames_) {
    if (!game || reviewed == *game) ++count;
  }
  return count;
}

bool RsgRoundStore::historyNeedsReview(const std::optional<std::string>& game) const {
  // Without a game, the answer is true if any known profile's history needs review.
  if (!game) {
    for (const auto& [id, profile] : RsgSourcePolicy::profiles()) {
      if (historyNeedsReview(id)) return true;
    }
    return false;
  }
  const auto& scope = reviewScope(*game);
  // Unlinked entries cannot be matched against records, so the history needs review whatever is
  // recorded.
  if (scope.hasUnlinked) return true;
  if (scope.serials.empty() && scope.starts.empty()) return false;
  // The pages ask after every report. While the scope and the records' lineage stay, only the
  // records appended since the last answer are looked at; the newest record in scope tells
  // whether any is left once the oldest are dropped, since those go first.
  auto& kept = reviewHits_[*game];
  const auto scopeChanges = scopes_.at(*game).changes;
  // A new scope or lineage discards the kept hit and rescans every held record from positionBase_.
  if (kept.scopeChanges != scopeChanges || kept.recordsLineage != recordsLineage_) {
    kept = ReviewHits{.scopeChanges = scopeChanges, .recordsLineage = recordsLineage_, .scannedTo = positionBase_};
  }
  scanReviewHits(records_, positionBase_, kept.scannedTo, *game, scope, kept.newestHit);
  kept.scannedTo = positionBase_ + records_.size();
  // The newest hit counts only while still held; a hit at 120 after positionBase_ moves to 130
  // answers false.
  return kept.newestHit && *kept.newestHit >= positionBase_;
}

std::set<std::string> RsgRoundStore::reviewRecordIDs() const {
  std::set<std::string> ids;
  for (const auto& record : records_) {
    // Only records of known profiles are reported; each lookup reuses the cached scope for its
    // game.
    if (RsgSourcePolicy::profiles().contains(record.game) && recordNeedsReview(record)) ids.insert(record.id());
  }
  return ids;
}

// Copies every record of the game outside the scope, with a full pass and no cache.
std::vector<RsgRecordedRound> RsgRoundStore::verifiedRecords(const std::string& game) const {
  std::vector<RsgRecordedRound> verified;
  const auto& scope = reviewScope(game);
  for (const auto& record : records_) {
    if (record.game == game && !scope.holds(record)) verified.push_back(record);
  }
  return verified;
}

std::vector<RsgRecordedRound> RsgRoundStore::recent30() const {
  // The cutoff is inclusive: a record settled exactly thirty days ago is kept.
  const std::int64_t cutoff = clock_.nowMs() - kThirtyDaysMs;
  std::vector<RsgRecordedRound> recent;
  for (const auto& record : records_) {
    if (record.settledAt >= cutoff) recent.push_back(record);
  }
  return recent;
}

std::vector<RsgRecordedRound> RsgRoundStore::recent30(const std::optional<std::string>& game) const {
  // No game yields nothing here, unlike the overload above, which covers all games.
  if (!game) return {};
  const std::int64_t cutoff = clock_.nowMs() - kThirtyDaysMs;
  std::vector<RsgRecordedRound> recent;
  for (const auto& record : records_) {
    if (record.game == *game && record.settledAt >= cutoff) recent.push_back(record);
  }
  return recent;
}

// The span points into the game's cache, so it stays good only until a later call rebuilds that
// cache.
std::span<const RsgRecordedRound* const> RsgRoundStore::verifiedRecent30(const std::string& game) const {
  const std::int64_t cutoff = clock_.nowMs() - kThirtyDaysMs;
  auto& cached = verified_[game];
  const auto& scope = reviewScope(game);
  const auto scopeChanges = scopes_.at(game).changes;
  // A plain append keeps the lineage and scope, so only the new tail is scanned below.
  if (cached.recordsRevision != recordsRevision_ || cached.scopeChanges != scopeChanges) {
    if (cached.recordsLineage != recordsLineage_ || cached.scopeChanges != scopeChanges) {
      // A record changed in place or the review scope moved: every record is looked at again.
      cached.positions.clear();
      cached.scannedTo = positionBase_;
      cached.bySettlement = true;
      cached.recordsLineage = recordsLineage_;
      cached.scopeChanges = scopeChanges;
    }
    while (!cached.positions.empty() && cached.positions.front() < positionBase_) cached.positions.pop_front();
    scanVerified(records_, positionBase_, cached.scannedTo, game, scope, cached.positions, cached.bySettlement);
    cached.scannedTo = positionBase_ + records_.size();
    // Appending may have moved every record: the pointers are taken again, which is cheap.
    cached.verified.clear();
    cached.verified.reserve(cached.positions.size());
    for (const std::size_t position : cached.positions) cached.verified.push_back(&records_[position - positionBase_]);
    cached.recent.clear();
    cached.recordsRevision = recordsRevision_;
    // The minimum cutoff forces the unsorted path to filter again after a rebuild.
    cached.recentCutoff = std::numeric_limits<std::int64_t>::min();
  }
  if (cached.bySettlement) {
    // The usual case: a loaded history is sorted and spins are appended as they settle, so the
    // last 30 days are a tail of the list.
    const auto first =
        std::partition_point(cached.verified.begin(), cached.verified.end(),
                             [cutoff](const RsgRecordedRound* record) { return record->settledAt < cutoff; });
    return {first, cached.verified.end()};
  }
  // Without that order the tail is filtered anew, but only when the cutoff moved since the last
  // call.
  if (cached.recentCutoff != cutoff) {
    cached.recent.clear();
    for (const auto* record : cached.verified) {
      if (record->settledAt >= cutoff) cached.recent.push_back(record);
    }
    cached.recentCutoff = cutoff;
  }
  return cached.recent;
}

// Chooses the label from the latest kept report while the history loads.
std::string RsgRoundStore::loadingStatusText() const {
  // The reports kept for the load say what the reader sees; what they settle is recorded once
  // the history is there.
  const auto last = std::find_if(deferred_.rbegin(), deferred_.rend(),
                                 [](const DeferredCall& call) { return call.kind == DeferredCall::Kind::report; });
  // An unhooked store, or one with no kept report, shows the waiting-for-connection label.
  if (!hooked_ || last == deferred_.rend()) return "等待遊戲連線";
  const auto& packet = *last->packet;
  if (packet.phase == "review") return "本輪待核對";
  if (packet.phase == "running") return packet.pending && packet.pending->freeGame ? "免費局進行中" : "本輪進行中";
  // Any kept report for the same game carrying records means rounds are being recorded.
  const bool recording = std::any_of(deferred_.begin(), deferred_.end(), [&](const DeferredCall& call) {
    return call.kind == DeferredCall::Kind::report && call.packet->game == packet.game && !call.packet->records.empty();
  });
  return recording ? "逐局記錄中" : "等待完整一局";
}

// Precedence runs loading, pending save, failed save, latched review, missing hook, phase, then
// whether the active game has any record.
std::string RsgRoundStore::statusText() const {
  if (loading_) return loadingStatusText();
  if (awaitedSave_) return "儲存中…";
  if (saveFailed_) return "紀錄未儲存";
  if (reviewLatched_) return "本輪待核對";
  if (!hooked_) return "等待遊戲連線";
  if (phase_ == "running" && pendingFreeGame_) return "免費局進行中";
  if (phase_ == "running") return "本輪進行中";
  if (phase_ == "review") return "本輪待核對";
  if (activeGame_ && std::any_of(records_.begin(), records_.end(),
                                 [&](const RsgRecordedRound& record) { return record.game == *activeGame_; })) {
    return "逐局記錄中";
  }
  return "等待完整一局";
}

}  // namespace jix::slots
