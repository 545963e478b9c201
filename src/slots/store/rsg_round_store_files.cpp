#include <algorithm>
#include <unordered_set>
#include <utility>

#include "platform/profile_key.hpp"
#include "platform/read_turns.hpp"
#include "slots/store/rsg_round_store.hpp"
#include "slots/store/slot_ledger_clock.hpp"

namespace jix::slots {

namespace json = platform::json;

namespace {

std::optional<json::Value> parseFile(const std::string& bytes) {
  // Records and entries are flat objects inside one array inside the document.
  return json::parse(bytes, RsgRoundFiles::kMaxFileBytes, 4, nullptr);
}

// The newest time `records` and the journal of `document` hold.
std::int64_t rsgNewestHeld(const std::vector<RsgRecordedRound>& records, const RsgHistoryFile* document) {
  std::int64_t newest = 0;
  for (const auto& record : records) newest = std::max(newest, record.settledAt);
  if (document) {
    if (document->pending) newest = std::max(newest, document->pending->observedAt);
    for (const auto& entry : document->unresolved) newest = std::max(newest, entry.observedAt);
  }
  return newest;
}

// An entry without serial or start covers records by its time alone; see SlotLedgerClock.
void bringRsgCoverBack(RsgIncompleteRound& entry, std::int64_t now) {
  if (entry.serial || entry.startedAt) return;
  entry.observedAt = SlotLedgerClock::coverTimeOnRead(entry.observedAt, now, RsgIncompleteRound::kFutureToleranceMs);
}

}  // namespace

void RsgRoundStore::switchMember(const std::optional<std::string>& profileKey, const std::optional<std::string>& base) {
  auto batch = changes_.batch();
  // The reports accepted for the previous profile are its own: they are applied before it is left.
  finishLoad();
  // A save the ledger waits for ends in the profile it was made for, with the calls it kept.
  if (awaitedSave_) flushSaves();
  if (loading_) {
    // The previous profile is still loading and nothing waits for it: the load is dropped, and
    // nothing is written for it.
    deferred_.clear();
    loading_ = false;
    restartObservation();
    dropConnection();
  } else {
    // While the ledger still points at the previous profile: an open spin is journalled there.
    // The save goes to the writer with that profile's files, ahead of the next profile's load.
    resetConnection();
  }
  ++profileGeneration_;
  resetForSwitch();
  changes_.markChanged();
  if (!profileKey || !platform::isProfileKey(*profileKey)) {
    wantedLoad_ = 0;
    return;
  }
  files_ = std::make_shared<RsgRoundFiles>(calls_);
  files_->select(RsgRoundFiles::Location{base.value_or(dataFolder_), "members/" + *profileKey});
  writerLedger_ = std::make_shared<WriterLedger>();
  loading_ = true;
  wantedLoad_ = profileGeneration_;
  writer_.submit([this, files = files_, ledger = writerLedger_, generation = profileGeneration_, now = clock_.nowMs(),
                  alive = std::weak_ptr<int>(alive_)] {
    if (wantedLoad_ != generation) return;
    const auto turn = platform::ReadTurns::shared().takeWhile([&] { return wantedLoad_ == generation; });
    if (!turn) return;
    auto loaded = readProfile(*files, now);
    loaded.generation = generation;
    // The saves of this profile start from what was read; an unreadable profile is never saved.
    if (!loaded.unreadable) {
      ledger->records = loaded.records;
      ledger->unresolved = loaded.unresolved;
    }
    {
      std::lock_guard lock(finishedMutex_);
      finishedLoad_ = std::move(loaded);
    }
    scheduler_.post([this, alive] {
      if (alive.expired()) return;
      applyFinishedLoad();
    });
  });
  journalChanged();
}

void RsgRoundStore::resetForSwitch() {
  recordsChanged();
  records_.clear();
  positions_.clear();
  positionBase_ = 0;
  journalPending_.reset();
  unresolved_.clear();
  reviewAllGames_.clear();
  unresolvedCount_ = 0;
  files_.reset();
  writerLedger_.reset();
  unsaved_.clear();
  savesInHand_ = 0;
  compatibilityDirty_ = false;
  recordsInLoadOrder_ = true;
  storageCorrupt_ = false;
  saveFailed_ = false;
  reviewLatched_ = false;
  phase_ = "waiting";
  journalChanged();
}

void RsgRoundStore::markUnreadable() {
  recordsChanged();
  records_.clear();
  positions_.clear();
  positionBase_ = 0;
  storageCorrupt_ = true;
  saveFailed_ = true;
}

void RsgRoundStore::applyFinishedLoad() {
  std::optional<LoadedLedger> loaded;
  {
    std::lock_guard lock(finishedMutex_);
    loaded.swap(finishedLoad_);
  }
  // A load of a profile the ledger has left since is dropped.
  if (!loaded || !loading_ || loaded->generation != profileGeneration_) return;
  auto batch = changes_.batch();
  changes_.markChanged();
  loading_ = false;
  // Journal state read before an unreadable file stays as read.
  journalPending_ = std::move(loaded->pending);
  unresolved_ = std::move(loaded->unresolved);
  // The writer's copy was filled with what this load read.
  unsaved_.clear();
  reviewAllGames_ = std::move(loaded->reviewAllGames);
  unresolvedCount_ = unresolved_.size();
  journalChanged();
  if (loaded->unreadable) {
    markUnreadable();
  } else {
    records_ = std::move(loaded->records);
    positions_ = std::move(loaded->positions);
    positionBase_ = 0;
    recordsInLoadOrder_ = true;
    recordsChanged();
    if (loaded->recordsFileStale) markCompatibilityDirty();
    // The load put an open spin into review.
    if (journalPending_) {
      reviewLatched_ = true;
      phase_ = "review";
    }
    for (auto& [game, views] : loaded->views) adoptViews(game, std::move(views));
    if (loaded->saveNow) saveInBackground();
  }
  replayDeferred();
}

void RsgRoundStore::finishLoad() {
  // Without kept calls the load would change nothing a switch or the end writes.
  if (!loading_ || deferred_.empty()) return;
  writer_.wait();
  applyFinishedLoad();
}

void RsgRoundStore::replayDeferred() {
  if (deferred_.empty()) return;
  // The calls are applied from the connection the load started with, each at the time it came.
  dropConnection();
  replayKept();
}

void RsgRoundStore::replayKept() {
  auto calls = std::move(deferred_);
  deferred_.clear();
  for (std::size_t index = 0; index < calls.size(); ++index) {
    auto& call = calls[index];
    replayNow_ = call.at;
    switch (call.kind) {
      case DeferredCall::Kind::report: take(*call.packet, call.at, call.releaseTried); break;
      case DeferredCall::Kind::reset: resetConnection(); break;
      case DeferredCall::Kind::clock: refreshClock(); break;
      case DeferredCall::Kind::refresh: prepareReaderRefresh(std::move(call.refresh)); break;
    }
    if (awaitedSave_) {
      // A held spin went on its way into the journal: the rest waits for that save too.
      deferred_.insert(deferred_.end(), std::make_move_iterator(calls.begin() + static_cast<std::ptrdiff_t>(index) + 1),
                       std::make_move_iterator(calls.end()));
      break;
    }
  }
  replayNow_.reset();
}

RsgRoundStore::LoadedLedger RsgRoundStore::readProfile(RsgRoundFiles& files, std::int64_t now) {
  LoadedLedger ledger;
  switch (files.attach(platform::CreateMissing::no)) {
    case RsgRoundFiles::Attach::absent:
      // A profile without any file starts empty; the first save creates its directory and both
      // files.
      ledger.recordsFileStale = true;
      return ledger;
    case RsgRoundFiles::Attach::busy:
    case RsgRoundFiles::Attach::failed:
      // Another process holds this profile's ledger, or its directory cannot be opened: reading
      // and writing here would undo the other writer's saves.
      ledger.unreadable = true;
      return ledger;
    case RsgRoundFiles::Attach::ready: break;
  }
  LoadProgress progress;
  for (const auto name : {kStateFile, kRecordsFile, kLegacyFile}) {
    if (!readProfileFile(files, name, now, ledger, progress)) {
      ledger.unreadable = true;
      ledger.records.clear();
      ledger.positions.clear();
      return ledger;
    }
  }
  auto& records = ledger.records;
  std::stable_sort(records.begin(), records.end(), precedesInLoadOrder);
  if (records.size() > kMaxRecords) {
    records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(kMaxRecords));
  }
  ledger.positions.clear();
  ledger.positions.reserve(records.size());
  for (std::size_t index = 0; index < records.size(); ++index) ledger.positions.emplace(records[index].id(), index);

