#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/browser_address.hpp"
#include "app/browser_session_features.hpp"
#include "app/profile_provider.hpp"
#include "app/t9_table_queries.hpp"
#include "app/web_dialog.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "baccarat/store/jix_t9_moment.hpp"
#include "baccarat/store/jix_t9_qa_recovery_policy.hpp"
#include "baccarat/store/jix_t9_qa_video_recovery_policy.hpp"
#include "baccarat/store/jix_t9_stage_approval.hpp"
#include "baccarat/store/jix_t9_stage_context.hpp"
#include "browser/reader_bootstrap.hpp"
#include "platform/app_config.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "platform/files.hpp"
#include "platform/http_client.hpp"
#include "platform/json.hpp"
#include "platform/observable.hpp"
#include "platform/resources.hpp"
#include "platform/scheduler.hpp"
#include "platform/web/engine_delegate.hpp"
#include "platform/web/engine_port.hpp"
#include "platform/web/frame_message_budget.hpp"
#include "radar/store/cloud_radar_store.hpp"
#include "radar/store/jix_profile_session.hpp"
#include "radar/store/jix_room_switch_approval.hpp"
#include "radar/store/jix_room_switch_store.hpp"
#include "slots/store/game_companion_store.hpp"
#include "slots/store/public_assets_store.hpp"
#include "slots/store/room_scout_store.hpp"
#include "slots/store/rsg_round_store.hpp"
#include "slots/store/rsg_source_policy.hpp"
#include "strategy/store/jix_strategy_game.hpp"
#include "strategy/store/jix_strategy_round_cache.hpp"
#include "strategy/store/jix_strategy_store.hpp"
#include "symbols/store/slot_symbol_store.hpp"

namespace jix {

// The one session of the process. It owns the embedded browser (the portal, at most one game
// window, one reader nonce per web view), every store, and the frames through which commands
// reach game pages; it is the only receiver of reader messages. It publishes a small browser state
// for the workspace and emits `changed` once per operation that changed any of it.
//
// Main thread only. Every callback it hands to the engine or the scheduler checks that the session
// still exists before touching it. It is the navigation and UI side of every web view it makes.
class BrowserSession final : public platform::web::EngineDelegate {
 public:
  using WebViewId = platform::web::WebViewId;
  using FrameInfo = platform::web::FrameInfo;

