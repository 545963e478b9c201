/*
 * Turns a profile's two ledger files into a checked ledger and back, and moves their bytes through
 * a locked folder. SlotHistoryFile and the record-list functions turn text into values and back.
 * SlotLedgerAcceptance::combine judges both decoded files at one reference time, merges their
 * records by id and trims them to the newest kMaxRecords. SlotUnresolvedList keeps each review
 * entry's canonical text, shared with saves in flight, plus spin and start indexes for covers().
 * SlotLedgerFolder skips any write whose bytes equal what it last read or wrote under that name.
 */
#include "slots/store/slot_ledger_files.hpp"

#include <algorithm>
#include <atomic>
#include <set>
#include <unordered_map>

#include "slots/store/slot_ledger_clock.hpp"

namespace jix::slots {

namespace {

namespace json = platform::json;

// Records, journal entries and their fields: four levels of nesting in the state file.
constexpr std::size_t kMaxFileDepth = 4;

// The byte cap is the folder's own file limit, so any text the folder can read can also be parsed.
std::optional<json::Value> parseFile(std::string_view text) {
  return json::parse(text, SlotLedgerFolder::kMaxFileBytes, kMaxFileDepth, nullptr);
}

json::Value recordArray(const std::vector<ReaderRecord>& records) {
  json::Value array = json::Value::array();
  array.get_ref<json::Value::array_t&>().reserve(records.size());
  for (const auto& record : records) array.push_back(record.toJson());
  return array;
}

// A non-array or a bad record throws DecodeError, which every caller here catches and turns into
// nothing.
std::vector<ReaderRecord> decodeRecords(const json::Value& array) {
  if (!array.is_array()) throw json::DecodeError("records is not an array");
  std::vector<ReaderRecord> records;
  records.reserve(array.size());
  for (const auto& value : array) records.push_back(ReaderRecord::fromJson(value));
  return records;
}

// Takes `list` into `records` in file order under the record-list rule; false when it breaks it.
bool takeRecords(const std::vector<ReaderRecord>& list, std::int64_t reference,
                 std::unordered_map<std::string, ReaderRecord>& seen, std::vector<ReaderRecord>& records) {
  // A list over kMaxRecords refuses the whole file rather than trimming it; trimming happens only
  // after both files are merged.
  if (list.size() > SlotLedgerAcceptance::kMaxRecords) return false;
  for (const auto& record : list) {
    if (!record.isValid()) return false;
    // Judged against the shared reference, not the raw clock: with reference 1,000,000, a record
    // settled at 1,006,000 passes and one at 1,006,001 refuses the file.
    if (record.settledAt > reference + SlotLedgerAcceptance::kFutureToleranceMs) return false;
    // `seen` is shared by both files' calls, so a record in the state file and in rounds.json is
    // kept once when both copies are equal.
    auto [known, inserted] = seen.try_emplace(record.id(), record);
    if (inserted) {
      records.push_back(record);
    } else if (!(known->second == record)) {
      // One id with two contents: no rule can tell which one the game settled.
      return false;
    }
  }
  return true;
}

bool acceptableState(const SlotHistoryFile& state, std::int64_t reference) {
  // A schema other than 1 refuses the file.
  if (state.schema != 1) return false;
  if (state.pending && !state.pending->valid(reference)) return false;
  if (state.unresolved.size() > SlotLedgerAcceptance::kMaxUnresolved) return false;
  if (state.reviewAllGames) {
    const auto& games = *state.reviewAllGames;
    // The review-all list may name each known game at most once, so it can hold no more names than
    // there are profiles.
    if (games.size() > slotLedgerProfiles().size()) return false;
    const std::set<std::string> distinct(games.begin(), games.end());
    if (distinct.size() != games.size()) return false;
    for (const auto& game : games) {
      if (!slotLedgerProfiles().contains(game)) return false;
    }
  }
  // Every entry kept in the list must be marked for review and valid at the reference time.
  return std::all_of(state.unresolved.begin(), state.unresolved.end(),
                     [&](const SlotIncompleteRound& entry) { return entry.review && entry.valid(reference); });
}

// An entry without spin id or start covers records by its time alone; see SlotLedgerClock. Its
// cover reaches as far past its time as the tolerance, so a brought-back cover ends at `now`.
void bringCoverBack(SlotIncompleteRound& entry, std::int64_t now) {
  // Entries with a spin id or a start match records by those keys, so their time is left as
  // stored.
  if (entry.spinId || entry.startedAt) return;
  // An entry dated more than the tolerance past `now` is moved to `now` minus the tolerance, but
  // never below 1; an earlier time is kept.
  entry.observedAt = SlotLedgerClock::coverTimeOnRead(entry.observedAt, now, SlotIncompleteRound::kFutureToleranceMs);
}

}  // namespace

// ---- Layouts ------------------------------------------------------------------------------------

std::string SlotHistoryFile::encode() const {
  json::Value object = json::Value::object();
  object["schema"] = schema;
  object["records"] = recordArray(records);
  if (pending) object["pending"] = pending->toJson();
  json::Value entries = json::Value::array();
  for (const auto& entry : unresolved) entries.push_back(entry.toJson());
  object["unresolved"] = std::move(entries);
  if (reviewAllGames) object["reviewAllGames"] = *reviewAllGames;
  return json::canonical(object);
}

std::optional<SlotHistoryFile> SlotHistoryFile::decode(std::string_view text) {
  const auto value = parseFile(text);
  if (!value) return std::nullopt;
  try {
    const json::ObjectReader reader(*value);
    SlotHistoryFile file;
    file.schema = reader.requireInt("schema");
    file.records = decodeRecords(reader.requireArray("records"));
    if (const auto* pending = reader.optionalObject("pending")) file.pending = SlotIncompleteRound::fromJson(*pending);
    for (const auto& entry : reader.requireArray("unresolved")) {
      file.unresolved.push_back(SlotIncompleteRound::fromJson(entry));
    }
    if (const auto* games = reader.optionalArray("reviewAllGames")) {
      std::vector<std::string> list;
      for (const auto& game : *games) {
        auto text = json::asString(game);
        // A non-string name refuses the file directly, without going through the DecodeError path.
        if (!text) return std::nullopt;
        list.push_back(std::move(*text));
      }
      file.reviewAllGames = std::move(list);
    }
    return file;
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

void SlotUnresolvedList::restamp() {
  // One counter for every list of the process: a list that replaces another never takes over a
  // stamp the other had.
  static std::atomic<std::uint64_t> stamps = 0;
  // The counter starts at 0 and every restamp increments it first, so a live list never carries
  // stamp 0.
  stamp_ = ++stamps;
}

SlotUnresolvedList& SlotUnresolvedList::operator=(std::vector<SlotIncompleteRound> entries) {
  // clear() gives the list a new texts vector, so a save holding the old one keeps it unchanged.
  clear();
  auto& texts = ownTexts();
  texts.reserve(entries.size());
  // Each entry is encoded once here; encodeState later only joins these texts.
  for (const auto& entry : entries) texts.push_back(json::canonical(entry.toJson()));
  entries_ = std::move(entries);
  // Indexing runs after the move, so the positions point into entries_.
  for (std::size_t position = 0; position < entries_.size(); ++position) index(position);
  restamp();
  return *this;
}

SlotUnresolvedList::Texts& SlotUnresolvedList::ownTexts() {
  // A save in flight reads the texts it took: they are never changed under it.
  if (texts_.use_count() > 1) texts_ = std::make_shared<Texts>(*texts_);
  return *texts_;
}

void SlotUnresolvedList::index(std::size_t position) {
  const auto& entry = entries_[position];
  // An entry with neither key is not indexed, so covers() never finds it.
  if (entry.spinId) bySpin_.emplace(*entry.spinId, position);
  if (entry.startedAt) byStart_.emplace(*entry.startedAt, position);
}

bool SlotUnresolvedList::covers(const ReaderRecord& record) const {
  // An entry matches only through its spin id or its start, so these are all the candidates.
  const auto [spinFirst, spinLast] = bySpin_.equal_range(record.spinId);
  for (auto it = spinFirst; it != spinLast; ++it) {
    if (entries_[it->second].matches(record)) return true;
  }
  const auto [startFirst, startLast] = byStart_.equal_range(record.startedAt);
  for (auto it = startFirst; it != startLast; ++it) {
    if (entries_[it->second].matches(record)) return true;
  }
  return false;
}

void SlotUnresolvedList::push_back(SlotIncompleteRound entry) {
  ownTexts().push_back(json::canonical(entry.toJson()));
  entries_.push_back(std::move(entry));
  index(entries_.size() - 1);
  restamp();
}

void SlotUnresolvedList::pop_back() {
  // The caller must not call this on an empty list. The multimaps can hold other entries with the
  // same key, so unindex erases only the pair that points at this position.
  const std::size_t last = entries_.size() - 1;
  const auto unindex = [last](auto& map, const auto& key) {
    const auto [first, end] = map.equal_range(key);
    for (auto it = first; it != end; ++it) {
      if (it->second == last) {
        map.erase(it);
        return;
      }
    }
  };
  if (entries_[last].spinId) unindex(bySpin_, *entries_[last].spinId);
  if (entries_[last].startedAt) unindex(byStart_, *entries_[last].startedAt);
  ownTexts().pop_back();
  entries_.pop_back();
  restamp();
}

void SlotUnresolvedList::clear() {
  // A new vector instead of clearing in place, for the same reason as in ownTexts.
  texts_ = std::make_shared<Texts>();
  entries_.clear();
  bySpin_.clear();
  byStart_.clear();
  restamp();
}

std::string encodeState(const std::vector<ReaderRecord>& records, const std::optional<SlotIncompleteRound>& pending,
                        const SlotUnresolvedList::Texts& unresolvedTexts, const std::set<std::string>& reviewAllGames) {
  // The canonical form sorts keys by bytes: pending, records, reviewAllGames, schema, unresolved.
  std::string text = "{";
  if (pending) {
    text += "\"pending\":";
    text += json::canonical(pending->toJson());
    text += ',';
  }
  text += "\"records\":";
  text += json::canonical(recordArray(records));
  if (!reviewAllGames.empty()) {
    text += ",\"reviewAllGames\":";
    text += json::canonical(json::Value(std::vector<std::string>(reviewAllGames.begin(), reviewAllGames.end())));
  }
  // The schema is written as the literal 1, matching the only value acceptableState accepts.
  text += ",\"schema\":1,\"unresolved\":[";
  // Reserves the whole remaining length once: each text, a comma and the closing "]}", so the join
  // does not reallocate repeatedly.
  std::size_t size = text.size() + 2;
  for (const auto& entry : unresolvedTexts) size += entry.size() + 1;
  text.reserve(size);
  for (std::size_t i = 0; i < unresolvedTexts.size(); ++i) {
    if (i > 0) text += ',';
    text += unresolvedTexts[i];
  }
  text += "]}";
  return text;
}

std::string encodeRecordList(const std::vector<ReaderRecord>& records) { return json::canonical(recordArray(records)); }

std::optional<std::vector<ReaderRecord>> decodeRecordList(std::string_view text) {
  const auto value = parseFile(text);
  if (!value) return std::nullopt;
  try {
    return decodeRecords(*value);
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

// ---- Acceptance ---------------------------------------------------------------------------------

std::int64_t SlotLedgerAcceptance::referenceTime(const std::optional<SlotHistoryFile>& state,
                                                 const std::optional<std::vector<ReaderRecord>>& rounds,
                                                 std::int64_t now) {
  // Starting from `now` keeps the reference from ever falling before the reading time.
  std::int64_t newest = now;
  const auto consider = [&](const std::vector<ReaderRecord>& records) {
    for (const auto& record : records) newest = std::max(newest, record.settledAt);
  };
  if (state) {
    consider(state->records);
    if (state->pending) newest = std::max(newest, state->pending->observedAt);
    for (const auto& entry : state->unresolved) newest = std::max(newest, entry.observedAt);
  }
  if (rounds) consider(*rounds);
  // The result is clamped so that `reference + kFutureToleranceMs` in takeRecords cannot overflow.
  return SlotLedgerClock::judgedAt(now, newest, kFutureToleranceMs);
}

std::optional<SlotLedgerContents> SlotLedgerAcceptance::combine(const std::optional<SlotHistoryFile>& state,
                                                                const std::optional<std::vector<ReaderRecord>>& rounds,
                                                                std::int64_t now) {
  // Both files are judged at one time, so a late date in one of them also admits the other.
  const std::int64_t reference = referenceTime(state, rounds, now);
  SlotLedgerContents contents;
  std::unordered_map<std::string, ReaderRecord> seen;
  if (state) {
    if (!acceptableState(*state, reference)) return std::nullopt;
    // The state file's records go first, so its copy is the one kept when rounds.json repeats an
    // id.
    if (!takeRecords(state->records, reference, seen, contents.records)) return std::nullopt;
    contents.pending = state->pending;
    contents.unresolved = state->unresolved;
    // Covers are brought back against the real `now`, not the raised reference, so a far-future
    // entry cannot stretch its cover.
    if (contents.pending) bringCoverBack(*contents.pending, now);
    for (auto& entry : contents.unresolved) bringCoverBack(entry, now);
    if (state->reviewAllGames)
      contents.reviewAllGames.insert(state->reviewAllGames->begin(), state->reviewAllGames->end());
  }
  // A rounds.json that breaks the rules or disagrees with the state file on a shared id refuses
  // the whole ledger.
  if (rounds && !takeRecords(*rounds, reference, seen, contents.records)) return std::nullopt;
  sortLedger(contents.records);
  if (contents.records.size() > kMaxRecords) {
    // Erasing from the front keeps the newest: 520 merged records leave the last 500 in ledger
    // order.
    contents.records.erase(contents.records.begin(), contents.records.end() - static_cast<std::ptrdiff_t>(kMaxRecords));
  }
  if (state) {
    // rounds.json is current when it holds exactly the ledger's ids; its records were checked
    // equal to the ledger's above.
    if (rounds) {
      std::set<std::string> roundIds;
      for (const auto& record : *rounds) roundIds.insert(record.id());
      std::set<std::string> ledgerIds;
      for (const auto& record : contents.records) ledgerIds.insert(record.id());
      // The comparison uses the trimmed ledger, so a rounds.json still holding a record trimmed
      // away counts as not current.
      contents.compatibilityCurrent = roundIds == ledgerIds;
    }
  } else {
    // Without a state file the ledger is rounds.json itself, or empty, so no rewrite is needed.
    contents.compatibilityCurrent = true;
  }
  return contents;
}

// ---- The folder ---------------------------------------------------------------------------------

SlotLedgerFolder::OpenStatus SlotLedgerFolder::open(const Location& location) {
  // Closing first drops any earlier folder's lock and remembered bytes before the new location is
  // set.
  close();
  folder_.setLocation(location);
  // The folder sweeps once it holds the lock: another process's write may be running until then.
  if (const auto refused = folder_.attach()) {
    folder_.detach();
    // Only a busy lock is reported as busy; any other refusal is a failure, and the folder is
    // detached either way.
    return refused->error == platform::StoreFolderError::busy ? OpenStatus::busy : OpenStatus::failed;
  }
  return OpenStatus::opened;
}

void SlotLedgerFolder::close() {
  folder_.detach();
  lastState_.reset();
  lastRounds_.reset();
}

// Only the two ledger files are remembered; any other name gets null and is always written.
std::optional<std::string>* SlotLedgerFolder::lastBytes(std::string_view name) {
  if (name == kStateName) return &lastState_;
  if (name == kRoundsName) return &lastRounds_;
  return nullptr;
}

SlotLedgerFolder::ReadStatus SlotLedgerFolder::read(std::string_view name, std::string& bytes) {
  if (!isOpen()) return ReadStatus::failed;
  auto result = folder_.read(folder_.directory(), name);
  if (result.status == platform::ReadStatus::missing) return ReadStatus::missing;
  if (result.status != platform::ReadStatus::ok) return ReadStatus::failed;
  bytes = std::move(result.bytes);
  // What was read is remembered, so writing it back unchanged costs no disk write.
  if (auto* last = lastBytes(name)) *last = bytes;
  return ReadStatus::ok;
}

bool SlotLedgerFolder::write(std::string_view name, const std::string& bytes) {
  // Oversized bytes are refused before the cache is checked or anything touches the disk.
  if (!isOpen() || bytes.size() > kMaxFileBytes) return false;
  auto* last = lastBytes(name);
  // The folder is locked, so the file still holds what we last read or wrote.
  if (last != nullptr && *last == bytes) return true;
  if (!folder_.replace(folder_.directory(), name, bytes)) {
    // What is on disk is now unknown: the next write must not be skipped.
    if (last != nullptr) last->reset();
    return false;
  }
  if (last != nullptr) *last = bytes;
  return true;
}

}  // namespace jix::slots
