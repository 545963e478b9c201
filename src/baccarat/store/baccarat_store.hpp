#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "baccarat/model/baccarat_candidate_availability.hpp"
#include "baccarat/model/baccarat_observation_summary.hpp"
#include "baccarat/model/baccarat_odds.hpp"
#include "baccarat/model/baccarat_radar.hpp"
#include "baccarat/model/baccarat_radar_candidate.hpp"
#include "baccarat/model/baccarat_radar_reading.hpp"
#include "baccarat/model/baccarat_road_filter.hpp"
#include "baccarat/model/jix_baccarat_wallet_snapshot.hpp"
#include "baccarat/model/t9_baccarat_event.hpp"
#include "baccarat/model/t9_baccarat_history.hpp"
#include "baccarat/model/t9_baccarat_result.hpp"
#include "baccarat/model/t9_baccarat_round.hpp"
#include "baccarat/model/t9_baccarat_table.hpp"
#include "baccarat/model/t9_passive_shoe_tracker.hpp"
#include "baccarat/model/t9_shoe_forecast.hpp"
#include "baccarat/model/t9_shoe_ledger.hpp"
#include "baccarat/store/baccarat_guide_journal.hpp"
#include "baccarat/store/baccarat_history_file.hpp"
#include "baccarat/store/baccarat_history_writer.hpp"
#include "baccarat/store/baccarat_intake.hpp"
#include "baccarat/store/baccarat_origin_table.hpp"
#include "baccarat/store/baccarat_reader_fields.hpp"
#include "baccarat/store/baccarat_round_records.hpp"
#include "baccarat/store/baccarat_shoe_analysis.hpp"
#include "baccarat/store/baccarat_table_registry.hpp"
#include "baccarat/store/jix_baccarat_budget_advice.hpp"
#include "baccarat/store/jix_baccarat_budget_draft.hpp"
#include "baccarat/store/jix_baccarat_budget_session.hpp"
#include "baccarat/store/jix_baccarat_ladder_journal.hpp"
#include "baccarat/store/jix_baccarat_plan_strategy.hpp"
#include "baccarat/store/jix_baccarat_platform.hpp"
#include "baccarat/store/jix_t9_stage_switch.hpp"
#include "platform/app_config.hpp"
#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"
#include "platform/url.hpp"
#include "platform/web/reader_protocol.hpp"

namespace jix::baccarat {

// The live-baccarat state of the application: the reader source it follows, the tables that
// source reports, the verified public rounds and their history file per game origin, the followed
// shoe with its forecasts, the other tables' shoes, the wallet snapshot and the T9 table switch.
// One instance lives on the main thread for the life of the session; pages observe `changed` and
// act only through its methods. Nothing throws out of it: refusals return false and leave the
// state as it was, storage failures become flags.
//
// It is a facade over parts with one job each: the origin table, the table registry (one entry
// per table), the round records, the history file with its lock, and the shoe analysis. The
// store itself checks messages, decides what they change and notifies once per batch.
//
// This store is the example the other stores follow: parts with one job each behind a small
// facade, one struct per entity in one map, an intake that answers the accepted value or a named
// refusal (BaccaratIntakeResult), files through one object that owns their lock and failure state
// with a pure merge, and the reader protocol's names instead of copies of them.
class BaccaratStore final : public BaccaratRadarSource, private BaccaratShoeAnalysis::Context {
 public:
  // The build's T9 features, injectable so that tests can run both builds.
  struct Features {
    bool video = false;
    bool legacy = false;
    [[nodiscard]] static Features build();
  };

  using OriginRole = BaccaratOriginRole;

  static constexpr std::string_view kChannel = platform::web::reader::channel::kLiveBaccarat;
  static constexpr std::string_view kVisibleChannel = platform::web::reader::channel::kVisibleGame;
  // The T9 legacy client's page.
  static constexpr std::string_view path = BaccaratOriginTable::kLegacyClientPath;
  // Any message, re-encoded, beyond this is a runaway page; only the client report may come near.
  static constexpr std::size_t kMaxMessageBytes = 16'384;
  static constexpr std::size_t kMaxEventBytes = platform::web::reader::liveBaccarat::kMaxEventBytes;
  static constexpr std::int64_t kHeartbeatSlackMs = 1'500;
  static constexpr std::int64_t kSourceSilenceMs = 6'000;  // after this another reader may take over
  // A change of the wall clock against the monotonic one this large is a step: the two are read a
  // moment apart, and a slewed clock drifts far less between two messages.
  static constexpr std::int64_t kWallStepMs = 1'000;
  static constexpr std::int64_t kClientSilenceMs = 15'000;
  static constexpr std::int64_t kFreshForMs = 15'000;
  static constexpr std::int64_t kVisibleForMs = 120'000;
  static constexpr std::size_t kMaxTables = BaccaratTableRegistry::kMaxTables;
  static constexpr std::size_t kMaxRecords = BaccaratRoundRecords::kMaxRecords;
  static constexpr std::size_t kMaxConflicts = BaccaratHistoryFile::kMaxConflicts;
  static constexpr std::size_t kMaxRoadTokens = BaccaratReaderFields::kMaxRoadTokens;
  static constexpr std::size_t kMaxFieldNames = 64;
  static constexpr std::size_t kFieldNamesLookedAt = 16;
  static constexpr std::size_t kMaxLabelBytes = BaccaratReaderFields::kMaxLabelBytes;
  static constexpr std::size_t kMaxTrackers = BaccaratShoeAnalysis::kMaxTrackers;
  static constexpr std::int64_t kMostTableID = BaccaratReaderFields::kMostTableID;
  // History, guide and ladder files: bounded before decoding and before writing.
  static constexpr std::size_t kMaxHistoryFileBytes = BaccaratHistoryFile::kMaxFileBytes;
  static constexpr std::string_view kHistoryLockName = BaccaratHistoryFile::kLockName;