  const auto& copy = progress.compatibilityCopy;
  if (progress.stateLoaded) {
    bool agree = !ledger.recordsFileStale;
    if (agree && copy) {
      // The copy may lack the records appended since it was written, and hold records the load
      // dropped at the cap; every other record it holds must be the ledger's.
      std::unordered_set<std::string> ids;
      for (const auto& record : *copy) {
        auto id = record.id();
        const auto it = ledger.positions.find(id);
        agree = agree && (it == ledger.positions.end() || records[it->second] == record);
        agree = ids.insert(std::move(id)).second && agree;
      }
      // A record only the legacy file held is in neither of the files the ledger writes.
      for (const auto& id : progress.legacyOnly) agree = agree && !ledger.positions.contains(id);
    } else if (agree) {
      agree = records.empty();
    }
    if (!agree) {
      ledger.recordsFileStale = true;
      ledger.saveNow = true;
    }
  }
  // A missing copy, or one in the older form, is written by the first save.
  if (!copy) ledger.recordsFileStale = true;
  // A spin that was open when the profile was last used cannot be settled any more.
  if (ledger.pending) {
    ledger.pending->review = true;
    if (!ledger.pending->reason) ledger.pending->reason = std::string(kRsgInterrupted);
  }
  for (const auto& [game, profile] : RsgSourcePolicy::profiles()) {
    GameViews views{.scope = buildReviewScope(game, ledger.pending, ledger.unresolved, ledger.reviewAllGames)};
    scanReviewHits(records, 0, 0, game, views.scope, views.newestHit);
    scanVerified(records, 0, 0, game, views.scope, views.verified, views.bySettlement);
    ledger.views.emplace(game, std::move(views));
  }
  return ledger;
}

