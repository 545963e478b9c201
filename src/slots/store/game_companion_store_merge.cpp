#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include "platform/log.hpp"
#include "platform/money.hpp"
#include "slots/store/game_companion_store.hpp"
#include "slots/store/slot_ledger_clock.hpp"

namespace jix::slots {

namespace {

// A packet this long after the previous one, by either clock, starts a new observation.
constexpr std::int64_t kObservationGapMs = 4'000;

bool belongsToPacket(const ReaderRecord& record, const ReaderPacket& packet) {
  return record.game == packet.game && record.isValid() &&
         record.settledAt <= SlotLedgerClock::settleLimit(packet.checkedAt);
}

// The spin in progress as a journal entry.
std::optional<SlotIncompleteRound> openRoundOf(const ReaderPacket& packet) {
  if (!packet.pending) return std::nullopt;
  const ReaderPending& pending = *packet.pending;
  SlotIncompleteRound round;
  round.game = packet.game;
  round.version = packet.version;
  if (pending.room) {
    round.room = pending.room;
  } else if (packet.current) {
    round.room = packet.current->room;
  }
  round.cost = pending.cost;
  if (pending.freeGame) {
    round.freeGame = *pending.freeGame;
  } else if (pending.freeAwarded >= 1) {
    round.freeGame = true;
  } else {
    round.freeGame = packet.current && packet.current->freeActive;
  }
  round.startedAt = pending.startedAt;
  if (pending.spinId && !pending.spinId->empty()) round.spinId = pending.spinId;
  round.review = false;
  round.observedAt = pending.startedAt.value_or(packet.checkedAt);
  return round;
}

// Whether `record` is the settlement of the held round.
bool closes(const SlotIncompleteRound& held, const ReaderRecord& record) {
  if (!held.startedAt || *held.startedAt != record.startedAt) return false;
  if (held.room && *held.room != record.room) return false;
  if (held.cost && platform::money::cents(*held.cost) != record.cost) return false;
  if (held.spinId && *held.spinId != record.spinId) return false;
  return !held.freeGame || record.freeAwarded >= 1;
}

// The held round and the packet's round start together but describe different spins.
bool roundChanged(const SlotIncompleteRound& held, const SlotIncompleteRound& open) {
  if (held.room != open.room) return true;
  if (held.cost && open.cost != held.cost) return true;
  if (held.spinId && open.spinId != held.spinId) return true;
  return held.freeGame && !open.freeGame;
}

}  // namespace

// The packet's settled records, sorted by what the ledger can do with them.
struct GameCompanionStore::PacketRecords {
  std::size_t validCount = 0;
  std::vector<const ReaderRecord*> kept;                           // valid and not covered by the journal
  std::vector<const ReaderRecord*> conflicting;                    // kept, but a recorded id with other content
  std::vector<std::pair<const ReaderRecord*, std::string>> fresh;  // kept with an id the ledger lacks
  bool duplicateKept = false;
};

GameCompanionIntakeResult GameCompanionStore::receive(const platform::json::Value& body, std::string_view origin,
                                                      std::string_view expectedNonce) {
  const std::int64_t now = clock_.nowMs();
  auto result = SlotLedgerIntake::check(body, origin, expectedNonce, origins_,
                                        {now, sourceFrame_, lastReceivedMs_, lastCheckedAt_});
  if (const auto* refusal = std::get_if<GameCompanionRefusal>(&result)) {
    // The reason only: the body may carry what the page should not have sent.
    static const platform::Logger log("com.qorvat.jix.slots", "companion-intake");
    log.debug("refused: " + std::string(name(*refusal)));
    return *refusal;
  }
  auto* packet = std::get_if<ReaderPacket>(&result);
  GameCompanionAccepted accepted{packet->game, packet->frameID, packet->checkedAt};
  auto batch = changes_.batch();
  if (loading_) {
    // Its merge needs the history. The connection it opens is known now, so that the next packet
    // is judged against it and the session sees the game, and the packet is taken again from the
    // start when the calls are applied.
    sourceFrame_ = packet->frameID;
    lastReceivedMs_ = now;
    lastCheckedAt_ = packet->checkedAt;
    game_ = packet->game;
    deferred_.push_back({.kind = DeferredCall::Kind::packet, .packet = std::move(*packet), .at = now});
  } else {
    merge(*packet, now);
  }
  // A taken packet always moves the live view: at the least the time it was received.
  changes_.markChanged();
  return accepted;
}

bool GameCompanionStore::releaseHeldRound(const ReaderPacket& packet) {
  if (!reviewLatched_ || !journalPending_ || !journalPending_->review || journalPending_->game == packet.game) {
    return false;
  }
  if (!packet.current || (packet.state != "ready" && packet.state != "running" && packet.state != "review")) {
    return false;
  }
  std::unordered_set<std::string> ids;
  for (const auto& record : packet.records) {
    if (!belongsToPacket(record, packet) || !ids.insert(record.id()).second) return false;
  }
  if (unresolved_.size() >= kMaxUnresolved) return false;
  return moveHeldRoundToUnresolved();
}

bool GameCompanionStore::moveHeldRoundToUnresolved() {
  auto held = std::move(*journalPending_);
  unresolved_.push_back(held);
  journalPending_.reset();
  reviewLatched_ = false;
  if (save()) {
    unresolvedCount_ = unresolved_.size();
    return true;
  }
  // The latch stays until the move is on disk: the round must not vanish with a restart.
  unresolved_.pop_back();
  journalPending_ = std::move(held);
  reviewLatched_ = true;
  return false;
}

void GameCompanionStore::merge(const ReaderPacket& packet, std::int64_t now) {
  // 1. A clean packet of another game releases the round held for the previous one.
  (void)releaseHeldRound(packet);

  // 2. The observation goes on only while the same frame shows the same game and machine without
  // a break.
  const bool sameState = packet.state == state_ || (!SlotLedgerIntake::isInactiveState(packet.state) &&
                                                    !SlotLedgerIntake::isInactiveState(state_));
  const bool gap = (lastReceivedMs_ > 0 && now - lastReceivedMs_ >= kObservationGapMs) ||
                   (lastCheckedAt_ >= 1 && packet.checkedAt - lastCheckedAt_ >= kObservationGapMs);
  const bool continues = strategyObservationEpoch_ != 0 && sourceFrame_ == packet.frameID && game_ == packet.game &&
                         roomOf(current_) == roomOf(packet.current) && sameState && !gap;
  if (!continues) restartObservation(packet.checkedAt);

  // 3. The records.
  PacketRecords sorted;
  std::unordered_set<std::string> keptIds;
  for (const auto& record : packet.records) {
    if (!belongsToPacket(record, packet)) continue;
    ++sorted.validCount;
    if (unresolved_.covers(record)) continue;
    sorted.kept.push_back(&record);
    std::string id = record.id();
    if (!keptIds.insert(id).second) sorted.duplicateKept = true;
    if (const auto* known = findRecord(id); known == nullptr) {
      sorted.fresh.emplace_back(&record, std::move(id));
    } else if (!(*known == record)) {
      sorted.conflicting.push_back(&record);
    }
  }
  const bool allValid = sorted.validCount == packet.records.size();
  const auto open = openRoundOf(packet);
  const std::optional<SlotIncompleteRound> held = journalPending_;

  // 4. Any doubt about the round holds it for review.
  const bool lacksStartOrRoom = open && (!open->startedAt || !open->room);
  bool needsReview = packet.state == "review" || (packet.pending && packet.pending->needsReview);
  if (open != held && ((game_ && *game_ != packet.game) || (sourceFrame_ && *sourceFrame_ != packet.frameID))) {
    needsReview = true;
  }
  if (held && open && held->startedAt == open->startedAt && roundChanged(*held, *open)) needsReview = true;
  if (held && (!open || open->startedAt != held->startedAt)) {
    const bool closed = std::any_of(sorted.kept.begin(), sorted.kept.end(),
                                    [&](const ReaderRecord* record) { return closes(*held, *record); });
    if (!closed) needsReview = true;
  }
  if (lacksStartOrRoom) needsReview = true;
  if (packet.state == "joining" || (packet.state == "running" && !packet.pending)) needsReview = true;
  if (packet.pending && packet.pending->room && packet.current && *packet.pending->room != packet.current->room) {
    needsReview = true;
  }
  if (packet.state == "ready" && packet.pending) needsReview = true;
  if (!allValid || sorted.duplicateKept || !sorted.conflicting.empty()) needsReview = true;

  // 6. The live view is published on both paths.
  sourceFrame_ = packet.frameID;
  lastReceivedMs_ = now;
  lastCheckedAt_ = packet.checkedAt;
  game_ = packet.game;
  current_ = packet.current;
  pending_ = packet.pending;
  totals_ = packet.totals;

  if (reviewLatched_ || needsReview) {
    // 7. Review path: the round is held and no settled spin is recorded.
    bool latchedNow = false;
    if (!reviewLatched_) {
      SlotIncompleteRound round;
      if (journalPending_) {
        round = *journalPending_;
      } else if (open) {
        round = *open;
      } else {
        const ReaderRecord* first = sorted.conflicting.empty() ? nullptr : sorted.conflicting.front();
        round.game = packet.game;
        round.version = packet.version;
        if (packet.current) {
          round.room = packet.current->room;
        } else if (first != nullptr) {
          round.room = first->room;
        }
        if (first != nullptr) {
          round.cost = static_cast<double>(first->cost) / 100.0;
          round.freeGame = first->freeAwarded > 0;
          round.startedAt = first->startedAt;
          round.spinId = first->spinId;
        }
      }
      round.review = true;
      round.reason = lacksStartOrRoom || !allValid ? "invalid" : "ambiguous";
      round.observedAt = std::max(packet.checkedAt, round.startedAt.value_or(packet.checkedAt));
      journalPending_ = std::move(round);
      reviewLatched_ = true;
      restartObservation(packet.checkedAt);
      latchedNow = true;
    }
    bool journalled = false;
    for (const ReaderRecord* record : sorted.conflicting) {
      if (journalPending_ && journalPending_->matches(*record)) continue;
      if (unresolved_.covers(*record) || reviewAllGames_.contains(record->game)) continue;
      if (unresolved_.size() >= kMaxUnresolved) {
        // The list is full: the game's whole history is held instead, which covers this record.
        reviewAllGames_.insert(record->game);
      } else {
        unresolved_.push_back(SlotIncompleteRound::fromRecord(*record, packet.checkedAt, "ambiguous"));
      }
      journalled = true;
    }
    unresolvedCount_ = unresolved_.size();
    if ((latchedNow || journalled || saveFailed_) && !storageCorrupt_) saveInBackground();
    state_ = "review";
    return;
  }

  // 8. Normal path.
  const std::optional<SlotIncompleteRound> previous = std::move(journalPending_);
  journalPending_ = open;
  state_ = packet.state;
  const auto room = roomOf(current_);
  if (anchoredRoom_ != room) {
    anchoredRoom_ = room;
    baselineStake_.reset();
    planStartedAt_ = packet.checkedAt;
  }
  if (!baselineStake_ && state_ == "ready" && current_) baselineStake_ = current_->stake;
  // The kept records of a packet on this path have distinct ids, so each fresh one is new.
  for (auto& [record, id] : sorted.fresh) insertRecord(*record, std::move(id));
  if (!sorted.fresh.empty()) {
    // The earliest settled go first.
    trimRecords();
    markRoundsDirty();
    saveInBackground();
  } else if (journalPending_ != previous || saveFailed_) {
    saveInBackground();
  }
}

void GameCompanionStore::restartObservation(std::int64_t at) {
  const std::int64_t next = strategyObservationEpoch_ == std::numeric_limits<std::int64_t>::max()
                                ? strategyObservationEpoch_
                                : strategyObservationEpoch_ + 1;
  strategyObservationEpoch_ = std::max(next, at);
  planStartedAt_ = at;
  baselineStake_.reset();
}

void GameCompanionStore::disconnect() {
  auto batch = changes_.batch();
  endConnection();
  // The end always restarts the observation, so something published changes.
  changes_.markChanged();
}

void GameCompanionStore::endConnection() {
  if (loading_) {
    // Nothing is held yet; the end is applied again, in its place among the packets, after the
    // load.
    deferred_.push_back({.kind = DeferredCall::Kind::disconnect, .at = now()});
    restartObservation(now());
    state_ = "waiting";
    resetLiveView();
    return;
  }
  if (journalPending_) {
    if (!journalPending_->review) {
      journalPending_->review = true;
      journalPending_->reason = "interrupted";
      // A failure shows as saveFailed; the round stays held in memory either way.
      saveInBackground();
    }
    reviewLatched_ = true;
  }
  restartObservation(now());
  state_ = reviewLatched_ ? "review" : "waiting";
  resetLiveView();
}

void GameCompanionStore::resetLiveView() {
  current_.reset();
  pending_.reset();
  game_.reset();
  sourceFrame_.reset();
  lastReceivedMs_ = 0;
  lastCheckedAt_ = 0;
  baselineStake_.reset();
  anchoredRoom_.reset();
  totals_ = ReaderTotals{};
}

bool GameCompanionStore::prepareReaderRefresh() {
  auto batch = changes_.batch();
  // Until the journal is read nothing held can move: the reader stays as it is.
  if (loading_ || !reviewLatched_ || storageCorrupt_ || !connected()) return false;
  if (!current_ || current_->spinStatus != "idle" || current_->autoActive != false || current_->freeActive) {
    return false;
  }
  if (!journalPending_ || unresolved_.size() >= kMaxUnresolved) return false;
  if (!moveHeldRoundToUnresolved()) {
    state_ = "review";
    changes_.markChanged();
    return false;
  }
  // The move and the end of the connection are announced together.
  disconnect();
  return true;
}

void GameCompanionStore::refreshStaleness() {
  if (loading_) {
    // A packet kept for after the load may go stale before the next one: the check is applied in
    // its place too.
    if (!deferred_.empty()) deferred_.push_back({.kind = DeferredCall::Kind::staleness, .at = now()});
    return;
  }
  auto batch = changes_.batch();
  if (markStale()) changes_.markChanged();
}

bool GameCompanionStore::markStale() {
  if (state_ != "ready" && state_ != "running" && state_ != "joining" && state_ != "review") return false;
  if (!current_) return false;
  if (lastPacketFresh()) return false;
  state_ = "stale";
  return true;
}

}  // namespace jix::slots