  // `defaultBase` is the absolute path of the application's data folder (the one that holds
  // "members/"), used when a profile switch names no base of its own. Every file operation of the
  // store, its journals and its shoe audit files goes through `calls`.
  BaccaratStore(platform::Clock& clock, platform::Scheduler& scheduler, platform::BaccaratOrigins origins,
                std::string defaultBase, Features features = Features::build(),
                platform::SystemCalls& calls = platform::SystemCalls::real());
  ~BaccaratStore() override;
  BaccaratStore(const BaccaratStore&) = delete;
  BaccaratStore& operator=(const BaccaratStore&) = delete;

  // Emitted once per mutation batch, and on every clock refresh.
  platform::Signal<> changed;

  // ---- Configuration --------------------------------------------------------------------------

  // The T9 production origin: its history is loaded after a profile switch, and every shoe audit
  // file is written for it.
  [[nodiscard]] const std::string& origin() const { return originText(OriginRole::t9Production); }
  // The two T9 legacy-client origins.
  [[nodiscard]] bool isLegacyOrigin(std::string_view origin) const;
  [[nodiscard]] const std::string& originText(OriginRole role) const;
  [[nodiscard]] std::optional<OriginRole> originRole(std::string_view origin) const;
  [[nodiscard]] std::optional<JixBaccaratPlatform> platformFor(std::string_view origin) const;
  // The history file of each origin; the guide and ladder journals take their names from it.
  [[nodiscard]] static std::string_view historyFileName(OriginRole role) {
    return BaccaratOriginTable::historyFileName(role);
  }
  // The 13 status codes a reader may report, with their stage texts.
  [[nodiscard]] static const std::map<std::int64_t, std::string_view>& stages();
  // The frame is a live-baccarat table page of a recognised origin.
  [[nodiscard]] bool matchesFrame(const std::optional<std::string>& frameURL, std::string_view origin) const;
  // The same for an address the caller has parsed already.
  [[nodiscard]] bool matchesParsedFrame(const std::optional<platform::Url>& frameURL, std::string_view origin) const;
  // The frame is the root page of a T9 origin that reports its visible game.
  [[nodiscard]] bool matchesVisibleFrame(const std::optional<std::string>& frameURL, std::string_view origin) const;

  // ---- Published state ------------------------------------------------------------------------

  [[nodiscard]] bool isPresent() const { return isPresent_; }
  [[nodiscard]] bool visibleIdentity() const { return visibleIdentity_; }
  [[nodiscard]] const BaccaratTableRegistry& tables() const { return tables_; }
  [[nodiscard]] const std::vector<T9BaccaratRound>& records() const { return rounds_.records(); }
  [[nodiscard]] bool historyHasConflicts() const { return rounds_.hasConflicts(); }
  [[nodiscard]] bool historySaveFailed() const { return history_.saveFailed(); }
  [[nodiscard]] const std::map<std::int64_t, std::string>& tableNames() const { return tables_.names(); }
  [[nodiscard]] std::optional<std::int64_t> activeTableID() const override { return activeTableID_; }
  [[nodiscard]] std::optional<std::int64_t> manualTableID() const { return manualTableID_; }
  [[nodiscard]] bool hooked() const { return hooked_; }
  [[nodiscard]] bool online() const { return online_; }
  [[nodiscard]] std::int64_t lastMessageAt() const { return lastMessageAt_; }
  // `lastMessageAt` on the monotonic clock, placed when the message was taken; nothing while no
  // message time counts as heard (none yet, or only one stamped ahead of the wall clock).
  [[nodiscard]] std::optional<std::int64_t> lastMessageUptimeMs() const { return lastMessageUptimeMs_; }
  [[nodiscard]] std::optional<std::int64_t> confirmedCandidateID() const { return confirmedCandidateID_; }
  [[nodiscard]] const JixT9StageSwitch& qaSwitch() const { return qaSwitch_; }
  // The session drives the switch in place; every change republishes it.
  void updateQaSwitch(const std::function<void(JixT9StageSwitch&)>& change);
  [[nodiscard]] const std::optional<BaccaratOdds>& referenceOdds() const { return analysis_.referenceOdds(); }
  [[nodiscard]] const std::optional<T9ShoeLedger>& shoe() const { return analysis_.shoe(); }
  [[nodiscard]] const std::optional<T9ShoeLedger>& completedShoe() const { return analysis_.completedShoe(); }
  [[nodiscard]] const std::map<std::int64_t, T9PassiveShoeTracker>& multiShoes() const { return analysis_.trackers(); }
  [[nodiscard]] const std::optional<JixBaccaratWalletSnapshot>& wallet() const { return wallet_; }
  [[nodiscard]] const JixBaccaratBudgetDraft& budgetDraft() const { return budgetDraft_; }
  [[nodiscard]] const JixBaccaratBudgetAdvice& budgetAdvice() const { return budgetAdvice_; }
  [[nodiscard]] const std::optional<JixBaccaratBudgetSession>& budgetSession() const { return budgetSession_; }
  [[nodiscard]] const JixBaccaratLadderJournal& ladderJournal() const { return ladderJournal_; }
  [[nodiscard]] bool ladderSaveFailed() const { return ladderSaveFailed_; }
  // A run started or a bet recorded is in the journal shown but still being written: the pages
  // show it as being saved until the write tells whether it was recorded.
  [[nodiscard]] bool ladderRecording() const { return !ladderRecordings_.empty(); }
  [[nodiscard]] bool manualBetRecording() const;
  [[nodiscard]] const std::string& manualBetRecordFailure() const { return manualBetRecordFailure_; }
  [[nodiscard]] const BaccaratGuideJournal& guideJournal() const { return guideJournal_; }
  [[nodiscard]] bool guideWatching() const { return guideWatching_; }
  [[nodiscard]] bool guideSaveFailed() const { return guideSaveFailed_; }
  [[nodiscard]] std::int64_t guideFocusRequest() const { return guideFocusRequest_; }
  [[nodiscard]] std::int64_t strategyObservationEpoch() const { return strategyObservationEpoch_; }
  [[nodiscard]] std::string sessionID() const override { return sessionID_; }
  [[nodiscard]] bool sourceIsH5() const override { return sourceIsH5_; }
  [[nodiscard]] const std::optional<std::string>& sourceOrigin() const { return sourceOrigin_; }