bool RsgRoundStore::readProfileFile(RsgRoundFiles& files, std::string_view name, std::int64_t now, LoadedLedger& ledger,
                                    LoadProgress& progress) {
  const auto read = files.read(name);
  if (read.status == platform::ReadStatus::missing) return true;
  if (read.status != platform::ReadStatus::ok) return false;
  const auto value = parseFile(read.bytes);
  if (!value) return false;

  std::optional<RsgHistoryFile> document;
  std::optional<std::vector<RsgRecordedRound>> records;
  try {
    if (name == kStateFile) {
      document = RsgHistoryFile::fromJson(*value);
    } else if (name == kRecordsFile && !value->is_array()) {
      // An earlier release wrote the whole document here.
      document = RsgHistoryFile::fromJson(*value);
    } else {
      records = RsgHistoryFile::recordsFromJson(*value);
    }
  } catch (const json::DecodeError&) {
    return false;
  }

  // A clock set back since the files were written never makes them unreadable (SlotLedgerClock).
  static_assert(kSettleToleranceMs == RsgIncompleteRound::kFutureToleranceMs);
  // A brought-back cover (bringRsgCoverBack) ends at the reading time only with this margin.
  static_assert(kUnlinkedMarginMs == RsgIncompleteRound::kFutureToleranceMs);
  if (document) {
    const std::int64_t judgedAt =
        SlotLedgerClock::judgedAt(now, rsgNewestHeld(document->records, &*document), kSettleToleranceMs);
    if (!acceptDocument(*document, judgedAt)) return false;
    const bool takesJournal = name == kStateFile || !progress.stateLoaded;
    if (takesJournal) {
      ledger.pending = document->pending;
      ledger.unresolved = std::move(document->unresolved);
      ledger.reviewAllGames = std::move(document->reviewAllGames);
      if (ledger.pending) bringRsgCoverBack(*ledger.pending, now);
      for (auto& entry : ledger.unresolved) bringRsgCoverBack(entry, now);
    }
    if (!mergeLoaded(ledger, document->records, judgedAt, nullptr)) return false;
    if (name == kStateFile) {
      progress.stateLoaded = true;
    } else {
      ledger.recordsFileStale = true;
    }
    return true;
  }
  const std::int64_t judgedAt = SlotLedgerClock::judgedAt(now, rsgNewestHeld(*records, nullptr), kSettleToleranceMs);
  if (!mergeLoaded(ledger, *records, judgedAt, name == kLegacyFile ? &progress.legacyOnly : nullptr)) return false;
  if (name == kRecordsFile) {
    if (!progress.stateLoaded) ledger.recordsFileStale = true;
    progress.compatibilityCopy = std::move(*records);
  }
  return true;
}

