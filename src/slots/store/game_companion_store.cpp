#include "slots/store/game_companion_store.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/profile_key.hpp"

namespace jix::slots {

namespace {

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

GameCompanionStore::~GameCompanionStore() {
  // Whoever observed the store may be going too: what it takes in from here on is only written.
  changed = platform::Signal<>();
  (void)finishLoad();
  // A load nobody will take is not read. The writer, the last member, finishes the pending write
  // before the folder and its lock go.
  wantedLoad_ = 0;
}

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
  const std::int64_t at = now();
  const std::int64_t sinceReceived = at - lastReceivedMs_;
  if (sinceReceived < 0 || sinceReceived >= kFreshMs) return false;
  const std::int64_t sinceChecked = at - lastCheckedAt_;
  return sinceChecked >= -kFreshAheadMs && sinceChecked < kFreshMs;
}

// ---- Storage --------------------------------------------------------------------------------------

void GameCompanionStore::switchMember(const std::optional<std::string>& profileKey,
                                      const std::optional<std::filesystem::path>& base) {
  auto batch = changes_.batch();
  // The packets accepted for the previous profile are its own: they are applied before it is left.
  (void)finishLoad();
  if (loading_) {
    // The previous profile is still loading and nothing waits for it: the load is dropped, and
    // nothing is written for it.
    deferred_.clear();
    loading_ = false;
  }
  // A load still queued for the previous profile is not read at all.
  wantedLoad_ = 0;
  // An open round is held as interrupted in the previous profile's files, while they are still
  // the ones in use.
  endConnection();
  // That save and every one before it reach the previous profile's files while its lock is held;
  // a save of theirs that fails is that profile's, not the next one's.
  (void)finishSaves();
  ++profileGeneration_;
  replaceRecords({}, {});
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
  if (profileKey && platform::isProfileKey(*profileKey)) {
    const std::string root = base ? base->string() : dataFolder_;
    configureStorage(SlotLedgerFolder::Location{root, "members/" + *profileKey});
  }
  // A switch always announces itself: the ledger shown is another profile's, or none.
  changes_.markChanged();
}

void GameCompanionStore::markCorrupt() {
  storageCorrupt_ = true;
  saveFailed_ = true;
  replaceRecords({}, {});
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
  // Nothing is written before the profile's files were read.
  if (storageCorrupt_ || !location_ || loading_) return;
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
      auto batch = changes_.batch();
      if (applyFinishedSave()) changes_.markChanged();
    });
  });
}

bool GameCompanionStore::finishSaves() {
  writer_.wait();
  const bool loaded = applyFinishedLoad();
  // A load whose files disagreed saves at once: that save is waited for too.
  if (loaded) writer_.wait();
  return applyFinishedSave() || loaded;
}

bool GameCompanionStore::finishWrites(std::chrono::steady_clock::time_point deadline) {
  auto batch = changes_.batch();
  if (!writer_.waitUntil(deadline)) return false;
  const bool loaded = finishLoad();
  // The saves the kept calls asked for.
  if (!writer_.waitUntil(deadline)) return false;
  if (applyFinishedSave() || loaded) changes_.markChanged();
  return true;
}

void GameCompanionStore::flushSaves() {
  auto batch = changes_.batch();
  if (finishSaves()) changes_.markChanged();
}

bool GameCompanionStore::save() {
  (void)finishSaves();
  if (storageCorrupt_ || loading_) return false;
  if (!location_) return true;
  // The writer is idle, so the folder is the main thread's until the next background save.
  applyOutcome(writeFiles(folder_, snapshot()));
  return !saveFailed_;
}

void GameCompanionStore::replaceRecords(std::vector<ReaderRecord> records,
                                        std::unordered_map<std::string, std::int64_t> index) {
  records_ = std::move(records);
  recordIndex_ = std::move(index);
  ++recordsRevision_;
}

std::unordered_map<std::string, std::int64_t> GameCompanionStore::indexOf(const std::vector<ReaderRecord>& records) {
  std::unordered_map<std::string, std::int64_t> index;
  index.reserve(records.size());
  for (const auto& record : records) index.emplace(record.id(), record.settledAt);
  return index;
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
  ++recordsRevision_;
}