  // Callbacks the session installs; the store never calls them itself.
  std::function<bool(const BaccaratRadarCandidate&)> qaNavigate;
  std::function<bool()> qaAcknowledge;

  // ---- Derived state --------------------------------------------------------------------------

  [[nodiscard]] JixBaccaratPlatform platform() const;
  [[nodiscard]] std::string platformTitle() const;
  [[nodiscard]] std::string detectedGame() const;
  [[nodiscard]] std::vector<JixBaccaratPlanStrategy> availableStrategies() const;
  [[nodiscard]] bool recognized() const { return isPresent_ || visibleIdentity_; }
  [[nodiscard]] bool connected() const override;
  [[nodiscard]] std::string statusText() const;
  [[nodiscard]] std::string tableTitle(std::int64_t tableID) const;
  [[nodiscard]] std::int64_t radarObservationEpoch(std::int64_t tableID) const override;
  [[nodiscard]] std::optional<std::string> qaSourceFrame() const { return sourceFrame_; }
  [[nodiscard]] std::optional<std::int64_t> qaTableEventAt(std::int64_t tableID) const;
  [[nodiscard]] bool qaStageSwitchMode() const;
  // The T9 features this store runs with (the build's, unless a test chose others). Every panel
  // words the table switch from these, so none can show a product build the test wording.
  [[nodiscard]] const Features& features() const { return features_; }
  [[nodiscard]] bool qaStageSwitchAvailable() const;
  [[nodiscard]] bool historyUsesStorage() const { return history_.inUse(); }
  // The history file of the origin followed is being read: the records shown are not yet its
  // records, nothing is written, and reader messages wait for the read in their order.
  [[nodiscard]] bool historyLoading() const { return historyLoading_; }

  // ---- Reader source life ---------------------------------------------------------------------

  void reset();
  // Pins or switches the reader source before a presence, heartbeat or table message is merged.
  bool acceptSource(const std::string& frameID, const std::string& origin, std::int64_t checkedAt,
                    const platform::web::FrameRef& frame);
  // Drops everything bound to the running reader; the records stay for its successor.
  void prepareReaderRefresh();
  void stopReaderKeepingHistory();
  // Re-evaluates what depends on time; always notifies, so clocks on the pages redraw.
  void refreshClock();
  // Moves the page times kept as high-water marks, the tables' times and the table move's approval
  // time with a step of the wall clock, seen against the monotonic one since the last look. Every
  // change of the store does it first; a caller that reads those times after a wait does it too.
  void followWallClock();

  // ---- Reader messages ------------------------------------------------------------------------

  // "jix:mobile-baccarat". `body` is the posted value, `from` the frame it came from and
  // `expectedNonce` the nonce of its web view. The answer says what was taken or why not.
  BaccaratIntakeResult take(const platform::json::Value& body, const BaccaratMessageFrame& from,
                            const std::string& expectedNonce);
  // "jix:t9-visible-game".
  BaccaratIntakeResult takeVisibleIdentity(const platform::json::Value& body, const BaccaratMessageFrame& from,
                                           const std::string& expectedNonce);
  // The same as a bare answer, for callers that hold the frame's address as text: `origin`
  // "https://" + the frame's host as the engine reports it, `frameURL` its address, `frame` the
  // engine's frame, to which the pinned source is bound. The frame counts as a main frame.
  bool receive(const platform::json::Value& body, const std::string& origin, const std::optional<std::string>& frameURL,
               const std::string& expectedNonce, const platform::web::FrameRef& frame);
  bool receiveVisibleIdentity(const platform::json::Value& body, const std::string& origin,
                              const std::optional<std::string>& frameURL, const std::string& expectedNonce);

