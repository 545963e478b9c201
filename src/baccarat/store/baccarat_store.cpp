#include "baccarat/store/baccarat_store.hpp"

#include <re2/re2.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "baccarat/model/baccarat_round_key.hpp"
#include "baccarat/model/baccarat_status_table.hpp"
#include "baccarat/store/jix_t9_feature_gate.hpp"
#include "platform/url.hpp"
#include "platform/uuid.hpp"

namespace jix::baccarat {

namespace {

namespace json = platform::json;
using Status = BaccaratStatusTable;

constexpr std::array<std::string_view, 7> kKinds{"presence", "leaving", "heartbeat", "table",
                                                 "client",   "shoe",    "bankroll"};

bool isKnownStage(std::int64_t code) {
  return code >= 0 && code <= 1'000 && Status::isKnown(static_cast<int>(code));
}

bool isLowerHex(std::string_view text, std::size_t length) {
  return text.size() == length &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// ^[a-z0-9-]{1,80}$
bool isFrameID(std::string_view text) {
  return !text.empty() && text.size() <= 80 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// ^[0-9]{1,18}$: the form of a T9 round as the reader sends it; zero is refused later, when a
// result would be recorded.
bool isDigits(std::string_view text, std::size_t most) {
  return !text.empty() && text.size() <= most &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ^[A-Za-z][A-Za-z0-9_]{0,39}$
bool isFieldName(std::string_view text) {
  if (text.empty() || text.size() > 40) {
    return false;
  }
  const auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!alpha(text.front())) {
    return false;
  }
  return std::all_of(text.begin() + 1, text.end(),
                     [&](char c) { return alpha(c) || (c >= '0' && c <= '9') || c == '_'; });
}

bool isLabel(std::string_view text) {
  static const re2::RE2 pattern(R"(^[A-Za-z0-9一-龥 ·_-]{1,40}$)");
  return text.size() <= BaccaratStore::kMaxLabelBytes &&
         re2::RE2::FullMatch(re2::StringPiece(text.data(), text.size()), pattern);
}

bool isRoadToken(std::string_view token) {
  return token == "banker" || token == "player" || token == "tie";
}

bool isRoad(const std::vector<std::string>& road) {
  return road.size() <= BaccaratStore::kMaxRoadTokens &&
         std::all_of(road.begin(), road.end(), [](const auto& t) { return isRoadToken(t); });
}

bool validTableID(std::int64_t id) {
  return id >= 1 && id <= BaccaratStore::kMostTableID;
}

// A number the page sent, as the integer the reader meant, only when it has one: NaN, the
// infinities and anything outside int64 would make the conversion undefined.
std::optional<std::int64_t> truncatedInt64(const json::Value& value) {
  const auto number = json::asDouble(value);
  if (!number) {
    return std::nullopt;
  }
  constexpr double kTwoTo63 = 9'223'372'036'854'775'808.0;
  if (!(*number >= -kTwoTo63 && *number < kTwoTo63)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*number);
}

}  // namespace

BaccaratStore::Features BaccaratStore::Features::build() {
  return {JixT9FeatureGate::video(), JixT9FeatureGate::legacy()};
}

BaccaratStore::BaccaratStore(platform::Clock& clock, platform::Scheduler& scheduler, platform::BaccaratOrigins origins,
                             std::string defaultBase, Features features)
    : clock_(clock),
      scheduler_(scheduler),
      origins_(origins),
      defaultBase_(std::move(defaultBase)),
      features_(features),
      budgetAdvice_{JixBaccaratBudgetAdvice::State::waiting, "連接支援的百家樂後，自動讀取遊戲餘額", 0, std::nullopt,
                    std::nullopt},
      sessionID_(newSessionID()),
      analysis_(clock, scheduler, changes_, *this, history_, origins_.row(OriginRole::t9Production).origin) {}

BaccaratStore::~BaccaratStore() = default;

std::string BaccaratStore::newSessionID() {
  return platform::Uuid::random().lowercase();
}

// ---- Configuration ---------------------------------------------------------------------------

const std::string& BaccaratStore::originText(OriginRole role) const {
  return origins_.row(role).origin;
}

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

namespace {

std::optional<platform::Url> parseFrame(const std::optional<std::string>& frameURL) {
  return frameURL ? platform::Url::parse(*frameURL) : std::nullopt;
}

}  // namespace

bool BaccaratStore::matchesFrame(const std::optional<platform::Url>& url, const BaccaratOriginTable::Row* row) {
  return url && row != nullptr && BaccaratOriginTable::isTablePage(*url, *row);
}

bool BaccaratStore::matchesVisibleFrame(const std::optional<platform::Url>& url, const BaccaratOriginTable::Row* row) {
  return url && row != nullptr && BaccaratOriginTable::isVisibleGamePage(*url, *row);
}

bool BaccaratStore::matchesFrame(const std::optional<std::string>& frameURL, std::string_view origin) const {
  return matchesFrame(parseFrame(frameURL), origins_.find(origin));
}

bool BaccaratStore::matchesVisibleFrame(const std::optional<std::string>& frameURL, std::string_view origin) const {
  return matchesVisibleFrame(parseFrame(frameURL), origins_.find(origin));
}

// ---- Derived state ---------------------------------------------------------------------------

void BaccaratStore::updateQaSwitch(const std::function<void(JixT9StageSwitch&)>& change) {
  auto batch = changes_.batch();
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

std::string BaccaratStore::platformTitle() const {
  return std::string(code(platform())) + " 百家樂";
}

std::string BaccaratStore::detectedGame() const {
  return std::string(baccarat::detectedGame(platform()));
}

std::vector<JixBaccaratPlanStrategy> BaccaratStore::availableStrategies() const {
  std::vector<JixBaccaratPlanStrategy> strategies;
  const auto* row = sourceOrigin_ ? origins_.find(*sourceOrigin_) : nullptr;
  const bool t9OrUnknown = row == nullptr || row->platform == JixBaccaratPlatform::t9;
  for (const auto& [strategy, raw] : RawValues<JixBaccaratPlanStrategy>::kCases) {
    if (strategy != JixBaccaratPlanStrategy::shoe || t9OrUnknown) {
      strategies.push_back(strategy);
    }
  }
  return strategies;
}

bool BaccaratStore::connected() const {
  const std::int64_t now = nowMs();
  return isPresent_ && hooked_ && online_ && lastMessageAt_ >= 1 && now - lastMessageAt_ < kClientSilenceMs &&
         now - lastReceivedMs_ < static_cast<std::int64_t>(kSourceSilenceSeconds * 1000);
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

std::int64_t BaccaratStore::radarObservationEpoch(std::int64_t tableID) const {
  return tables_.epochs(tableID).radar;
}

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

bool BaccaratStore::acceptSource(const std::string& frameID, const std::string& origin, std::int64_t checkedAt) {
  auto batch = changes_.batch();
  const bool samePinned = sourceFrame_ == frameID && sourceOrigin_ == origin;
  if (guideDirty_ && !samePinned && !saveGuideHistory()) {
    return false;
  }
  const bool stale = lastReceivedMs_ > 0 && nowMs() - lastReceivedMs_ >= 6'000;
  if (!samePinned) {
    if (history_.dirty() && history_.origin() != origin && !saveHistory()) {
      return false;
    }
    const bool visible = visibleIdentity_;
    if (sourceOrigin_ == origin) {
      if (!keepRecordsOnNextSource_) {
        if (sourceFrame_) {
          prepareReaderRefresh();
        } else {
          reset();
        }
      }
    } else {
      reset();
    }
    visibleIdentity_ = visible;
    sourceFrame_ = frameID;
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

  sourceFrame_.reset();
  sourceOrigin_.reset();
  sourceIsH5_ = false;
  lastHeartbeatAt_ = 0;
  lastActiveAt_ = 0;
  tableFieldNames_.clear();
  resultFieldNames_.clear();
  lastReceivedMs_ = 0;
  strategyObservationEpoch_ = 0;

  history_.forget();

  // An unsaved guide journal whose save failed stays, with its file, so a later save can still
  // write it.
  if (!guideSaveFailedNow) {
    guideFile_.reset();
    guideJournal_ = BaccaratGuideJournal();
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
  lastReceivedMs_ = 0;
  lastMessageAt_ = 0;
  hooked_ = false;
  online_ = false;
  isPresent_ = false;
  keepRecordsOnNextSource_ = true;
  sessionID_ = newSessionID();
  changes_.markChanged();
}

void BaccaratStore::stopReaderKeepingHistory() {
  auto batch = changes_.batch();
  prepareReaderRefresh();
  visibleIdentity_ = false;
  changes_.markChanged();
}

void BaccaratStore::refreshClock() {
  auto batch = changes_.batch();
  refreshBudget();
  refreshGuide();
  changes_.markChanged();
}

// ---- Reader messages -------------------------------------------------------------------------

bool BaccaratStore::fromPinnedSource(const T9BaccaratEvent& event, const std::string& origin) const {
  return sourceFrame_ && *sourceFrame_ == event.frameID && sourceOrigin_ && *sourceOrigin_ == origin;
}

bool BaccaratStore::receive(const json::Value& body, const std::string& origin,
                            const std::optional<std::string>& frameURL, const std::string& expectedNonce) {
  assert(scheduler_.isMainThread());
  // Cheapest checks first: where the message came from, then its size, before it is decoded.
  const auto* row = origins_.find(origin);
  // A reader posts from the same frame address many times a second; its parse is kept.
  if (!lastFrame_ || lastFrame_->first != frameURL) {
    lastFrame_.emplace(frameURL, parseFrame(frameURL));
  }
  const std::optional<platform::Url>& url = lastFrame_->second;
  const bool tablePage = matchesFrame(url, row);
  const bool visiblePage = matchesVisibleFrame(url, row);
  if (!tablePage && !visiblePage) {
    return false;
  }
  if (!isLowerHex(expectedNonce, 48)) {
    return false;
  }
  if (!body.is_object() && !body.is_array()) {
    return false;
  }
  std::size_t size = 0;
  try {
    size = json::canonical(body).size();
  } catch (const std::exception&) {
    return false;
  }
  if (size > kMaxMessageBytes) {
    return false;
  }
  auto decoded = T9BaccaratEvent::decode(body);
  if (!decoded) {
    return false;
  }
  T9BaccaratEvent& event = *decoded;
  if (event.channel != kChannel || event.protocolVersion != 1 || event.nonce != expectedNonce) {
    return false;
  }
  const auto platform = platformFor(origin);
  if (!platform || event.provider != code(*platform) || event.game != "Baccarat") {
    return false;
  }
  if (std::find(kKinds.begin(), kKinds.end(), event.kind) == kKinds.end()) {
    return false;
  }
  if (event.kind != "client" && size > kMaxEventBytes) {
    return false;
  }
  if (!isFrameID(event.frameID)) {
    return false;
  }
  const std::int64_t now = nowMs();
  if (!(event.checkedAt > now - kClockSkewMs && event.checkedAt < now + kClockSkewMs)) {
    return false;
  }
  if (event.activeTableId && !validTableID(*event.activeTableId)) {
    return false;
  }
  if (event.h5.value_or(false) ? !visiblePage : !tablePage) {
    return false;
  }
  // Another reader is live: one source at a time, until it has been silent for six seconds.
  if (sourceFrame_ && !fromPinnedSource(event, origin) && now - lastReceivedMs_ < 6'000) {
    return false;
  }

  auto batch = changes_.batch();
  if (event.kind == "client") {
    return false;
  }
  if (event.kind == "bankroll") {
    return receiveBankroll(event, origin);
  }
  if (event.kind == "shoe") {
    return receiveShoe(event, origin);
  }
  if (event.kind == "leaving") {
    if (!fromPinnedSource(event, origin)) {
      return false;
    }
    prepareReaderRefresh();
    return true;
  }
  if (event.kind == "presence") {
    if (!acceptSource(event.frameID, origin, event.checkedAt)) {
      return false;
    }
    sourceOrigin_ = origin;
    sourceIsH5_ = event.h5.value_or(false);
    isPresent_ = true;
    lastReceivedMs_ = nowMs();
    changes_.markChanged();
    return true;
  }
  if (event.kind == "heartbeat") {
    return receiveHeartbeat(event, origin);
  }
  return receiveTable(event, origin);
}

bool BaccaratStore::receiveHeartbeat(const T9BaccaratEvent& event, const std::string& origin) {
  if (!event.hooked || !event.online || !event.lastMessageAt || *event.lastMessageAt < 0) {
    return false;
  }
  if (*event.lastMessageAt - event.checkedAt > kHeartbeatSlackMs) {
    return false;
  }
  if (fromPinnedSource(event, origin) && event.checkedAt < lastHeartbeatAt_) {
    return false;
  }
  if (!acceptSource(event.frameID, origin, event.checkedAt)) {
    return false;
  }
  sourceOrigin_ = origin;
  sourceIsH5_ = event.h5.value_or(false);
  if (!(*event.hooked && *event.online)) {
    strategyObservationEpoch_ = event.checkedAt;
  }
  isPresent_ = true;
  lastReceivedMs_ = nowMs();
  hooked_ = *event.hooked;
  online_ = *event.online;
  lastMessageAt_ = std::min(event.checkedAt, *event.lastMessageAt);
  lastHeartbeatAt_ = event.checkedAt;
  if (event.checkedAt >= lastActiveAt_) {
    activeTableID_ = event.activeTableId;
    lastActiveAt_ = event.checkedAt;
  }
  changes_.markChanged();
  analysis_.updateFollowed();
  return true;
}

bool BaccaratStore::receiveBankroll(const T9BaccaratEvent& event, const std::string& origin) {
  if (event.h5.value_or(false) || !isWalletOrigin(origin) || !fromPinnedSource(event, origin)) {
    return false;
  }
  if (!event.bankroll || !event.bankroll->valid()) {
    return false;
  }
  const JixBaccaratWalletSnapshot& snapshot = *event.bankroll;
  if (snapshot.providerCode() != event.provider || !snapshot.fresh(event.checkedAt)) {
    return false;
  }
  if (event.tableId != snapshot.tableID || event.activeTableId != snapshot.tableID) {
    return false;
  }
  wallet_ = snapshot;
  changes_.markChanged();
  refreshBudget();
  refreshGuide();
  return true;
}

bool BaccaratStore::receiveVisibleIdentity(const json::Value& body, const std::string& origin,
                                           const std::optional<std::string>& frameURL,
                                           const std::string& expectedNonce) {
  assert(scheduler_.isMainThread());
  if (!matchesVisibleFrame(frameURL, origin) || !isLowerHex(expectedNonce, 48) || !body.is_object()) {
    return false;
  }
  const auto field = [&body](std::string_view key) -> const json::Value* {
    const auto found = body.find(key);
    return found == body.end() ? nullptr : &*found;
  };
  const auto stringIs = [&](std::string_view key, std::string_view expected) {
    const json::Value* value = field(key);
    return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == expected;
  };
  if (!stringIs("channel", kVisibleChannel)) {
    return false;
  }
  const json::Value* version = field("protocolVersion");
  if (version == nullptr || json::asInt(*version) != 1) {
    return false;
  }
  if (!stringIs("nonce", expectedNonce) || !stringIs("provider", "T9") || !stringIs("game", "Baccarat")) {
    return false;
  }
  const json::Value* frameID = field("frameID");
  if (frameID == nullptr || !frameID->is_string() || !isFrameID(frameID->get_ref<const std::string&>())) {
    return false;
  }
  const json::Value* checkedAtValue = field("checkedAt");
  const auto checkedAt = checkedAtValue != nullptr ? truncatedInt64(*checkedAtValue) : std::nullopt;
  const std::int64_t now = nowMs();
  if (!checkedAt || !(*checkedAt > now - kClockSkewMs && *checkedAt < now + kClockSkewMs)) {
    return false;
  }
  const json::Value* presentValue = field("present");
  const auto present = presentValue != nullptr ? json::asBool(*presentValue) : std::nullopt;
  if (!present) {
    return false;
  }
  if (visibleIdentity_ != *present) {
    auto batch = changes_.batch();
    visibleIdentity_ = *present;
    changes_.markChanged();
  }
  return true;
}

// ---- Table events ----------------------------------------------------------------------------

void BaccaratStore::remember(const T9BaccaratResult& result, std::int64_t tableID, const std::string& roundID,
                             std::int64_t observedAt) {
  rounds_.remember(result, tableID, roundID, observedAt);
  changes_.markChanged();
}

void BaccaratStore::mergeFieldNames(std::set<std::string>& names, const std::vector<std::string>& given) {
  const std::size_t looked = std::min(given.size(), kFieldNamesLookedAt);
  for (std::size_t i = 0; i < looked; ++i) {
    if (isFieldName(given[i]) && !names.contains(given[i])) {
      names.insert(given[i]);
    }
  }
  while (names.size() > kMaxFieldNames) {
    names.erase(std::prev(names.end()));
  }
}

bool BaccaratStore::receiveTable(T9BaccaratEvent& event, const std::string& origin) {
  // Checks: nothing changes before the source is accepted.
  if (!event.tableId || !validTableID(*event.tableId) || !event.roundId) {
    return false;
  }
  const std::int64_t I = *event.tableId;
  const std::string& R = *event.roundId;
  const auto originPlatform = platformFor(origin);
  if (!originPlatform) {
    return false;
  }
  if (*originPlatform == JixBaccaratPlatform::t9 ? !isDigits(R, 18) : !acceptsRound(*originPlatform, R)) {
    return false;
  }
  if (!event.gameStatus || !isKnownStage(*event.gameStatus)) {
    return false;
  }
  const std::int64_t S = *event.gameStatus;
  const std::int64_t T = event.checkedAt;
  const bool H5 = event.h5.value_or(false);
  if (event.historyOnly.value_or(false)) {
    // T9 finals never come from the page history.
    if (!fromPinnedSource(event, origin) || platform() == JixBaccaratPlatform::t9) {
      return false;
    }
    return receiveLateFinal(event, I, R, S, false);
  }
  if (H5) {
    if (!event.road || !isRoad(*event.road)) {
      return false;
    }
    // Results are taken only from the table the game shows.
    if ((event.result || event.resultNeedsReview.value_or(false)) && event.activeTableId != I) {
      return false;
    }
  } else if (event.roadStatus) {
    const std::string& roadStatus = *event.roadStatus;
    if (roadStatus == "valid") {
      if (!event.road || !isRoad(*event.road)) {
        return false;
      }
    } else if (roadStatus == "missing" || roadStatus == "invalid") {
      if (event.road) {
        return false;
      }
    } else {
      return false;
    }
  }
  if (fromPinnedSource(event, origin)) {
    const BaccaratTableState* known = tables_.state(I);
    if (known != nullptr && T < known->lastEventAt) {
      return receiveLateFinal(event, I, R, S, H5);
    }
  }
  if (!acceptSource(event.frameID, origin, T)) {
    return false;
  }

  // Merge: nothing below refuses the event.
  changes_.markChanged();
  sourceOrigin_ = origin;
  sourceIsH5_ = H5;
  if (event.tableLabel && isLabel(*event.tableLabel)) {
    tables_.setName(I, *event.tableLabel);
  }
  const T9BaccaratTable* previous = tables_.find(I);
  if (previous != nullptr && T - previous->checkedAt >= kFreshForMs) {
    tables_.epochsFor(I).radar = T;
  }
  if (S == Status::kShuffling && (previous == nullptr || previous->status != Status::kShuffling)) {
    tables_.epochsFor(I).shuffleAt = T;
  }
  BaccaratTableState& state = tables_.stateFor(I);
  if (H5) {
    state.h5Road = *event.road;
  } else if (S == Status::kShuffling || event.roadStatus == "invalid") {
    state.legacyRoad.reset();
  } else if (event.roadStatus == "valid") {
    state.legacyRoad = BaccaratTableState::LegacyRoad{*event.road, T};
  }
  if (event.publicFields) {
    mergeFieldNames(tableFieldNames_, event.publicFields->table);
    mergeFieldNames(resultFieldNames_, event.publicFields->result);
  }
  isPresent_ = true;
  lastReceivedMs_ = nowMs();
  lastMessageAt_ = std::max(lastMessageAt_, T);
  if (T >= lastActiveAt_) {
    activeTableID_ = event.activeTableId;
    lastActiveAt_ = T;
  }

  // Result acceptance.
  const bool final = Status::isFinal(S);
  const bool hasRoad = event.road && !event.road->empty();
  bool agrees = true;
  if (H5) {
    agrees = event.result && hasRoad && event.road->back() == event.result->winner;
  } else if (hasRoad && event.result) {
    agrees = event.road->back() == event.result->winner;
  }
  std::optional<T9BaccaratResult> accepted;
  if (final && event.result && event.result->valid() && !event.resultNeedsReview.value_or(false) &&
      acceptsRound(platform(), R) && agrees) {
    accepted = event.result;
  }
  bool review = false;
  if (event.roadStatus == "invalid") {
    review = true;
  } else if (!final) {
    review = false;
  } else if (event.resultNeedsReview.value_or(false)) {
    review = true;
  } else if (event.road) {
    review = event.result.has_value() && !accepted;
  } else {
    review = !accepted;
  }
  if (!H5 && review) {
    state.legacyRoad.reset();
  }

  // Record changes.
  const std::string K = BaccaratRoundKey::make(I, R);
  bool recordChanged = false;
  const auto markConflict = [&] {
    rounds_.withdraw(I, R);
    rounds_.flagConflicts();
    recordChanged = true;
  };
  if (S == Status::kRoundCancelled) {
    if (rounds_.contains(I, R)) {
      rounds_.flagConflicts();
      recordChanged = true;
    } else {
      rounds_.noteCancelled(K, T);
      if (!rounds_.isConflict(K)) {
        recordChanged = true;
      }
    }
    rounds_.withdraw(I, R);
  }
  if ((H5 || platform() != JixBaccaratPlatform::t9) && review && rounds_.seen(K) != nullptr) {
    markConflict();
  }
  bool dropped = false;
  if (accepted) {
    const T9BaccaratResult* seen = rounds_.seen(K);
    if (rounds_.isConflict(K) || (seen != nullptr && !(*seen == *accepted))) {
      markConflict();
      dropped = true;
    } else if (seen == nullptr) {
      remember(*accepted, I, R, T);
      recordChanged = true;
    }
  }
  if (final && rounds_.isConflict(K)) {
    dropped = dropped || accepted.has_value();
    accepted.reset();
  }
  const bool flagged = review || dropped || (final && rounds_.isConflict(K));
  if (flagged) {
    BaccaratTableEpochs& epochs = tables_.epochsFor(I);
    epochs.radar = std::max(epochs.radar, T + 1);
  }

  // Table state.
  std::int64_t tableTime = T;
  if (H5) {
    const auto& kept = state.h5;
    std::optional<T9BaccaratResult> stateResult = accepted;
    if (!stateResult && kept && kept->state.roundID == R && kept->state.status == S && !flagged) {
      stateResult = kept->state.result;
    }
    T9H5TableState reading{R, S, *event.road, stateResult, flagged};
    const std::int64_t changedAt = kept && kept->state == reading ? kept->changedAt : T;
    state.h5 = BaccaratTableState::H5Reading{std::move(reading), changedAt};
    tableTime = changedAt;
  } else {
    state.h5.reset();
  }
  state.lastEventAt = T;
  state.table = T9BaccaratTable{I, R, S, accepted, flagged, tableTime};

  if (recordChanged) {
    historyChanged();
    // The write may have merged a conflict from another writer's file.
    if (final && rounds_.isConflict(K)) {
      state.table.result.reset();
      state.table.needsReview = true;
      BaccaratTableEpochs& epochs = tables_.epochsFor(I);
      epochs.radar = std::max(epochs.radar, T + 1);
    }
  }
  tables_.evictBeyondCap(activeTableID_, manualTableID_);

  // Other tables' shoes, followed from their public roads on the production legacy client.
  if (features_.video && !H5 && origin == this->origin() && event.standardTable.value_or(false) &&
      event.activeTableId && event.roadStatus == "valid" && event.road) {
    if (!activeTableID_ || *activeTableID_ != I) {
      std::optional<T9BaccaratResult> shoeFinal;
      if (event.shoeFinal && event.shoeFinal->valid()) {
        shoeFinal = event.shoeFinal;
      }
      analysis_.track(I, R, S, *event.road, shoeFinal, T);
    } else {
      analysis_.stopTracking(I);
    }
  }
  analysis_.updateFollowed();
  refreshBudget();
  refreshGuide();
  return true;
}

void BaccaratStore::flagForReview(std::int64_t tableID, const std::string& roundID) {
  rounds_.withdraw(tableID, roundID);
  rounds_.flagConflicts();
  if (BaccaratTableState* state = tables_.state(tableID)) {
    state->table.result.reset();
    state->table.needsReview = true;
    BaccaratTableEpochs& epochs = tables_.epochsFor(tableID);
    epochs.radar = std::max(epochs.radar, state->table.checkedAt + 1);
  }
  changes_.markChanged();
  historyChanged();
}

bool BaccaratStore::receiveLateFinal(const T9BaccaratEvent& event, std::int64_t tableID, const std::string& roundID,
                                     std::int64_t status, bool isH5) {
  if (!connected() || !Status::isFinal(status)) {
    return false;
  }
  const JixBaccaratPlatform sourcePlatform =
      sourceOrigin_ ? platformFor(*sourceOrigin_).value_or(JixBaccaratPlatform::t9) : JixBaccaratPlatform::t9;
  if (!acceptsRound(sourcePlatform, roundID)) {
    return false;
  }
  const std::string key = BaccaratRoundKey::make(tableID, roundID);
  if (rounds_.isConflict(key)) {
    return false;
  }
  if (event.resultNeedsReview.value_or(false)) {
    flagForReview(tableID, roundID);
    return true;
  }
  if (!event.result) {
    return false;
  }
  const T9BaccaratResult& result = *event.result;
  if (!result.valid()) {
    flagForReview(tableID, roundID);
    return true;
  }
  if (isH5 && (!event.road || event.road->empty() || event.road->back() != result.winner)) {
    flagForReview(tableID, roundID);
    return true;
  }
  if (const T9BaccaratResult* seen = rounds_.seen(key)) {
    if (!(*seen == result)) {
      flagForReview(tableID, roundID);
    }
    return true;
  }
  const auto shuffle = tables_.epochs(tableID).shuffleAt;
  bool linedUp = true;
  if (isH5) {
    // The stored road may have scrolled by up to 32 rounds since the event's reading.
    const std::vector<std::string>& reading = *event.road;
    const std::vector<std::string> stored = h5Road(tableID);
    linedUp = false;
    if (!reading.empty() && !stored.empty()) {
      if (stored.size() >= reading.size() && std::equal(reading.begin(), reading.end(), stored.begin())) {
        linedUp = true;
      } else if (stored.size() == kMaxRoadTokens && reading.size() == kMaxRoadTokens) {
        for (std::size_t shown = 127; shown >= 96 && !linedUp; --shown) {
          linedUp = std::equal(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(shown),
                               reading.begin() + static_cast<std::ptrdiff_t>(kMaxRoadTokens - shown));
        }
      }
    }
  }
  if ((shuffle && event.checkedAt < *shuffle) || !linedUp) {
    rounds_.flagConflicts();
    changes_.markChanged();
    historyChanged();
    return true;
  }
  remember(result, tableID, roundID, event.checkedAt);
  historyChanged();
  return true;
}

// ---- Followed shoe ---------------------------------------------------------------------------

bool BaccaratStore::receiveShoe(const T9BaccaratEvent& event, const std::string& origin) {
  if (event.h5.value_or(false) || origin != this->origin() || !fromPinnedSource(event, origin)) {
    return false;
  }
  if (!event.tableId || event.tableId != event.activeTableId || !validTableID(*event.tableId)) {
    return false;
  }
  if (!event.roundId || !event.gameStatus || !isKnownStage(*event.gameStatus)) {
    return false;
  }
  if (!event.shoe || !event.shoe->valid()) {
    return false;
  }
  const std::int64_t A = *event.tableId;
  const std::string& R = *event.roundId;
  const std::int64_t S = *event.gameStatus;
  const std::int64_t T = event.checkedAt;
  const T9ShoeProjection& projection = *event.shoe;

  if (!analysis_.follow(A, projection, R, S, T)) {
    return false;
  }
  if (projection.record) {
    const T9ShoeRow& row = *projection.record;
    const std::string key = BaccaratRoundKey::make(A, row.roundId);
    const T9BaccaratResult* seen = rounds_.seen(key);
    if (rounds_.isConflict(key) || (seen != nullptr && !(*seen == row.result))) {
      // The public record stands; the ledger stops forecasting instead.
      analysis_.blockFollowed("record-conflict");
    } else if (seen == nullptr) {
      remember(row.result, A, row.roundId, T);
      historyChanged();
    }
    analysis_.auditFollowed();
  }
  analysis_.updateFollowed();
  return true;
}

// ---- Table selection -------------------------------------------------------------------------

void BaccaratStore::view(std::int64_t tableID) {
  if (!tables_.contains(tableID) || manualTableID_ == tableID) {
    return;
  }
  auto batch = changes_.batch();
  manualTableID_ = tableID;
  changes_.markChanged();
}

void BaccaratStore::followGame() {
  if (!manualTableID_) {
    return;
  }
  auto batch = changes_.batch();
  manualTableID_.reset();
  changes_.markChanged();
}

BaccaratCandidateAvailability BaccaratStore::candidateAvailability(std::int64_t tableID, std::int64_t now) const {
  const T9BaccaratTable* found = tables_.find(tableID);
  if (found == nullptr) {
    return BaccaratCandidateAvailability::missing;
  }
  if (!connected()) {
    return BaccaratCandidateAvailability::disconnected;
  }
  const T9BaccaratTable& table = *found;
  if (now < table.checkedAt || now - table.checkedAt > kFreshForMs - 1) {
    return BaccaratCandidateAvailability::stale;
  }
  if (table.needsReview) {
    return BaccaratCandidateAvailability::review;
  }
  switch (table.status) {
    case Status::kRoundCancelled:
      return BaccaratCandidateAvailability::cancelled;
    case Status::kShuffling:
      return BaccaratCandidateAvailability::shuffling;
    case Status::kTableClosed:
      return BaccaratCandidateAvailability::closed;
    case Status::kDealerAway:
      return BaccaratCandidateAvailability::dealerAway;
    default:
      return BaccaratCandidateAvailability::ready;
  }
}

bool BaccaratStore::canSelectCandidate(std::int64_t tableID) const {
  return candidateAvailability(tableID, nowMs()) == BaccaratCandidateAvailability::ready;
}

bool BaccaratStore::confirmCandidate(std::int64_t tableID) {
  if (!canSelectCandidate(tableID)) {
    return false;
  }
  if (confirmedCandidateID_ != tableID) {
    auto batch = changes_.batch();
    confirmedCandidateID_ = tableID;
    changes_.markChanged();
  }
  return true;
}

void BaccaratStore::clearCandidate() {
  if (!confirmedCandidateID_) {
    return;
  }
  auto batch = changes_.batch();
  confirmedCandidateID_.reset();
  changes_.markChanged();
}

// ---- Roads and radar -------------------------------------------------------------------------

const T9BaccaratTable* BaccaratStore::table(std::int64_t tableID) const {
  return tables_.find(tableID);
}

std::vector<std::string> BaccaratStore::h5Road(std::int64_t tableID) const {
  const BaccaratTableState* state = tables_.state(tableID);
  return state ? state->h5Road : std::vector<std::string>{};
}

std::optional<std::vector<std::string>> BaccaratStore::legacyRoad(std::int64_t tableID, std::int64_t now) const {
  const BaccaratTableState* state = tables_.state(tableID);
  if (state == nullptr || !state->legacyRoad) {
    return std::nullopt;
  }
  const std::int64_t at = state->legacyRoad->readAt;
  if (now < at || now - at > kFreshForMs - 1 || at < strategyObservationEpoch_ ||
      at < tables_.epochs(tableID).shuffleAt.value_or(-1)) {
    return std::nullopt;
  }
  return state->legacyRoad->tokens;
}

std::optional<std::vector<std::string>> BaccaratStore::legacyRoad(std::int64_t tableID) const {
  return legacyRoad(tableID, nowMs());
}

std::vector<std::string> BaccaratStore::displayedOutcomes(std::int64_t tableID, bool patternWindow) const {
  return BaccaratRadar::displayedOutcomes(*this, tableID, patternWindow, nowMs());
}

BaccaratRadarReading BaccaratStore::radarReading(const T9BaccaratTable& table) const {
  return BaccaratRadar::radarReading(*this, table, nowMs());
}

std::optional<BaccaratRadarCandidate> BaccaratStore::radarCandidate(std::int64_t tableID,
                                                                    BaccaratRoadFilter filter) const {
  return BaccaratRadar::radarCandidate(*this, tableID, filter, nowMs());
}

bool BaccaratStore::confirmRadarCandidate(const BaccaratRadarCandidate& candidate) {
  return BaccaratRadar::confirmRadarCandidate(*this, candidate, nowMs());
}

// ---- Table and shoe views --------------------------------------------------------------------

const T9BaccaratTable* BaccaratStore::selectedTable() const {
  const auto id = manualTableID_ ? manualTableID_ : activeTableID_;
  return id ? table(*id) : nullptr;
}

std::vector<T9BaccaratTable> BaccaratStore::visibleTables() const {
  return tables_.visible(nowMs(), kVisibleForMs);
}

bool BaccaratStore::tableIsFresh(const T9BaccaratTable& table, std::int64_t now) const {
  return connected() && now >= table.checkedAt && now - table.checkedAt < kFreshForMs;
}

bool BaccaratStore::tableIsFresh(const T9BaccaratTable& table) const {
  return tableIsFresh(table, nowMs());
}

const T9ShoeLedger* BaccaratStore::modelShoe(std::int64_t tableID) const {
  const auto& shoe = analysis_.shoe();
  if (shoe && shoe->tableID == tableID) {
    return &*shoe;
  }
  const auto& trackers = analysis_.trackers();
  const auto tracker = trackers.find(tableID);
  return tracker == trackers.end() ? nullptr : &tracker->second.ledger;
}

std::optional<T9ShoeForecast> BaccaratStore::modelForecast(std::int64_t tableID) const {
  if (!connected()) {
    return std::nullopt;
  }
  const T9ShoeLedger* ledger = modelShoe(tableID);
  const T9BaccaratTable* state = table(tableID);
  if (ledger == nullptr || state == nullptr || !tableIsFresh(*state)) {
    return std::nullopt;
  }
  if (!ledger->complete() || ledger->roundID != state->roundID) {
    return std::nullopt;
  }
  switch (state->status) {
    case 101:
    case 103:
    case 106:
    case 107:
    case 110:
    case 112:
      break;
    default:
      return std::nullopt;
  }
  for (const auto& forecast : ledger->forecasts) {
    if (forecast.roundID == ledger->roundID) {
      return forecast;
    }
  }
  return std::nullopt;
}

std::optional<T9ShoeForecast> BaccaratStore::currentShoeForecast() const {
  const auto& shoe = analysis_.shoe();
  if (!connected() || !shoe) {
    return std::nullopt;
  }
  const T9BaccaratTable* selected = selectedTable();
  if (selected == nullptr || !activeTableID_ || shoe->tableID != selected->id || shoe->tableID != *activeTableID_) {
    return std::nullopt;
  }
  if (shoe->status != Status::kBettingOpen || selected->status != Status::kBettingOpen ||
      selected->roundID != shoe->roundID || selected->needsReview || !shoe->complete()) {
    return std::nullopt;
  }
  for (const auto& forecast : shoe->forecasts) {
    if (forecast.roundID == shoe->roundID && !forecast.result) {
      return forecast;
    }
  }
  return std::nullopt;
}

std::optional<T9ShoeForecast> BaccaratStore::displayedShoeForecast() const {
  const T9BaccaratTable* selected = selectedTable();
  return selected ? modelForecast(selected->id) : std::nullopt;
}

const T9ShoeLedger* BaccaratStore::analysisShoe() const {
  const T9BaccaratTable* selected = selectedTable();
  return selected ? modelShoe(selected->id) : nullptr;
}

const T9ShoeLedger* BaccaratStore::completedAnalysisShoe() const {
  const T9BaccaratTable* selected = selectedTable();
  if (selected == nullptr) {
    return nullptr;
  }
  const auto& completed = analysis_.completedShoe();
  if (completed && completed->tableID == selected->id) {
    return &*completed;
  }
  const auto& trackers = analysis_.trackers();
  const auto tracker = trackers.find(selected->id);
  if (tracker != trackers.end() && tracker->second.completed) {
    return &*tracker->second.completed;
  }
  return nullptr;
}

bool BaccaratStore::analysisForecastIsOpen() const {
  const T9BaccaratTable* selected = selectedTable();
  return selected != nullptr && displayedShoeForecast().has_value() && selected->status == Status::kBettingOpen;
}

std::int64_t BaccaratStore::verifiedModelTableCount() const {
  std::int64_t count = 0;
  const std::int64_t now = nowMs();
  for (const auto& table : visibleTables()) {
    const T9ShoeLedger* ledger = modelShoe(table.id);
    if (ledger != nullptr && ledger->complete() && tableIsFresh(table, now)) {
      ++count;
    }
  }
  return count;
}

std::string BaccaratStore::shoeCoverageText() const {
  const T9ShoeLedger* ledger = analysisShoe();
  if (ledger == nullptr) {
    return "此桌牌面尚未完整，連線後自動追蹤";
  }
  if (!connected()) {
    return "連線中斷，重新連接後核對本靴";
  }
  return ledger->coverageText();
}

std::vector<T9BaccaratRound> BaccaratStore::observedRounds(std::int64_t tableID) const {
  const std::int64_t since = std::max(observedShuffleAt(tableID), strategyObservationEpoch_);
  std::vector<T9BaccaratRound> rounds;
  for (const auto& record : rounds_.records()) {
    if (record.tableID == tableID && record.observedAt >= since) {
      rounds.push_back(record);
    }
  }
  return rounds;
}

std::int64_t BaccaratStore::observedShuffleAt(std::int64_t tableID) const {
  return tables_.epochs(tableID).shuffleAt.value_or(0);
}

BaccaratObservationSummary BaccaratStore::observation(std::int64_t tableID) const {
  std::vector<T9BaccaratResult> results;
  for (const auto& record : observedRounds(tableID)) {
    results.push_back(record.result);
  }
  return BaccaratObservationSummary::make(results);
}

// ---- Odds ------------------------------------------------------------------------------------

void BaccaratStore::prepareAnalysis() {
  analysis_.prepareReference();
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
  const std::string name(row->historyFileName);
  history_.select(name, origin, row->platform);
  changes_.markChanged();
  prepareGuideHistory("guide-" + name);
  prepareLadderHistory("manual-ladder-" + name);
  if (auto history = history_.load(nowMs())) {
    rounds_.adopt(std::move(history->records), history->conflicts, history->needsReview);
    strategyObservationEpoch_ = std::max(strategyObservationEpoch_, nowMs());
  }
}

bool BaccaratStore::saveHistory() {
  assert(scheduler_.isMainThread());
  if (!history_.inUse()) {
    return true;
  }
  auto batch = changes_.batch();
  auto written = history_.save(rounds_, nowMs());
  if (written) {
    rounds_.adopt(std::move(written->records), written->conflicts, written->needsReview);
  }
  changes_.markChanged();
  return written.has_value();
}

bool BaccaratStore::retryHistorySave() {
  return saveHistory();
}

void BaccaratStore::historyChanged() {
  if (!history_.inUse()) {
    refreshGuide();
    return;
  }
  history_.markDirty();
  (void)saveHistory();
  refreshGuide();
}

bool BaccaratStore::switchMember(const std::optional<std::string>& profileKey, const std::optional<std::string>& base) {
  assert(scheduler_.isMainThread());
  if (ladderSaveFailed_) {
    return false;
  }
  auto batch = changes_.batch();
  if (guideDirty_ && !saveGuideHistory()) {
    return false;
  }
  if (history_.dirty() && !saveHistory()) {
    return false;
  }
  reset();
  history_.setLocation(std::nullopt);
  guideFile_.reset();
  guideJournal_ = BaccaratGuideJournal();
  guideSaveFailed_ = false;
  guideLoadBlocked_ = false;
  ladderFile_.reset();
  ladderStamp_.reset();
  ladderJournal_ = JixBaccaratLadderJournal();
  budgetDraft_ = JixBaccaratBudgetDraft();
  changes_.markChanged();
  if (!profileKey) {
    return true;
  }
  if (!isLowerHex(*profileKey, 24)) {
    return false;
  }
  history_.setLocation(BaccaratHistoryFile::Location{base.value_or(defaultBase_), "members/" + *profileKey});
  prepareHistory(origin());
  return true;
}

}  // namespace jix::baccarat