void GameCompanionStore::trimRecords() {
  if (records_.size() <= kMaxRecords) return;
  const auto excess = static_cast<std::ptrdiff_t>(records_.size() - kMaxRecords);
  for (auto it = records_.begin(); it != records_.begin() + excess; ++it) recordIndex_.erase(it->id());
  records_.erase(records_.begin(), records_.begin() + excess);
  ++recordsRevision_;
}

// ---- Review -------------------------------------------------------------------------------------

std::optional<std::string> GameCompanionStore::reviewGame() const {
  if (reviewLatched_ && journalPending_) return journalPending_->game;
  return std::nullopt;
}

GameCompanionStore::ReviewAnswers& GameCompanionStore::reviewAnswers() const {
  ReviewAnswers& kept = answers_;
  // Only a held round flagged for review counts: the open round of an ordinary spin comes and
  // goes with every spin and covers nothing.
  const SlotIncompleteRound* held = journalPending_ && journalPending_->review ? &*journalPending_ : nullptr;
  const bool sameHeld = held == nullptr ? !kept.heldForReview : kept.heldForReview && *kept.heldForReview == *held;
  if (kept.unresolvedStamp != unresolved_.stamp() || !sameHeld || kept.reviewAllGames != reviewAllGames_) {
    kept = ReviewAnswers{};
    kept.unresolvedStamp = unresolved_.stamp();
    if (held != nullptr) kept.heldForReview = *held;
    kept.reviewAllGames = reviewAllGames_;
    kept.recordsRevision = recordsRevision_;
    for (const auto& entry : unresolved_) ++kept.unresolvedOfGame[entry.game];
  } else if (kept.recordsRevision != recordsRevision_) {
    kept.needsReview.clear();
    kept.verified.clear();
    kept.recordIDs.reset();
    kept.recordsRevision = recordsRevision_;
  }
  return kept;
}

std::size_t GameCompanionStore::incompleteCount(const std::optional<std::string>& game) const {
  const auto ofGame = [&](const std::string& other) { return !game || *game == other; };
  std::size_t count = 0;
  if (game) {
    const auto& counts = reviewAnswers().unresolvedOfGame;
    if (const auto found = counts.find(*game); found != counts.end()) count = found->second;
  } else {
    count = unresolved_.size();
  }
  if (reviewLatched_ && journalPending_ && ofGame(journalPending_->game)) ++count;
  for (const auto& held : reviewAllGames_) count += ofGame(held) ? 1 : 0;
  return count;
}

const GameCompanionStore::ReviewScope& GameCompanionStore::reviewScope(const std::string& game) const {
  auto& scopes = reviewAnswers().scopes;
  if (const auto kept = scopes.find(game); kept != scopes.end()) return kept->second;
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
  return scopes.emplace(game, std::move(scope)).first->second;
}

bool GameCompanionStore::historyNeedsReview(const std::string& game) const {
  auto& needsReview = reviewAnswers().needsReview;
  if (const auto kept = needsReview.find(game); kept != needsReview.end()) return kept->second;
  const auto& scope = reviewScope(game);
  const bool needs =
      scope.hasUnlinked || std::any_of(records_.begin(), records_.end(), [&](const ReaderRecord& record) {
        return record.game == game && scope.contains(record);
      });
  needsReview.emplace(game, needs);
  return needs;
}

std::set<std::string> GameCompanionStore::reviewRecordIDs() const {
  auto& kept = reviewAnswers().recordIDs;
  if (kept) return *kept;
  std::map<std::string, const ReviewScope*> scopes;
  for (const auto& [game, profile] : profiles()) scopes.emplace(game, &reviewScope(game));
  std::set<std::string> ids;
  for (const auto& record : records_) {
    const auto scope = scopes.find(record.game);
    if (scope != scopes.end() && scope->second->contains(record)) ids.insert(record.id());
  }
  kept = std::move(ids);
  return *kept;
}

const std::vector<ReaderRecord>& GameCompanionStore::verifiedRecords(const std::string& game,
                                                                     const std::optional<std::string>& room) const {
  auto& verified = reviewAnswers().verified;
  auto key = std::make_pair(game, room);
  if (const auto kept = verified.find(key); kept != verified.end()) return kept->second;
  const auto& scope = reviewScope(game);
  std::vector<ReaderRecord> list;
  for (const auto& record : records_) {
    if (record.game != game || (room && record.room != *room)) continue;
    if (!scope.contains(record)) list.push_back(record);
  }
  return verified.emplace(std::move(key), std::move(list)).first->second;
}

}  // namespace jix::slots
