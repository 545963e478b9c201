#include <algorithm>
#include <unordered_set>

#include "platform/text.hpp"
#include "slots/stores/rsg_round_store.hpp"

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

}  // namespace

void RsgRoundStore::switchMember(const std::optional<std::string>& profileKey, const std::optional<std::string>& base) {
  auto batch = changes_.batch();
  // While the ledger still points at the previous profile: an open spin is journalled there.
  resetConnection();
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
                return it != positions_.end() && records_[it->second] == copy;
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
      compatibilityDirty_ = true;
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

  if (document) {
    if (!acceptDocument(*document, now)) return false;
    const bool takesJournal = name == kStateFile || !stateLoaded;
    if (takesJournal) {
      journalPending_ = document->pending;
      unresolved_ = std::move(document->unresolved);
      reviewAllGames_ = std::move(document->reviewAllGames);
    }
    if (!mergeLoaded(document->records, now)) return false;
    if (name == kStateFile) {
      stateLoaded = true;
    } else {
      compatibilityDirty_ = true;
    }
    return true;
  }
  if (!mergeLoaded(*records, now)) return false;
  if (name == kRecordsFile) {
    if (!stateLoaded) compatibilityDirty_ = true;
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
      positions_.emplace(std::move(id), records_.size());
      records_.push_back(record);
      recordsChanged();
      continue;
    }
    auto& kept = records_[it->second];
    // Records of a later file never override an earlier file's; they only add final serials.
    auto merged = kept.mergingFinalSerial(record);
    if (!merged) return false;
    if (*merged != kept) {
      kept = std::move(*merged);
      recordsChanged();
      compatibilityDirty_ = true;
    }
  }
  return true;
}

bool RsgRoundStore::save() {
  if (storageCorrupt_) return false;
  if (!files_.hasLocation()) return true;
  std::string state = encodeRsgHistory(records_, 0, journalPending_, unresolved_, reviewAllGames_);
  if (state.size() > kMaxFileBytes) {
    // Fifty thousand records of the longest form do not fit the byte cap. Rather than fail every
    // later save, the oldest settled records go until the document fits; the journal never does.
    std::size_t excess = state.size() - kMaxFileBytes;
    std::size_t drop = 0;
    std::string one;
    while (excess > 0 && drop < records_.size()) {
      one.clear();
      records_[drop].appendJson(one);
      const std::size_t removed = one.size() + 1;  // with its comma
      excess = removed >= excess ? 0 : excess - removed;
      ++drop;
    }
    records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(drop));
    rebuildIndex();
    compatibilityDirty_ = true;
    changes_.markChanged();
    state = encodeRsgHistory(records_, 0, journalPending_, unresolved_, reviewAllGames_);
  }
  if (!files_.write(kStateFile, state)) {
    saveFailed_ = true;
    return false;
  }
  if (compatibilityDirty_) {
    if (!files_.write(kRecordsFile, encodeRsgRecords(records_, 0))) {
      saveFailed_ = true;
      return false;
    }
    compatibilityDirty_ = false;
  }
  saveFailed_ = false;
  return true;
}

}  // namespace jix::slots
