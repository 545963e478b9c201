// Reader intake: where each message a page posts is accepted or dropped, and which store gets it.

#include <cstdint>
#include <string>

#include "app/browser_session.hpp"
#include "baccarat/store/jix_t9_stage_readback.hpp"
#include "platform/log.hpp"
#include "platform/web/reader_protocol.hpp"
#include "symbols/store/jix_atg_symbol_frame_policy.hpp"
#include "symbols/store/jix_symbol_game_detection.hpp"

namespace jix {
namespace {

using platform::json::Value;
namespace reader = platform::web::reader;
namespace channels = platform::web::reader::channel;

// The web process refuses larger bodies before they cross; checked again here, before anything
// is parsed, because the web process renders untrusted pages. No channel takes a larger body.
constexpr std::size_t kMaxReaderMessageBytes = reader::kMaxMessageBytes;

const platform::Logger& intakeLog() {
  static const platform::Logger log("com.qorvat.jix.browser", "reader-intake");
  return log;
}

const Value* member(const Value& body, const char* key) {
  if (!body.is_object()) return nullptr;
  const auto it = body.find(key);
  return it == body.end() ? nullptr : &*it;
}

std::optional<std::string> stringMember(const Value& body, const char* key) {
  const Value* value = member(body, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// A number the page sent, truncated to an integer. JavaScript numbers are doubles: NaN, the
// infinities and anything outside int64 count as missing instead of wrapping.
std::optional<std::int64_t> pageInteger(const Value& body, const char* key) {
  const Value* value = member(body, key);
  if (!value) return std::nullopt;
  return platform::json::asTruncatedInt(*value);
}

bool isAtgGame(std::string_view game) { return game == "egyptian-mythology" || game == "golden-seth"; }

// A refused message leaves its reason, never its body, so that a reader that stops getting
// through can be diagnosed. Each store's refusal enum has its `name` beside it.
template <typename Refusal>
void logRefusal(std::string_view channelName, Refusal refusal) {
  intakeLog().debug(std::string(channelName) + " refused: " + std::string(name(refusal)));
}

}  // namespace

void BrowserSession::receiveReader(const platform::web::ScriptMessage& message) {
  assertMainThread();
  // Cheapest checks first; every refusal is silent and changes nothing.
  if (!memberWorkspaceReady()) return;
  if (message.name != reader::kHandlerName) return;
  if (!message.webView.isValid() || !isActive(message.webView)) return;
  const auto nonce = nonceOf(message.webView);
  if (!nonce) return;
  // The engine's record of the frame's origin, never anything the body claims.
  const auto& securityOrigin = message.frame.securityOrigin;
  if (!platform::web::isPlainHttps(securityOrigin)) return;
  if (message.body.size() > kMaxReaderMessageBytes) return;
  // One frame posting in a loop must not keep the main thread parsing: past its budget a message
  // is dropped unread. The drops are counted, never their bodies.
  const auto admission = readerBudget_.admit(message.frame.frame, message.body.size(), clock_.uptimeNs());
  if (admission.droppedToReport > 0) {
    intakeLog().debug("dropped " + std::to_string(admission.droppedToReport) + " messages of frame " +
                      std::to_string(message.frame.frame.frame) + " of web view " +
                      std::to_string(message.webView.value) + " over its budget");
  }
  if (!admission.admitted) return;
  auto body = platform::json::parse(message.body, kMaxReaderMessageBytes);
  if (!body) return;
  {
    auto batch = changes_.batch();
    routeReader(message, *body, *nonce);
  }
  platform::json::release(*body);
}

const std::optional<platform::Url>& BrowserSession::parsedFrameURL(const std::string& url) {
  if (!lastFrameURL_ || lastFrameURL_->first != url) {
    lastFrameURL_.emplace(url, url.empty() ? std::nullopt : platform::Url::parse(url));
  }
  return lastFrameURL_->second;
}

void BrowserSession::routeReader(const platform::web::ScriptMessage& message, const Value& body,
                                 const std::string& nonce) {
  // Read once per message: the engine's origin of the frame and the frame's parsed address.
  const baccarat::BaccaratMessageFrame from{platform::httpsOrigin(message.frame.securityOrigin.host),
                                            parsedFrameURL(message.frame.url), message.frame.frame,
                                            message.frame.isMainFrame};
  const std::string& origin = from.origin;
  const std::optional<platform::Url>& frameURL = from.url;
  const auto channel = stringMember(body, "channel");
  const WebViewId view = message.webView;
  const auto& frame = message.frame;

  if (channel == channels::kRoomSwitch) {
    receiveRoomSwitchEvent(body, frame, view, nonce);
    return;
  }
  if (channel == channels::kVisibleGame) {
    receiveVisibleGame(message, body, from, nonce);
    return;
  }
  if (channel == channels::kLiveBaccarat) {
    receiveLiveBaccarat(message, body, from, nonce);
    return;
  }
  if (rsgPolicy_.isGameOrigin(origin) && !passesRsgSourceGate(message, body, channel, origin, nonce)) return;
  if (channel == channels::kSlotSymbols) {
    receiveSlotSymbols(message, body, origin, frameURL, nonce);
    return;
  }
  if (channel == channels::kRsgRounds) {
    const auto taken = rsgRounds_.receive(body, origin, frameURL, nonce);
    if (!taken) {
      logRefusal(channels::kRsgRounds, taken.refusal());
      return;
    }
    roomFrame_ = frame;
    roomNonce_ = nonce;
    setDetectedGame(taken.value().game);
    updateStrategyContext(taken.value().checkedAt);
    return;
  }
  if (channel == channels::kPublicAssets) {
    if (publicAssets_.receive(body, origin, frameURL, nonce)) publicAssetFrame_ = frame;
    return;
  }
  if (channel == channels::kRooms || channel == channels::kThor) {
    const bool thor = channel == channels::kThor;
    // The display intake judges the frame's address by the RSG rule, which reads the text itself.
    const std::optional<std::string> frameAddress =
        frame.url.empty() ? std::nullopt : std::optional<std::string>(frame.url);
    const bool accepted =
        thor ? rooms_.receiveThor(body, origin, nonce, frameAddress) : rooms_.receive(body, origin, nonce);
    if (!accepted) return;
    roomFrame_ = frame;
    roomNonce_ = nonce;
    setDetectedGame(rooms_.game());
    if (thor) updateStrategyContext(pageInteger(body, "checkedAt").value_or(0));
    return;
  }
  if (channel == channels::kSlotCompanion) {
    receiveCompanion(message, body, origin, nonce);
    return;
  }
  // A channel no store takes is refused by its name here, rather than left to a store to refuse.
  intakeLog().debug("refused: a message on no known channel");
}

void BrowserSession::receiveVisibleGame(const platform::web::ScriptMessage& message, const Value& body,
                                        const baccarat::BaccaratMessageFrame& from, const std::string& nonce) {
  // Only the main frame of a game window the portal opened can say which game is shown.
  if (!hasGameWindow_.get() || !isPortalChild(message.webView) || !message.frame.isMainFrame) return;
  const auto taken = baccarat_.takeVisibleIdentity(body, from, nonce);
  if (!taken) {
    logRefusal(channels::kVisibleGame, taken.refusal());
    return;
  }
  if (baccarat_.visibleIdentity()) {
    baccaratVisibleFrame_ = message.frame;
    setDetectedGame(std::string("T9-Baccarat"));
    updateStrategyContext(taken.value().checkedAt);
    return;
  }
  baccaratVisibleFrame_.reset();
  if (detectedGame_.get() == "T9-Baccarat" && !baccarat_.isPresent()) {
    setDetectedGame(std::nullopt);
    strategies_.gameDidClose();
  }
}

void BrowserSession::receiveLiveBaccarat(const platform::web::ScriptMessage& message, const Value& body,
                                         const baccarat::BaccaratMessageFrame& from, const std::string& nonce) {
  if (!hasGameWindow_.get() || !isPortalChild(message.webView)) return;
  // The store refuses, among the rest, an H5 claim from a sub-frame, and answers with what the
  // session needs of the message, so that nothing of the body is read here again.
  const auto taken = baccarat_.take(body, from, nonce);
  if (!taken) {
    logRefusal(channels::kLiveBaccarat, taken.refusal());
    return;
  }
  const baccarat::BaccaratAcceptedMessage& accepted = taken.value();
  if (accepted.kind == "leaving") {
    baccaratFrame_.reset();
    const auto& detected = detectedGame_.get();
    const bool baccaratGame = detected == "T9-Baccarat" || detected == "DG-Baccarat" || detected == "MT-Baccarat";
    if (baccaratGame && !baccarat_.recognized()) {
      setDetectedGame(std::nullopt);
      strategies_.gameDidClose();
    }
    return;
  }
  baccaratFrame_ = message.frame;
  setDetectedGame(baccarat_.detectedGame());
  feedT9StageReadback(message, accepted, from, nonce);
  updateStrategyContext(accepted.checkedAt);
}

void BrowserSession::feedT9StageReadback(const platform::web::ScriptMessage& message,
                                         const baccarat::BaccaratAcceptedMessage& accepted,
                                         const baccarat::BaccaratMessageFrame& from, const std::string& nonce) {
  const auto& tableSwitch = baccarat_.qaSwitch();
  if (!tableSwitch.approval()) return;
  // The store decoded these as exact integers: a read-back decides whether a move is done.
  const auto& activeTable = accepted.activeTableID;
  if (!activeTable) return;
  const auto context = t9QAContext(message.webView, message.frame, nonce, accepted.frameID, from.url);
  if (!context) return;
  const auto& approval = *tableSwitch.approval();
  // Any message of the connected reader the store follows says which table the game shows; taken
  // past the move's deadline, another table than the target means the move did not happen.
  if (*activeTable != approval.target) {
    if (baccarat_.connected() && baccarat_.qaSourceFrame() == accepted.frameID &&
        baccarat_.activeTableID() == activeTable) {
      baccarat_.updateQaSwitch([&](baccarat::JixT9StageSwitch& change) {
        change.observeElsewhere(*context, *activeTable, accepted.checkedAt, t9Now());
      });
    }
    return;
  }
  using Phase = baccarat::JixT9StageSwitch::Phase;
  const bool settled = tableSwitch.phase() == Phase::uncertain || tableSwitch.phase() == Phase::observed ||
                       tableSwitch.phase() == Phase::unconfirmed;
  const bool allowOwnedRebind = settled && context->sameOwnedView(approval.context);
  if (!baccarat::JixT9StageReadback::allows(baccarat_.connected(), accepted.kind, accepted.tableID, activeTable,
                                            baccarat_.activeTableID(), baccarat_.qaSourceFrame(), accepted.frameID,
                                            approval.context.frame, allowOwnedRebind)) {
    return;
  }
  baccarat_.updateQaSwitch(
      [&](baccarat::JixT9StageSwitch& change) { change.observe(*context, *activeTable, accepted.checkedAt, t9Now()); });
}

std::optional<baccarat::JixT9StageContext> BrowserSession::t9QAContext(WebViewId view, const FrameInfo& frame,
                                                                       const std::string& nonce,
                                                                       const std::string& frameID) const {
  return t9QAContext(view, frame, nonce, frameID, frame.url.empty() ? std::nullopt : platform::Url::parse(frame.url));
}

std::optional<baccarat::JixT9StageContext> BrowserSession::t9QAContext(WebViewId view, const FrameInfo& frame,
                                                                       const std::string& nonce,
                                                                       const std::string& frameID,
                                                                       const std::optional<platform::Url>& url) const {
  if (!features_.t9Legacy) return std::nullopt;
  const std::string& legacyHost = config_.sites().t9LegacyGameHost;
  if (frame.securityOrigin.host != legacyHost) return std::nullopt;
  if (!baccarat_.matchesParsedFrame(url, baccarat_.origin())) return std::nullopt;
  if (!memberWorkspaceReady()) return std::nullopt;
  if (!hasGameWindow_.get() || !isActive(view) || !isPortalChild(view)) return std::nullopt;
  if (nonceOf(view) != nonce) return std::nullopt;
  return baccarat::JixT9StageContext{*currentProfileKey(), std::to_string(view.value), nonce, baccarat_.sessionID(),
                                     frameID};
}

bool BrowserSession::passesRsgSourceGate(const platform::web::ScriptMessage& message, const Value& body,
                                         const std::optional<std::string>& channel, const std::string& origin,
                                         const std::string& nonce) {
  const WebViewId view = message.webView;
  if (!hasGameWindow_.get() || !isPortalChild(view) || !message.frame.isMainFrame) return false;
  // The frame and the page around it must name the same game and version.
  const std::optional<std::string> frameURL =
      message.frame.url.empty() ? std::nullopt : std::optional<std::string>(message.frame.url);
  const auto frameProfile = rsgPolicy_.profile(frameURL, origin);
  const auto viewProfile = rsgPolicy_.profile(urlOf(view), origin);
  if (!frameProfile || !viewProfile || !(*frameProfile == *viewProfile)) return false;
  if (stringMember(body, "nonce") != nonce) return false;
  if (channel != channels::kPublicAssets && channel != channels::kThor && channel != channels::kRsgRounds &&
      channel != channels::kSlotSymbols) {
    return false;
  }
  const auto label = stringMember(body, channel == channels::kPublicAssets ? "gameLabel" : "game");
  if (label != frameProfile->game) return false;
  const std::string key = slots::RsgSourcePolicy::verificationKey(origin, frameProfile->game);
  if (const auto it = verifiedRsgOrigins_.find(view); it != verifiedRsgOrigins_.end() && it->second == key) {
    return true;
  }
  verifyRsgSource(view, origin);
  return false;
}

void BrowserSession::receiveSlotSymbols(const platform::web::ScriptMessage& message, const Value& body,
                                        const std::string& origin, const std::optional<platform::Url>& frameURL,
                                        const std::string& nonce) {
  if (!hasGameWindow_.get() || !isPortalChild(message.webView)) return;
  const auto game = stringMember(body, "game");
  if (!game) return;
  const auto profile = slotSymbols_.profile(*game);
  if (!profile) return;
  if (stringMember(body, "nonce") != nonce) return;
  if (stringMember(body, "version") != profile->version) return;
  const bool atg = profile->provider == "ATG";
  std::optional<std::string> owner;
  std::optional<std::string> verifiedRoom;
  if (atg) {
    owner = stringMember(body, "ownerFrameID");
    if (!matchesSlotFrame(message.frame, *game)) return;
    if (!symbols::JixAtgSymbolFramePolicy::allows(message.frame.isMainFrame, owner, companion_.sourceFrame(),
                                                  companion_.game(), *game)) {
      return;
    }
    if (symbols::JixAtgSymbolFramePolicy::ownerChanged(slotSymbolOwner_, owner)) {
      slotSymbols_.resetConnection(std::nullopt);
    }
    if (companion_.connected() && companion_.game() == *game && companion_.current()) {
      verifiedRoom = companion_.current()->room;
    }
  } else if (!message.frame.isMainFrame) {
    return;
  }
  const auto taken = slotSymbols_.receive(body, origin, frameURL, nonce, std::nullopt, verifiedRoom);
  if (!taken) {
    logRefusal(channels::kSlotSymbols, taken.refusal());
    return;
  }
  if (atg) slotSymbolOwner_ = owner;
  const symbols::SlotSymbolAcceptedMessage& accepted = taken.value();
  if (symbols::JixSymbolGameDetection::shouldDetect(accepted.kind, accepted.state)) setDetectedGame(accepted.game);
}

void BrowserSession::receiveCompanion(const platform::web::ScriptMessage& message, const Value& body,
                                      const std::string& origin, const std::string& nonce) {
  // The store logs its own refusals by name.
  const auto taken = companion_.receive(body, origin, nonce);
  if (!taken) return;
  const slots::GameCompanionAccepted& accepted = taken.value();
  if (symbols::JixAtgSymbolFramePolicy::ownerChanged(slotSymbolOwner_, accepted.frameID)) {
    slotSymbols_.resetConnection(std::nullopt);
    slotSymbolOwner_.reset();
  }
  setDetectedGame(accepted.game);
  if (matchesSlotFrame(message.frame, accepted.game)) {
    slotNavigationFrame_ = message.frame;
    slotNavigationFrameID_ = accepted.frameID;
    // A fresh reading of the game whose machine is being switched may be the switch's proof.
    if (slotNavigationOwner_ == message.webView) {
      if (const auto context = roomSwitchContext()) roomSwitch_.observe(*context, clock_.nowMs());
    }
  }
  updateStrategyContext(accepted.checkedAt);
}

bool BrowserSession::matchesSlotFrame(const FrameInfo& frame, std::string_view game) const {
  const auto atgOrigin = platform::Url::parse(config_.sites().atgGameOrigin);
  if (!atgOrigin || atgOrigin->host.empty()) return false;
  const std::string& host = atgOrigin->host;
  const auto& securityOrigin = frame.securityOrigin;
  if (!platform::web::isPlainHttps(securityOrigin) || securityOrigin.host != host) return false;
  const auto url = platform::Url::parse(frame.url);
  if (!url || !platform::isPlainHttpsOn(*url, host)) return false;
  if (!url->path.starts_with("/egames/")) return false;
  if (!isAtgGame(game)) return false;
  const auto items = url->queryItems();
  if (items.empty()) return false;
  std::vector<std::string> names;
  for (const auto& item : items) {
    if (item.name == "gn") names.push_back(item.value);
  }
  return names.size() == 1 && names.front() == game;
}

std::optional<radar::JixRoomSwitchContext> BrowserSession::roomSwitchContext() const {
  if (!memberWorkspaceReady()) return std::nullopt;
  const auto& game = companion_.game();
  const auto& current = companion_.current();
  if (!game || !current) return std::nullopt;
  const auto profile = slots::GameCompanionStore::profiles().find(*game);
  if (profile == slots::GameCompanionStore::profiles().end()) return std::nullopt;
  return radar::JixRoomSwitchContext{*currentProfileKey(),    *game,
                                     profile->second.version, current->room,
                                     companion_.state(),      companion_.lastCheckedAt(),
                                     current->freeActive,     companion_.pending().has_value(),
                                     current->spinStatus,     current->autoActive};
}

}  // namespace jix
