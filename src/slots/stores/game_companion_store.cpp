#include "slots/stores/game_companion_store.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/text.hpp"

namespace jix::slots {

namespace {

const platform::text::Pattern& profileKeyPattern() {
  static const platform::text::Pattern pattern("[a-f0-9]{24}");
  return pattern;
}

// The live view counts as fresh while both clocks say the last packet is this recent.
constexpr std::int64_t kFreshMs = 4'000;
// The reader's clock may run this far ahead of ours.
constexpr std::int64_t kFreshAheadMs = 1'000;

}  // namespace

GameCompanionStore::GameCompanionStore(platform::Clock& clock, platform::Scheduler& scheduler, std::string dataFolder,
                                       std::map<std::string, std::string> origins,
                                       std::optional<std::filesystem::path> storageURL, bool persist,
                                       platform::SystemCalls& calls)
    : clock_(clock),
      scheduler_(scheduler),
      dataFolder_(std::move(dataFolder)),
      origins_(std::move(origins)),
      storageURL_(std::move(storageURL)),
      persist_(persist),
      planStartedAt_(clock.nowMs()),
      folder_(calls) {
  if (storageURL_) {
    configureStorage(SlotLedgerFolder::Location{storageURL_->parent_path().string(), ""});
  } else if (persist_) {
    configureStorage(SlotLedgerFolder::Location{dataFolder_, ""});
  }
}

// The writer, the last member, finishes the pending write before the folder and its lock go.
GameCompanionStore::~GameCompanionStore() = default;

std::map<std::string, std::string> GameCompanionStore::originsFrom(const platform::SiteConfig& sites) {
  return {{"golden-seth", sites.atgGameOrigin},
          {"egyptian-mythology", sites.atgGameOrigin},
          {"sl2602", sites.thirdSlotGameOrigin}};
}

bool GameCompanionStore::connected() const {
  if (state_ != "ready" && state_ != "running" && state_ != "joining" && state_ != "review") return false;
  return current_.has_value() && lastPacketFresh();
}

bool GameCompanionStore::lastPacketFresh() const {
  if (lastReceivedMs_ <= 0 || lastCheckedAt_ <= 0) return false;
  const std::int64_t now = clock_.nowMs();
  const std::int64_t sinceReceived = now - lastReceivedMs_;
  if (sinceReceived < 0 || sinceReceived >= kFreshMs) return false;
  const std::int64_t sinceChecked = now - lastCheckedAt_;
  return sinceChecked >= -kFreshAheadMs && sinceChecked < kFreshMs;
}

// ---- Storage --------------------------------------------------------------------------------------

void GameCompanionStore::switchMember(const std::optional<std::string>& profileKey,
                                      const std::optional<std::filesystem::path>& base) {
  // An open round is held as interrupted in the previous profile's files, while they are still
  // the ones in use.
  endConnection();
  // That save and every one before it reach the previous profile's files while its lock is held;
  // a save of theirs that fails is that profile's, not the next one's.
  (void)finishSaves();
  ++profileGeneration_;
  records_.clear();
  recordIndex_.clear();
  folder_.close();
  location_.reset();
  storageCorrupt_ = false;
  compatibilityDirty_ = false;
  saveFailed_ = false;
  journalPending_.reset();
  unresolved_.clear();
  reviewAllGames_.clear();
  unresolvedCount_ = 0;
  reviewLatched_ = false;
  state_ = "waiting";
  if (profileKey && profileKeyPattern().matches(*profileKey)) {
    const std::string root = base ? base->string() : dataFolder_;
    configureStorage(SlotLedgerFolder::Location{root, "members/" + *profileKey});
  }
  changed.emit();
}

void GameCompanionStore::configureStorage(std::optional<SlotLedgerFolder::Location> location) {
  location_ = std::move(location);
  if (!location_) return;
  const std::int64_t now = clock_.nowMs();
  // A second process holding this profile gets the unreadable path: it must never rewrite the
  // files from its own memory over the holder's.
  if (folder_.open(*location_) != SlotLedgerFolder::OpenStatus::opened) {
    markCorrupt();
    return;
  }
  std::optional<SlotHistoryFile> state;
  std::optional<std::vector<ReaderRecord>> rounds;
  std::string bytes;
  switch (folder_.read(SlotLedgerFolder::kStateName, bytes)) {
    case SlotLedgerFolder::ReadStatus::missing: break;
    case SlotLedgerFolder::ReadStatus::failed: markCorrupt(); return;
    case SlotLedgerFolder::ReadStatus::ok:
      state = SlotHistoryFile::decode(bytes);
      if (!state) {
        markCorrupt();
        return;
      }
      break;
  }
  switch (folder_.read(SlotLedgerFolder::kRoundsName, bytes)) {
    case SlotLedgerFolder::ReadStatus::missing: break;
    case SlotLedgerFolder::ReadStatus::failed: markCorrupt(); return;
    case SlotLedgerFolder::ReadStatus::ok:
      rounds = decodeRecordList(bytes);
      if (!rounds) {
        markCorrupt();
        return;
      }
      break;
  }
  auto contents = SlotLedgerAcceptance::combine(state, rounds, now);
  if (!contents) {
    markCorrupt();
    return;
  }
  records_ = std::move(contents->records);
  rebuildIndex();
  journalPending_ = std::move(contents->pending);
  unresolved_ = std::move(contents->unresolved);
  reviewAllGames_ = std::move(contents->reviewAllGames);
  unresolvedCount_ = unresolved_.size();
  // A round that was open when the files were last written was interrupted.
  if (journalPending_) {
    journalPending_->review = true;
    if (!journalPending_->reason) journalPending_->reason = "interrupted";
    reviewLatched_ = true;
    state_ = "review";
  }
  if (state && !contents->compatibilityCurrent) {
    markRoundsDirty();
    saveInBackground();
  }
}

void GameCompanionStore::markCorrupt() {
  storageCorrupt_ = true;
  saveFailed_ = true;
  records_.clear();
  recordIndex_.clear();
  // Nothing of a rejected file may stay in memory: a phantom open round would latch review later
  // and a phantom unresolved entry would hide verified spins.
  journalPending_.reset();
  unresolved_.clear();
  reviewAllGames_.clear();
  reviewLatched_ = false;
}

void GameCompanionStore::markRoundsDirty() {
  compatibilityDirty_ = true;
  ++roundsGeneration_;
}

GameCompanionStore::SaveSnapshot GameCompanionStore::snapshot() const {
  // 500 records copy in tens of microseconds; the journal's texts, a megabyte at the cap, are
  // shared instead (SlotUnresolvedList).
  return {.records = records_,
          .pending = journalPending_,
          .unresolvedTexts = unresolved_.sharedTexts(),
          .reviewAllGames = reviewAllGames_,
          .writeRounds = compatibilityDirty_,
          .roundsGeneration = roundsGeneration_,
          .profileGeneration = profileGeneration_};
}

GameCompanionStore::SaveOutcome GameCompanionStore::writeFiles(SlotLedgerFolder& folder, const SaveSnapshot& snapshot) {
  SaveOutcome outcome{.roundsGeneration = snapshot.roundsGeneration, .profileGeneration = snapshot.profileGeneration};
  if (!folder.write(SlotLedgerFolder::kStateName, encodeState(snapshot.records, snapshot.pending,
                                                              *snapshot.unresolvedTexts, snapshot.reviewAllGames))) {
    return outcome;
  }
  if (snapshot.writeRounds) {
    if (!folder.write(SlotLedgerFolder::kRoundsName, encodeRecordList(snapshot.records))) return outcome;
    outcome.roundsWritten = true;
  }
  outcome.ok = true;
  return outcome;
}

void GameCompanionStore::applyOutcome(const SaveOutcome& outcome) {
  if (outcome.profileGeneration != profileGeneration_) return;
  // The flag stays set on failure, so the next save tries rounds.json again; a change since the
  // snapshot keeps it set too.
  if (outcome.roundsWritten && outcome.roundsGeneration == roundsGeneration_) compatibilityDirty_ = false;
  saveFailed_ = !outcome.ok;
}

bool GameCompanionStore::applyFinishedSave() {
  std::optional<SaveOutcome> outcome;
  {
    std::lock_guard lock(saveMutex_);
    outcome.swap(finishedSave_);
  }
  if (!outcome) return false;
  const bool failedBefore = saveFailed_;
  applyOutcome(*outcome);
  return saveFailed_ != failedBefore;
}

void GameCompanionStore::saveInBackground() {
  if (storageCorrupt_ || !location_) return;
  bool start = false;
  {
    std::lock_guard lock(saveMutex_);
    // A snapshot the writer has not taken yet is older than this one, which holds all it held.
    start = !queuedSave_;
    queuedSave_ = snapshot();
  }
  if (!start) return;
  writer_.submit([this, alive = std::weak_ptr<int>(alive_)] {
    std::optional<SaveSnapshot> job;
    {
      std::lock_guard lock(saveMutex_);
      job.swap(queuedSave_);
    }
    if (!job) return;
    auto outcome = writeFiles(folder_, *job);
    {
      std::lock_guard lock(saveMutex_);
      // Outcomes come in the order of their saves: the newest tells what the files hold.
      finishedSave_ = outcome;
    }
    scheduler_.post([this, alive] {
      if (alive.expired()) return;
      if (applyFinishedSave()) changed.emit();
    });
  });
}

bool GameCompanionStore::finishSaves() {
  writer_.wait();
  return applyFinishedSave();
}

void GameCompanionStore::flushSaves() {
  if (finishSaves()) changed.emit();
}

bool GameCompanionStore::save() {
  (void)finishSaves();
  if (storageCorrupt_) return false;
  if (!location_) return true;
  // The writer is idle, so the folder is the main thread's until the next background save.
  applyOutcome(writeFiles(folder_, snapshot()));
  return !saveFailed_;
}

void GameCompanionStore::rebuildIndex() {
  recordIndex_.clear();
  recordIndex_.reserve(records_.size());
  for (const auto& record : records_) recordIndex_.emplace(record.id(), record.settledAt);
}

const ReaderRecord* GameCompanionStore::findRecord(const std::string& id) const {
  const auto known = recordIndex_.find(id);
  if (known == recordIndex_.end()) return nullptr;
  const auto first = std::partition_point(records_.begin(), records_.end(),
                                          [&](const ReaderRecord& r) { return r.settledAt < known->second; });
  for (auto it = first; it != records_.end() && it->settledAt == known->second; ++it) {
    if (it->id() == id) return &*it;
  }
  return nullptr;
}

void GameCompanionStore::insertRecord(const ReaderRecord& record, std::string id) {
  // After every record that does not go after it, so equal keys keep their arrival order as a
  // stable sort would.
  const auto place = std::upper_bound(records_.begin(), records_.end(), record, ledgerBefore);
  records_.insert(place, record);
  recordIndex_.emplace(std::move(id), record.settledAt);
}

// ---- Review -------------------------------------------------------------------------------------

std::optional<std::string> GameCompanionStore::reviewGame() const {
  if (reviewLatched_ && journalPending_) return journalPending_->game;
  return std::nullopt;
}

std::size_t GameCompanionStore::incompleteCount(const std::optional<std::string>& game) const {
  const auto ofGame = [&](const std::string& other) { return !game || *game == other; };
  std::size_t count = 0;
  for (const auto& entry : unresolved_) count += ofGame(entry.game) ? 1 : 0;
  if (reviewLatched_ && journalPending_ && ofGame(journalPending_->game)) ++count;
  for (const auto& held : reviewAllGames_) count += ofGame(held) ? 1 : 0;
  return count;
}

GameCompanionStore::ReviewScope GameCompanionStore::reviewScope(const std::string& game) const {
  ReviewScope scope;
  if (reviewAllGames_.contains(game)) {
    scope.hasUnlinked = true;
    scope.allCutoff = std::numeric_limits<std::int64_t>::max();
  }
  const auto take = [&](const SlotIncompleteRound& entry) {
    if (entry.review && entry.game == game) scope.add(entry);
  };
  if (journalPending_) take(*journalPending_);
  for (const auto& entry : unresolved_) take(entry);
  return scope;
}

bool GameCompanionStore::historyNeedsReview(const std::string& game) const {
  const auto scope = reviewScope(game);
  if (scope.hasUnlinked) return true;
  for (const auto& record : records_) {
    if (record.game == game && scope.contains(record)) return true;
  }
  return false;
}

std::set<std::string> GameCompanionStore::reviewRecordIDs() const {
  std::map<std::string, ReviewScope> scopes;
  for (const auto& [game, profile] : profiles()) scopes.emplace(game, reviewScope(game));
  std::set<std::string> ids;
  for (const auto& record : records_) {
    const auto scope = scopes.find(record.game);
    if (scope != scopes.end() && scope->second.contains(record)) ids.insert(record.id());
  }
  return ids;
}

std::vector<ReaderRecord> GameCompanionStore::verifiedRecords(const std::string& game,
                                                              const std::optional<std::string>& room) const {
  const auto scope = reviewScope(game);
  std::vector<ReaderRecord> verified;
  for (const auto& record : records_) {
    if (record.game != game || (room && record.room != *room)) continue;
    if (!scope.contains(record)) verified.push_back(record);
  }
  return verified;
}

}  // namespace jix::slots