bool RsgRoundStore::acceptDocument(const RsgHistoryFile& document, std::int64_t now) {
  if (document.schema != 1) return false;
  if (document.pending && !document.pending->valid(now)) return false;
  if (document.unresolved.size() > kMaxUnresolved) return false;
  const auto& games = RsgSourcePolicy::profiles();
  if (document.reviewAllNames.size() > games.size() ||
      document.reviewAllNames.size() != document.reviewAllGames.size()) {
    return false;
  }
  for (const auto& game : document.reviewAllGames) {
    if (!games.contains(game)) return false;
  }
  return std::all_of(document.unresolved.begin(), document.unresolved.end(),
                     [now](const RsgIncompleteRound& entry) { return entry.valid(now); });
}

bool RsgRoundStore::mergeLoaded(LoadedLedger& ledger, const std::vector<RsgRecordedRound>& records, std::int64_t now,
                                std::unordered_set<std::string>* added) {
  if (records.size() > kMaxRecords) return false;
  for (const auto& record : records) {
    if (!record.valid() || record.settledAt > now + kSettleToleranceMs) return false;
  }
  for (const auto& record : records) {
    auto id = record.id();
    const auto it = ledger.positions.find(id);
    if (it == ledger.positions.end()) {
      if (added) added->insert(id);
      ledger.positions.emplace(std::move(id), ledger.records.size());
      ledger.records.push_back(record);
      continue;
    }
    auto& kept = ledger.records[it->second];
    // Records of a later file never override an earlier file's; they only add final serials.
    auto merged = kept.mergingFinalSerial(record);
    if (!merged) return false;
    if (*merged != kept) {
      kept = std::move(*merged);
      ledger.recordsFileStale = true;
    }
  }
  return true;
}

void RsgRoundStore::WriterLedger::apply(LedgerChange&& change) {
  switch (change.kind) {
    case LedgerChange::Kind::appendRecord: records.push_back(std::move(*change.record)); break;
    case LedgerChange::Kind::dropOldestRecords:
      records.erase(records.begin(),
                    records.begin() + static_cast<std::ptrdiff_t>(std::min(change.index, records.size())));
      break;
    case LedgerChange::Kind::replaceRecord:
      if (change.index < records.size()) records[change.index] = std::move(*change.record);
      break;
    case LedgerChange::Kind::appendEntry: unresolved.push_back(std::move(*change.entry)); break;
    case LedgerChange::Kind::dropNewestEntry:
      if (!unresolved.empty()) unresolved.pop_back();
      break;
  }
}

void RsgRoundStore::noteChange(LedgerChange change) {
  // Without a profile, or once its files proved unreadable, nothing is ever saved: the changes
  // would only pile up.
  if (!writerLedger_ || storageCorrupt_) return;
  unsaved_.push_back(std::move(change));
}

RsgRoundStore::SaveOutcome RsgRoundStore::writeFiles(RsgRoundFiles& files, const SaveContent& content) {
  SaveOutcome outcome{.recordsDue = content.writeRecords, .compatibilityGeneration = content.compatibilityGeneration};
  // The state file holds every record; the record file is written only when it no longer loads to
  // the same history (see the class comment).
  const auto& records = content.records;
  std::string state = encodeRsgHistory(records, 0, content.pending, content.unresolved, content.reviewAllGames);
  std::size_t drop = 0;
  if (state.size() > kMaxFileBytes) {
    // Fifty thousand records of the longest form do not fit the byte cap. Rather than fail every
    // later save, the oldest settled records go until the document fits; the journal never does.
    std::size_t excess = state.size() - kMaxFileBytes;
    std::string one;
    while (excess > 0 && drop < records.size()) {
      one.clear();
      records[drop].appendJson(one);
      const std::size_t removed = one.size() + 1;  // with its comma
      excess = removed >= excess ? 0 : excess - removed;
      outcome.droppedIds.push_back(records[drop].id());
      ++drop;
    }
    // The record file must lose them too, or the two files would disagree.
    outcome.recordsDue = true;
    state = encodeRsgHistory(records, drop, content.pending, content.unresolved, content.reviewAllGames);
  }
  outcome.stateWritten = files.write(kStateFile, state);
  if (outcome.stateWritten && outcome.recordsDue) {
    outcome.recordsWritten = files.write(kRecordsFile, encodeRsgRecords(records, drop));
  }
  return outcome;
}

