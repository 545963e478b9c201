#include "slots/store/rsg_round_store.hpp"

#include <algorithm>
#include <unordered_set>
#include <variant>

#include "platform/money.hpp"
#include "platform/text.hpp"
#include "platform/web/reader_protocol.hpp"

namespace jix::slots {

namespace json = platform::json;
namespace reader = platform::web::reader;

namespace {

bool isRsgReportPhase(std::string_view phase) {
  return phase == "observing" || phase == "running" || phase == "review";
}

}  // namespace

RsgRoundStore::RsgRoundStore(const RsgSourcePolicy& policy, platform::Clock& clock, platform::Scheduler& scheduler,
                             std::string dataFolder, platform::SystemCalls& calls)
    : policy_(policy), clock_(clock), dataFolder_(std::move(dataFolder)), calls_(calls), scheduler_(scheduler) {}

RsgRoundStore::~RsgRoundStore() {
  // Whoever observed the ledger may be going too: what it takes in from here on is only written.
  changed = platform::Signal<>();
  finishLoad();
  // The reports kept behind a save the ledger awaits are applied once it ends, and written.
  if (awaitedSave_) flushSaves();
  // The writer finishes its jobs before it goes; a load nobody will take is not read.
  wantedLoad_ = 0;
}

// ---- Acceptance -----------------------------------------------------------------------------------

std::variant<RsgRoundPacket, RsgRefusal> RsgRoundStore::accept(const json::Value& body, const std::string& origin,
                                                               const std::optional<platform::Url>& frameURL,
                                                               const std::string& expectedNonce,
                                                               std::int64_t now) const {
  // The frame as the engine reported it decides the game; the packet must agree with it.
  const auto profile = policy_.profile(frameURL, origin);
  if (!profile) return RsgRefusal::notGameFrame;
  if (!reader::isNonce(expectedNonce)) return RsgRefusal::badExpectedNonce;
  // Cheapest first: the size of the compact form before anything is decoded.
  if (!body.is_object()) return RsgRefusal::notObject;
  if (json::canonicalSize(body) > kMaxMessageBytes) return RsgRefusal::tooLarge;
  RsgRoundPacket packet;
  try {
    packet = RsgRoundPacket::fromJson(body);
  } catch (const json::DecodeError&) {
    return RsgRefusal::notAReport;
  }
  if (packet.channel != reader::channel::kRsgRounds) return RsgRefusal::wrongChannel;
  if (packet.protocolVersion != 1) return RsgRefusal::wrongProtocol;
  if (packet.nonce != expectedNonce) return RsgRefusal::wrongNonce;
  if (packet.game != profile->game) return RsgRefusal::wrongGame;
  if (packet.version != profile->version) return RsgRefusal::wrongGameVersion;
  if (packet.roomHistoryAvailable) return RsgRefusal::roomHistory;
  if (!reader::isAlphanumericFrameID(packet.frameID)) return RsgRefusal::badFrameID;
  if (!isRsgReportPhase(packet.phase)) return RsgRefusal::unknownPhase;
  if (packet.reason && !isRsgReaderReason(*packet.reason)) return RsgRefusal::unknownReason;
  if (packet.phase == "running" && !packet.pending) return RsgRefusal::runningWithoutSpin;
  if (packet.records.size() > kMaxPacketRecords) return RsgRefusal::tooManyRecords;
  if (!packet.records.empty() && !packet.hooked) return RsgRefusal::recordsWhileUnhooked;
  // In floating point, as the reader's clock is: a time near the int64 limits must not overflow.
  if (!reader::isWithinClockSkew(static_cast<double>(packet.checkedAt), now)) return RsgRefusal::clockSkew;
  for (const auto& record : packet.records) {
    if (!record.valid()) return RsgRefusal::badRecord;
    if (record.game != packet.game) return RsgRefusal::recordOfOtherGame;
    if (record.settledAt > SlotLedgerClock::settleLimit(packet.checkedAt)) return RsgRefusal::settledAfterCheck;
  }
  if (const auto& pending = packet.pending) {
    if (!platform::money::isPositiveAmount(pending->cost)) return RsgRefusal::badStake;
    if (pending->startedAt <= 0) return RsgRefusal::badStart;
    if (packet.checkedAt < pending->startedAt) return RsgRefusal::startedAfterCheck;
    if (pending->serial && !isRsgSerial(*pending->serial)) return RsgRefusal::badSerial;
    if (pending->mode && (packet.game != kRsgTwoModeGame || !rsgPlayMode(*pending->mode))) return RsgRefusal::badMode;
  }
  // One reader at a time: another frame takes over only after the current one fell silent.
  if (frameID_ && *frameID_ != packet.frameID && lastSeen_ && now - *lastSeen_ < kConnectionTimeoutMs) {
    return RsgRefusal::otherFrameLive;
  }
  if (frameID_ == packet.frameID && packet.checkedAt < lastPacketAt_) return RsgRefusal::olderReport;
  return packet;
}

RsgIntakeResult RsgRoundStore::receive(const json::Value& body, const std::string& origin,
                                       const std::optional<platform::Url>& frameURL, const std::string& expectedNonce) {
  const std::int64_t now = clock_.nowMs();
  auto checked = accept(body, origin, frameURL, expectedNonce, now);
  if (const auto* refusal = std::get_if<RsgRefusal>(&checked)) return *refusal;
  auto& packet = std::get<RsgRoundPacket>(checked);
  RsgAcceptedReport accepted{.game = packet.game, .frameID = packet.frameID, .checkedAt = packet.checkedAt};
  auto batch = changes_.batch();
  changes_.markChanged();
  // Its merge needs the history, or the end of the save in hand.
  if (loading_ || awaitedSave_) {
    keep(std::move(packet), now, false);
    return accepted;
  }
  take(packet, now);
  return accepted;
}

void RsgRoundStore::keep(RsgRoundPacket packet, std::int64_t now, bool releaseTried) {
  // The connection it opens is known now, so that the next report is judged against it, and is
  // taken again from the start when the calls are applied.
  frameID_ = packet.frameID;
  activeGame_ = packet.game;
  lastSeen_ = now;
  lastPacketAt_ = packet.checkedAt;
  hooked_ = packet.hooked;
  deferred_.push_back(
      {.kind = DeferredCall::Kind::report, .packet = std::move(packet), .at = now, .releaseTried = releaseTried});
}

void RsgRoundStore::take(const RsgRoundPacket& packet, std::int64_t now, bool releaseTried) {
  // The review scopes depend on the held entry only while it is in review, and on the journal list
  // and the games held whole, which a report only ever extends: most reports leave them as they
  // are, and rebuilding them goes through the whole journal.
  const auto heldForReview = [this] {
    return journalPending_ && journalPending_->review ? journalPending_ : std::nullopt;
  };
  const auto heldBefore = heldForReview();
  const auto entriesBefore = unresolved_.size();
  const auto gamesBefore = reviewAllGames_.size();

  // A. The user moved on to another game: the spin held for review goes into the journal. With
  // the profile's files its save (a full history takes tens of milliseconds) runs on the writer,
  // and this report waits for its end, which decides the path it takes.
  if (reviewLatched_ && packet.hooked && journalPending_ && journalPending_->review &&
      journalPending_->game != packet.game && unresolved_.size() < kMaxUnresolved && !releaseTried) {
    if (files_ && !storageCorrupt_) {
      awaitSave(true, nullptr);
      keep(packet, now, true);
      return;
    }
    (void)releaseHeld();
  }

  // B. Observation continuity.
  const bool continuous = (!lastSeen_ || now - *lastSeen_ <= kConnectionTimeoutMs) && frameID_ == packet.frameID &&
                          activeGame_ == packet.game && (!packet.hooked || hooked_);
  if (!continuous) restartObservation();

  // C. The same spin reported with changed details.
  bool pendingConflict = false;
  if (frameID_ == packet.frameID && activeGame_ == packet.game && pendingStartedAt_ && packet.pending &&
      packet.pending->startedAt == *pendingStartedAt_) {
    const auto& spin = *packet.pending;
    pendingConflict = (pendingSerial_ && spin.serial != pendingSerial_) ||
                      (pendingMode_ && spin.mode != pendingMode_) || (pendingCost_ && *pendingCost_ != spin.cost) ||
                      (pendingFreeGame_ && !spin.freeGame);
  }

  // D. A spin was open while the game or the frame changed.
  const bool interrupted =
      journalPending_ && ((activeGame_ && *activeGame_ != packet.game) || (frameID_ && *frameID_ != packet.frameID));

  // E. Records tied to an unresolved spin are never merged.
  std::vector<const RsgRecordedRound*> fresh;
  for (const auto& record : packet.records) {
    if (!matchesUnresolved(record)) fresh.push_back(&record);
  }

  // F. The known spin vanished without a record that settles it.
  bool vanished = false;
  if (activeGame_ == packet.game && packet.hooked && pendingStartedAt_ && pendingCost_ &&
      !(packet.pending && packet.pending->startedAt == *pendingStartedAt_)) {
    const auto cents = platform::money::cents(*pendingCost_);
    const bool settled = std::any_of(fresh.begin(), fresh.end(), [&](const RsgRecordedRound* record) {
      return record->startedAt == *pendingStartedAt_ && record->cost == cents &&
             (!pendingSerial_ || record->serial == *pendingSerial_) &&
             (!pendingMode_ || record->mode == pendingMode_) && (!pendingFreeGame_ || record->freeGame);
    });
    vanished = !settled;
  }

  // G. and H. Unique ids, and known ids with other content.
  bool unique = true;
  {
    std::unordered_set<std::string> seen;
    for (const auto* record : fresh) unique = seen.insert(record->id()).second && unique;
  }
  std::vector<const RsgRecordedRound*> conflicts;
  for (const auto* record : fresh) {
    const auto it = positions_.find(record->id());
    if (it != positions_.end() && !records_[it->second - positionBase_].mergingFinalSerial(*record))
      conflicts.push_back(record);
  }

  // I. Connection state.
  frameID_ = packet.frameID;
  activeGame_ = packet.game;
  lastSeen_ = now;
  lastPacketAt_ = packet.checkedAt;
  hooked_ = packet.hooked;

  // J. Choice of path.
  if (!reviewLatched_ && packet.phase != "review" && !pendingConflict && !interrupted && !vanished && unique &&
      conflicts.empty()) {
    takeNormalPath(packet, fresh);
  } else {
    takeReviewPath(packet, conflicts);
  }
  if (heldForReview() != heldBefore || unresolved_.size() != entriesBefore || reviewAllGames_.size() != gamesBefore) {
    journalChanged();
  }
}

void RsgRoundStore::takeNormalPath(const RsgRoundPacket& packet, const std::vector<const RsgRecordedRound*>& fresh) {
  const auto previous = journalPending_;
  if (const auto& spin = packet.pending) {
    journalPending_ = RsgIncompleteRound{.game = packet.game,
                                         .version = packet.version,
                                         .cost = spin->cost,
                                         .freeGame = spin->freeGame,
                                         .startedAt = spin->startedAt,
                                         .serial = spin->serial,
                                         .mode = spin->mode,
                                         .review = false,
                                         .observedAt = spin->startedAt,
                                         .reason = std::nullopt};
  } else {
    journalPending_.reset();
  }
  phase_ = packet.phase;
  pendingCost_ = packet.pending ? std::optional(packet.pending->cost) : std::nullopt;
  pendingStartedAt_ = packet.pending ? std::optional(packet.pending->startedAt) : std::nullopt;
  pendingSerial_ = packet.pending ? packet.pending->serial : std::nullopt;
  pendingMode_ = packet.pending ? packet.pending->mode : std::nullopt;
  pendingFreeGame_ = packet.pending && packet.pending->freeGame;

  bool historyChanged = false;
  for (const auto* record : fresh) {
    const auto it = positions_.find(record->id());
    if (it != positions_.end()) {
      auto& kept = records_[it->second - positionBase_];
      // Checked at step H: the merge exists. Replacing in place keeps every position.
      auto merged = kept.mergingFinalSerial(*record);
      if (merged && *merged != kept) {
        kept = std::move(*merged);
        noteChange({.kind = LedgerChange::Kind::replaceRecord, .index = it->second - positionBase_, .record = kept});
        recordsChanged();
        // The record file holds the record without its final serial.
        markCompatibilityDirty();
        historyChanged = true;
      }
    } else {
      appendRecord(*record);
      historyChanged = true;
    }
  }
  if (historyChanged) trimToCap();
  if (!storageCorrupt_ && (historyChanged || journalPending_ != previous || saveFailed_)) saveInBackground();
}

void RsgRoundStore::takeReviewPath(const RsgRoundPacket& packet,
                                   const std::vector<const RsgRecordedRound*>& conflicts) {
  bool saveDue = false;
  if (!reviewLatched_) {
    if (!journalPending_) {
      RsgIncompleteRound entry{.game = packet.game, .version = packet.version};
      const RsgRecordedRound* first = conflicts.empty() ? nullptr : conflicts.front();
      if (const auto& spin = packet.pending) {
        entry.cost = spin->cost;
        entry.freeGame = spin->freeGame;
        entry.startedAt = spin->startedAt;
      } else if (first) {
        entry.cost = static_cast<double>(first->cost) / 100.0;
        entry.freeGame = first->freeGame;
        entry.startedAt = first->startedAt;
      }
      entry.serial = packet.pending && packet.pending->serial ? packet.pending->serial
                     : first                                  ? std::optional(first->serial)
                                                              : std::nullopt;
      entry.mode = packet.pending && packet.pending->mode ? packet.pending->mode : first ? first->mode : std::nullopt;
      journalPending_ = std::move(entry);
    }
    auto& held = *journalPending_;
    held.review = true;
    held.reason = packet.reason ? *packet.reason : std::string("ambiguous");
    held.observedAt = held.startedAt ? std::max(packet.checkedAt, *held.startedAt) : packet.checkedAt;
    restartObservation();
    reviewLatched_ = true;
    saveDue = true;
  }
  for (const auto* record : conflicts) {
    if (journalPending_ && journalPending_->matches(*record)) continue;
    if (matchesUnresolved(*record) || reviewAllGames_.contains(record->game)) continue;
    journalConflict(packet, *record);
    saveDue = true;
  }
  unresolvedCount_ = unresolved_.size();
  if (!storageCorrupt_ && (saveDue || saveFailed_)) saveInBackground();
  phase_ = "review";
  clearPending();
}

void RsgRoundStore::journalConflict(const RsgRoundPacket& packet, const RsgRecordedRound& record) {
  if (unresolved_.size() >= kMaxUnresolved) {
    // The journal is full: the game's whole history is held instead of this one spin.
    reviewAllGames_.insert(record.game);
    return;
  }
  unresolved_.push_back(RsgIncompleteRound{.game = record.game,
                                           .version = record.version,
                                           .cost = static_cast<double>(record.cost) / 100.0,
                                           .freeGame = record.freeGame,
                                           .startedAt = record.startedAt,
                                           .serial = record.serial,
                                           .mode = record.mode,
                                           .review = true,
                                           .observedAt = std::max(packet.checkedAt, record.startedAt),
                                           .reason = std::string("ambiguous")});
  noteChange({.kind = LedgerChange::Kind::appendEntry, .entry = unresolved_.back()});
}

bool RsgRoundStore::matchesUnresolved(const RsgRecordedRound& record) const {
  return std::any_of(unresolved_.begin(), unresolved_.end(),
                     [&](const RsgIncompleteRound& entry) { return entry.matches(record); });
}

void RsgRoundStore::restartObservation() { observationEpoch_ = std::max(now(), observationEpoch_ + 1); }

void RsgRoundStore::clearPending() {
  pendingCost_.reset();
  pendingStartedAt_.reset();
  pendingSerial_.reset();
  pendingMode_.reset();
  pendingFreeGame_ = false;
}

bool RsgRoundStore::releaseHeld() {
  // Files that could not be read are never written, so nothing held can move into them.
  if (!journalPending_ || unresolved_.size() >= kMaxUnresolved || storageCorrupt_) return false;
  unresolved_.push_back(*journalPending_);
  journalPending_.reset();
  reviewLatched_ = false;
  unresolvedCount_ = unresolved_.size();
  journalChanged();
  return true;
}

// ---- Records ----------------------------------------------------------------------------------------

bool RsgRoundStore::precedesInLoadOrder(const RsgRecordedRound& left, const RsgRecordedRound& right) {
  if (left.settledAt != right.settledAt) return left.settledAt < right.settledAt;
  return left.id() < right.id();
}

void RsgRoundStore::appendRecord(RsgRecordedRound record) {
  recordsExtended();
  if (!records_.empty() && !precedesInLoadOrder(records_.back(), record)) {
    // A load would place it before records the record file may still hold after the ledger
    // dropped them at the cap: the file no longer loads to this history.
    recordsInLoadOrder_ = false;
    markCompatibilityDirty();
  }
  positions_.emplace(record.id(), positionBase_ + records_.size());
  noteChange({.kind = LedgerChange::Kind::appendRecord, .record = record});
  records_.push_back(std::move(record));
}

void RsgRoundStore::rebuildIndex() {
  recordsChanged();
  positions_.clear();
  positionBase_ = 0;
  positions_.reserve(records_.size());
  for (std::size_t index = 0; index < records_.size(); ++index) positions_.emplace(records_[index].id(), index);
}

void RsgRoundStore::trimToCap() {
  if (records_.size() <= kMaxRecords) return;
  // At the cap every settled spin drops one record: only the dropped ids leave the index, and
  // the positions of the others move with the base instead of being rebuilt.
  const std::size_t excess = records_.size() - kMaxRecords;
  // In load order the dropped records are the ones a load of the record file drops again.
  if (!recordsInLoadOrder_) markCompatibilityDirty();
  for (std::size_t index = 0; index < excess; ++index) positions_.erase(records_[index].id());
  records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(excess));
  noteChange({.kind = LedgerChange::Kind::dropOldestRecords, .index = excess});
  positionBase_ += excess;
  recordsExtended();
}