  // ---- Table selection ------------------------------------------------------------------------

  void view(std::int64_t tableID);
  void followGame();
  [[nodiscard]] BaccaratCandidateAvailability candidateAvailability(std::int64_t tableID, std::int64_t now) const;
  [[nodiscard]] bool canSelectCandidate(std::int64_t tableID) const override;
  bool confirmCandidate(std::int64_t tableID) override;
  void clearCandidate();

  // ---- Roads and radar ------------------------------------------------------------------------

  [[nodiscard]] const T9BaccaratTable* table(std::int64_t tableID) const override;
  [[nodiscard]] std::vector<std::string> h5Road(std::int64_t tableID) const override;
  [[nodiscard]] std::optional<std::vector<std::string>> legacyRoad(std::int64_t tableID,
                                                                   std::int64_t now) const override;
  [[nodiscard]] std::optional<std::vector<std::string>> legacyRoad(std::int64_t tableID) const;
  [[nodiscard]] std::vector<std::string> displayedOutcomes(std::int64_t tableID, bool patternWindow) const;
  [[nodiscard]] BaccaratRadarReading radarReading(const T9BaccaratTable& table) const;
  [[nodiscard]] std::optional<BaccaratRadarCandidate> radarCandidate(std::int64_t tableID,
                                                                     BaccaratRoadFilter filter) const;
  bool confirmRadarCandidate(const BaccaratRadarCandidate& candidate);

  // ---- Table and shoe views -------------------------------------------------------------------

  [[nodiscard]] const T9BaccaratTable* selectedTable() const;
  [[nodiscard]] std::vector<T9BaccaratTable> visibleTables() const;
  [[nodiscard]] bool tableIsFresh(const T9BaccaratTable& table, std::int64_t now) const override;
  [[nodiscard]] bool tableIsFresh(const T9BaccaratTable& table) const;
  [[nodiscard]] const T9ShoeLedger* modelShoe(std::int64_t tableID) const;
  [[nodiscard]] std::optional<T9ShoeForecast> modelForecast(std::int64_t tableID) const;
  [[nodiscard]] std::optional<T9ShoeForecast> currentShoeForecast() const;
  [[nodiscard]] std::optional<T9ShoeForecast> displayedShoeForecast() const;
  [[nodiscard]] const T9ShoeLedger* analysisShoe() const;
  [[nodiscard]] const T9ShoeLedger* completedAnalysisShoe() const;
  [[nodiscard]] bool analysisForecastIsOpen() const;
  [[nodiscard]] std::int64_t verifiedModelTableCount() const;
  [[nodiscard]] std::string shoeCoverageText() const;
  [[nodiscard]] std::span<const T9BaccaratRound> observedRounds(std::int64_t tableID) const override;
  [[nodiscard]] std::int64_t observedShuffleAt(std::int64_t tableID) const;
  [[nodiscard]] BaccaratObservationSummary observation(std::int64_t tableID) const;

  // ---- Odds -----------------------------------------------------------------------------------

  // Computes the odds of a full eight-deck shoe once.
  void prepareAnalysis();

  // ---- Profile storage ------------------------------------------------------------------------

  // Points the store at `<base>/members/<profileKey>/` (or at memory only without a key).
  // `base` is an absolute directory path; without one the data folder given at construction.
  bool switchMember(const std::optional<std::string>& profileKey, const std::optional<std::string>& base);
  // Writes the history now, on the main thread, after the load and any write still in hand on the
  // writer.
  bool saveHistory();
  // Writes the history again after a failed write, on the writer: false when nothing can be
  // written yet (the file is still being read). `historySaveFailed` follows the write's end, and
  // `historyRetrying` holds until then.
  bool retryHistorySave();
  [[nodiscard]] bool historyRetrying() const { return historyRetryWrite_.has_value(); }
  // Waits for the history load and the write in hand, if any, and takes their ends: the loaded
  // records with the messages that waited for them, the write's failure flag, and what a merge
  // brought into the file. The history is read and every recorded change written on the writer
  // thread; this is for those that must see the file as read or written (a quit, a test).
  void flushHistoryWrites();
  // Takes a load in hand with the messages kept for it, then waits until `deadline` for the
  // writers to finish the history and journal writes they were handed; false when they had not by
  // then (a disk that does not answer). For the application's end: nothing accepted is left in
  // memory only. It answers by `deadline`, whatever the kept messages ask of the disk; those it
  // could not take by then are taken at the main loop's next turn, or by the store's end.
  [[nodiscard]] bool finishHistoryWrites(std::chrono::steady_clock::time_point deadline);

  // ---- Betting plan, ladder and guide ---------------------------------------------------------

  // Starts a plan from a validated config; false (with the reason published as advice) when the
  // balance, the table or the ladder journal does not allow it now. A ladder plan's run is
  // written like a recorded bet: a write that fails stops the plan again.
  bool startBudget(const JixBaccaratBudgetConfig& config);
  void stopBudget();
  // The plan form as the panels edit it, field by field; publishing it is its only effect.
  void setBudgetDraft(JixBaccaratBudgetDraft draft);
  // Stops the plan and resets the draft's platform when the game in view is another platform's.
  void alignBudgetPlatformWithGame();
  // The running plan's ladder run, paused or not.
  [[nodiscard]] std::optional<JixBaccaratLadderRun> activeLadderRun() const;

