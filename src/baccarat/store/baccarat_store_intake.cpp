// Reader intake of the table store: the checks every live-baccarat message passes, one source at
// a time, the small kinds (presence, leaving, heartbeat, bankroll), the visible-game identity and
// the followed shoe. Table events continue in baccarat_store_tables.cpp.

#include <algorithm>
#include <cassert>

#include "baccarat/model/baccarat_round_key.hpp"
#include "baccarat/store/baccarat_reader_fields.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "platform/web/reader_protocol.hpp"

namespace jix::baccarat {

namespace {

namespace json = platform::json;
namespace reader = platform::web::reader;
using Fields = BaccaratReaderFields;

// These are the only message kinds checkMessage accepts. Any other kind is refused as unknown.
constexpr std::array<std::string_view, 7> kKinds{"presence", "leaving", "heartbeat", "table",
                                                 "client",   "shoe",    "bankroll"};

}  // namespace

// With no pinned frame id or origin, no message counts as coming from the pinned source.
bool BaccaratStore::fromPinnedSource(const T9BaccaratEvent& event, const BaccaratMessageFrame& from) const {
  // The reader's frame id is the page's own word; the engine's frame is not. Any same-origin frame
  // that learned the id could post under it, so the pinned source is both.
  return sourceFrame_ && *sourceFrame_ == event.frameID && sourceOrigin_ && *sourceOrigin_ == from.origin &&
         sourceFrameRef_ == from.frame;
}

bool BaccaratStore::receive(const json::Value& body, const std::string& origin,
                            const std::optional<std::string>& frameURL, const std::string& expectedNonce,
                            const platform::web::FrameRef& frame) {
  // The message is described by its origin, parsed frame URL and frame reference, and the caller
  // learns only whether take accepted it.
  return take(body, BaccaratMessageFrame{origin, parseFrame(frameURL), frame, true}, expectedNonce).accepted();
}

BaccaratIntakeResult BaccaratStore::take(const json::Value& body, const BaccaratMessageFrame& from,
                                         const std::string& expectedNonce) {
  assert(scheduler_.isMainThread());
  // The message is held against the high-water marks, which must be on the clock it was stamped by.
  followWallClock();
  // The result is either a decoded event or the first refusal met.
  auto checked = checkMessage(body, from, expectedNonce);
  if (std::holds_alternative<BaccaratRefusal>(checked)) {
    return std::get<BaccaratRefusal>(checked);
  }
  T9BaccaratEvent& event = std::get<T9BaccaratEvent>(checked);
  // The summary is built before the event can be moved into the deferred queue below.
  BaccaratAcceptedMessage accepted{event.kind, event.frameID, event.activeTableId, event.tableId, event.checkedAt};
  if (historyLoading_) {
    // What the message changes may depend on the records being read: it is applied after them,
    // in its order, as though it had arrived then.
    if (deferred_.size() >= kMaxDeferredCalls) {
      return BaccaratRefusal::historyLoading;
    }
    deferred_.push_back({DeferredCall::Kind::message, std::move(event), from, nowMs()});
    // A deferred message is reported as accepted even though its effects come later, and a refusal
    // while it is replayed does not reach this caller.
    return accepted;
  }
  auto batch = changes_.batch();
  if (const Refused refused = dispatch(event, from)) {
    return *refused;
  }
  return accepted;
}

BaccaratStore::Refused BaccaratStore::dispatch(const T9BaccaratEvent& event, const BaccaratMessageFrame& from) {
  // Client reports pass every check but are always refused here. Of the seven accepted kinds, only
  // table reaches the last line.
  if (event.kind == "client") {
    return BaccaratRefusal::clientReport;
  }
  if (event.kind == "bankroll") {
    return receiveBankroll(event, from);
  }
  if (event.kind == "shoe") {
    return receiveShoe(event, from);
  }
  if (event.kind == "leaving") {
    return receiveLeaving(event, from);
  }
  if (event.kind == "presence") {
    return receivePresence(event, from);
  }
  if (event.kind == "heartbeat") {
    return receiveHeartbeat(event, from);
  }
  return receiveTable(event, from);
}

std::variant<T9BaccaratEvent, BaccaratRefusal> BaccaratStore::checkMessage(const json::Value& body,
                                                                           const BaccaratMessageFrame& from,
                                                                           const std::string& expectedNonce) const {
  // Cheapest checks first: where the message came from, then its size, before it is decoded.
  const auto* row = origins_.find(from.origin);
  // A message must come from either a table page or a visible-game page of a known origin. Which
  // of the two it must be is settled later by its H5 flag.
  const bool tablePage = matchesFrame(from.url, row);
  const bool visiblePage = matchesVisibleFrame(from.url, row);
  if (!tablePage && !visiblePage) {
    return BaccaratRefusal::notReaderPage;
  }
  if (!reader::isNonce(expectedNonce)) {
    return BaccaratRefusal::badExpectedNonce;
  }
  if (!body.is_object() && !body.is_array()) {
    return BaccaratRefusal::notObject;
  }
  // The canonical size is measured before decoding, and a body that cannot be encoded is refused.
  std::size_t size = 0;
  try {
    size = json::canonicalSize(body);
  } catch (const std::exception&) {
    return BaccaratRefusal::notEncodable;
  }
  if (size > kMaxMessageBytes) {
    return BaccaratRefusal::tooLarge;
  }
  auto event = T9BaccaratEvent::decode(body);
  if (!event) {
    return BaccaratRefusal::notAnEvent;
  }
  if (event->channel != kChannel) {
    return BaccaratRefusal::wrongChannel;
  }
  if (event->protocolVersion != 1) {
    return BaccaratRefusal::wrongVersion;
  }
  if (event->nonce != expectedNonce) {
    return BaccaratRefusal::wrongNonce;
  }
  // The provider must equal the code of the platform in the origin's row. A missing row is refused
  // here.
  if (row == nullptr || event->provider != code(row->platform)) {
    return BaccaratRefusal::wrongProvider;
  }
  if (event->game != "Baccarat") {
    return BaccaratRefusal::wrongGame;
  }
  if (std::find(kKinds.begin(), kKinds.end(), event->kind) == kKinds.end()) {
    return BaccaratRefusal::unknownKind;
  }
  // Every kind except client must also fit within kMaxEventBytes.
  if (event->kind != "client" && size > kMaxEventBytes) {
    return BaccaratRefusal::eventTooLarge;
  }
  if (!reader::isHyphenatedFrameID(event->frameID)) {
    return BaccaratRefusal::badFrameID;
  }
  const std::int64_t now = nowMs();
  // The stamp must fall strictly inside the skew window around now. For example, with a skew of
  // 5000 at now 10000, stamps from 5001 to 14999 pass.
  if (!(event->checkedAt > now - reader::kClockSkewMs && event->checkedAt < now + reader::kClockSkewMs)) {
    return BaccaratRefusal::clockSkew;
  }
  if (event->activeTableId && !Fields::isTableID(*event->activeTableId)) {
    return BaccaratRefusal::badActiveTable;
  }
  const bool h5 = event->h5.value_or(false);
  // An H5 message must come from a visible-game page, and any other message from a table page.
  if (h5 ? !visiblePage : !tablePage) {
    return BaccaratRefusal::wrongClientPage;
  }
  // The H5 client's reader only ever runs in the main frame; the claim from a sub-frame is false.
  if (h5 && !from.isMainFrame) {
    return BaccaratRefusal::h5FromSubFrame;
  }
  // The source check comes last, so a message from another live reader is refused only after it
  // has proved well formed.
  if (const Refused refused = sourceRefusal(*event, from)) {
    return *refused;
  }
  return std::move(*event);
}

BaccaratStore::Refused BaccaratStore::sourceRefusal(const T9BaccaratEvent& event,
                                                    const BaccaratMessageFrame& from) const {
  // Another reader is live: one source at a time, until it has been silent for six seconds.
  if (sourceFrame_ && !fromPinnedSource(event, from) && heardWithin(kSourceSilenceMs)) {
    return BaccaratRefusal::otherSourceLive;
  }
  return std::nullopt;
}

BaccaratStore::Refused BaccaratStore::receiveLeaving(const T9BaccaratEvent& event, const BaccaratMessageFrame& from) {
  // Only the pinned reader may announce that it is leaving, which prepares the reader refresh.
  if (!fromPinnedSource(event, from)) {
    return BaccaratRefusal::notPinnedSource;
  }
  prepareReaderRefresh();
  return std::nullopt;
}

BaccaratStore::Refused BaccaratStore::receivePresence(const T9BaccaratEvent& event, const BaccaratMessageFrame& from) {
  // acceptSource decides whether this frame becomes or stays the source. If it does, the message's
  // origin and H5 flag are recorded and the reader counts as present.
  if (!acceptSource(event.frameID, from.origin, event.checkedAt, from.frame)) {
    return BaccaratRefusal::sourceNotSwitched;
  }
  sourceOrigin_ = from.origin;
  sourceIsH5_ = event.h5.value_or(false);
  isPresent_ = true;
  lastReceivedUptimeMs_ = uptimeMs();
  changes_.markChanged();
  return std::nullopt;
}

BaccaratStore::Refused BaccaratStore::receiveHeartbeat(const T9BaccaratEvent& event, const BaccaratMessageFrame& from) {
  // All three fields must be present, and the message stamp must not be negative.
  if (!event.hooked || !event.online || !event.lastMessageAt || *event.lastMessageAt < 0) {
    return BaccaratRefusal::badHeartbeat;
  }
  // The last-message stamp may run ahead of the heartbeat's own time by at most kHeartbeatSlackMs.
  if (*event.lastMessageAt - event.checkedAt > kHeartbeatSlackMs) {
    return BaccaratRefusal::badHeartbeat;
  }
  // Only heartbeats from the pinned source are held to the order of earlier ones. A heartbeat from
  // another frame is not compared.
  if (fromPinnedSource(event, from) && event.checkedAt < lastHeartbeatAt_) {
    return BaccaratRefusal::olderHeartbeat;
  }
  if (!acceptSource(event.frameID, from.origin, event.checkedAt, from.frame)) {
    return BaccaratRefusal::sourceNotSwitched;
  }
  sourceOrigin_ = from.origin;
  sourceIsH5_ = event.h5.value_or(false);
  // The checks above make both flags present, so this tests their values. A heartbeat that is not
  // hooked or not online restarts the strategy observation epoch at its own time.
  if (!(*event.hooked && *event.online)) {
    strategyObservationEpoch_ = event.checkedAt;
  }
  isPresent_ = true;
  lastReceivedUptimeMs_ = uptimeMs();
  hooked_ = *event.hooked;
  online_ = *event.online;
  noteHeartbeatMessageTime(*event.lastMessageAt, event.checkedAt);
  lastHeartbeatAt_ = event.checkedAt;
  // The active table moves only forward in time. A heartbeat with an equal stamp still replaces
  // it.
  if (event.checkedAt >= lastActiveAt_) {
    activeTableID_ = event.activeTableId;
    lastActiveAt_ = event.checkedAt;
  }
  changes_.markChanged();
  analysis_.updateFollowed();
  return std::nullopt;
}

void BaccaratStore::noteHeartbeatMessageTime(std::int64_t stamp, std::int64_t checkedAt) {
  // The readers send the time of the game's last message as its age on the page's monotonic clock,
  // taken from the heartbeat's own time, so after a step of the wall clock a stamp is on the new
  // clock as the marks moved with it are. Only a stamp beyond every one before it is a message
  // heard since; any other may take the time of the last message back (a page that lost its
  // messages sends 0), never on.
  const std::int64_t heard = std::min(checkedAt, stamp);
  if (!heartbeatMessageStamp_ || stamp > *heartbeatMessageStamp_) {
    heartbeatMessageStamp_ = stamp;
    noteMessageTime(heard);
  } else if (stamp < *heartbeatMessageStamp_ && heard < lastMessageAt_) {
    noteMessageTime(heard);
  }
}

BaccaratStore::Refused BaccaratStore::receiveBankroll(const T9BaccaratEvent& event, const BaccaratMessageFrame& from) {
  // A bankroll must come from a wallet origin, not from the H5 client, and from the pinned source.
  if (event.h5.value_or(false) || !isWalletOrigin(from.origin)) {
    return BaccaratRefusal::badBankroll;
  }
  if (!fromPinnedSource(event, from)) {
    return BaccaratRefusal::notPinnedSource;
  }
  if (!event.bankroll || !event.bankroll->valid()) {
    return BaccaratRefusal::badBankroll;
  }
  const JixBaccaratWalletSnapshot& snapshot = *event.bankroll;
  // The snapshot must name the event's provider and be fresh as of the event's own time.
  if (snapshot.providerCode() != event.provider || !snapshot.fresh(event.checkedAt)) {
    return BaccaratRefusal::badBankroll;
  }
  // Both the event's table and its active table must be the snapshot's table.
  if (event.tableId != snapshot.tableID || event.activeTableId != snapshot.tableID) {
    return BaccaratRefusal::badBankroll;
  }
  wallet_ = snapshot;
  changes_.markChanged();
  // The budget is refreshed before the guide, because a hint locked in refreshGuide reads
  // budgetAdvice_ for its stake.
  refreshBudget();
  refreshGuide();
  return std::nullopt;
}

bool BaccaratStore::receiveVisibleIdentity(const json::Value& body, const std::string& origin,
                                           const std::optional<std::string>& frameURL,
                                           const std::string& expectedNonce) {
  // The frame reference is left empty, so identity messages never touch source pinning.
  return takeVisibleIdentity(body, BaccaratMessageFrame{origin, parseFrame(frameURL), {}, true}, expectedNonce)
      .accepted();
}

BaccaratIntakeResult BaccaratStore::takeVisibleIdentity(const json::Value& body, const BaccaratMessageFrame& from,
                                                        const std::string& expectedNonce) {
  assert(scheduler_.isMainThread());
  // The visible-game check is hand-parsed field by field, without decoding an event. It does not
  // check the source and is not deferred during history loading.
  if (!matchesVisibleFrame(from.url, origins_.find(from.origin))) {
    return BaccaratRefusal::notReaderPage;
  }
  if (!reader::isNonce(expectedNonce)) {
    return BaccaratRefusal::badExpectedNonce;
  }
  if (!body.is_object()) {
    return BaccaratRefusal::notObject;
  }
  // field returns null for a missing key, and stringIs answers false for a missing or non-string
  // value.
  const auto field = [&body](std::string_view key) -> const json::Value* {
    const auto found = body.find(key);
    return found == body.end() ? nullptr : &*found;
  };
  const auto stringIs = [&](std::string_view key, std::string_view expected) {
    const json::Value* value = field(key);
    return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == expected;
  };
  if (!stringIs("channel", kVisibleChannel)) {
    return BaccaratRefusal::wrongChannel;
  }
  const json::Value* version = field("protocolVersion");
  if (version == nullptr || json::asInt(*version) != 1) {
    return BaccaratRefusal::wrongVersion;
  }
  if (!stringIs("nonce", expectedNonce)) {
    return BaccaratRefusal::wrongNonce;
  }
  if (!stringIs("provider", "T9")) {
    return BaccaratRefusal::wrongProvider;
  }
  if (!stringIs("game", "Baccarat")) {
    return BaccaratRefusal::wrongGame;
  }
  const json::Value* frameID = field("frameID");
  if (frameID == nullptr || !frameID->is_string() ||
      !reader::isHyphenatedFrameID(frameID->get_ref<const std::string&>())) {
    return BaccaratRefusal::badFrameID;
  }
  const json::Value* checkedAtValue = field("checkedAt");
  // A non-numeric or missing checkedAt is refused under the clock check.
  const auto checkedAt = checkedAtValue != nullptr ? json::asTruncatedInt(*checkedAtValue) : std::nullopt;
  const std::int64_t now = nowMs();
  if (!checkedAt || !(*checkedAt > now - reader::kClockSkewMs && *checkedAt < now + reader::kClockSkewMs)) {
    return BaccaratRefusal::clockSkew;
  }
  const json::Value* presentValue = field("present");
  // present must be a boolean, and any other value is refused.
  const auto present = presentValue != nullptr ? json::asBool(*presentValue) : std::nullopt;
  if (!present) {
    return BaccaratRefusal::badPresence;
  }
  // A change is marked only when the flag actually flips.
  if (visibleIdentity_ != *present) {
    auto batch = changes_.batch();
    visibleIdentity_ = *present;
    changes_.markChanged();
  }
  return BaccaratAcceptedMessage{"visible-game", frameID->get_ref<const std::string&>(), std::nullopt, std::nullopt,
                                 *checkedAt};
}

// ---- Followed shoe ---------------------------------------------------------------------------

BaccaratStore::Refused BaccaratStore::receiveShoe(const T9BaccaratEvent& event, const BaccaratMessageFrame& from) {
  // Shoe events are taken only from the store's own origin, never from the H5 client, and only
  // from the pinned source.
  if (event.h5.value_or(false) || from.origin != this->origin()) {
    return BaccaratRefusal::badShoeEvent;
  }
  if (!fromPinnedSource(event, from)) {
    return BaccaratRefusal::notPinnedSource;
  }
  // The table must be a valid id equal to the active table. The round must be set, and the stage
  // must be known.
  if (!event.tableId || event.tableId != event.activeTableId || !Fields::isTableID(*event.tableId)) {
    return BaccaratRefusal::badShoeEvent;
  }
  if (!event.roundId || !event.gameStatus || !Fields::isKnownStage(*event.gameStatus)) {
    return BaccaratRefusal::badShoeEvent;
  }
  if (!event.shoe || !event.shoe->valid()) {
    return BaccaratRefusal::badShoeEvent;
  }
  const std::int64_t tableID = *event.tableId;
  const T9ShoeProjection& projection = *event.shoe;
  // The analysis may refuse the projection, and then nothing about the round record is looked at.
  if (!analysis_.follow(tableID, projection, *event.roundId, *event.gameStatus, event.checkedAt)) {
    return BaccaratRefusal::shoeRefused;
  }
  // When the shoe carries a round record, it is compared with the result already seen. A conflict,
  // or a different result, blocks the followed shoe. An unseen result is remembered as new
  // history, and an equal one changes nothing before the audit.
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
  // The followed shoe is updated after every accepted shoe event, whether or not it carried a
  // record.
  analysis_.updateFollowed();
  return std::nullopt;
}

}  // namespace jix::baccarat
