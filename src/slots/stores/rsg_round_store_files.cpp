#include <algorithm>
#include <unordered_set>

#include "platform/text.hpp"
#include "slots/stores/rsg_round_store.hpp"
#include "slots/stores/slot_ledger_clock.hpp"

namespace jix::slots {

namespace json = platform::json;

namespace {

bool isProfileKey(std::string_view key) {
  return key.size() == 24 &&
         std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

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
  // While the ledger still points at the previous profile: an open spin is journalled there, and
  // every save of that profile ends before the ledger lets go of its files.
  resetConnection();
  flushSaves();
  resetForSwitch();
  changes_.markChanged();
  if (!profileKey || !isProfileKey(*profileKey)) return;
  files_.select(RsgRoundFiles::Location{base.value_or(dataFolder_), "members/" + *profileKey});
  load(clock_.nowMs());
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
  files_.select(std::nullopt);
  compatibilityDirty_ = false;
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

void RsgRoundStore::load(std::int64_t now) {
  switch (files_.attach(platform::CreateMissing::no)) {
    case RsgRoundFiles::Attach::absent:
      // A profile without any file starts empty; the first save creates its directory.
      return;
    case RsgRoundFiles::Attach::busy:
    case RsgRoundFiles::Attach::failed:
      // Another process holds this profile's ledger, or its directory cannot be opened: reading
      // and writing here would undo the other writer's saves.
      markUnreadable();
      return;
    case RsgRoundFiles::Attach::ready: break;
  }
  bool stateLoaded = false;
  std::optional<std::vector<RsgRecordedRound>> compatibilityCopy;
  for (const auto name : {kStateFile, kRecordsFile, kLegacyFile}) {
    if (!loadFile(name, now, stateLoaded, compatibilityCopy)) {
      markUnreadable();
      return;
    }
  }
  // The load order: settlement time, then id as plain text.
  std::stable_sort(records_.begin(), records_.end(), [](const RsgRecordedRound& left, const RsgRecordedRound& right) {
    if (left.settledAt != right.settledAt) return left.settledAt < right.settledAt;
    return left.id() < right.id();
  });
  trimToCap();
  rebuildIndex();
  unresolvedCount_ = unresolved_.size();

  if (stateLoaded) {
    bool agree = !compatibilityDirty_;
    if (agree && compatibilityCopy) {
      agree = compatibilityCopy->size() == records_.size() &&
              std::all_of(compatibilityCopy->begin(), compatibilityCopy->end(), [&](const RsgRecordedRound& copy) {
                const auto it = positions_.find(copy.id());
                return it != positions_.end() && records_[it->second - positionBase_] == copy;
              });
      // A copy that names one id twice cannot equal the ledger's set of ids.
      if (agree) {
        std::unordered_set<std::string> ids;
        for (const auto& copy : *compatibilityCopy) agree = ids.insert(copy.id()).second && agree;
      }
    } else if (agree) {
      agree = records_.empty();
    }
    if (!agree) {
      markCompatibilityDirty();
      (void)save();
    }
  }

  if (journalPending_) {
    // A spin that was open when the profile was last used cannot be settled any more.
    journalPending_->review = true;
    if (!journalPending_->reason) journalPending_->reason = std::string(kRsgInterrupted);
    reviewLatched_ = true;
    phase_ = "review";
  }
}

bool RsgRoundStore::loadFile(std::string_view name, std::int64_t now, bool& stateLoaded,
                             std::optional<std::vector<RsgRecordedRound>>& compatibilityCopy) {
  const auto read = files_.read(name);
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
  static_assert(kFreshnessMs == RsgIncompleteRound::kFutureToleranceMs);
  // A brought-back cover (bringRsgCoverBack) ends at the reading time only with this margin.
  static_assert(kUnlinkedMarginMs == RsgIncompleteRound::kFutureToleranceMs);
  if (document) {
    const std::int64_t judgedAt =
        SlotLedgerClock::judgedAt(now, rsgNewestHeld(document->records, &*document), kFreshnessMs);
    if (!acceptDocument(*document, judgedAt)) return false;
    const bool takesJournal = name == kStateFile || !stateLoaded;
    if (takesJournal) {
      journalPending_ = document->pending;
      unresolved_ = std::move(document->unresolved);
      reviewAllGames_ = std::move(document->reviewAllGames);
      if (journalPending_) bringRsgCoverBack(*journalPending_, now);
      for (auto& entry : unresolved_) bringRsgCoverBack(entry, now);
    }
    if (!mergeLoaded(document->records, judgedAt)) return false;
    if (name == kStateFile) {
      stateLoaded = true;
    } else {
      markCompatibilityDirty();
    }
    return true;
  }
  if (!mergeLoaded(*records, SlotLedgerClock::judgedAt(now, rsgNewestHeld(*records, nullptr), kFreshnessMs))) {
    return false;
  }
  if (name == kRecordsFile) {
    if (!stateLoaded) markCompatibilityDirty();
    compatibilityCopy = std::move(*records);
  }
  return true;
}

bool RsgRoundStore::acceptDocument(const RsgHistoryFile& document, std::int64_t now) const {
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

bool RsgRoundStore::mergeLoaded(const std::vector<RsgRecordedRound>& records, std::int64_t now) {
  if (records.size() > kMaxRecords) return false;
  for (const auto& record : records) {
    if (!record.valid() || record.settledAt > now + kFreshnessMs) return false;
  }
  for (const auto& record : records) {
    auto id = record.id();
    const auto it = positions_.find(id);
    if (it == positions_.end()) {
      positions_.emplace(std::move(id), positionBase_ + records_.size());
      records_.push_back(record);
      recordsChanged();
      continue;
    }
    auto& kept = records_[it->second - positionBase_];
    // Records of a later file never override an earlier file's; they only add final serials.
    auto merged = kept.mergingFinalSerial(record);
    if (!merged) return false;
    if (*merged != kept) {
      kept = std::move(*merged);
      recordsChanged();
      markCompatibilityDirty();
    }
  }
  return true;
}

RsgRoundStore::SaveSnapshot RsgRoundStore::snapshot() const {
  return SaveSnapshot{.records = records_,
                      .pending = journalPending_,
                      .unresolved = unresolved_,
                      .reviewAllGames = reviewAllGames_,
                      .writeRecords = compatibilityDirty_,
                      .compatibilityGeneration = compatibilityGeneration_};
}

RsgRoundStore::SaveOutcome RsgRoundStore::writeFiles(RsgRoundFiles& files, const SaveSnapshot& snapshot) {
  SaveOutcome outcome{.recordsDue = snapshot.writeRecords, .compatibilityGeneration = snapshot.compatibilityGeneration};
  const auto& records = snapshot.records;
  std::string state = encodeRsgHistory(records, 0, snapshot.pending, snapshot.unresolved, snapshot.reviewAllGames);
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
    state = encodeRsgHistory(records, drop, snapshot.pending, snapshot.unresolved, snapshot.reviewAllGames);
  }
  outcome.stateWritten = files.write(kStateFile, state);
  if (outcome.stateWritten && outcome.recordsDue) {
    outcome.recordsWritten = files.write(kRecordsFile, encodeRsgRecords(records, drop));
  }
  return outcome;
}

void RsgRoundStore::applyOutcome(const SaveOutcome& outcome) {
  if (!outcome.droppedIds.empty()) {
    // Trims since the snapshot may have taken some of them already; the rest lead the list.
    const std::unordered_set<std::string> dropped(outcome.droppedIds.begin(), outcome.droppedIds.end());
    std::size_t count = 0;
    while (count < records_.size() && dropped.contains(records_[count].id())) ++count;
    records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(count));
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
  for (const auto& outcome : outcomes) applyOutcome(outcome);
}

void RsgRoundStore::flushSaves() {
  writer_.wait();
  applyFinishedSaves();
}

void RsgRoundStore::saveInBackground() {
  if (storageCorrupt_ || !files_.hasLocation()) return;
  // The copy costs a few milliseconds at the record cap; encoding and writing the files cost
  // ten times that and more, and happen on the writer.
  auto job = std::make_shared<const SaveSnapshot>(snapshot());
  writer_.submit([this, job, alive = std::weak_ptr<int>(alive_)] {
    auto outcome = writeFiles(files_, *job);
    {
      std::lock_guard lock(finishedMutex_);
      finished_.push_back(std::move(outcome));
    }
    scheduler_.post([this, alive] {
      if (alive.expired()) return;
      applyFinishedSaves();
    });
  });
}

bool RsgRoundStore::save() {
  flushSaves();
  if (storageCorrupt_) return false;
  if (!files_.hasLocation()) return true;
  const auto outcome = writeFiles(files_, snapshot());
  applyOutcome(outcome);
  return outcome.ok();
}

}  // namespace jix::slots