void RsgRoundStore::applyOutcome(const SaveOutcome& outcome) {
  // A save of a profile the ledger has left since tells nothing about the current one.
  if (outcome.profileGeneration != profileGeneration_) return;
  if (!outcome.droppedIds.empty()) {
    // Trims since the snapshot may have taken some of them already; the rest lead the list.
    const std::unordered_set<std::string> dropped(outcome.droppedIds.begin(), outcome.droppedIds.end());
    std::size_t count = 0;
    while (count < records_.size() && dropped.contains(records_[count].id())) ++count;
    records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(count));
    if (count > 0) noteChange({.kind = LedgerChange::Kind::dropOldestRecords, .index = count});
    rebuildIndex();
    changes_.markChanged();
  }
  if (outcome.recordsWritten && outcome.compatibilityGeneration == compatibilityGeneration_) {
    compatibilityDirty_ = false;
  }
  if (saveFailed_ != !outcome.ok()) {
    saveFailed_ = !outcome.ok();
    changes_.markChanged();
  }
}

void RsgRoundStore::applyFinishedSaves() {
  std::deque<SaveOutcome> outcomes;
  {
    std::lock_guard lock(finishedMutex_);
    outcomes.swap(finished_);
  }
  if (outcomes.empty()) return;
  auto batch = changes_.batch();
  for (const auto& outcome : outcomes) {
    applyOutcome(outcome);
    if (outcome.profileGeneration != profileGeneration_) continue;
    --savesInHand_;
    if (awaitedSave_ && outcome.number == awaitedSave_->number) finishAwaitedSave(outcome.ok());
  }
}

void RsgRoundStore::flushSaves() {
  // A load and the saves after it, taken together, notify once.
  auto batch = changes_.batch();
  do {
    writer_.wait();
    // A load that disagreed with its record file saves at once: that save is waited for too.
    applyFinishedLoad();
    writer_.wait();
    // The calls kept for an awaited save are applied with its end, and may save again.
    applyFinishedSaves();
  } while (awaitedSave_ || savesInHand_ > 0);
}

bool RsgRoundStore::finishWrites(std::chrono::steady_clock::time_point deadline) {
  auto batch = changes_.batch();
  if (!writer_.waitUntil(deadline)) return false;
  finishLoad();
  // The saves the kept calls asked for; a save the ledger awaits lets the calls kept behind it
  // through, and they may save again: only a writer left with nothing of this profile to write
  // means that everything accepted is on disk.
  do {
    if (!writer_.waitUntil(deadline)) return false;
    applyFinishedSaves();
  } while (awaitedSave_ || savesInHand_ > 0);
  return true;
}

void RsgRoundStore::saveInBackground() {
  // Nothing is written before the profile's files were read.
  if (storageCorrupt_ || !files_ || loading_) return;
  (void)submitSave(SaveJob{.changes = std::exchange(unsaved_, {}),
                           .pending = journalPending_,
                           .reviewAllGames = reviewAllGames_,
                           .writeRecords = compatibilityDirty_,
                           .compatibilityGeneration = compatibilityGeneration_});
}

std::uint64_t RsgRoundStore::submitSave(SaveJob content) {
  auto job = std::make_shared<SaveJob>(std::move(content));
  job->number = ++saves_;
  ++savesInHand_;
  writer_.submit([this, job, files = files_, ledger = writerLedger_, generation = profileGeneration_,
                  alive = std::weak_ptr<int>(alive_)] {
    for (auto& change : job->changes) ledger->apply(std::move(change));
    job->changes.clear();
    auto outcome = writeFiles(*files, SaveContent{.records = ledger->records,
                                                  .pending = job->pending,
                                                  .unresolved = ledger->unresolved,
                                                  .reviewAllGames = job->reviewAllGames,
                                                  .writeRecords = job->writeRecords,
                                                  .compatibilityGeneration = job->compatibilityGeneration});
    outcome.profileGeneration = generation;
    outcome.number = job->number;
    {
      std::lock_guard lock(finishedMutex_);
      finished_.push_back(std::move(outcome));
    }
    scheduler_.post([this, alive] {
      if (alive.expired()) return;
      applyFinishedSaves();
    });
  });
  return job->number;
}

}  // namespace jix::slots