  [[nodiscard]] std::optional<BaccaratGuideEntry> currentGuideEntry() const;
  [[nodiscard]] JixBaccaratPlanStrategy guideStrategy() const;
  [[nodiscard]] bool guideIsActionable() const;
  [[nodiscard]] std::string guideConditionReason() const;
  void beginGuideObservation();
  void requestGuideFocus();

  [[nodiscard]] bool canConfirmManualBet() const;
  // Records a bet the user placed by hand; false with `manualBetRecordFailure` saying why. With
  // the profile's files the bet is written on the ladder writer: it is shown at once, and
  // `manualBetRecording` holds until the write is done. A write that fails takes it back, stops
  // the ladder and sets `manualBetRecordFailure`.
  bool confirmManualBet(std::int64_t table, const std::string& round, const std::string& side, std::int64_t stake);

  // Whether `key` is a round key that a history file of `origin` may hold.
  [[nodiscard]] bool validRoundKey(std::string_view key, std::string_view origin) const;

 private:
  // A message kept while the history loaded is applied at the time it arrived.
  [[nodiscard]] std::int64_t nowMs() const { return replayNow_ ? *replayNow_ : clock_.nowMs(); }
  // The same moment on the monotonic clock.
  [[nodiscard]] std::int64_t uptimeMs() const;
  // The source was heard from less than `windowMs` ago, on the monotonic clock.
  [[nodiscard]] bool heardWithin(std::int64_t windowMs) const;
  // The reader's newest game message was stamped `at` by the page.
  void noteMessageTime(std::int64_t at);
  // A heartbeat stamped `checkedAt` carried `stamp` as the time of the game's last message.
  void noteHeartbeatMessageTime(std::int64_t stamp, std::int64_t checkedAt);
  [[nodiscard]] bool fromPinnedSource(const T9BaccaratEvent& event, const BaccaratMessageFrame& from) const;
  [[nodiscard]] bool isWalletOrigin(std::string_view origin) const;
  static std::string newSessionID();
  [[nodiscard]] static std::optional<platform::Url> parseFrame(const std::optional<std::string>& frameURL);
  [[nodiscard]] static bool matchesFrame(const std::optional<platform::Url>& url, const BaccaratOriginTable::Row* row);
  [[nodiscard]] static bool matchesVisibleFrame(const std::optional<platform::Url>& url,
                                                const BaccaratOriginTable::Row* row);

  // Intake: the common checks, then one path per kind. A path answers nothing when it took the
  // message, else why it did not.
  using Refused = std::optional<BaccaratRefusal>;
  [[nodiscard]] std::variant<T9BaccaratEvent, BaccaratRefusal> checkMessage(const platform::json::Value& body,
                                                                            const BaccaratMessageFrame& from,
                                                                            const std::string& expectedNonce) const;
  // The last of the common checks, the only one that depends on what the store took before: it
  // is made again for a message kept while the history loaded.
  [[nodiscard]] Refused sourceRefusal(const T9BaccaratEvent& event, const BaccaratMessageFrame& from) const;
  Refused dispatch(const T9BaccaratEvent& event, const BaccaratMessageFrame& from);
  Refused receiveLeaving(const T9BaccaratEvent& event, const BaccaratMessageFrame& from);
  Refused receivePresence(const T9BaccaratEvent& event, const BaccaratMessageFrame& from);
  Refused receiveHeartbeat(const T9BaccaratEvent& event, const BaccaratMessageFrame& from);
  Refused receiveBankroll(const T9BaccaratEvent& event, const BaccaratMessageFrame& from);
  Refused receiveShoe(const T9BaccaratEvent& event, const BaccaratMessageFrame& from);
  void remember(const T9BaccaratResult& result, std::int64_t tableID, const std::string& roundID,
                std::int64_t observedAt);
  // The local time this store took a record; see BaccaratRoundRecords::acceptedAt.
  [[nodiscard]] std::int64_t acceptedAt(const T9BaccaratRound& record) const;
  // The table has gone on to another round and that round's result is recorded, after `since`:
  // a result of an earlier round of that table can no longer be expected.
  [[nodiscard]] bool laterRoundRecorded(std::int64_t tableID, const std::string& roundID, std::int64_t since) const;

