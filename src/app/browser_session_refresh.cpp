// Reader refresh and stop: replacing the readers of a running game page in place, and stopping
// them whenever the page in view changes.

#include "app/browser_session.hpp"
#include "baccarat/model/baccarat_reader_recovery_target.hpp"
#include "browser/jix_slot_refresh_route.hpp"
#include "platform/log.hpp"

namespace jix {
namespace {

using platform::web::FrameTarget;
using platform::web::ScriptResult;

// Built once on first call (a function-local static) and shared by every refresh path; here it
// only records why an RSG reader refresh was refused.
const platform::Logger& readerRefreshLog() {
  static const platform::Logger log("com.qorvat.jix.browser", "reader-refresh");
  return log;
}

// Stops the three T9 readers; the trailing newline lets refreshBaccaratReader append the new main
// script directly as the next statement of the same evaluation.
constexpr std::string_view kT9StopWithNewline =
    "window.__jixT9WebKitBridgeV1?.stop();window.__jixT9H5ObserverV1?.stop();"
    "window.__jixT9VisibleIdentityV1?.stop();\n";
// The same three stops with no newline, evaluated on their own by stopRoomReader.
constexpr std::string_view kT9Stop =
    "window.__jixT9WebKitBridgeV1?.stop();window.__jixT9H5ObserverV1?.stop();"
    "window.__jixT9VisibleIdentityV1?.stop()";
// Answers the string 'absent' when the RSG rounds reader is missing, 'ready' only when its
// readyForRestart returns true, and 'busy' otherwise; finishRsgProbe decides from this string.
constexpr std::string_view kRsgProbe =
    "(()=>{const r=window.__jixRsgRoundsV1;return !r?'absent':r.readyForRestart?.()===true?'ready':'busy';})()";
// Prepended inside the replacement function so the page checks its state again at the moment of
// replacement: it returns false, stopping and installing nothing, if a rounds reader appeared
// after an 'absent' probe or stopped being ready after a 'ready' one.
constexpr std::string_view kRsgGuardAbsent = "if(window.__jixRsgRoundsV1)return false;";
constexpr std::string_view kRsgGuardReady = "if(window.__jixRsgRoundsV1?.readyForRestart?.()!==true)return false;";
// RSG-side stops run before the new main script; the trailing newline separates them from the
// appended script.
constexpr std::string_view kRsgStops =
    "window.__jixRsgVisibleHudV1?.stop();window.__jixRsgRoundsV1?.stop();window.__jixPublicAssetsV1?.stop();"
    "window.__jixSlotSymbolsV1?.stop();window.__jixRsgFeatureQuoteV1?.stop();\n";
// Evaluates to a boolean; finishSlotProbe goes on only when it is literally true.
constexpr std::string_view kSlotProbe = "window.__jixMobileSlotReaderV1?.readyForRestart?.()===true";
// Opens the slot replacement function and checks readiness again inside the same evaluation, so
// the four stops and the new script run only if the reader is still ready; kReplaceTail closes it.
constexpr std::string_view kSlotReplaceHead =
    "(()=>{if(window.__jixMobileSlotReaderV1?.readyForRestart?.()!==true)return false;\n"
    "window.__jixMobileSlotReaderV1?.stop();window.__jixAtgReadonly?.stop();"
    "window.__jixConfirmedRoomNavigationV1?.stop();window.__jixSlotSymbolsV1?.stop();\n";
// Closes both replacement functions, so they answer true only when their guard let the stops and
// the new script run.
constexpr std::string_view kReplaceTail = ";return true;})()";
constexpr std::string_view kNavigationAndSymbolsStop =
    "window.__jixConfirmedRoomNavigationV1?.stop();window.__jixSlotSymbolsV1?.stop()";
constexpr std::string_view kSymbolsStop = "window.__jixSlotSymbolsV1?.stop()";
// stopRoomReader evaluates these one after another in the room frame before it forgets that frame.
constexpr std::string_view kRoomStops[] = {
    "window.__jixMobileRoomsV1?.stop()",
    "window.__jixRsgVisibleHudV1?.stop()",
    "window.__jixRsgRoundsV1?.stop()",
    "window.__jixSlotSymbolsV1?.stop()",
};
constexpr std::string_view kAssetsStop = "window.__jixPublicAssetsV1?.stop()";
constexpr std::string_view kFeatureQuoteStop = "window.__jixRsgFeatureQuoteV1?.stop()";

// Messages are assigned to message_. kJournalSaving is also compared against message_ in
// replaceRsgReader, so it is cleared only while it is still the message shown.
constexpr std::string_view kReaderUnavailable = "輔助讀取器無法載入。";
constexpr std::string_view kBaccaratRefreshFailed = "輔助更新失敗，請重試。";
constexpr std::string_view kRsgNotIdle = "請先停止自動轉，等本輪與免費局結束後再更新輔助。";
constexpr std::string_view kSlotNotIdle = "遊戲尚未停穩，請先停止自動轉並等本輪結束。";
constexpr std::string_view kJournalNotSaved = "未完成的紀錄無法保存，請檢查裝置空間後重試。";
constexpr std::string_view kJournalSaving = "儲存中…";
constexpr std::string_view kRsgChanged = "遊戲狀態已變更，請等本輪與免費局結束後再試。";
constexpr std::string_view kSlotChanged = "遊戲狀態已變更，請等本輪及免費局結束後再試。";
constexpr std::string_view kReplacementFailed = "重新連線未完成，請回大廳後重新開啟遊戲。";
constexpr std::string_view kSymbolsNotBack = "圖案讀取尚未重新連接，請稍後再試。";

// Answers of page scripts are tiny; anything larger is not an answer these scripts give.
constexpr std::size_t kMaxAnswerBytes = 4096;

// A failed evaluation gives nullopt, and so does any answer that the parser rejects, such as one
// over kMaxAnswerBytes.
std::optional<platform::json::Value> answerOf(const ScriptResult& result) {
  if (!result.succeeded) return std::nullopt;
  return platform::json::parse(result.json, kMaxAnswerBytes);
}

// Only a JSON boolean true counts; the string "true" or the number 1 does not.
bool answeredTrue(const ScriptResult& result) {
  const auto value = answerOf(result);
  return value && value->is_boolean() && value->get<bool>();
}

// Not the negation of answeredTrue: a failure or a non-boolean answer is neither true nor false.
// finishSlotReplacement relies on this to restore old state only on an explicit false.
bool answeredFalse(const ScriptResult& result) {
  const auto value = answerOf(result);
  return value && value->is_boolean() && !value->get<bool>();
}

// An empty optional equals neither name, so no detected game is never ATG.
bool isAtgGame(const std::optional<std::string>& game) { return game == "egyptian-mythology" || game == "golden-seth"; }

// As with isAtgGame, an empty optional matches none of the three names.
bool isBaccaratGame(const std::optional<std::string>& game) {
  return game == "T9-Baccarat" || game == "DG-Baccarat" || game == "MT-Baccarat";
}

// An empty URL becomes nullopt, so the baccarat matchers see no URL at all instead of an empty
// one.
std::optional<std::string> frameUrl(const platform::web::FrameInfo& frame) {
  if (frame.url.empty()) return std::nullopt;
  return frame.url;
}

}  // namespace

// Follows the same dispatch as refreshGameReader, so the refresh action is offered exactly when
// that dispatch has a branch that can run. Games that are neither RSG, ATG nor baccarat give
// false.
bool BrowserSession::canRefreshGameReader() const {
  const auto& game = detectedGame_.get();
  // No detected game at all takes the RSG path, the same as a game with an RSG profile.
  if (!game || slots::RsgSourcePolicy::profiles().contains(*game)) return canRefreshRsgReader();
  if (isAtgGame(game)) {
    // The route is chosen from whether the companion is in review and whether the ledger and
    // symbol refreshes are possible; any route at all enables the action.
    return JixSlotRefreshRoute::choose(
               {companion_.state() == "review", canRefreshSlotReader(), canRefreshSlotSymbols()})
        .has_value();
  }
  if (isBaccaratGame(game)) return baccaratReaderTarget().has_value();
  return false;
}

void BrowserSession::refreshGameReader() {
  // Runs only on the main thread, the same as stopRoomReader.
  assertMainThread();
  // A table switch in flight owns the table page until it ends.
  if (baccarat_.qaSwitch().busy()) return;
  const auto& game = detectedGame_.get();
  // This test must match canRefreshGameReader, or the action could be offered while the dispatch
  // sends it to a branch that declines.
  if (!game || slots::RsgSourcePolicy::profiles().contains(*game)) {
    refreshRsgReader();
  } else if (isAtgGame(game)) {
    // The route can be the ledger, the symbols or neither; each refresh then checks its own can*
    // conditions again before doing anything.
    const auto route =
        JixSlotRefreshRoute::choose({companion_.state() == "review", canRefreshSlotReader(), canRefreshSlotSymbols()});
    if (route == JixSlotRefreshRoute::Destination::ledger) refreshSlotReader();
    if (route == JixSlotRefreshRoute::Destination::symbols) refreshSlotSymbols();
  } else if (isBaccaratGame(game)) {
    refreshBaccaratReader();
  }
}

// Baccarat ---------------------------------------------------------------------------------------

std::optional<BrowserSession::BaccaratTarget> BrowserSession::baccaratReaderTarget() const {
  const auto& active = activeWebView_.get();
  // Only a game window that is a portal child and in view, with the member workspace ready, can
  // hold a baccarat target.
  if (!memberWorkspaceReady() || !hasGameWindow_.get() || !active || !isPortalChild(*active)) return std::nullopt;
  // A frame counts only if its security origin is plain https. The observer frame may match the
  // reader frame pattern, or be a main frame matching the visible pattern. The visible frame must
  // be a main frame, and both it and the active view's URL must match the visible pattern.
  const auto trusted = [&](const std::optional<FrameInfo>& frame, bool asObserver) {
    if (!frame || !platform::web::isPlainHttps(frame->securityOrigin)) return false;
    const std::string origin = platform::httpsOrigin(frame->securityOrigin.host);
    const auto url = frameUrl(*frame);
    if (asObserver) {
      return baccarat_.matchesFrame(url, origin) || (frame->isMainFrame && baccarat_.matchesVisibleFrame(url, origin));
    }
    return frame->isMainFrame && baccarat_.matchesVisibleFrame(url, origin) &&
           baccarat_.matchesVisibleFrame(urlOf(*active), origin);
  };
  // The recovery policy picks the observer frame, the visible main frame or neither, from reader
  // presence, the visible identity and the two trust checks above.
  const auto choice =
      baccarat::BaccaratReaderRecovery::choose(true, baccarat_.isPresent(), trusted(baccaratFrame_, true),
                                               baccarat_.visibleIdentity(), trusted(baccaratVisibleFrame_, false));
  if (choice == baccarat::BaccaratReaderRecoveryTarget::observer) return BaccaratTarget{*active, *baccaratFrame_};
  if (choice == baccarat::BaccaratReaderRecoveryTarget::visibleMain) {
    return BaccaratTarget{*active, *baccaratVisibleFrame_};
  }
  return std::nullopt;
}

void BrowserSession::refreshBaccaratReader() {
  const auto target = baccaratReaderTarget();
  if (!target) return;
  const auto& frame = target->frame;
  const std::string origin = platform::httpsOrigin(frame.securityOrigin.host);
  // Repeats the observer trust test on the chosen frame with its current URL and origin before
  // anything on the page is touched.
  if (!baccarat_.matchesFrame(frameUrl(frame), origin) &&
      !(frame.isMainFrame && baccarat_.matchesVisibleFrame(frameUrl(frame), origin))) {
    return;
  }
  // The batch groups this method's state changes so they are applied together.
  auto batch = changes_.batch();
  const std::string nonce = makeNonce();
  // Without a main script nothing is changed on the page or in the nonces; only the unavailable
  // message is shown.
  const auto main = mainScript(nonce);
  if (!main) {
    changes_.assign(message_, std::optional<std::string>(kReaderUnavailable));
    return;
  }
  const WebViewId view = target->view;
  // The new nonce goes in first, so that whatever the old readers still post is refused.
  readerNonces_[view] = nonce;
  // The view's registered scripts are swapped for copies carrying the new nonce, together with the
  // early bootstrap built with that nonce.
  replaceUserScripts(view, *main, ReaderBootstrap::earlySource(bootstrapConfig(), nonce));
  baccarat_.prepareReaderRefresh();
  // Until the observer frame is set again, the trust check fails for it, so baccaratReaderTarget
  // cannot choose it.
  baccaratFrame_.reset();
  // One evaluation stops the old T9 readers and then runs the new main script in the same frame.
  evaluate(FrameTarget::of(frame.frame), std::string(kT9StopWithNewline) + *main,
           [this, alive = std::weak_ptr<int>(alive_), view](const ScriptResult& result) {
             // The weak pointer expires with the session, so a late answer never touches a
             // destroyed session; a view that was closed or left is ignored too.
             if (alive.expired() || !engine_.hasWebView(view) || !isActive(view)) return;
             if (!result.succeeded) setMessage(std::string(kBaccaratRefreshFailed));
           });
}

// RSG --------------------------------------------------------------------------------------------

bool BrowserSession::canRefreshRsgReader() const {
  const auto& active = activeWebView_.get();
  if (!active) return false;
  const auto url = parsedUrlOf(*active);
  if (!url || url->host.empty()) return false;
  // No refresh while the rounds journal has failed to save or holds a pending start.
  if (rsgRounds_.saveFailed() || rsgRounds_.pendingStartedAt()) return false;
  if (!hasGameWindow_.get() || !isPortalChild(*active)) return false;
  return rsgPolicy_.matchesFrame(urlOf(*active), platform::httpsOrigin(url->host));
}

void BrowserSession::refreshRsgReader() {
  // The in-flight flag allows one probe-and-replace sequence at a time; every exit of the finish
  // methods clears it again.
  if (!canRefreshRsgReader() || rsgRefreshInFlight_) return;
  const WebViewId view = *activeWebView_.get();
  const std::string origin = platform::httpsOrigin(parsedUrlOf(view)->host);
  const auto profile = rsgPolicy_.profile(urlOf(view), origin);
  if (!profile) return;
  auto batch = changes_.batch();
  // The key ties the origin to the profile's game; a view verified for another key goes through
  // verification first instead of being refreshed.
  const std::string key = slots::RsgSourcePolicy::verificationKey(origin, profile->game);
  if (const auto it = verifiedRsgOrigins_.find(view); it == verifiedRsgOrigins_.end() || it->second != key) {
    // The refresh action is how the user retries a verification that failed.
    failedRsgOrigins_.erase(view);
    verifyRsgSource(view, origin);
    return;
  }
  // The old nonce and script are kept so that a refused replacement can hand them back to the
  // readers still running.
  const auto oldNonce = nonceOf(view);
  const auto oldScript = oldNonce ? mainScript(*oldNonce) : std::nullopt;
  if (!oldNonce || !oldScript) {
    changes_.assign(message_, std::optional<std::string>(kReaderUnavailable));
    return;
  }
  rsgRefreshInFlight_ = true;
  // The callback checks only that the session is alive; finishRsgProbe checks everything else
  // again.
  evaluate(FrameTarget::mainFrame(view), std::string(kRsgProbe),
           [this, alive = std::weak_ptr<int>(alive_), view, oldNonce = *oldNonce, oldScript = *oldScript,
            key](const ScriptResult& result) {
             if (alive.expired()) return;
             finishRsgProbe(view, oldNonce, oldScript, key, result);
           });
}

void BrowserSession::finishRsgProbe(WebViewId view, const std::string& oldNonce, const std::string& oldScript,
                                    const std::string& key, const ScriptResult& result) {
  auto batch = changes_.batch();
  const auto verified = verifiedRsgOrigins_.find(view);
  // A changed nonce means the reader was replaced or the page reloaded since the probe; a changed
  // key means verification moved on. Either way the probe's answer no longer applies.
  if (!engine_.hasWebView(view) || !isActive(view) || !canRefreshRsgReader() || nonceOf(view) != oldNonce ||
      verified == verifiedRsgOrigins_.end() || verified->second != key) {
    rsgRefreshInFlight_ = false;
    return;
  }
  const auto answer = answerOf(result);
  // A non-string answer gives no state, so the refresh stops. For example 'busy' fails both tests
  // and shows the not-idle message.
  const auto state = answer && answer->is_string() ? std::optional(answer->get<std::string>()) : std::nullopt;
  // "absent": the RSG reader never started; replacing it is safe unless a round waits for review,
  // which only the old reader's journal could settle.
  const bool goOn = state == "ready" || (state == "absent" && !rsgRounds_.reviewGame());
  if (!goOn) {
    rsgRefreshInFlight_ = false;
    changes_.assign(message_, std::optional<std::string>(kRsgNotIdle));
    return;
  }
  const std::string newNonce = makeNonce();
  const auto newScript = mainScript(newNonce);
  if (!newScript) {
    rsgRefreshInFlight_ = false;
    changes_.assign(message_, std::optional<std::string>(kReaderUnavailable));
    return;
  }
  // A held spin is saved into the journal on the ledger's writer first: the page says so until
  // the ledger answers.
  auto answered = std::make_shared<bool>(false);
  // The absent flag is captured so that the replacement guard checks the same state that this
  // probe saw.
  rsgRounds_.prepareReaderRefresh([this, alive = std::weak_ptr<int>(alive_), answered, view, oldNonce, oldScript,
                                   newNonce, newScript = *newScript,
                                   absent = state == "absent"](const slots::RsgRefreshPreparation& prepared) {
    *answered = true;
    if (alive.expired()) return;
    replaceRsgReader(view, oldNonce, oldScript, newNonce, newScript, absent, prepared);
  });
  if (!*answered) changes_.assign(message_, std::optional<std::string>(kJournalSaving));
}

void BrowserSession::replaceRsgReader(WebViewId view, const std::string& oldNonce, const std::string& oldScript,
                                      const std::string& newNonce, const std::string& newScript, bool absent,
                                      const slots::RsgRefreshPreparation& prepared) {
  auto batch = changes_.batch();
  if (message_.get() == std::optional<std::string>(kJournalSaving)) changes_.assign(message_, std::nullopt);
  // Whatever stopped it, the user is told that the journal could not be kept; the reason goes to
  // the log.
  if (!prepared) {
    // prepared converts to false on refusal; refusal() names the reason, which goes only to the
    // log.
    readerRefreshLog().debug("RSG reader refresh refused: " + std::string(slots::name(prepared.refusal())));
    rsgRefreshInFlight_ = false;
    changes_.assign(message_, std::optional<std::string>(kJournalNotSaved));
    return;
  }
  // The page may have moved on while the journal was saved.
  if (!engine_.hasWebView(view) || !isActive(view) || nonceOf(view) != oldNonce) {
    rsgRefreshInFlight_ = false;
    return;
  }
  // Switched before the page runs the new reader, so its first messages already carry the accepted
  // nonce and the old readers' messages are refused.
  readerNonces_[view] = newNonce;
  replaceUserScripts(view, newScript, std::nullopt);
  // For an absent probe this builds "(()=>{if(window.__jixRsgRoundsV1)return false;" then the
  // stops, the new script and ";return true;})()", which answers true only after everything ran.
  const std::string script = "(()=>{" + std::string(absent ? kRsgGuardAbsent : kRsgGuardReady) +
                             std::string(kRsgStops) + newScript + std::string(kReplaceTail);
  evaluate(FrameTarget::mainFrame(view), script,
           [this, alive = std::weak_ptr<int>(alive_), view, oldNonce, oldScript, newNonce](const ScriptResult& r) {
             if (alive.expired()) return;
             finishRsgReplacement(view, oldNonce, oldScript, newNonce, r);
           });
}

void BrowserSession::finishRsgReplacement(WebViewId view, const std::string& oldNonce, const std::string& oldScript,
                                          const std::string& newNonce, const ScriptResult& result) {
  auto batch = changes_.batch();
  // Cleared first so that every path below ends the in-flight state, including the early return.
  rsgRefreshInFlight_ = false;
  // If the nonce is no longer the new one, something else has taken over the view, and nothing is
  // restored or cleared.
  if (!engine_.hasWebView(view) || !isActive(view) || nonceOf(view) != newNonce) return;
  if (answeredTrue(result)) {
    // After a true answer, the room and public-asset state, the room nonce and the symbol
    // connection belonged to the replaced readers, so they are dropped and the message is cleared.
    roomFrame_.reset();
    roomNonce_.reset();
    publicAssetFrame_.reset();
    rooms_.reset();
    publicAssets_.reset();
    slotSymbols_.resetConnection(std::nullopt);
    changes_.assign(message_, std::nullopt);
    return;
  }
  // The old readers are still running: give them back the nonce and script they work with.
  readerNonces_[view] = oldNonce;
  replaceUserScripts(view, oldScript, std::nullopt);
  // A successful evaluation that answered anything but true means a guard refused because the game
  // moved on. A failed evaluation gets the reconnect message instead.
  changes_.assign(message_, std::optional<std::string>(result.succeeded ? kRsgChanged : kReplacementFailed));
}

// Slot ledger and symbols ------------------------------------------------------------------------

bool BrowserSession::canRefreshSlotReader() const {
  const auto& active = activeWebView_.get();
  // A slot ledger refresh needs the member workspace, a portal-child game window in view, and no
  // machine switch busy or in the uncertain phase.
  if (!memberWorkspaceReady() || !hasGameWindow_.get() || !active || !isPortalChild(*active)) return false;
  if (roomSwitch_.busy() || roomSwitch_.phase() == radar::JixRoomSwitchStore::Phase::uncertain) return false;
  // Only a companion in review for an ATG game, with a journal that saved, may replace its reader.
  if (companion_.saveFailed() || companion_.state() != "review") return false;
  const auto& game = companion_.game();
  if (!isAtgGame(game)) return false;
  const auto& current = companion_.current();
  // The last known spin must be idle, with auto spin known to be off (an unknown value also
  // refuses) and no free game running.
  if (!current || current->spinStatus != "idle" || current->autoActive != false || current->freeActive) return false;
  // The navigation frame must be the companion's source frame and still show the game.
  if (!slotNavigationFrame_ || slotNavigationFrameID_ != companion_.sourceFrame()) return false;
  if (!matchesSlotFrame(*slotNavigationFrame_, *game)) return false;
  // The companion must have checked the game within the last four seconds and not in the future.
  // With last = 10000: now = 13999 passes, now = 14000 fails, and now = 9000 fails.
  const std::int64_t now = clock_.nowMs();
  const std::int64_t last = companion_.lastCheckedAt();
  return last <= now && now - last < 4000;
}

void BrowserSession::refreshSlotReader() {
  if (!canRefreshSlotReader()) return;
  const WebViewId view = *activeWebView_.get();
  const auto oldNonce = nonceOf(view);
  if (!slotNavigationFrameID_ || !oldNonce) return;
  // Copies are taken because the members are reset before the replacement callback runs, and
  // restored from these copies if the page refuses.
  const FrameInfo frame = *slotNavigationFrame_;
  const std::string frameID = *slotNavigationFrameID_;
  const auto oldScript = mainScript(*oldNonce);
  if (!oldScript) return;
  evaluate(FrameTarget::of(frame.frame), std::string(kSlotProbe),
           [this, alive = std::weak_ptr<int>(alive_), view, frame, frameID, oldNonce = *oldNonce,
            oldScript = *oldScript](const ScriptResult& result) {
             if (alive.expired()) return;
             finishSlotProbe(view, frame, frameID, oldNonce, oldScript, result);
           });
}

void BrowserSession::finishSlotProbe(WebViewId view, const FrameInfo& frame, const std::string& frameID,
                                     const std::string& oldNonce, const std::string& oldScript,
                                     const ScriptResult& result) {
  // Any change of view, nonce, frame ID or refresh conditions during the probe silently drops its
  // answer.
  if (!engine_.hasWebView(view) || !isActive(view) || !canRefreshSlotReader() || nonceOf(view) != oldNonce ||
      slotNavigationFrameID_ != frameID) {
    return;
  }
  auto batch = changes_.batch();
  if (!answeredTrue(result)) {
    changes_.assign(message_, std::optional<std::string>(kSlotNotIdle));
    return;
  }
  const std::string newNonce = makeNonce();
  const auto newScript = mainScript(newNonce);
  if (!newScript) {
    changes_.assign(message_, std::optional<std::string>(kReaderUnavailable));
    return;
  }
  // The companion must first keep its journal; if it cannot, nothing on the page or in the nonces
  // has been changed yet.
  if (!companion_.prepareReaderRefresh()) {
    changes_.assign(message_, std::optional<std::string>(kJournalNotSaved));
    return;
  }
  // The nonce is switched and the navigation and symbol owners are forgotten before the page runs
  // the new reader; they are restored only if the page explicitly refuses.
  readerNonces_[view] = newNonce;
  slotNavigationFrame_.reset();
  slotNavigationFrameID_.reset();
  slotNavigationOwner_.reset();
  slotSymbolOwner_.reset();
  slotSymbols_.resetConnection(std::nullopt);
  replaceUserScripts(view, *newScript, std::nullopt);
  // The same head, script and tail shape as the RSG replacement; the head's readiness check can
  // still make it answer false.
  evaluate(FrameTarget::of(frame.frame), std::string(kSlotReplaceHead) + *newScript + std::string(kReplaceTail),
           [this, alive = std::weak_ptr<int>(alive_), view, frame, frameID, oldNonce, oldScript,
            newNonce](const ScriptResult& r) {
             if (alive.expired()) return;
             finishSlotReplacement(view, frame, frameID, oldNonce, oldScript, newNonce, r);
           });
}

void BrowserSession::finishSlotReplacement(WebViewId view, const FrameInfo& frame, const std::string& frameID,
                                           const std::string& oldNonce, const std::string& oldScript,
                                           const std::string& newNonce, const ScriptResult& result) {
  if (!engine_.hasWebView(view) || !isActive(view) || nonceOf(view) != newNonce) return;
  auto batch = changes_.batch();
  // A failed evaluation leaves the new nonce in place with nothing restored and asks the user to
  // reopen the game.
  if (!result.succeeded) {
    changes_.assign(message_, std::optional<std::string>(kReplacementFailed));
    return;
  }
  // Only an explicit false restores the old state. A true answer, or any other successful answer,
  // keeps the new nonce and shows no message.
  if (answeredFalse(result)) {
    // The page kept its reader: it goes on under the old nonce and frame.
    readerNonces_[view] = oldNonce;
    slotNavigationFrame_ = frame;
    slotNavigationFrameID_ = frameID;
    replaceUserScripts(view, oldScript, std::nullopt);
    changes_.assign(message_, std::optional<std::string>(kSlotChanged));
  }
}

bool BrowserSession::canRefreshSlotSymbols() const {
  // The in-flight flag keeps a second symbol refresh from starting before the first one answers.
  if (slotSymbolRefreshInFlight_ || !memberWorkspaceReady() || !hasGameWindow_.get()) return false;
  const auto& game = detectedGame_.get();
  // The symbol refresh is offered only while the symbol store reports a board conflict for the
  // detected ATG game.
  if (!isAtgGame(game) || !slotSymbols_.hasBoardConflict(*game)) return false;
  if (companion_.game() != game || !companion_.connected()) return false;
  const auto& active = activeWebView_.get();
  if (!active || !isPortalChild(*active)) return false;
  if (roomSwitch_.busy() || roomSwitch_.phase() == radar::JixRoomSwitchStore::Phase::uncertain) return false;
  if (!slotNavigationFrame_ || !slotNavigationFrameID_ || slotNavigationFrameID_ != companion_.sourceFrame()) {
    return false;
  }
  // The symbol reader must belong to the same frame as the navigation reader and the companion's
  // source frame.
  if (!slotSymbolOwner_ || slotSymbolOwner_ != slotNavigationFrameID_) return false;
  if (!matchesSlotFrame(*slotNavigationFrame_, *game)) return false;
  return nonceOf(*active).has_value();
}

void BrowserSession::refreshSlotSymbols() {
  if (!canRefreshSlotSymbols()) return;
  const WebViewId view = *activeWebView_.get();
  // Copies are taken for the callback, which compares them with the session's state when the
  // answer arrives.
  const std::string nonce = *nonceOf(view);
  const std::string frameID = *slotNavigationFrameID_;
  const std::string game = *detectedGame_.get();
  const FrameInfo frame = *slotNavigationFrame_;
  // Without a script the method returns before setting the in-flight flag, so the action stays
  // available.
  const auto script = ReaderBootstrap::symbolRefreshSource(bootstrapConfig(), nonce, frameID, game);
  if (!script) return;
  slotSymbolRefreshInFlight_ = true;
  evaluate(FrameTarget::of(frame.frame), *script,
           [this, alive = std::weak_ptr<int>(alive_), view, nonce, frameID, game, profileKey = currentProfileKey(),
            member = memberNamespace_.get()](const ScriptResult& result) {
             if (alive.expired()) return;
             // Cleared before the checks, so even a dropped answer unlocks the next refresh.
             slotSymbolRefreshInFlight_ = false;
             // The page, the profile or the reader may all have changed while the script ran.
             if (!engine_.hasWebView(view) || !isActive(view)) return;
             if (currentProfileKey() != profileKey || memberNamespace_.get() != member) return;
             if (nonceOf(view) != nonce || slotNavigationFrameID_ != frameID || companion_.sourceFrame() != frameID) {
               return;
             }
             if (companion_.game() != game || !slotSymbols_.hasBoardConflict(game)) return;
             const auto answer = answerOf(result);
             bool installed = false;
             // Counts as installed only if the answer is an object with state "installed" and a
             // string frameID that the store accepts. For example
             // {"state":"installed","frameID":"f2"} calls replaceConflictingReader(game, "f2",
             // nullopt).
             if (answer && answer->is_object()) {
               const auto state = answer->find("state");
               const auto installedFrame = answer->find("frameID");
               if (state != answer->end() && state->is_string() && state->get<std::string>() == "installed" &&
                   installedFrame != answer->end() && installedFrame->is_string()) {
                 installed =
                     slotSymbols_.replaceConflictingReader(game, installedFrame->get<std::string>(), std::nullopt);
               }
             }
             // Success clears the message; every other outcome asks the user to try again later.
             setMessage(installed ? std::nullopt : std::optional<std::string>(kSymbolsNotBack));
           });
}

// Stop -------------------------------------------------------------------------------------------

void BrowserSession::stopRsgFeatureQuote() {
  // Does nothing without a page in view with a host.
  const auto& active = activeWebView_.get();
  if (!active) return;
  const auto url = parsedUrlOf(*active);
  if (!url || url->host.empty()) return;
  const auto profile = rsgPolicy_.profile(urlOf(*active), platform::httpsOrigin(url->host));
  // Only the one profile game named here runs a feature-quote reader that needs stopping.
  if (profile && profile->game == "GodsofWarThorVSSeth") {
    evaluate(FrameTarget::mainFrame(*active), std::string(kFeatureQuoteStop));
  }
}

void BrowserSession::invalidateBusyTableSwitch() {
  // Only a table switch that has an approval and is still busy is invalidated; an idle one is left
  // alone.
  if (const auto& tableSwitch = baccarat_.qaSwitch(); tableSwitch.approval() && tableSwitch.busy()) {
    // The id is copied before the update, because the update may change the approval it came from.
    const std::string id = tableSwitch.approval()->id;
    baccarat_.updateQaSwitch([&](baccarat::JixT9StageSwitch& change) { change.invalidate(id); });
  }
}

void BrowserSession::stopRoomReader() {
  // The page is told to stop its readers before each frame is forgotten, because
  // evaluateInActiveFrame needs the frame it targets.
  assertMainThread();
  auto batch = changes_.batch();
  invalidateBusyTableSwitch();
  stopRsgFeatureQuote();
  const auto& active = activeWebView_.get();
  // With a navigation frame known, navigation and symbols are stopped there; otherwise a symbol
  // owner alone gets its stop in the main frame.
  if (active && slotNavigationFrame_) {
    evaluateInActiveFrame(slotNavigationFrame_, std::string(kNavigationAndSymbolsStop));
  } else if (active && slotSymbolOwner_) {
    evaluate(FrameTarget::mainFrame(*active), std::string(kSymbolsStop));
  }
  slotNavigationFrame_.reset();
  slotNavigationFrameID_.reset();
  slotSymbolOwner_.reset();
  strategies_.gameDidClose();
  setDetectedGame(std::nullopt);
  // The observer frame is preferred; the visible frame is used only when no observer frame is
  // known.
  evaluateInActiveFrame(baccaratFrame_ ? baccaratFrame_ : baccaratVisibleFrame_, std::string(kT9Stop));
  baccaratFrame_.reset();
  baccaratVisibleFrame_.reset();
  // The baccarat store stops its reader but keeps the history already read.
  baccarat_.stopReaderKeepingHistory();
  rsgRounds_.resetConnection();
  slotSymbols_.resetConnection(std::nullopt);
  // Each room-side stop runs in the room frame before roomFrame_ is reset below.
  for (const auto stop : kRoomStops) evaluateInActiveFrame(roomFrame_, std::string(stop));
  evaluateInActiveFrame(publicAssetFrame_, std::string(kAssetsStop));
  publicAssetFrame_.reset();
  publicAssets_.reset();
  roomFrame_.reset();
  roomNonce_.reset();
  rooms_.reset();
}

}  // namespace jix
