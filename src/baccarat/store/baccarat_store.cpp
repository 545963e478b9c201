#include "baccarat/store/baccarat_store.hpp"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>

#include "baccarat/model/baccarat_round_key.hpp"
#include "baccarat/model/baccarat_status_table.hpp"
#include "baccarat/store/jix_t9_elapsed.hpp"
#include "baccarat/store/jix_t9_feature_gate.hpp"
#include "platform/profile_key.hpp"
#include "platform/read_turns.hpp"
#include "platform/url.hpp"
#include "platform/uuid.hpp"

namespace jix::baccarat {

namespace {

using Status = BaccaratStatusTable;

}  // namespace

BaccaratStore::Features BaccaratStore::Features::build() {
  return {JixT9FeatureGate::video(), JixT9FeatureGate::legacy()};
}

BaccaratStore::BaccaratStore(platform::Clock& clock, platform::Scheduler& scheduler, platform::BaccaratOrigins origins,
                             std::string defaultBase, Features features, platform::SystemCalls& calls)
    : clock_(clock),
      scheduler_(scheduler),
      origins_(origins),
      defaultBase_(std::move(defaultBase)),
      features_(features),
      history_(calls),
      sessionID_(newSessionID()),
      budgetAdvice_{JixBaccaratBudgetAdvice::State::waiting, "連接支援的百家樂後，自動讀取遊戲餘額", 0, std::nullopt,
                    std::nullopt},
      analysis_(clock, scheduler, changes_, *this, history_, origins_.row(OriginRole::t9Production).origin, calls) {}

BaccaratStore::~BaccaratStore() {
  // Whoever observed the store may be going too: what it takes in from here on is only written.
  changed = platform::Signal<>();
  finishHistoryLoad();
}

std::string BaccaratStore::newSessionID() { return platform::Uuid::random().lowercase(); }

// ---- Configuration ---------------------------------------------------------------------------

const std::string& BaccaratStore::originText(OriginRole role) const { return origins_.row(role).origin; }

std::optional<BaccaratStore::OriginRole> BaccaratStore::originRole(std::string_view origin) const {
  const auto* row = origins_.find(origin);
  return row ? std::optional<OriginRole>(row->role) : std::nullopt;
}

bool BaccaratStore::isLegacyOrigin(std::string_view origin) const {
  const auto* row = origins_.find(origin);
  return row != nullptr && row->legacy;
}

std::optional<JixBaccaratPlatform> BaccaratStore::platformFor(std::string_view origin) const {
  const auto* row = origins_.find(origin);
  return row ? std::optional<JixBaccaratPlatform>(row->platform) : std::nullopt;
}

const std::map<std::int64_t, std::string_view>& BaccaratStore::stages() {
  static const std::map<std::int64_t, std::string_view> table = [] {
    std::map<std::int64_t, std::string_view> codes;
    for (int code = 0; code <= 1'000; ++code) {
      if (const auto stage = Status::stage(code)) {
        codes.emplace(code, *stage);
      }
    }
    return codes;
  }();
  return table;
}

bool BaccaratStore::isWalletOrigin(std::string_view origin) const {
  const auto* row = origins_.find(origin);
  return row != nullptr && row->wallet;
}

std::optional<platform::Url> BaccaratStore::parseFrame(const std::optional<std::string>& frameURL) {
  return frameURL ? platform::Url::parse(*frameURL) : std::nullopt;
}

bool BaccaratStore::matchesFrame(const std::optional<platform::Url>& url, const BaccaratOriginTable::Row* row) {
  return url && row != nullptr && BaccaratOriginTable::isTablePage(*url, *row);
}

bool BaccaratStore::matchesVisibleFrame(const std::optional<platform::Url>& url, const BaccaratOriginTable::Row* row) {
  return url && row != nullptr && BaccaratOriginTable::isVisibleGamePage(*url, *row);
}

bool BaccaratStore::matchesFrame(const std::optional<std::string>& frameURL, std::string_view origin) const {
  return matchesFrame(parseFrame(frameURL), origins_.find(origin));
}

bool BaccaratStore::matchesParsedFrame(const std::optional<platform::Url>& frameURL, std::string_view origin) const {
  return matchesFrame(frameURL, origins_.find(origin));
}

bool BaccaratStore::matchesVisibleFrame(const std::optional<std::string>& frameURL, std::string_view origin) const {
  return matchesVisibleFrame(parseFrame(frameURL), origins_.find(origin));
}

// ---- Derived state ---------------------------------------------------------------------------

void BaccaratStore::updateQaSwitch(const std::function<void(JixT9StageSwitch&)>& change) {
  auto batch = changes_.batch();
  // The switch holds page times against its approval time, which must be on the current clock.
  followWallClock();
  const JixT9StageSwitch before = qaSwitch_;
  change(qaSwitch_);
  if (!(before == qaSwitch_)) {
    changes_.markChanged();
  }
}

JixBaccaratPlatform BaccaratStore::platform() const {
  if (!sourceOrigin_) {
    return JixBaccaratPlatform::t9;
  }
  return platformFor(*sourceOrigin_).value_or(JixBaccaratPlatform::t9);
}

std::string BaccaratStore::platformTitle() const { return std::string(code(platform())) + " 百家樂"; }

std::string BaccaratStore::detectedGame() const { return std::string(baccarat::detectedGame(platform())); }

std::vector<JixBaccaratPlanStrategy> BaccaratStore::availableStrategies() const {
  std::vector<JixBaccaratPlanStrategy> strategies;
  const auto* row = sourceOrigin_ ? origins_.find(*sourceOrigin_) : nullptr;
  const bool t9OrUnknown = row == nullptr || row->platform == JixBaccaratPlatform::t9;
  for (const auto& [strategy, raw] : platform::kRawValueCases<JixBaccaratPlanStrategy>) {
    if (strategy != JixBaccaratPlanStrategy::shoe || t9OrUnknown) {
      strategies.push_back(strategy);
    }
  }
  return strategies;
}

bool BaccaratStore::connected() const {
  // Both silences run on the monotonic clock: measured on the wall clock, one set back would keep
  // a silent page connected for as long as the step, and one set forward would drop a live one.
  return isPresent_ && hooked_ && online_ && lastMessageAt_ >= 1 && lastMessageUptimeMs_ &&
         withinMs(uptimeMs(), *lastMessageUptimeMs_, kClientSilenceMs - 1) && heardWithin(kSourceSilenceMs);
}

std::int64_t BaccaratStore::uptimeMs() const {
  const std::int64_t uptime = clock_.uptimeNs() / 1'000'000;
  if (!replayNow_) {
    return uptime;
  }
  // A kept message is placed where it arrived, by its distance from the wall time now.
  const std::int64_t wall = clock_.nowMs();
  return *replayNow_ < wall ? uptime - (wall - *replayNow_) : uptime;
}

bool BaccaratStore::heardWithin(std::int64_t windowMs) const {
  return lastReceivedUptimeMs_ && withinMs(uptimeMs(), *lastReceivedUptimeMs_, windowMs - 1);
}

void BaccaratStore::noteMessageTime(std::int64_t at) {
  lastMessageAt_ = at;
  const std::int64_t now = nowMs();
  // A time ahead of the wall clock proves nothing of the game: the silence keeps counting from the
  // message heard before it.
  if (at <= now) {
    lastMessageUptimeMs_ = uptimeMs() - (now - at);
  }
}

void BaccaratStore::followWallClock() {
  const std::int64_t offset = clock_.nowMs() - clock_.uptimeNs() / 1'000'000;
  const std::int64_t step = wallOffsetMs_ ? offset - *wallOffsetMs_ : 0;
  wallOffsetMs_ = offset;
  if (step > -kWallStepMs && step < kWallStepMs) {
    return;
  }
  auto batch = changes_.batch();
  // The page stamps its messages with the same wall clock, so from now on they come on the new
  // one. The high-water marks move with it; kept as they were, a clock set back would have every
  // heartbeat and table event refused as older than them for as long as the step.
  if (lastHeartbeatAt_ != 0) {
    lastHeartbeatAt_ += step;
  }
  if (lastActiveAt_ != 0) {
    lastActiveAt_ += step;
  }
  if (lastMessageAt_ >= 1) {
    lastMessageAt_ = std::max<std::int64_t>(1, lastMessageAt_ + step);
  }
  if (heartbeatMessageStamp_) {
    *heartbeatMessageStamp_ += step;
  }
  tables_.followWallClock(step);
  qaSwitch_.followWallClock(step);
  changes_.markChanged();
}

std::string BaccaratStore::statusText() const {
  if (!isPresent_ && !visibleIdentity_) {
    return "開啟 T9、DG 或 MT 百家樂後自動同步";
  }
  if (visibleIdentity_ && !isPresent_) {
    return "已辨識 · 資料未連接";
  }
  if (connected()) {
    const T9BaccaratTable* selected = selectedTable();
    if (selected == nullptr) {
      return "等待目前牌桌";
    }
    if (selected->needsReview) {
      return tableTitle(selected->id) + " 桌・結果待核對";
    }
    return tableTitle(selected->id) + " 桌・" + selected->stage();
  }
  if (hooked_ && online_) {
    return "等待牌桌訊息";
  }
  return "等待 " + std::string(code(platform())) + " 連線";
}

std::string BaccaratStore::tableTitle(std::int64_t tableID) const {
  const auto& names = tables_.names();
  const auto found = names.find(tableID);
  return found != names.end() ? found->second : std::to_string(tableID);
}

std::int64_t BaccaratStore::radarObservationEpoch(std::int64_t tableID) const { return tables_.epochs(tableID).radar; }

std::optional<std::int64_t> BaccaratStore::qaTableEventAt(std::int64_t tableID) const {
  const BaccaratTableState* state = tables_.state(tableID);
  return state ? std::optional<std::int64_t>(state->lastEventAt) : std::nullopt;
}

bool BaccaratStore::qaStageSwitchMode() const {
  if (!qaNavigate || !sourceOrigin_) {
    return false;
  }
  if (sourceIsH5_) {
    return originRole(*sourceOrigin_) == OriginRole::t9H5Test && !features_.video;
  }
  return *sourceOrigin_ == origin() && features_.legacy;
}

bool BaccaratStore::qaStageSwitchAvailable() const {
  return qaStageSwitchMode() && connected() && qaSwitch_.canStart();
}

// ---- Reader source life ----------------------------------------------------------------------

bool BaccaratStore::acceptSource(const std::string& frameID, const std::string& origin, std::int64_t checkedAt,
                                 const platform::web::FrameRef& frame) {
  auto batch = changes_.batch();
  const bool samePinned = sourceFrame_ == frameID && sourceOrigin_ == origin && sourceFrameRef_ == frame;
  if (guideDirty_ && !samePinned && !saveGuideHistory()) {
    return false;
  }
  const bool stale = lastReceivedUptimeMs_ && !heardWithin(kSourceSilenceMs);
  if (!samePinned) {
    if (history_.origin() != origin) {
      settleHistoryWrites();
    }
    if (history_.dirty() && history_.origin() != origin && !saveHistory()) {
      return false;
    }
    const bool visible = visibleIdentity_;
    // Nothing has been taken since the last reset but this origin's files, read whole, as when the
    // profile has just been opened: resetting for its first reader would only read them again (up
    // to megabytes) and put back a plan draft edited meanwhile.
    const bool freshlyRead = !sourceOrigin_ && !sourceFrame_ && !historyLoading_ && history_.origin() == origin &&
                             !history_.loadBlocked() && !history_.dirty() && !guideLoadBlocked_ && !guideDirty_ &&
                             !ladderSaveFailed_;
    if (sourceOrigin_ != origin) {
      if (!freshlyRead) {
        reset();
      }
    } else if (!keepRecordsOnNextSource_) {
      if (sourceFrame_) {
        prepareReaderRefresh();
      } else {
        reset();
      }
    }
    visibleIdentity_ = visible;
    sourceFrame_ = frameID;
    sourceFrameRef_ = frame;
    keepRecordsOnNextSource_ = false;
    changes_.markChanged();
  }
  prepareHistory(origin);
  if (stale && checkedAt > strategyObservationEpoch_) {
    strategyObservationEpoch_ = checkedAt;
    changes_.markChanged();
  }
  return true;
}

void BaccaratStore::reset() {
  assert(scheduler_.isMainThread());
  auto batch = changes_.batch();
  const bool guideSaveFailedNow = guideDirty_ && !saveGuideHistory();
  analysis_.forgetFollowed();
  analysis_.forgetCompleted();
  analysis_.clearTracking();
  clearBudgetConnection();

  isPresent_ = false;
  visibleIdentity_ = false;
  tables_.clear();
  rounds_.clear();
  activeTableID_.reset();
  manualTableID_.reset();
  confirmedCandidateID_.reset();
  hooked_ = false;
  online_ = false;
  lastMessageAt_ = 0;
  lastMessageUptimeMs_.reset();
  heartbeatMessageStamp_.reset();

  sourceFrame_.reset();
  sourceFrameRef_.reset();
  sourceOrigin_.reset();
  sourceIsH5_ = false;
  lastHeartbeatAt_ = 0;
  lastActiveAt_ = 0;
  tableFieldNames_.clear();
  resultFieldNames_.clear();
  lastReceivedUptimeMs_.reset();
  strategyObservationEpoch_ = 0;

  // The file is let go only once the writer has finished with it. A load in hand reads a copy of
  // what it needs and is dropped when it comes back.
  settleHistoryWrites();
  discardHistoryLoad();
  history_.forget();

  // An unsaved guide journal whose save failed stays, with its file, so a later save can still
  // write it.
  if (!guideSaveFailedNow) {
    guideFile_.reset();
    ++guideFileGeneration_;
    guideJournal_ = BaccaratGuideJournal();
    guideSettled_.reset();
    guideSaveFailed_ = false;
    guideLoadBlocked_ = false;
    guideDirty_ = false;
  }
  guideWatching_ = false;
  sessionID_ = newSessionID();
  keepRecordsOnNextSource_ = false;
  changes_.markChanged();
}

void BaccaratStore::prepareReaderRefresh() {
  assert(scheduler_.isMainThread());
  if (historyLoading_) {
    // After the messages kept before it, in their order.
    deferred_.push_back({DeferredCall::Kind::readerRefresh, std::nullopt, {}, nowMs()});
    return;
  }
  auto batch = changes_.batch();
  analysis_.forgetFollowed();
  analysis_.clearTracking();
  clearBudgetConnection();
  if (qaSwitch_.approval() && qaSwitch_.busy()) {
    const std::string id = qaSwitch_.approval()->id;
    qaSwitch_.invalidate(id);
  }
  strategyObservationEpoch_ = nowMs();
  tables_.clearTables();
  lastHeartbeatAt_ = 0;
  lastActiveAt_ = 0;
  activeTableID_.reset();
  manualTableID_.reset();
  confirmedCandidateID_.reset();
  sourceFrame_.reset();
  sourceFrameRef_.reset();
  lastReceivedUptimeMs_.reset();
  lastMessageAt_ = 0;
  lastMessageUptimeMs_.reset();
  heartbeatMessageStamp_.reset();
  hooked_ = false;
  online_ = false;
  isPresent_ = false;
  keepRecordsOnNextSource_ = true;
  sessionID_ = newSessionID();
  changes_.markChanged();
}

void BaccaratStore::stopReaderKeepingHistory() {
  if (historyLoading_) {
    deferred_.push_back({DeferredCall::Kind::stopReader, std::nullopt, {}, nowMs()});
    return;
  }
  auto batch = changes_.batch();
  prepareReaderRefresh();
  visibleIdentity_ = false;
  changes_.markChanged();
}

void BaccaratStore::refreshClock() {
  auto batch = changes_.batch();
  followWallClock();
  refreshBudget();
  refreshGuide();
  changes_.markChanged();
}

// ---- Profile storage -------------------------------------------------------------------------

bool BaccaratStore::validRoundKey(std::string_view key, std::string_view origin) const {
  const auto platform = platformFor(origin);
  return platform && BaccaratHistoryFile::validRoundKey(key, *platform);
}

void BaccaratStore::prepareHistory(const std::string& origin) {
  if (!history_.location()) {
    return;
  }
  const auto* row = origins_.find(origin);
  if (row == nullptr || history_.origin() == origin) {
    return;
  }
  auto batch = changes_.batch();
  settleHistoryWrites();
  discardHistoryLoad();
  const std::string name(row->historyFileName);
  history_.select(name, origin, row->platform);
  changes_.markChanged();
  // The journals, up to megabytes of JSON each, and the history are read and decoded on the writer.
  beginGuideHistory("guide-" + name);
  const auto ladderFile = beginLadderHistory("manual-ladder-" + name);
  startHistoryLoad("guide-" + name, ladderFile);
}

void BaccaratStore::startHistoryLoad(const std::string& guideFile, const std::optional<std::string>& ladderFile) {
  const auto target = history_.target();
  if (!target) {
    // Nowhere to read from: the guide journal is as unreadable as its directory, and the ladder
    // keeps an empty journal in memory.
    LoadedJournals none;
    none.guideFailed = true;
    none.ladderWanted = ladderFile.has_value();
    adoptGuideHistory(none);
    adoptLadderHistory(none);
    return;
  }
  historyLoading_ = true;
  const std::uint64_t generation = ++historyGeneration_;
  changes_.markChanged();
  writer_.submit(
      [this, target = *target, guideFile, ladderFile, generation, now = nowMs(), alive = std::weak_ptr<int>(alive_)] {
        // The reads use the copied target only: the main thread may select another file meanwhile.
        const auto turn = platform::ReadTurns::shared().take();
        auto journals = readJournals(target.location, guideFile, ladderFile);
        auto loaded = history_.read(target, now);
        {
          const std::lock_guard lock(finishedMutex_);
          finishedLoad_ = FinishedLoad{generation, std::move(journals), std::move(loaded)};
        }
        scheduler_.post([this, alive] {
          if (alive.expired()) {
            return;
          }
          applyHistoryLoad();
        });
      });
}

void BaccaratStore::applyHistoryLoad() {
  std::optional<FinishedLoad> finished;
  {
    const std::lock_guard lock(finishedMutex_);
    finished.swap(finishedLoad_);
  }
  // A load of a history the store has left since is dropped.
  if (!finished || !historyLoading_ || finished->generation != historyGeneration_) {
    return;
  }
  auto batch = changes_.batch();
  historyLoading_ = false;
  changes_.markChanged();
  adoptGuideHistory(finished->journals);
  adoptLadderHistory(finished->journals);
  if (auto history = history_.adopt(std::move(finished->loaded))) {
    rounds_.adopt(std::move(history->records), history->conflicts, history->needsReview, nowMs());
    strategyObservationEpoch_ = std::max(strategyObservationEpoch_, nowMs());
  }
  if (std::exchange(guideRefreshWaiting_, false)) {
    refreshGuide();
  }
  replayDeferred();
}

void BaccaratStore::discardHistoryLoad() {
  if (!historyLoading_) {
    return;
  }
  historyLoading_ = false;
  ++historyGeneration_;
  deferred_.clear();
  keptBehindWrites_ = false;
  guideRefreshWaiting_ = false;
  changes_.markChanged();
}

void BaccaratStore::finishHistoryLoad() {
  // Without kept calls the load would change nothing a switch or the end writes.
  while (!deferred_.empty() && (historyLoading_ || keptBehindWrites_)) {
    if (keptBehindWrites_) {
      takeCallsKeptBehindWrites(deferred_.size());
      continue;
    }
    const std::uint64_t generation = historyGeneration_;
    writer_.wait();
    applyHistoryLoad();
    if (historyLoading_ && historyGeneration_ == generation) {
      return;  // the load did not come back: nothing is left to wait for
    }
  }
}

void BaccaratStore::replayDeferred() {
  if (deferred_.empty()) {
    return;
  }
  if (endDeadline_) {
    // The end takes them one at a time, each once the writes before it are on disk.
    keptBehindWrites_ = true;
    return;
  }
  takeKeptCalls(deferred_.size());
}

void BaccaratStore::takeKeptCalls(std::size_t count) {
  std::vector<DeferredCall> calls = std::move(deferred_);
  deferred_.clear();
  std::size_t taken = 0;
  // A message of another origin may start that origin's load: the rest waits for it too.
  while (taken < calls.size() && taken < count && !historyLoading_) {
    DeferredCall& call = calls[taken++];
    replayNow_ = call.at;
    switch (call.kind) {
      case DeferredCall::Kind::message:
        // Taken as though it arrived now that the history is there: another reader may have
        // been pinned by a message kept before it.
        if (!sourceRefusal(*call.event, call.from)) {
          (void)dispatch(*call.event, call.from);
        }
        break;
      case DeferredCall::Kind::readerRefresh: prepareReaderRefresh(); break;
      case DeferredCall::Kind::stopReader: stopReaderKeepingHistory(); break;
    }
  }
  replayNow_.reset();
  deferred_.insert(deferred_.end(), std::make_move_iterator(calls.begin() + static_cast<std::ptrdiff_t>(taken)),
                   std::make_move_iterator(calls.end()));
  keptBehindWrites_ = !deferred_.empty() && !historyLoading_;
}

void BaccaratStore::takeCallsKeptBehindWrites(std::size_t count) {
  auto batch = changes_.batch();
  keptBehindWrites_ = false;
  historyLoading_ = false;
  changes_.markChanged();
  if (std::exchange(guideRefreshWaiting_, false)) {
    refreshGuide();
  }
  takeKeptCalls(count);
}

void BaccaratStore::settleHistoryWrites() {
  if (std::exchange(writesSubmitted_, false)) {
    writer_.wait();
  }
  applyHistoryWrites();
}

bool BaccaratStore::saveHistory() {
  assert(scheduler_.isMainThread());
  if (endDeadline_) {
    // The end handed the history to the writer, and waited for it within its deadline, before it
    // took the kept call that asks for this: what is still unwritten is what that write failed
    // to write, and another try here, on the main thread, could not be bounded.
    return !history_.inUse() || !history_.dirty();
  }
  auto batch = changes_.batch();
  flushHistoryWrites();
  if (historyLoading_) {
    // Another load started while the kept messages were applied; nothing is written before it.
    return false;
  }
  if (!history_.inUse()) {
    return true;
  }
  auto written = history_.save(rounds_, nowMs());
  if (written) {
    T9BaccaratHistory& document = written->document;
    rounds_.adopt(std::move(document.records), std::move(written->conflicts), document.needsReview, nowMs());
  }
  changes_.markChanged();
  return written.has_value();
}

bool BaccaratStore::retryHistorySave() {
  assert(scheduler_.isMainThread());
  // Nothing is written before the file was read.
  if (historyLoading_) {
    return false;
  }
  if (!history_.inUse()) {
    return true;
  }
  // Merging, encoding and syncing a full history take tens of milliseconds: the retry is one more
  // write on the writer, and its end clears the failure or keeps it.
  auto batch = changes_.batch();
  history_.markDirty();
  requestHistoryWrite();
  historyRetryWrite_ = historyWrites_;
  changes_.markChanged();
  return true;
}

void BaccaratStore::historyChanged() {
  if (!history_.inUse()) {
    refreshGuide();
    return;
  }
  history_.markDirty();
  requestHistoryWrite();
  refreshGuide();
}

void BaccaratStore::requestHistoryWrite() {
  if (historyLoading_) {
    // Nothing is written before the file was read; the history stays marked for the next write.
    return;
  }
  // The copy costs a fraction of a millisecond at the record cap; merging, encoding, writing and
  // syncing the file cost tens of milliseconds, and happen on the writer.
  auto copy = std::make_shared<const BaccaratHistoryFile::Snapshot>(BaccaratHistoryFile::snapshot(rounds_, nowMs()));
  const std::uint64_t revision = rounds_.revision();
  writesSubmitted_ = true;
  writer_.submit([this, copy, revision, number = ++historyWrites_, alive = std::weak_ptr<int>(alive_)] {
    auto written = history_.writeSnapshot(*copy);
    {
      const std::lock_guard lock(finishedMutex_);
      finishedWrites_.push_back({revision, number, std::move(written)});
    }
    scheduler_.post([this, alive] {
      if (alive.expired()) {
        return;
      }
      applyHistoryWrites();
    });
  });
}

void BaccaratStore::applyHistoryWrites() {
  std::deque<FinishedWrite> finished;
  {
    const std::lock_guard lock(finishedMutex_);
    finished.swap(finishedWrites_);
  }
  if (finished.empty()) {
    return;
  }
  auto batch = changes_.batch();
  bool adopted = false;
  for (auto& write : finished) {
    // A write of records that have changed since is followed by the write of the newer ones; the
    // file state it leaves makes that one merge whatever it brought in.
    const bool current = write.revision == rounds_.revision();
    history_.settle(write.written, current);
    // A write waiting to start is replaced by a newer one: the retry's, or one after it, tells.
    if (historyRetryWrite_ && write.number >= *historyRetryWrite_) {
      historyRetryWrite_.reset();
    }
    if (write.written.ok && current) {
      if (auto& merged = write.written.merged) {
        T9BaccaratHistory& document = merged->document;
        rounds_.adopt(std::move(document.records), std::move(merged->conflicts), document.needsReview, nowMs());
        adopted = true;
      } else {
        rounds_.adoptOwnWrite();
      }
    }
    changes_.markChanged();
  }
  if (adopted) {
    // The write may have merged a conflict from another writer's file: a table whose current
    // final is now disputed goes into review, as it would had the intake found the dispute.
    for (const std::int64_t id : tables_.ids()) {
      BaccaratTableState& state = *tables_.state(id);
      if (Status::isFinal(state.table.status) && rounds_.isConflict(BaccaratRoundKey::make(id, state.table.roundID))) {
        markForReview(state, state.lastEventAt + 1);
      }
    }
    refreshGuide();
  }
}

void BaccaratStore::flushHistoryWrites() {
  writer_.wait();
  // The messages kept for the load may ask for a write: that one is waited for too.
  applyHistoryLoad();
  writer_.wait();
  writesSubmitted_ = false;
  applyHistoryWrites();
  settleGuideWrites();
  settleLadderWrites();
}

bool BaccaratStore::finishHistoryWrites(std::chrono::steady_clock::time_point deadline) {
  assert(scheduler_.isMainThread());
  auto batch = changes_.batch();
  // The messages kept for a load may start another origin's load, and what a finished write
  // settles may ask for another write: the writers are waited for until applying what they
  // finished leaves all three with nothing to do, and never past `deadline`.
  // A kept call that switches the history waits on the main thread for what the writers hold
  // and writes there what they have not written, with nothing to bound either. So the end takes
  // the kept calls one at a time, each once the writers are idle and what is unwritten has been
  // handed to them and waited for here, within the deadline. The calls taken after a load find
  // no ladder run to pause (a load pauses them all), so none waits on a write it started itself.
  endDeadline_ = deadline;
  if (keptBehindWrites_) {
    // Calls an earlier end could not take: here they wait for the writes in this loop.
    historyLoading_ = false;
    changes_.markChanged();
  }
  bool handedOver = false;
  for (;;) {
    if (!writer_.waitUntil(deadline) || !journalWriter_.waitUntil(deadline) || !ladderWriter_.waitUntil(deadline)) {
      break;
    }
    if (historyLoading_ && !deferred_.empty() && !keptBehindWrites_) {
      const std::uint64_t generation = historyGeneration_;
      applyHistoryLoad();
      if (!historyLoading_ || historyGeneration_ != generation) {
        continue;  // the load was taken in, and its kept calls wait for their turn
      }
    }
    writesSubmitted_ = false;
    applyHistoryWrites();
    applyGuideWrites();
    applyLadderWrites();
    if (!writer_.idle() || !journalWriter_.idle() || !ladderWriter_.idle()) {
      continue;
    }
    if (!keptBehindWrites_) {
      endDeadline_.reset();
      return true;
    }
    // Once per call: a write that failed is not tried again before the call is taken.
    if (!handedOver) {
      handedOver = handOverUnwritten();
      if (handedOver) {
        continue;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      break;
    }
    handedOver = false;
    takeCallsKeptBehindWrites(1);
  }
  endDeadline_.reset();
  if (keptBehindWrites_) {
    // The calls not taken wait, as behind a load, for the main loop's next turn, where they are
    // taken as any call is; what arrives meanwhile waits behind them. The store's own end takes
    // them too.
    historyLoading_ = true;
    changes_.markChanged();
    scheduler_.post([this, generation = historyGeneration_, alive = std::weak_ptr<int>(alive_)] {
      if (alive.expired() || !keptBehindWrites_ || historyGeneration_ != generation) {
        return;
      }
      takeCallsKeptBehindWrites(deferred_.size());
    });
  }
  return false;
}

bool BaccaratStore::handOverUnwritten() {
  bool handed = false;
  if (history_.inUse() && history_.dirty()) {
    requestHistoryWrite();
    handed = true;
  }
  // Without a file to write, saving the journal touches no disk.
  if (guideDirty_ && guideFile_ && !guideLoadBlocked_ && history_.location()) {
    requestGuideWrite();
    handed = true;
  }
  return handed;
}

bool BaccaratStore::switchMember(const std::optional<std::string>& profileKey, const std::optional<std::string>& base) {
  assert(scheduler_.isMainThread());
  auto batch = changes_.batch();
  // The messages accepted for the profile's history are its own: they are applied, and the bets
  // and hints they settle written, before it is left.
  finishHistoryLoad();
  settleLadderWrites();
  if (ladderSaveFailed_) {
    return false;
  }
  if (guideDirty_ && !saveGuideHistory()) {
    return false;
  }
  settleHistoryWrites();
  if (history_.dirty() && !saveHistory()) {
    return false;
  }
  reset();
  history_.setLocation(std::nullopt);
  guideFile_.reset();
  ++guideFileGeneration_;
  guideJournal_ = BaccaratGuideJournal();
  guideSettled_.reset();
  guideSaveFailed_ = false;
  guideLoadBlocked_ = false;
  // The reset paused a running ladder: that write goes to this profile's file before it is left.
  settleLadderWrites();
  ladderFile_.reset();
  ++ladderFileGeneration_;
  ladderStamp_.reset();
  setLadderJournal(JixBaccaratLadderJournal());
  budgetDraft_ = JixBaccaratBudgetDraft();
  changes_.markChanged();
  if (!profileKey) {
    return true;
  }
  if (!platform::isProfileKey(*profileKey)) {
    return false;
  }
  history_.setLocation(BaccaratHistoryFile::Location{base.value_or(defaultBase_), "members/" + *profileKey});
  history_.sweep();
  prepareHistory(origin());
  return true;
}

}  // namespace jix::baccarat