  // Table events: check, merge, accept, record, publish.
  struct TableReading {
    std::int64_t tableID = 0;
    std::string roundID;
    std::int64_t status = 0;
    std::int64_t at = 0;  // the event's `checkedAt`
    bool h5 = false;
    std::string key;  // the round key
    [[nodiscard]] bool final() const;
  };
  // The event's result as the event alone tells it: accepted or not, and whether the round
  // needs review.
  struct ResultVerdict {
    std::optional<T9BaccaratResult> accepted;
    bool review = false;
  };
  // The result the table shows once the records were consulted.
  struct RecordOutcome {
    std::optional<T9BaccaratResult> accepted;
    bool flagged = false;
    bool recordChanged = false;
  };
  Refused receiveTable(const T9BaccaratEvent& event, const BaccaratMessageFrame& from);
  [[nodiscard]] std::optional<TableReading> readTableEvent(const T9BaccaratEvent& event,
                                                           const std::string& origin) const;
  [[nodiscard]] static Refused checkRoad(const T9BaccaratEvent& event, const TableReading& reading);
  BaccaratTableState& mergeTableEvent(const T9BaccaratEvent& event, const std::string& origin,
                                      const TableReading& reading);
  [[nodiscard]] ResultVerdict judgeResult(const T9BaccaratEvent& event, const TableReading& reading) const;
  RecordOutcome recordResult(const TableReading& reading, const ResultVerdict& verdict);
  void publishTable(BaccaratTableState& state, const T9BaccaratEvent& event, const TableReading& reading,
                    const RecordOutcome& outcome);
  void trackOtherShoe(const T9BaccaratEvent& event, const std::string& origin, const TableReading& reading);
  void markForReview(BaccaratTableState& state, std::int64_t radarEpoch);
  Refused receiveLateFinal(const T9BaccaratEvent& event, const TableReading& reading);
  void flagForReview(std::int64_t tableID, const std::string& roundID);
  void mergeFieldNames(std::set<std::string>& names, const std::vector<std::string>& given);

  // History files.
  void prepareHistory(const std::string& origin);
  void historyChanged();
  // Copies the history and hands the copy to the writer thread.
  void requestHistoryWrite();
  // Takes the ends of the writes the writer finished, on the main thread.
  void applyHistoryWrites();
  // Waits for the writes asked for, never for a load, and takes their ends.
  void settleHistoryWrites();
  // Hands the read of the history file just selected to the writer thread.
  void startHistoryLoad(const std::string& guideFile, const std::optional<std::string>& ladderFile);
  // Takes the history the writer read, when it is still the one wanted, then the calls that
  // waited for it.
  void applyHistoryLoad();
  // Drops a load in hand and whatever waited for it: the history it reads is no longer wanted.
  void discardHistoryLoad();
  // Waits for a load that calls are kept for and takes it with them, as its notice would have, and
  // so on for the load of another origin that one of them starts.
  void finishHistoryLoad();
  void replayDeferred();
  // Takes up to `count` kept calls in their order, stopping at one that starts a load.
  void takeKeptCalls(std::size_t count);
  // Ends the wait of the calls kept behind writes and takes up to `count` of them.
  void takeCallsKeptBehindWrites(std::size_t count);
  // For the end: hands the history and the guide journal to their writers when they hold what is
  // not yet written; true when it handed one.
  bool handOverUnwritten();

  // The plan, the guide and the ladder. refreshGuide settles the ladder first, and the ladder
  // re-evaluates the plan when a settlement moved it, so each step reads what the one before it
  // finished writing.
  void refreshBudget();
  void refreshGuide();
  // The guide journal's hints settled against the records; true when one changed, and the journal
  // is left as it was when none did.
  bool settleGuide();
  // A hint locked for the shown table's open round when the plan's strategy has a side for it;
  // true when one was added.
  bool lockGuideHint(BaccaratGuideJournal& journal) const;
  void refreshLadderHistory();
  void setLadderJournal(JixBaccaratLadderJournal journal);
  [[nodiscard]] bool ladderHasPending();
  void clearBudgetConnection();
  // Writes the guide journal now, after the writes handed to the journal writer; false, with the
  // failure recorded, when it could not be written.
  bool saveGuideHistory();
  // Hands a copy of the guide journal to the journal writer: merged with the file, encoded and
  // synced there, a journal at its cap costs tens of milliseconds. Its end is taken by
  // applyGuideWrites on the main thread.
  void requestGuideWrite();
  void applyGuideWrites();
  // Waits for the journal writer and takes what it finished.
  void settleGuideWrites();
  // The guide and manual-ladder journals of a history file, read on the writer together with it:
  // at their caps they are megabytes of JSON.
  struct LoadedJournals {
    BaccaratGuideJournal guide;
    bool guideFailed = false;
    // Whether the ladder journal was to be read at all (not after a failed ladder save), and how
    // the read went.
    bool ladderWanted = false;
    bool ladderDirectoryOpened = false;
    bool ladderFailed = false;
    std::optional<T9HistoryFileStamp> ladderStamp;
    JixBaccaratLadderJournal ladder;
  };
  // Runs on any thread: touches nothing but the files of `location`.
  [[nodiscard]] LoadedJournals readJournals(const BaccaratHistoryFile::Location& location, const std::string& guideFile,
                                            const std::optional<std::string>& ladderFile) const;
  // Empty journals for the files of a history about to be read; the read ones are adopted later.
  void beginGuideHistory(const std::string& fileName);
  // The name of the ladder journal to read, or nothing while a failed save blocks the ladder.
  std::optional<std::string> beginLadderHistory(const std::string& fileName);
  void adoptGuideHistory(LoadedJournals& loaded);
  void adoptLadderHistory(LoadedJournals& loaded);
  // The draft takes the settings of the last ladder run, so that the user can start it again.
  void restoreDraft(const JixBaccaratLadderRun& last);
  // Writes the ladder journal now, after the writes handed to the ladder writer, and adopts it;
  // false, and nothing adopted, when it is not valid or could not be written (which stops the
  // ladder for good). The answer of the writes below when there is no file to hand them to.
  bool commitLadderHistory(const JixBaccaratLadderJournal& journal);
  // Adopts the journal at once and hands a copy to the ladder writer: at its cap the encoding and
  // the synced write of the file cost tens of milliseconds, on every bet settled by a table event.
  // A failure comes back through applyLadderWrites and stops the ladder as above.
  void requestLadderWrite(JixBaccaratLadderJournal journal);
  // A player's action on the ladder, adopted at once and written by the ladder writer; whether it
  // was recorded is known when the write of its number, or of a later one, comes back.
  struct LadderRecording {
    enum class Kind : std::uint8_t { start, bet };
    Kind kind = Kind::bet;
    std::uint64_t revision = 0;
    // The journal as it was before the action: a failed write puts it back.
    JixBaccaratLadderJournal before;
  };
  // The same for an action the player waits for: false, with nothing adopted, when the ladder no
  // longer writes; in memory only, what a write made now answers.
  bool recordLadderAction(JixBaccaratLadderJournal journal, LadderRecording::Kind kind);
  // Hands a copy to the ladder writer; the number of the write.
  std::uint64_t submitLadderWrite(const JixBaccaratLadderJournal& journal);
  void applyLadderWrites();
  // Waits for the ladder writer and takes what it finished.
  void settleLadderWrites();
  void pauseLadder();
  void publishAdvice(JixBaccaratBudgetAdvice advice);
  void publishWaiting(std::string_view detail);
  [[nodiscard]] const T9BaccaratTable* activeTable() const;
  // Open for a hint or a bet: connected, a report neither from the future nor stale, not in review.
  [[nodiscard]] bool tableIsCurrent(const T9BaccaratTable& table, std::int64_t now) const;
  [[nodiscard]] std::optional<std::string> planSide(JixBaccaratPlanStrategy strategy) const;
  [[nodiscard]] std::optional<BaccaratRoadMatch> strategyMatch(JixBaccaratPlanStrategy strategy) const;