  // The one script-message handler name readers post to.
  // A lease renewal of 210 s and a retry base of 2 s for the radar's event stream.
  static constexpr std::int64_t kRadarStreamRenewalNanoseconds = 210'000'000'000;
  // Converting ledger records for the plans: how many between looks at the clock, and for how
  // long per turn.
  static constexpr std::size_t kStrategyRoundsPerStep = 500;
  static constexpr std::int64_t kStrategyCatchUpBudgetNs = 2'000'000;
  static constexpr std::int64_t kRadarStreamRetryBaseNanoseconds = 2'000'000'000;
  // How long the session's end waits for the stores' files: a full profile's saves take well under
  // a second, so a disk still busy after this does not answer.
  static constexpr std::chrono::milliseconds kStoreWriteBound{10'000};

  // `dataFolder` is the absolute path of the application's data folder, the one that holds each
  // profile's "members/<profileKey>/" directory. `radarCredentials` keeps each profile's radar
  // credential (the user's keyring in the application, memory in tests) and outlives the session.
  // Every file operation of the stores goes through `calls`.
  BrowserSession(platform::web::EnginePort& engine, platform::Clock& clock, platform::Scheduler& scheduler,
                 platform::AppConfig config, platform::Resources resources, platform::Defaults& defaults,
                 ProfileProvider& profiles, std::string dataFolder, radar::RadarCredentialVault& radarCredentials,
                 BrowserSessionFeatures features = BrowserSessionFeatures::compiled(),
                 platform::SystemCalls& calls = platform::SystemCalls::real());
  ~BrowserSession() override;
  BrowserSession(const BrowserSession&) = delete;
  BrowserSession& operator=(const BrowserSession&) = delete;

  // Emitted once after each operation that changed published state (and when the current profile
  // changes, which moves `memberWorkspaceReady`).
  platform::Signal<> changed;

  // Published browser state.
  [[nodiscard]] const std::string& address() const { return address_.get(); }
  void setAddress(std::string address);
  [[nodiscard]] const std::optional<WebViewId>& activeWebView() const { return activeWebView_.get(); }
  [[nodiscard]] bool isLoading() const { return isLoading_.get(); }
  [[nodiscard]] double progress() const { return progress_.get(); }
  [[nodiscard]] bool hasGameWindow() const { return hasGameWindow_.get(); }
  [[nodiscard]] bool canReconnectPortal() const { return canReconnectPortal_.get(); }
  [[nodiscard]] const std::optional<std::string>& message() const { return message_.get(); }
  void setMessage(std::optional<std::string> message);
  [[nodiscard]] const std::optional<std::string>& detectedGame() const { return detectedGame_.get(); }
  [[nodiscard]] const std::optional<std::string>& memberNamespace() const { return memberNamespace_.get(); }
  // Where the website data of the session's web views, logins included, is kept: as the engine
  // said when it last made a web view or cleared the data (which is when it makes its store).
  [[nodiscard]] platform::web::WebsiteDataKeeping websiteDataKeeping() const { return websiteDataKeeping_.get(); }

  // A profile is chosen and every store has been switched to it.
  [[nodiscard]] bool memberWorkspaceReady() const;
  [[nodiscard]] std::string detectedTitle() const;
  // The host of the active page, or "尚未開啟網站".
  [[nodiscard]] std::string visibleSite() const;

  // The stores, for the pages to read and command.
  [[nodiscard]] slots::GameCompanionStore& companion() { return companion_; }
  [[nodiscard]] slots::RoomScoutStore& rooms() { return rooms_; }
  [[nodiscard]] slots::PublicAssetsStore& publicAssets() { return publicAssets_; }
  [[nodiscard]] baccarat::BaccaratStore& baccarat() { return baccarat_; }
  [[nodiscard]] slots::RsgRoundStore& rsgRounds() { return rsgRounds_; }
  [[nodiscard]] radar::CloudRadarStore& cloudRadar() { return cloudRadar_; }
  // The profile the radar is connected with, for the settings page that takes its credential.
  [[nodiscard]] const std::shared_ptr<radar::JixProfileSession>& radarProfile() const { return radarProfile_; }
  [[nodiscard]] strategy::JixStrategyStore& strategies() { return strategies_; }
  [[nodiscard]] symbols::SlotSymbolStore& slotSymbols() { return slotSymbols_; }
  [[nodiscard]] radar::JixRoomSwitchStore& roomSwitch() { return roomSwitch_; }
  // The session's clock and user defaults, for pages that show times or keep a setting.
  [[nodiscard]] platform::Clock& clock() const { return clock_; }
  [[nodiscard]] platform::Defaults& defaults() const { return defaults_; }

  // Web views. A new web view shares the session's website data, gets its own reader nonce and
  // the reader scripts built with it, and loads nothing yet.
  WebViewId makeWebView(bool scriptsCanOpenWindows = true);
  // Makes `view` the one shown: the readers of the previous page stop, the slot companion
  // disconnects, and the load state follows the new view.
  void activate(WebViewId view);
  // Loads the typed address in the active web view, creating the portal when there is none.
  void openAddress();
  // The engine's reports about a web view. Only those of the active web view stop its readers.
  void didStartProvisionalNavigation(WebViewId view);
  void webContentProcessDidTerminate(WebViewId view);
  // Closes every page and removes all website data of the shared session.
  void clearWebsiteData();

  // Reader intake: every script message of every web view comes here.
  void receiveReader(const platform::web::ScriptMessage& message);
  // The frame is the game page of the ATG slot game `game`.
  [[nodiscard]] bool matchesSlotFrame(const FrameInfo& frame, std::string_view game) const;

  // Profile workspace.
  void prepareMemberWorkspace();
  // The end of the session: each ledger and the table history take in what they accepted during
  // a load still in hand, and their writers are waited for, all within `bound`. True only when
  // every save handed to a writer by then, those the kept calls start included, is on disk;
  // false when a writer had not finished by then, which is logged with the store it belongs to.
  // The session's destruction does the same with its own bound; from its first step on, whatever
  // answers late changes nothing in the session or the engine.
  [[nodiscard]] bool finishStoreWrites(std::chrono::milliseconds bound);
  // The same until `deadline`, for a caller that times more than the stores against it.
  [[nodiscard]] bool finishStoreWrites(std::chrono::steady_clock::time_point deadline);
  void openGameWebsite();
  void open(std::string address);
  void applyStrategyRoomFilter(strategy::JixStrategyGame game);
  void applyTailRoomFilter(strategy::JixStrategyGame game);
  // Starts the machine switch the user approved on the radar: true when it is synchronizing with
  // the game, false when it was refused (the switch store then says why).
  bool startRoomSwitch(const radar::JixRoomSwitchApproval& approval);
  // Posts a room-scan command ("pause", "resume", "retry", "refresh") into the room reader's frame;
  // any other action, or a scan that cannot be controlled, sends nothing.
  void roomCommand(std::string_view action);
  // The current profile went away: the game page's navigator stops and a switch in flight is left
  // uncertain, never resent.
  void suspendRoomNavigation();

  // Reader refresh and stop.
  [[nodiscard]] bool canRefreshGameReader() const;
  void refreshGameReader();
  [[nodiscard]] bool canRefreshRsgReader() const;
  void refreshRsgReader();
  // Stops every reader of the active page and resets the stores they feed; the baccarat history,
  // the nonces, the user scripts and the slot companion ledger stay.
  void stopRoomReader();

  // Navigation commands, page events and page dialogs ---------------------------------------------
  // The page dialog waiting for the user. Whoever presents it clears it with setDialog(nullptr)
  // and then answers it with WebDialog::respond().
  [[nodiscard]] const std::shared_ptr<WebDialog>& dialog() const { return dialog_.get(); }
  void setDialog(std::shared_ptr<WebDialog> dialog);
  // Reloads the remembered portal page after an outage; nothing unless the portal is shown
  // without a game window and the page is a portal page in its canonical form.
  void reconnectPortal();
  // Closes the game window and shows the portal again; nothing without a game window.
  void returnToPortal();

  // The engine's questions and reports about the session's web views.
  platform::web::NavigationPolicy decideNavigationPolicy(WebViewId view,
                                                         const platform::web::NavigationAction& action) override;
  void loadChanged(WebViewId view, platform::web::LoadEvent event) override;
  void loadFailed(WebViewId view, const platform::web::LoadFailure& failure) override;
  // The portal's request for a new window becomes the one game window.
  WebViewId createWebViewForNewWindow(WebViewId opener, const platform::web::NavigationAction& action) override;
  void webViewClosed(WebViewId view) override;
  void webContentProcessTerminated(WebViewId view) override;
  void runScriptDialog(WebViewId view, const platform::web::ScriptDialog& dialog,
                       platform::web::ScriptDialogReply reply) override;
  // Camera, microphone and screen are never handed to a page.
  platform::web::PermissionDecision decideMediaCapturePermission(WebViewId view,
                                                                 platform::web::MediaCaptureKind kind) override;

  // T9 recovery: the companion dock's once-per-second step. `active` is whether the dock, the T9
  // game and the application are all active. True while recovery owns a stalled table page in
  // this tick, so the dock skips its own reader refresh.
  bool recoverT9QA(bool active);

  // Answers once, on the main thread, whether the T9 legacy game host is reachable right now.
  using T9ProviderProbe = std::function<void(std::function<void(bool)> done)>;
  // Answers once, on the main thread, whether the public script of `game` for the RSG game origin
  // is the supported version.
  using RsgBundleVerifier =
      std::function<void(const std::string& origin, const std::string& game, std::function<void(bool)> done)>;

 private:
  friend class BrowserSessionTestAccess;

  struct BaccaratTarget {
    WebViewId view;
    FrameInfo frame;
  };

  // The session, its stores and the engine's callbacks all live on the main thread.
  void assertMainThread() const;

  // Profile and scripts.
  [[nodiscard]] std::optional<std::string> currentProfileKey() const { return profiles_.profileKey(); }
  [[nodiscard]] ReaderBootstrapConfig bootstrapConfig() const;
  [[nodiscard]] std::optional<std::string> mainScript(std::string_view nonce) const;
  [[nodiscard]] std::optional<std::string> nonceOf(WebViewId view) const;
  [[nodiscard]] static std::string makeNonce();
  // Removes every user script of the view and adds the main script (and, when given, the early
  // script) for all frames.
  void replaceUserScripts(WebViewId view, const std::string& main, const std::optional<std::string>& early);
  void evaluate(const platform::web::FrameTarget& target, const std::string& script,
                platform::web::EnginePort::ScriptCallback callback = {});
  [[nodiscard]] std::optional<std::string> urlOf(WebViewId view) const;
  [[nodiscard]] std::optional<platform::Url> parsedUrlOf(WebViewId view) const;
  [[nodiscard]] bool isActive(WebViewId view) const { return activeWebView_.get() == view; }
  [[nodiscard]] bool isPortalChild(WebViewId view) const { return portalCreatedChildren_.contains(view); }
  void applyViewState(WebViewId view, platform::web::ViewStateField field);

  // Intake.
  [[nodiscard]] const std::optional<platform::Url>& parsedFrameURL(const std::string& url);
  void routeReader(const platform::web::ScriptMessage& message, const platform::json::Value& body,
                   const std::string& expectedNonce);
  void receiveVisibleGame(const platform::web::ScriptMessage& message, const platform::json::Value& body,
                          const baccarat::BaccaratMessageFrame& from, const std::string& nonce);
  void receiveLiveBaccarat(const platform::web::ScriptMessage& message, const platform::json::Value& body,
                           const baccarat::BaccaratMessageFrame& from, const std::string& nonce);
  [[nodiscard]] bool passesRsgSourceGate(const platform::web::ScriptMessage& message, const platform::json::Value& body,
                                         const std::optional<std::string>& channel, const std::string& origin,
                                         const std::string& nonce);
  void receiveSlotSymbols(const platform::web::ScriptMessage& message, const platform::json::Value& body,
                          const std::string& origin, const std::optional<platform::Url>& frameURL,
                          const std::string& nonce);
  void receiveCompanion(const platform::web::ScriptMessage& message, const platform::json::Value& body,
                        const std::string& origin, const std::string& nonce);
  void setDetectedGame(std::optional<std::string> game);
  // The slot game's state for a machine switch; nothing unless the workspace is ready and the
  // companion reads a known game.
  [[nodiscard]] std::optional<radar::JixRoomSwitchContext> roomSwitchContext() const;
  void updateStrategyContext(std::int64_t checkedAt);
  // Catches the plans' rounds up (one step, or with `wholeBudget` a turn's budget of steps) and
  // makes the context once they are.
  void syncStrategyContext(std::int64_t checkedAt, bool wholeBudget);
  // Passes a switch event of the game page to the switch store when it passes every check; true
  // when it did.
  bool receiveRoomSwitchEvent(const platform::json::Value& body, const FrameInfo& frame, WebViewId owner,
                              const std::string& nonce);
  // Starts the public-script verification of the RSG game page of `view` on `origin`, at most one
  // per web view and key, and never again for a key that failed until the refresh action forgets
  // the failure. The outcome is recorded on the main thread for the page it was asked for only.
  void verifyRsgSource(WebViewId view, const std::string& origin);
  void finishRsgVerification(WebViewId view, const std::string& origin, const std::string& key,
                             const slots::RsgSourcePolicy::Profile& profile, bool verified);
  // Fetches and checks the script; `done` runs once on the main thread.
  void verifyRsgBundle(const std::string& origin, const std::string& game, std::function<void(bool)> done);
  // The identity of the T9 table page `frame` of `view` shows, for a table switch or a recovery;
  // nothing unless it is the legacy table page of the active game window under its current nonce.
  [[nodiscard]] std::optional<baccarat::JixT9StageContext> t9QAContext(WebViewId view, const FrameInfo& frame,
                                                                       const std::string& nonce,
                                                                       const std::string& frameID) const;
  // The same with the frame's address already parsed.
  [[nodiscard]] std::optional<baccarat::JixT9StageContext> t9QAContext(WebViewId view, const FrameInfo& frame,
                                                                       const std::string& nonce,
                                                                       const std::string& frameID,
                                                                       const std::optional<platform::Url>& url) const;
  void feedT9StageReadback(const platform::web::ScriptMessage& message,
                           const baccarat::BaccaratAcceptedMessage& accepted,
                           const baccarat::BaccaratMessageFrame& from, const std::string& nonce);
  bool startT9StageQASwitch(const baccarat::BaccaratRadarCandidate& candidate);
  bool acknowledgeT9StageObserved();

  // T9 table switch and recovery drivers.
  struct T9StageDispatch;
  struct T9RecoveryRun;
  // The page the approval was given for is still the one shown in `frame` of `view`.
  [[nodiscard]] bool t9QAStillCurrent(const baccarat::JixT9StageApproval& approval, WebViewId view,
                                      const FrameInfo& frame) const;
  void scheduleT9SwitchTick(std::string approvalID, WebViewId view, FrameInfo frame);
  // Takes its values by copy: it re-arms the timer whose callback holds the originals.
  void tickT9StageSwitch(std::string approvalID, WebViewId view, FrameInfo frame);
  void dispatchT9StageSwitch(const T9StageDispatch& dispatch);
  void finishT9StageDispatch(const T9StageDispatch& dispatch, const platform::web::ScriptResult& result);
  [[nodiscard]] bool t9SwitchSafe() const;
  // Ends the latest move as not confirmed once the web view its command went to is gone: no
  // read-back and no confirmation of the player can reach it any more.
  void abandonT9SwitchOfClosedView();
  // The current moment for the T9 drivers: wall time for what meets page times, uptime for the
  // intervals they measure themselves.
  [[nodiscard]] baccarat::JixT9Moment t9Now() const { return baccarat::JixT9Moment::now(clock_); }
  void runT9Recovery(const T9RecoveryRun& run);
  void continueT9Recovery(const T9RecoveryRun& run, bool reachable);
  void finishT9Recovery(const T9RecoveryRun& run, const platform::web::ScriptResult& result);
  void tryT9VideoRecoveryQA(WebViewId view, const FrameInfo& frame, const std::string& nonce,
                            const baccarat::JixT9QAVideoRecoveryPolicy::Attempt& attempt, std::int64_t current,
                            baccarat::JixT9Moment now);
  void finishT9VideoRecovery(const baccarat::JixT9QAVideoRecoveryPolicy::Attempt& attempt,
                             const platform::web::ScriptResult& result);
  void qaT9ProviderReachable(std::function<void(bool)> done);

  // Refresh.
  [[nodiscard]] std::optional<BaccaratTarget> baccaratReaderTarget() const;
  [[nodiscard]] bool canRefreshSlotReader() const;
  [[nodiscard]] bool canRefreshSlotSymbols() const;
  void refreshBaccaratReader();
  void refreshSlotReader();
  void refreshSlotSymbols();
  void stopRsgFeatureQuote();
  void finishRsgProbe(WebViewId view, const std::string& oldNonce, const std::string& oldScript, const std::string& key,
                      const platform::web::ScriptResult& result);
  // Replaces the RSG readers once the ledger is ready for it (`prepared`), which may take a save on
  // the ledger's writer.
  void replaceRsgReader(WebViewId view, const std::string& oldNonce, const std::string& oldScript,
                        const std::string& newNonce, const std::string& newScript, bool absent,
                        const slots::RsgRefreshPreparation& prepared);
  void finishRsgReplacement(WebViewId view, const std::string& oldNonce, const std::string& oldScript,
                            const std::string& newNonce, const platform::web::ScriptResult& result);
  void finishSlotProbe(WebViewId view, const FrameInfo& frame, const std::string& frameID, const std::string& oldNonce,
                       const std::string& oldScript, const platform::web::ScriptResult& result);
  void finishSlotReplacement(WebViewId view, const FrameInfo& frame, const std::string& frameID,
                             const std::string& oldNonce, const std::string& oldScript, const std::string& newNonce,
                             const platform::web::ScriptResult& result);
  // Machine-switch driver. Each wait takes its values by copy: a timer re-arms itself from the
  // callback that holds the originals.
  void scheduleRoomSynchronization(std::string id, WebViewId view, int attempt);
  void pollRoomSynchronization(std::string id, WebViewId view, int attempt);
  void sendRoomSwitch(const std::string& id, WebViewId view, std::int64_t now);
  void finishRoomSwitchCall(const std::string& id, WebViewId view, const platform::web::ScriptResult& result);
  void scheduleRoomSwitchTick(int tick);

  // A T9 table move still busy can no longer be carried out on the page it was approved for.
  void invalidateBusyTableSwitch();
  // Evaluates `script` in `frame` when the frame belongs to the active web view.
  void evaluateInActiveFrame(const std::optional<FrameInfo>& frame, const std::string& script);

  // What the session works with.
  platform::web::EnginePort& engine_;
  platform::Clock& clock_;
  platform::Scheduler& scheduler_;
  platform::AppConfig config_;
  platform::Resources resources_;
  platform::Defaults& defaults_;
  ProfileProvider& profiles_;
  BrowserSessionFeatures features_;
  BrowserAddressHosts hosts_;
  slots::RsgSourcePolicy rsgPolicy_;
  platform::ChangeBatch changes_{changed};
  // Expires when the session's end begins, before its stores finish their writes; callbacks hold
  // it weakly.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // How long the end waits for the stores' files.
  std::chrono::milliseconds endWriteBound_ = kStoreWriteBound;

  // Published fields.
  platform::Published<std::string> address_;
  platform::Published<std::optional<WebViewId>> activeWebView_;
  platform::Published<bool> isLoading_{false};
  platform::Published<double> progress_{0.0};
  platform::Published<bool> hasGameWindow_{false};
  platform::Published<bool> canReconnectPortal_{false};
  platform::Published<std::optional<std::string>> message_;
  platform::Published<std::optional<std::string>> detectedGame_;
  platform::Published<std::optional<std::string>> memberNamespace_;
  platform::Published<platform::web::WebsiteDataKeeping> websiteDataKeeping_{platform::web::WebsiteDataKeeping::device};

  std::optional<WebViewId> portal_;
  std::optional<std::string> lastPortalURL_;
  bool suspendedPortal_ = false;
  // All web views of the session share the persistent website data.
  platform::web::SessionKind store_ = platform::web::SessionKind::shared;

  // The stores, in the order they are made.
  slots::GameCompanionStore companion_;
  slots::RoomScoutStore rooms_;
  slots::PublicAssetsStore publicAssets_;
  baccarat::BaccaratStore baccarat_;
  slots::RsgRoundStore rsgRounds_;
  // The radar's own HTTPS client and network watch, made before the radar.
  platform::HttpClient radarNetwork_;
  radar::GioRadarNetworkMonitor radarMonitor_;
  radar::RadarCredentialVault& radarCredentials_;
  // The profile the radar reads its credential from; replaced when the profile changes.
  std::shared_ptr<radar::JixProfileSession> radarProfile_;
  radar::CloudRadarStore cloudRadar_;
  // Tells the radar when the profile's credential is entered, forgotten or read from the keyring.
  platform::Connection radarProfileConnection_;
  strategy::JixStrategyStore strategies_;
  // The RSG ledger's rounds as the last plan context took them, extended message by message.
  strategy::JixStrategyRoundCache strategyRounds_;
  // While a ledger's rounds are converted for the plans in turns of their own: the time of the
  // latest reader message, for the context made once they are.
  std::optional<std::int64_t> strategyCatchUpAt_;
  symbols::SlotSymbolStore slotSymbols_;
  radar::JixRoomSwitchStore roomSwitch_;

  std::optional<FrameInfo> slotNavigationFrame_;
  std::optional<std::string> slotNavigationFrameID_;
  std::optional<std::string> slotSymbolOwner_;
  bool slotSymbolRefreshInFlight_ = false;
  std::optional<WebViewId> slotNavigationOwner_;
  // The one-second tick of the switch whose command was sent.
  platform::TimerHandle roomSwitchTimer_;
  // The next synchronizing poll; apart from the tick, which a new send cancels.
  platform::TimerHandle roomSynchronizationTimer_;
  // The switch store's changes are the session's: the game pane blocks input by them.
  platform::Connection roomSwitchConnection_;
  // Whether the radar still stands behind an approval; tests answer it themselves, as the radar
  // permits only what a served page and the user's confirmation make it hold.
  std::function<bool(const radar::JixRoomSwitchApproval&)> radarPermits_ =
      [this](const radar::JixRoomSwitchApproval& approval) { return cloudRadar_.permits(approval); };
  std::map<WebViewId, std::string> readerNonces_;
  // How much each frame may still post before its messages are dropped unread.
  platform::web::FrameMessageBudget readerBudget_;
  // A reader posts from the same frame address many times a second: the last address and its
  // parse are kept, so that a message costs at most one parse of its frame's address.
  std::optional<std::pair<std::string, std::optional<platform::Url>>> lastFrameURL_;
  std::optional<FrameInfo> roomFrame_;
  std::optional<std::string> roomNonce_;
  std::optional<FrameInfo> publicAssetFrame_;
  std::optional<FrameInfo> baccaratFrame_;
  std::optional<FrameInfo> baccaratVisibleFrame_;
  std::set<WebViewId> portalCreatedChildren_;
  std::map<WebViewId, std::string> verifiedRsgOrigins_;
  std::map<WebViewId, std::string> verifyingRsgOrigins_;
  std::map<WebViewId, std::string> failedRsgOrigins_;
  bool rsgRefreshInFlight_ = false;
  platform::TimerHandle qaT9SwitchTimer_;
  // The web view the latest move's command went to.
  std::optional<WebViewId> qaT9SwitchView_;
  baccarat::JixT9QARecoveryPolicy qaT9RecoveryPolicy_;
  baccarat::JixT9QAVideoRecoveryPolicy qaT9VideoRecoveryPolicy_;
  bool qaT9RecoveryActive_ = false;
  // A switch's send waits a quarter second; the wait is not cancelled by a later move, but a
  // timer only lives as long as its handle, so the handles are kept here until they fire.
  std::vector<platform::TimerHandle> qaT9DispatchTimers_;
  BaccaratStoreT9Queries baccaratT9Queries_{baccarat_};
  T9TableQueries* t9Queries_ = &baccaratT9Queries_;
  T9ProviderProbe qaT9Probe_;
  RsgBundleVerifier rsgBundleVerifier_;
  // Made on the first RSG verification; it abandons its requests when the session goes.
  std::unique_ptr<platform::HttpClient> rsgVerificationClient_;
  // Made on the first probe; it abandons its requests when the session goes.
  std::unique_ptr<platform::HttpClient> qaT9ProbeClient_;

  platform::Connection profileConnection_;

  // Navigation and page dialogs.
  // Gives a new web view its reader nonce and the reader scripts built with it.
  WebViewId prepareWebView(WebViewId view);
  // A web view for a window the page of `opener` asks for; invalid when the engine refuses.
  WebViewId makeRelatedWebView(WebViewId opener);
  void didFinishNavigation(WebViewId view);
  void showLoadError(WebViewId view, const platform::web::LoadFailure& failure);
  // Loads the T9 desktop table page in place of the mobile one, with the page's own user agent
  // made a desktop one, unless the game window is gone by the time the user agent is known.
  void loadT9Desktop(WebViewId view, const std::string& desktopURL);
  // Starts that when `mainFrameURL`, the address of the main frame of `view`, is the T9 mobile
  // table page in a game window the portal opened; false when it is not.
  bool rewritesToT9Desktop(WebViewId view, const std::string& mainFrameURL);

  platform::Published<std::shared_ptr<WebDialog>> dialog_;
};

}  // namespace jix