// ---- Connection -------------------------------------------------------------------------------------

void RsgRoundStore::dropConnection() {
  frameID_.reset();
  lastSeen_.reset();
  lastPacketAt_ = 0;
  activeGame_.reset();
  hooked_ = false;
}

void RsgRoundStore::resetConnection() {
  auto batch = changes_.batch();
  changes_.markChanged();
  if (loading_ || awaitedSave_) {
    dropConnection();
    deferred_.push_back({.kind = DeferredCall::Kind::reset, .at = now()});
    return;
  }
  if (journalPending_) {
    if (!journalPending_->review) {
      journalPending_->review = true;
      journalPending_->reason = std::string(kRsgInterrupted);
      journalChanged();
      saveInBackground();
    }
    reviewLatched_ = true;
  }
  restartObservation();
  dropConnection();
  phase_ = reviewLatched_ ? "review" : "waiting";
  clearPending();
}

void RsgRoundStore::prepareReaderRefresh(std::function<void(RsgRefreshPreparation)> done) {
  // Until the journal is read, nothing held can be moved: the reader stays as it is.
  if (loading_) {
    done(RsgRefreshRefusal::loading);
    return;
  }
  // A held spin on its way into the journal: the refresh is judged once its save has ended.
  if (awaitedSave_) {
    deferred_.push_back({.kind = DeferredCall::Kind::refresh, .at = now(), .refresh = std::move(done)});
    return;
  }
  // The refresh and what it changes notify once.
  auto batch = changes_.batch();
  if (storageCorrupt_) {
    done(RsgRefreshRefusal::storageUnreadable);
    return;
  }
  if (pendingStartedAt_) {
    done(RsgRefreshRefusal::spinOpen);
    return;
  }
  if (!reviewLatched_) {
    // The answer depends on every save made so far: after one that failed, or while one is in
    // hand, the refresh waits for a save of its own.
    if (files_ && (saveFailed_ || savesInHand_ > 0)) {
      awaitSave(false, std::move(done));
      return;
    }
    resetConnection();
    done({});
    return;
  }
  if (!journalPending_) {
    done(RsgRefreshRefusal::nothingHeld);
    return;
  }
  if (unresolved_.size() >= kMaxUnresolved) {
    done(RsgRefreshRefusal::journalFull);
    return;
  }
  if (files_) {
    awaitSave(true, std::move(done));
    return;
  }
  // Memory only: nothing to wait for.
  if (!releaseHeld()) {
    done(RsgRefreshRefusal::heldEntryNotSaved);
    return;
  }
  resetConnection();
  done({});
}