  platform::Clock& clock_;
  platform::Scheduler& scheduler_;
  BaccaratOriginTable origins_;
  std::string defaultBase_;
  Features features_;
  platform::ChangeBatch changes_{changed};

  // The parts with one job each.
  BaccaratTableRegistry tables_;
  BaccaratRoundRecords rounds_;
  BaccaratHistoryFile history_;

  // The reader source and what it last reported.
  bool isPresent_ = false;
  bool visibleIdentity_ = false;
  std::optional<std::string> sourceFrame_;
  // The engine's frame of the pinned source, pinned together with its frame id.
  std::optional<platform::web::FrameRef> sourceFrameRef_;
  std::optional<std::string> sourceOrigin_;
  bool sourceIsH5_ = false;
  bool keepRecordsOnNextSource_ = false;
  // Monotonic milliseconds when the source was last heard from, so that the six-second edge is
  // exact and no step of the wall clock makes a live source look silent or a silent one live.
  std::optional<std::int64_t> lastReceivedUptimeMs_;
  std::int64_t lastHeartbeatAt_ = 0;
  std::int64_t lastActiveAt_ = 0;
  bool hooked_ = false;
  bool online_ = false;
  std::int64_t lastMessageAt_ = 0;
  std::optional<std::int64_t> lastMessageUptimeMs_;
  // The newest time of the game's last message that the reader's heartbeats carried. Only a stamp
  // beyond it is a message heard since: the reader's stamps of one message wobble by a millisecond
  // or two, and the newest of them must not read as a later message.
  std::optional<std::int64_t> heartbeatMessageStamp_;
  // The wall clock minus the monotonic one at the last look; a change is a step of the wall clock.
  std::optional<std::int64_t> wallOffsetMs_;
  std::optional<std::int64_t> activeTableID_;
  std::optional<std::int64_t> manualTableID_;
  std::optional<std::int64_t> confirmedCandidateID_;
  std::set<std::string> tableFieldNames_;
  std::set<std::string> resultFieldNames_;
  std::int64_t strategyObservationEpoch_ = 0;
  std::string sessionID_;
  JixT9StageSwitch qaSwitch_;

  // The wallet, the plan and its ladder journal.
  std::optional<JixBaccaratWalletSnapshot> wallet_;
  JixBaccaratBudgetDraft budgetDraft_;
  JixBaccaratBudgetAdvice budgetAdvice_;
  std::optional<JixBaccaratBudgetSession> budgetSession_;
  // Replaced only through `setLadderJournal`, which forgets what was worked out from it.
  JixBaccaratLadderJournal ladderJournal_;
  // Whether a bet of the journal is pending: only such a bet can change on a table event that
  // cancels or disputes no round. Worked out on first use, as the journal may hold thousands.
  std::optional<bool> ladderHasPending_;
  bool ladderSaveFailed_ = false;
  std::string manualBetRecordFailure_;
  std::optional<std::string> ladderFile_;
  // The stamp of the ladder file as this store last read or wrote it. While a write is in hand it
  // belongs to the ladder writer; the main thread reads or sets it only after settleLadderWrites.
  std::optional<T9HistoryFileStamp> ladderStamp_;
  // The number of the ladder file in use: a write to a file the store has left is not taken.
  std::uint64_t ladderFileGeneration_ = 0;
  // The number of the last ladder write handed to the ladder writer, and the actions adopted but
  // not yet written, oldest first.
  std::uint64_t ladderWriteRevision_ = 0;
  std::deque<LadderRecording> ladderRecordings_;
  // The ladder file whose write failed: touched by the ladder writer's jobs only.
  std::optional<std::uint64_t> ladderFailedFile_;

