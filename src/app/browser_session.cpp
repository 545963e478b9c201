#include "app/browser_session.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/text.hpp"
#include "strategy/store/jix_strategy_context_factory.hpp"
#include "symbols/store/jix_symbol_catalog.hpp"

namespace jix {
namespace {

using platform::web::ContentWorld;
using platform::web::FrameTarget;
using platform::web::InjectedFrames;
using platform::web::InjectionTime;
using platform::web::UserScript;

constexpr std::string_view kWaitingTitle = "等待遊戲";
constexpr std::string_view kNoSite = "尚未開啟網站";
constexpr std::string_view kPortalSuspended = "大廳連線已暫停。";
constexpr std::string_view kInvalidAddress = "請輸入有效的 HTTPS 網址。";
constexpr std::string_view kGameConnectionLost = "遊戲連線已中斷，請先回大廳。";
constexpr std::string_view kWebsiteDataCleared = "已清除這個 App 的網站登入資料。";
constexpr std::string_view kBaccaratNotSaved = "百家樂紀錄尚未保存，請檢查儲存空間後重試。";

// The radar's event stream is served from this one host and no other.
std::set<std::string> hostOf(const std::string& origin) {
  std::set<std::string> hosts;
  if (const auto url = platform::Url::parse(origin); url && !url->host.empty()) hosts.insert(url->host);
  return hosts;
}

bool isBaccaratGame(const std::optional<std::string>& game) {
  return game == "T9-Baccarat" || game == "DG-Baccarat" || game == "MT-Baccarat";
}

}  // namespace

BrowserSession::BrowserSession(platform::web::EnginePort& engine, platform::Clock& clock,
                               platform::Scheduler& scheduler, platform::AppConfig config,
                               platform::Resources resources, platform::Defaults& defaults, ProfileProvider& profiles,
                               std::string dataFolder, radar::RadarCredentialVault& radarCredentials,
                               BrowserSessionFeatures features, platform::SystemCalls& calls)
    : engine_(engine),
      clock_(clock),
      scheduler_(scheduler),
      config_(std::move(config)),
      resources_(std::move(resources)),
      defaults_(defaults),
      profiles_(profiles),
      features_(features),
      hosts_(BrowserAddressHosts::from(config_.sites())),
      rsgPolicy_({config_.sites().rsgGameWebOriginPattern, config_.sites().rsgResourceHostLabel,
                  config_.sites().rsgBundleDigests}),
      address_(config_.sites().defaultPortalUrl),
      // Declared before the baccarat store, so it copies `dataFolder` before that store takes it.
      companion_(clock_, scheduler_, dataFolder, slots::GameCompanionStore::originsFrom(config_.sites()), std::nullopt,
                 false, calls),
      rooms_(clock_, slots::RoomScoutSites::from(config_.sites())),
      publicAssets_(clock_, config_.sites().thorSiteOrigin, config_.sites().rsgGameWebOriginPattern),
      baccarat_(clock_, scheduler_, config_.sites().baccaratOrigins, dataFolder,
                {features_.t9Video, features_.t9Legacy}, calls),
      rsgRounds_(rsgPolicy_, clock_, scheduler_, dataFolder, calls),
      radarNetwork_(scheduler_),
      radarCredentials_(radarCredentials),
      cloudRadar_(clock_, scheduler_, radarNetwork_,
                  radar::CloudRadarStoreSettings{config_.sites().radarServiceOrigin, config_.sites().radarStreamOrigin,
                                                 hostOf(config_.sites().radarStreamOrigin),
                                                 kRadarStreamRenewalNanoseconds, kRadarStreamRetryBaseNanoseconds},
                  &radarMonitor_),
      strategies_(defaults_, clock_),
      slotSymbols_(
          clock_, symbols::JixSymbolCatalog::load(resources_),
          {config_.sites().atgGameOrigin, platform::text::Pattern(config_.sites().rsgGameWebOriginPattern)},
          {dataFolder + "/" + std::string(symbols::SlotSymbolStore::kSymbolsFolder), std::nullopt, resources_.root()},
          calls) {
  // The engine keeps its handlers for as long as it lives; the session removes them when it goes,
  // so a late delivery never reaches a destroyed session.
  engine_.setScriptMessageHandler([this](const platform::web::ScriptMessage& message) { receiveReader(message); });
  engine_.setViewStateHandler(
      [this](WebViewId view, platform::web::ViewStateField field) { applyViewState(view, field); });
  // `memberWorkspaceReady` follows the current profile.
  profileConnection_ = profiles_.changed.connect([this] { changes_.markChanged(); });
  roomSwitchConnection_ = roomSwitch_.changed.connect([this] { changes_.markChanged(); });
  engine_.setDelegate(this);
}

BrowserSession::~BrowserSession() {
  // From here on, whatever answers late (a page, the engine, a timer, or a store ending a save the
  // session waits for) finds the session gone and changes nothing in it or in the engine. That
  // must not rest on the order of the members: a store that did not finish its writes within the
  // bound below finishes them in its own destructor, after members declared later than it are
  // gone, and answers from there.
  alive_.reset();
  changed = platform::Signal<>();
  engine_.setScriptMessageHandler({});
  engine_.setViewStateHandler({});
  engine_.setDelegate(nullptr);
  // A page must not stay blocked on a dialog nobody will answer any more.
  if (dialog_.get()) dialog_.get()->cancel();
  // What the stores accepted still reaches the disk.
  (void)finishStoreWrites(endWriteBound_);
}

bool BrowserSession::finishStoreWrites(std::chrono::milliseconds bound) {
  return finishStoreWrites(std::chrono::steady_clock::now() + bound);
}

bool BrowserSession::finishStoreWrites(std::chrono::steady_clock::time_point deadline) {
  assertMainThread();
  static const platform::Logger log("com.qorvat.jix.browser", "shutdown");
  const auto bound = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
  const auto seconds = std::to_string(std::chrono::round<std::chrono::seconds>(bound).count());
  const auto report = [&](bool finished, std::string_view store) {
    if (!finished)
      log.warning(std::string(store) + " still has files to write after " + seconds + " s; the disk does not answer");
    return finished;
  };
  // Every store is asked even after one did not finish, so that the log names each one still
  // writing.
  bool finished = report(companion_.finishWrites(deadline), "the slot companion ledger");
  finished = report(rsgRounds_.finishWrites(deadline), "the RSG ledger") && finished;
  finished = report(baccarat_.finishHistoryWrites(deadline), "the baccarat table history") && finished;
  return finished;
}

void BrowserSession::assertMainThread() const { assert(scheduler_.isMainThread()); }

void BrowserSession::setAddress(std::string address) { changes_.assign(address_, std::move(address)); }

void BrowserSession::setMessage(std::optional<std::string> message) { changes_.assign(message_, std::move(message)); }

bool BrowserSession::memberWorkspaceReady() const {
  const auto key = currentProfileKey();
  return key && memberNamespace_.get() == key;
}

std::string BrowserSession::detectedTitle() const {
  const auto& game = detectedGame_.get();
  if (isBaccaratGame(game)) return baccarat_.platformTitle();
  if (!game) return std::string(kWaitingTitle);
  if (const auto it = slots::RsgSourcePolicy::profiles().find(*game); it != slots::RsgSourcePolicy::profiles().end()) {
    return it->second.title;
  }
  const auto& companionProfiles = slots::GameCompanionStore::profiles();
  if (const auto it = companionProfiles.find(*game); it != companionProfiles.end()) return it->second.title;
  return std::string(kWaitingTitle);
}

std::string BrowserSession::visibleSite() const {
  if (!activeWebView_.get()) return std::string(kNoSite);
  const auto url = parsedUrlOf(*activeWebView_.get());
  if (!url || url->host.empty()) return std::string(kNoSite);
  return url->host;
}

// Web views --------------------------------------------------------------------------------------

ReaderBootstrapConfig BrowserSession::bootstrapConfig() const {
  return ReaderBootstrapConfig::from(config_, resources_, features_.t9Video);
}

std::optional<std::string> BrowserSession::mainScript(std::string_view nonce) const {
  return ReaderBootstrap::source(bootstrapConfig(), nonce);
}

std::optional<std::string> BrowserSession::nonceOf(WebViewId view) const {
  const auto it = readerNonces_.find(view);
  if (it == readerNonces_.end()) return std::nullopt;
  return it->second;
}

std::string BrowserSession::makeNonce() {
  // 48 hexadecimal digits, the form every reader checks, all of them random.
  return platform::randomHexOrAbort(24);
}

std::optional<std::string> BrowserSession::urlOf(WebViewId view) const {
  const auto state = engine_.viewState(view);
  if (!state || state->url.empty()) return std::nullopt;
  return state->url;
}

std::optional<platform::Url> BrowserSession::parsedUrlOf(WebViewId view) const {
  const auto text = urlOf(view);
  if (!text) return std::nullopt;
  return platform::Url::parse(*text);
}

void BrowserSession::replaceUserScripts(WebViewId view, const std::string& main,
                                        const std::optional<std::string>& early) {
  engine_.removeAllUserScripts(view);
  engine_.addUserScript(view, UserScript{main, InjectionTime::documentEnd, InjectedFrames::allFrames, {}});
  if (early) {
    engine_.addUserScript(view, UserScript{*early, InjectionTime::documentStart, InjectedFrames::allFrames, {}});
  }
}

void BrowserSession::evaluate(const FrameTarget& target, const std::string& script,
                              platform::web::EnginePort::ScriptCallback callback) {
  if (!callback) callback = [](const platform::web::ScriptResult&) {};
  engine_.evaluateScript(target, ContentWorld::page(), script, std::move(callback));
}

void BrowserSession::evaluateInActiveFrame(const std::optional<FrameInfo>& frame, const std::string& script) {
  const auto& active = activeWebView_.get();
  // A frame is only ever remembered from the active web view; one of another view is not sent to.
  if (!active || !frame || frame->frame.view != *active) return;
  evaluate(FrameTarget::of(frame->frame), script);
}

BrowserSession::WebViewId BrowserSession::makeWebView(bool scriptsCanOpenWindows) {
  assertMainThread();
  auto batch = changes_.batch();
  const WebViewId view = engine_.createWebView({store_, scriptsCanOpenWindows});
  changes_.assign(websiteDataKeeping_, engine_.sharedWebsiteDataKeeping());
  return prepareWebView(view);
}

BrowserSession::WebViewId BrowserSession::prepareWebView(WebViewId view) {
  const std::string nonce = makeNonce();
  const auto config = bootstrapConfig();
  // A script that cannot be built is left out: the page still works, only without readers.
  if (const auto early = ReaderBootstrap::earlySource(config, nonce)) {
    engine_.addUserScript(view, UserScript{*early, InjectionTime::documentStart, InjectedFrames::allFrames, {}});
  }
  if (const auto main = ReaderBootstrap::source(config, nonce)) {
    engine_.addUserScript(view, UserScript{*main, InjectionTime::documentEnd, InjectedFrames::allFrames, {}});
  }
  readerNonces_[view] = nonce;
  return view;
}

void BrowserSession::activate(WebViewId view) {
  assertMainThread();
  auto batch = changes_.batch();
  stopRoomReader();
  companion_.disconnect();
  changes_.assign(activeWebView_, std::optional<WebViewId>(view));
  const bool reconnect = portal_ == view && !hasGameWindow_.get() && suspendedPortal_ && lastPortalURL_;
  changes_.assign(canReconnectPortal_, reconnect);
  changes_.assign(message_, reconnect ? std::optional<std::string>(kPortalSuspended) : std::nullopt);
  applyViewState(view, platform::web::ViewStateField::progress);
  applyViewState(view, platform::web::ViewStateField::loading);
  if (const auto url = parsedUrlOf(view)) changes_.assign(address_, BrowserAddress::display(url));
}

void BrowserSession::applyViewState(WebViewId view, platform::web::ViewStateField field) {
  // Only the active web view drives the load state; a late report of another view is ignored.
  if (!isActive(view)) return;
  const auto state = engine_.viewState(view);
  if (!state) return;
  auto batch = changes_.batch();
  if (field == platform::web::ViewStateField::progress) changes_.assign(progress_, state->progress);
  if (field == platform::web::ViewStateField::loading) changes_.assign(isLoading_, state->isLoading);
}

void BrowserSession::openAddress() {
  auto batch = changes_.batch();
  const auto url = BrowserAddress::parse(address_.get());
  if (!url) {
    changes_.assign(message_, std::optional<std::string>(kInvalidAddress));
    return;
  }
  const std::string text = BrowserAddress::text(*url);
  if (const auto active = activeWebView_.get()) {
    if (portal_ == *active) {
      lastPortalURL_ = text;
      changes_.assign(canReconnectPortal_, false);
    }
    engine_.loadUrl(*active, text);
    return;
  }
  const WebViewId view = makeWebView();
  portal_ = view;
  lastPortalURL_ = text;
  changes_.assign(canReconnectPortal_, false);
  activate(view);
  engine_.loadUrl(view, text);
}

void BrowserSession::didStartProvisionalNavigation(WebViewId view) {
  if (!isActive(view)) return;
  auto batch = changes_.batch();
  stopRoomReader();
  companion_.disconnect();
  changes_.assign(canReconnectPortal_, false);
  changes_.assign(message_, std::nullopt);
}

void BrowserSession::webContentProcessDidTerminate(WebViewId view) {
  auto batch = changes_.batch();
  const bool active = isActive(view);
  if (active) {
    stopRoomReader();
    companion_.disconnect();
    changes_.assign(isLoading_, false);
    changes_.assign(progress_, 0.0);
  }
  if (portal_ == view) {
    suspendedPortal_ = true;
    if (active) {
      changes_.assign(canReconnectPortal_, !hasGameWindow_.get() && lastPortalURL_.has_value());
      changes_.assign(message_, std::optional<std::string>(kPortalSuspended));
    }
  } else if (active) {
    changes_.assign(message_, std::optional<std::string>(kGameConnectionLost));
  }
}

void BrowserSession::clearWebsiteData() {
  assertMainThread();
  auto batch = changes_.batch();
  roomSwitch_.reset();
  roomSwitchTimer_.cancel();
  slotNavigationOwner_.reset();
  // The page is refused and empty text, once.
  if (const auto pending = dialog_.get()) {
    pending->cancel();
    changes_.assign(dialog_, nullptr);
  }
  std::set<WebViewId> pages;
  if (activeWebView_.get()) pages.insert(*activeWebView_.get());
  if (portal_) pages.insert(*portal_);
  for (const WebViewId view : pages) {
    engine_.stopLoading(view);
    engine_.detachDelegate(view);
    engine_.loadHtml(view, "");
    engine_.destroyWebView(view);
  }
  changes_.assign(activeWebView_, std::nullopt);
  portal_.reset();
  changes_.assign(hasGameWindow_, false);
  lastPortalURL_.reset();
  suspendedPortal_ = false;
  changes_.assign(canReconnectPortal_, false);
  readerNonces_.clear();
  companion_.disconnect();
  stopRoomReader();
  abandonT9SwitchOfClosedView();
  portalCreatedChildren_.clear();
  verifiedRsgOrigins_.clear();
  verifyingRsgOrigins_.clear();
  failedRsgOrigins_.clear();
  changes_.assign(isLoading_, false);
  changes_.assign(progress_, 0.0);
  engine_.clearWebsiteData(store_, [this, alive = std::weak_ptr<int>(alive_)](const std::optional<std::string>& error) {
    if (alive.expired()) return;
    // A removal the engine reports as failed is not announced as done.
    if (error) return;
    setMessage(std::string(kWebsiteDataCleared));
  });
  changes_.assign(websiteDataKeeping_, engine_.sharedWebsiteDataKeeping());
}

// Profile workspace ------------------------------------------------------------------------------

void BrowserSession::prepareMemberWorkspace() {
  assertMainThread();
  const auto key = currentProfileKey();
  if (!key) return;
  auto batch = changes_.batch();
  if (memberNamespace_.get() == key) {
    slotSymbols_.switchMember(*key, std::nullopt);
  } else {
    // A running game keeps its profile: its stores hold the game's open rounds.
    if (hasGameWindow_.get() && memberNamespace_.get()) return;
    if (!baccarat_.switchMember(*key, std::nullopt)) {
      changes_.assign(message_, std::optional<std::string>(kBaccaratNotSaved));
      return;
    }
    changes_.assign(memberNamespace_, key);
    companion_.switchMember(*key, std::nullopt);
    rsgRounds_.switchMember(*key, std::nullopt);
    slotSymbols_.switchMember(*key, std::nullopt);
    strategies_.reset();
    roomSwitch_.reset();
    slotNavigationOwner_.reset();
    if (message_.get() == kBaccaratNotSaved) changes_.assign(message_, std::nullopt);
  }
  strategies_.switchMember(key);
  if (features_.t9Legacy) {
    baccarat_.qaNavigate = [this, alive = std::weak_ptr<int>(alive_)](const baccarat::BaccaratRadarCandidate& c) {
      return !alive.expired() && startT9StageQASwitch(c);
    };
    baccarat_.qaAcknowledge = [this, alive = std::weak_ptr<int>(alive_)] {
      return !alive.expired() && acknowledgeT9StageObserved();
    };
  } else {
    baccarat_.qaNavigate = nullptr;
    baccarat_.qaAcknowledge = nullptr;
  }
  if (!radarProfile_ || radarProfile_->profileKey() != *key) {
    // The game account is not known to the session; the radar only compares it between a request
    // and its answer, so one value per profile serves: the profile's key. It must not be empty,
    // or the radar never opens its event stream and falls back to polling for good.
    radarProfile_ = std::make_shared<radar::JixProfileSession>(*key, *key, radarCredentials_);
    radarProfileConnection_ = radarProfile_->changed.connect([this] { cloudRadar_.credentialChanged(); });
  }
  cloudRadar_.connect(radarProfile_);
}

void BrowserSession::openGameWebsite() {
  if (!memberWorkspaceReady() || activeWebView_.get()) return;
  auto batch = changes_.batch();
  std::string chosen = config_.portalUrl();
  const auto url = platform::Url::parse(chosen);
  if (!url || !BrowserAddress::isGamePortal(hosts_, url->host)) chosen = config_.sites().defaultPortalUrl;
  changes_.assign(address_, std::move(chosen));
  openAddress();
}

void BrowserSession::open(std::string address) {
  auto batch = changes_.batch();
  changes_.assign(address_, std::move(address));
  openAddress();
}

void BrowserSession::applyStrategyRoomFilter(strategy::JixStrategyGame game) {
  if (game != strategy::JixStrategyGame::seth1 && game != strategy::JixStrategyGame::seth2) return;
  cloudRadar_.setGame(std::string(strategy::rawValue(game)));
  cloudRadar_.setPeriod("rolling30");
  cloudRadar_.setSort("high");
  cloudRadar_.setMinimumReturn("96.89");
  cloudRadar_.setMaximumReturn("");
  cloudRadar_.setMinimumVolume("");
  cloudRadar_.filtersChanged(true);
}

void BrowserSession::applyTailRoomFilter(strategy::JixStrategyGame game) {
  if (game != strategy::JixStrategyGame::seth1 && game != strategy::JixStrategyGame::seth2) return;
  cloudRadar_.setGame(std::string(strategy::rawValue(game)));
  cloudRadar_.setPeriod("today");
  cloudRadar_.setSort("fresh");
  cloudRadar_.setMinimumReturn("80");
  cloudRadar_.setMaximumReturn("95");
  cloudRadar_.setMinimumVolume("");
  cloudRadar_.filtersChanged(true);
}

void BrowserSession::updateStrategyContext(std::int64_t checkedAt) {
  // While a ledger's rounds are caught up, the turn that finishes makes the context.
  if (strategyCatchUpAt_) {
    strategyCatchUpAt_ = checkedAt;
    return;
  }
  syncStrategyContext(checkedAt, false);
}

void BrowserSession::syncStrategyContext(std::int64_t checkedAt, bool wholeBudget) {
  const auto& detected = detectedGame_.get();
  if (!detected) return;
  // DG and MT tables feed no plan: only the game ids of the strategy engine do.
  const auto game = strategy::strategyGame(*detected);
  if (!game) return;
  // A reader message converts one step of the ledger's new records, which is all a message
  // brings. The first read of a ledger at its cap (after a profile opens, or once its list
  // changed) is converted in turns of its own, each spending a budget rather than converting a
  // count: the rounds are megabytes of new memory, and where fresh pages are slow to come the same
  // count takes several times as long. The turn that finishes makes the context.
  const auto deadline = clock_.uptimeNs() + kStrategyCatchUpBudgetNs;
  bool caughtUp = false;
  do {
    caughtUp = strategy::JixStrategyContextFactory::catchUp(*game, rooms_, rsgRounds_, strategyRounds_,
                                                            kStrategyRoundsPerStep);
  } while (!caughtUp && wholeBudget && clock_.uptimeNs() < deadline);
  if (!caughtUp) {
    strategyCatchUpAt_ = checkedAt;
    scheduler_.post([this, alive = std::weak_ptr<int>(alive_)] {
      if (alive.expired() || !strategyCatchUpAt_) return;
      syncStrategyContext(*std::exchange(strategyCatchUpAt_, std::nullopt), true);
    });
    return;
  }
  const auto context = strategy::JixStrategyContextFactory::make(*game, checkedAt, companion_, rooms_, baccarat_,
                                                                 rsgRounds_, strategyRounds_);
  if (!context) return;
  strategies_.sync(*context, std::nullopt);
}

void BrowserSession::setDetectedGame(std::optional<std::string> game) {
  changes_.assign(detectedGame_, std::move(game));
}

}  // namespace jix
