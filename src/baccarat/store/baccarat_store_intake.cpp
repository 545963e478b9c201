// Reader intake of the table store: the checks every live-baccarat message passes, one source at
// a time, the small kinds (presence, leaving, heartbeat, bankroll), the visible-game identity and
// the followed shoe. Table events continue in baccarat_store_tables.cpp.

#include <algorithm>
#include <cassert>

#include "baccarat/model/baccarat_round_key.hpp"
#include "baccarat/store/baccarat_reader_fields.hpp"
#include "baccarat/store/baccarat_store.hpp"

namespace jix::baccarat {

namespace {

namespace json = platform::json;
using Fields = BaccaratReaderFields;

constexpr std::array<std::string_view, 7> kKinds{"presence", "leaving", "heartbeat", "table",
                                                 "client",   "shoe",    "bankroll"};

// ^[a-z0-9-]{1,80}$
bool isFrameID(std::string_view text) {
  return !text.empty() && text.size() <= 80 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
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

bool BaccaratStore::fromPinnedSource(const T9BaccaratEvent& event, const std::string& origin) const {
  return sourceFrame_ && *sourceFrame_ == event.frameID && sourceOrigin_ && *sourceOrigin_ == origin;
}

bool BaccaratStore::receive(const json::Value& body, const std::string& origin,
                            const std::optional<std::string>& frameURL, const std::string& expectedNonce) {
  assert(scheduler_.isMainThread());
  auto event = checkMessage(body, origin, frameURL, expectedNonce);
  if (!event) {
    return false;
  }
  auto batch = changes_.batch();
  if (event->kind == "client") {
    return false;
  }
  if (event->kind == "bankroll") {
    return receiveBankroll(*event, origin);
  }
  if (event->kind == "shoe") {
    return receiveShoe(*event, origin);
  }
  if (event->kind == "leaving") {
    return receiveLeaving(*event, origin);
  }
  if (event->kind == "presence") {
    return receivePresence(*event, origin);
  }
  if (event->kind == "heartbeat") {
    return receiveHeartbeat(*event, origin);
  }
  return receiveTable(*event, origin);
}

std::optional<T9BaccaratEvent> BaccaratStore::checkMessage(const json::Value& body, const std::string& origin,
                                                           const std::optional<std::string>& frameURL,
                                                           const std::string& expectedNonce) {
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
    return std::nullopt;
  }
  if (!Fields::isLowerHex(expectedNonce, 48)) {
    return std::nullopt;
  }
  if (!body.is_object() && !body.is_array()) {
    return std::nullopt;
  }
  std::size_t size = 0;
  try {
    size = json::canonical(body).size();
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (size > kMaxMessageBytes) {
    return std::nullopt;
  }
  auto event = T9BaccaratEvent::decode(body);
  if (!event) {
    return std::nullopt;
  }
  if (event->channel != kChannel || event->protocolVersion != 1 || event->nonce != expectedNonce) {
    return std::nullopt;
  }
  if (row == nullptr || event->provider != code(row->platform) || event->game != "Baccarat") {
    return std::nullopt;
  }
  if (std::find(kKinds.begin(), kKinds.end(), event->kind) == kKinds.end()) {
    return std::nullopt;
  }
  if (event->kind != "client" && size > kMaxEventBytes) {
    return std::nullopt;
  }
  if (!isFrameID(event->frameID)) {
    return std::nullopt;
  }
  const std::int64_t now = nowMs();
  if (!(event->checkedAt > now - kClockSkewMs && event->checkedAt < now + kClockSkewMs)) {
    return std::nullopt;
  }
  if (event->activeTableId && !Fields::isTableID(*event->activeTableId)) {
    return std::nullopt;
  }
  if (event->h5.value_or(false) ? !visiblePage : !tablePage) {
    return std::nullopt;
  }
  // Another reader is live: one source at a time, until it has been silent for six seconds.
  if (sourceFrame_ && !fromPinnedSource(*event, origin) && now - lastReceivedMs_ < kSourceSilenceMs) {
    return std::nullopt;
  }
  return event;
}

bool BaccaratStore::receiveLeaving(const T9BaccaratEvent& event, const std::string& origin) {
  if (!fromPinnedSource(event, origin)) {
    return false;
  }
  prepareReaderRefresh();
  return true;
}

bool BaccaratStore::receivePresence(const T9BaccaratEvent& event, const std::string& origin) {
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
  if (!matchesVisibleFrame(frameURL, origin) || !Fields::isLowerHex(expectedNonce, 48) || !body.is_object()) {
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

// ---- Followed shoe ---------------------------------------------------------------------------

bool BaccaratStore::receiveShoe(const T9BaccaratEvent& event, const std::string& origin) {
  if (event.h5.value_or(false) || origin != this->origin() || !fromPinnedSource(event, origin)) {
    return false;
  }
  if (!event.tableId || event.tableId != event.activeTableId || !Fields::isTableID(*event.tableId)) {
    return false;
  }
  if (!event.roundId || !event.gameStatus || !Fields::isKnownStage(*event.gameStatus)) {
    return false;
  }
  if (!event.shoe || !event.shoe->valid()) {
    return false;
  }
  const std::int64_t tableID = *event.tableId;
  const T9ShoeProjection& projection = *event.shoe;
  if (!analysis_.follow(tableID, projection, *event.roundId, *event.gameStatus, event.checkedAt)) {
    return false;
  }
  if (projection.record) {
    const T9ShoeRow& row = *projection.record;
    const std::string key = BaccaratRoundKey::make(tableID, row.roundId);
    const T9BaccaratResult* seen = rounds_.seen(key);
    if (rounds_.isConflict(key) || (seen != nullptr && !(*seen == row.result))) {
      // The public record stands; the ledger stops forecasting instead.
      analysis_.blockFollowed("record-conflict");
    } else if (seen == nullptr) {
      remember(row.result, tableID, row.roundId, event.checkedAt);
      historyChanged();
    }
    analysis_.auditFollowed();
  }
  analysis_.updateFollowed();
  return true;
}

}  // namespace jix::baccarat