void RsgRoundStore::awaitSave(bool releases, std::function<void(RsgRefreshPreparation)> refresh) {
  SaveJob job{.changes = std::exchange(unsaved_, {}),
              .pending = journalPending_,
              .reviewAllGames = reviewAllGames_,
              .writeRecords = compatibilityDirty_,
              .compatibilityGeneration = compatibilityGeneration_};
  if (releases) {
    // What the ledger holds once the move is written; memory moves the entry only then.
    job.changes.push_back({.kind = LedgerChange::Kind::appendEntry, .entry = *journalPending_});
    job.pending.reset();
  }
  awaitedSave_ = AwaitedSave{.number = submitSave(std::move(job)),
                             .releases = releases,
                             .refresh = std::move(refresh),
                             .connection = {frameID_, lastSeen_, lastPacketAt_, activeGame_, hooked_}};
  changes_.markChanged();
}

void RsgRoundStore::finishAwaitedSave(bool ok) {
  auto batch = changes_.batch();
  changes_.markChanged();
  AwaitedSave awaited = std::move(*awaitedSave_);
  awaitedSave_.reset();
  // The kept reports set the connection as they came; they are taken again from where it stood.
  frameID_ = awaited.connection.frameID;
  lastSeen_ = awaited.connection.lastSeen;
  lastPacketAt_ = awaited.connection.lastPacketAt;
  activeGame_ = awaited.connection.activeGame;
  hooked_ = awaited.connection.hooked;
  if (awaited.releases) {
    if (ok) {
      // The writer's copy holds the entry already.
      unresolved_.push_back(*journalPending_);
      journalPending_.reset();
      reviewLatched_ = false;
      unresolvedCount_ = unresolved_.size();
      journalChanged();
    } else {
      // The move is undone: the entry stays held, and the ledger stays in review.
      noteChange({.kind = LedgerChange::Kind::dropNewestEntry});
    }
  }
  std::optional<RsgRefreshPreparation> answer;
  if (awaited.refresh) {
    if (ok) {
      resetConnection();
      answer = RsgRefreshPreparation{};
    } else {
      answer = awaited.releases ? RsgRefreshRefusal::heldEntryNotSaved : RsgRefreshRefusal::saveFailed;
    }
  }
  replayKept();
  if (answer) awaited.refresh(*answer);
}

void RsgRoundStore::refreshClock() {
  if (!lastSeen_) return;
  if (now() - *lastSeen_ > kConnectionTimeoutMs && hooked_) {
    auto batch = changes_.batch();
    changes_.markChanged();
    if (loading_ || awaitedSave_) {
      hooked_ = false;
      deferred_.push_back({.kind = DeferredCall::Kind::clock, .at = now()});
      return;
    }
    restartObservation();
    hooked_ = false;
    phase_ = reviewLatched_ || pendingStartedAt_ ? "review" : "waiting";
  }
}

}  // namespace jix::slots