  // The guide journal.
  BaccaratGuideJournal guideJournal_;
  bool guideWatching_ = false;
  bool guideSaveFailed_ = false;
  std::int64_t guideFocusRequest_ = 0;
  std::optional<std::string> guideFile_;
  bool guideLoadBlocked_ = false;
  bool guideDirty_ = false;
  // What the guide journal was last settled against. A hint can settle only when its round is
  // recorded, or turn to a conflict when the records or disputes change otherwise, so the walk
  // after a table event looks at the hints of the rounds recorded since. Unset whenever the
  // journal is replaced, merged or given a hint, so the next settle walks every entry.
  struct GuideSettleMark {
    std::uint64_t recorded = 0;
    std::uint64_t reshapes = 0;
  };
  std::optional<GuideSettleMark> guideSettled_;
  // The number of the last guide write handed to the journal writer, and of the guide file it
  // writes to: a write of an older copy, or of a file the store has left since, is not adopted.
  std::uint64_t guideWriteRevision_ = 0;
  std::uint64_t guideFileGeneration_ = 0;

  // The history load: whether one is in hand, the number of the last one started (a load that
  // comes back under another number was discarded), the calls kept meanwhile in their order, and
  // the time of the kept call being applied.
  struct DeferredCall {
    enum class Kind : std::uint8_t { message, readerRefresh, stopReader };
    Kind kind = Kind::message;
    std::optional<T9BaccaratEvent> event;
    BaccaratMessageFrame from;
    std::int64_t at = 0;
  };
  // A page may post some fifty messages a second; a load takes a fraction of one.
  static constexpr std::size_t kMaxDeferredCalls = 4'096;
  bool historyLoading_ = false;
  std::uint64_t historyGeneration_ = 0;
  std::vector<DeferredCall> deferred_;
  std::optional<std::int64_t> replayNow_;
  // The deadline of the end while finishHistoryWrites runs: the kept calls are then taken one at
  // a time, and the history and the guide journal are written by their writers only.
  std::optional<std::chrono::steady_clock::time_point> endDeadline_;
  // The kept calls, their load taken, wait for the writes of the calls taken before them (see
  // finishHistoryWrites). Outside the end `historyLoading_` is set with it, so that the calls that
  // arrive meanwhile wait behind them.
  bool keptBehindWrites_ = false;
  // The guide and ladder settle against the records: a refresh asked for during a load is made
  // once the records are there.
  bool guideRefreshWaiting_ = false;
  // A history write was handed to the writer since the last wait for it.
  bool writesSubmitted_ = false;
  // The number of the last history write handed to the writer, and of the write a retry asked for
  // while its end is not known.
  std::uint64_t historyWrites_ = 0;
  std::optional<std::uint64_t> historyRetryWrite_;
  struct FinishedLoad {
    std::uint64_t generation = 0;
    LoadedJournals journals;
    BaccaratHistoryFile::Loaded loaded;
  };
  // The ladder journal in memory is the file's: until its read is adopted, nothing writes it, or
  // a write would replace runs it has not seen.
  bool ladderJournalRead_ = true;

  // History writes the writer finished, with the revision of the records each one copied, waiting
  // for the main thread.
  struct FinishedWrite {
    std::uint64_t revision = 0;
    // The write's number among those handed to the writer.
    std::uint64_t number = 0;
    BaccaratHistoryFile::Written written;
  };
  // Guide writes the journal writer finished: the copy each one wrote, and what the file held
  // after it when that differs (another process's hints merged in); nothing when it failed.
  struct FinishedGuideWrite {
    std::uint64_t fileGeneration = 0;
    std::uint64_t revision = 0;
    std::shared_ptr<const BaccaratGuideJournal> copy;
    bool ok = false;
    std::optional<BaccaratGuideJournal> merged;
  };
  std::mutex finishedMutex_;
  std::deque<FinishedWrite> finishedWrites_;
  std::deque<FinishedGuideWrite> finishedGuideWrites_;
  // Ladder writes the ladder writer finished: the file each one wrote to, and whether it was
  // written.
  struct FinishedLadderWrite {
    std::uint64_t fileGeneration = 0;
    std::uint64_t revision = 0;
    bool ok = false;
  };
  std::deque<FinishedLadderWrite> finishedLadderWrites_;
  std::optional<FinishedLoad> finishedLoad_;
  // Expires with the store, so that a finished write's notice posted to the scheduler does
  // nothing once the store is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // After the history file and the finished list, which its writes use: destroyed, and so done
  // writing, before them.
  BaccaratHistoryWriter writer_;
  // The journals' own writers: a waiting journal is replaced by a newer copy of it, never a
  // waiting history write or load, or the other journal.
  BaccaratHistoryWriter journalWriter_;
  BaccaratHistoryWriter ladderWriter_;

  // Last: destroyed first, so that no computation outlives the state it would write to.
  BaccaratShoeAnalysis analysis_;
};

}  // namespace jix::baccarat
