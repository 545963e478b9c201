#pragma once

#include <atomic>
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
#include <unordered_set>
#include <variant>
#include <vector>

#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"
#include "platform/url.hpp"
#include "platform/web/reader_protocol.hpp"
#include "slots/store/rsg_round_files.hpp"
#include "slots/store/rsg_round_formats.hpp"
#include "slots/store/rsg_round_intake.hpp"
#include "slots/store/rsg_source_policy.hpp"
#include "slots/store/slot_ledger_clock.hpp"
#include "slots/store/slot_ledger_writer.hpp"

namespace jix::slots {

// The ledger of the spins the user plays in a supported RSG slot game. The browser session hands
// it every "jix:rsg-rounds" report of a verified game frame; the ledger checks the report again,
// keeps the spin in progress, journals every spin it cannot settle with certainty, merges settled
// spins into its history without ever overwriting a record that disagrees, and keeps the history
// in the profile's files. Pages read its state and the verified views; nothing throws out of it:
// a refusal names its reason (RsgRefusal, RsgRefreshRefusal) and changes nothing, storage failures
// become flags.
//
// Main thread only. `changed` is emitted once per operation that changed anything.
//
// The files are read and written on the ledger's writer thread. A profile of a full season holds
// megabytes of records: reading them takes seconds, so `switchMember` only starts the load, and
// until its result comes back through the scheduler the ledger is `loading()`: it writes nothing,
// and the reports it accepts meanwhile (and the connection calls between them) are kept in their
// order and applied, at the times they arrived, once the history is there. They are never
// dropped: a switch to another profile, or the ledger's end, waits for a load that calls are kept
// for and applies them first, so they reach the profile they were accepted for.
//
// "rsg-rounds.json" repeats the records of the state file for an earlier release. It is rewritten
// only when a load of both files would no longer give the ledger's records: when a record it holds
// changes (a final serial merged), when a record the ledger drops is not one a load would drop
// too (records out of settlement order, the byte cap), when it is missing or in the older form,
// and when a load finds it disagreeing. Spins appended in settlement order, and the trims of the
// oldest at the record cap, leave it as it is: a load merges it with the state file and trims to
// the same records.
class RsgRoundStore final {
 public:
  static constexpr std::size_t kMaxRecords = 50'000;
  static constexpr std::size_t kMaxUnresolved = 10'000;
  static constexpr std::size_t kMaxFileBytes = RsgRoundFiles::kMaxFileBytes;
  // A report is bounded before decoding (compact JSON bytes) and after (records).
  static constexpr std::size_t kMaxMessageBytes = platform::web::reader::rsgRounds::kMaxMessageBytes;
  static constexpr std::size_t kMaxPacketRecords = platform::web::reader::rsgRounds::kMaxPacketRecords;
  // How far a settlement may lie after the time of the report that carries it. A report's own
  // time is held to the reader clock rule (platform::web::reader::kClockSkewMs).
  static constexpr std::int64_t kSettleToleranceMs = SlotLedgerClock::kFutureToleranceMs;
  // Another frame may take over, and the hooked state ends, after this much silence.
  static constexpr std::int64_t kConnectionTimeoutMs = 4'000;
  // A journalled spin that names neither serial nor start holds every record of its game started
  // up to this long after it was journalled.
  static constexpr std::int64_t kUnlinkedMarginMs = 6'000;
  static constexpr std::int64_t kThirtyDaysMs = 2'592'000'000;
  static constexpr std::string_view kStateFile = "rsg-state-v1.json";
  static constexpr std::string_view kRecordsFile = "rsg-rounds.json";
  static constexpr std::string_view kLegacyFile = "thor2-rounds.json";

  // `policy` recognises the game frames; `dataFolder` is the absolute path that holds each
  // profile's "members/<profileKey>/" directory. Both outlive the store. The outcome of a save
  // made in the background comes back through `scheduler`.
  RsgRoundStore(const RsgSourcePolicy& policy, platform::Clock& clock, platform::Scheduler& scheduler,
                std::string dataFolder, platform::SystemCalls& calls = platform::SystemCalls::real());
  ~RsgRoundStore();
  RsgRoundStore(const RsgRoundStore&) = delete;
  RsgRoundStore& operator=(const RsgRoundStore&) = delete;

  platform::Signal<> changed;

  // ---- Published state ------------------------------------------------------------------------
  [[nodiscard]] const std::vector<RsgRecordedRound>& records() const { return records_; }
  // "waiting", "observing", "running" or "review".
  [[nodiscard]] const std::string& phase() const { return phase_; }
  [[nodiscard]] bool hooked() const { return hooked_; }
  [[nodiscard]] const std::optional<double>& pendingCost() const { return pendingCost_; }
  [[nodiscard]] bool pendingFreeGame() const { return pendingFreeGame_; }
  [[nodiscard]] const std::optional<std::int64_t>& pendingStartedAt() const { return pendingStartedAt_; }
  [[nodiscard]] const std::optional<std::string>& pendingSerial() const { return pendingSerial_; }
  [[nodiscard]] const std::optional<std::string>& pendingMode() const { return pendingMode_; }
  [[nodiscard]] bool saveFailed() const { return saveFailed_; }
  // The profile's files could not be read (or another process holds them): the history shown is
  // empty for that reason, not because nothing was played.
  [[nodiscard]] bool storageCorrupt() const { return storageCorrupt_; }
  // The profile's files are being read: the history shown is not yet the profile's.
  [[nodiscard]] bool loading() const { return loading_; }
  // Changes whenever `records()` changes, so a reader can keep what it derived from the records
  // until then.
  [[nodiscard]] std::uint64_t recordsRevision() const { return recordsRevision_; }
  // Changes whenever `records()` changes in any way but records appended at the end or dropped
  // from the front, so a reader may extend what it took from the records while it stays the same.
  // `recordsDropped()` counts the records dropped from the front meanwhile.
  [[nodiscard]] std::uint64_t recordsLineage() const { return recordsLineage_; }
  [[nodiscard]] std::size_t recordsDropped() const { return positionBase_; }
  // Changes whenever the review scope of `game` changes (which of its records are verified).
  [[nodiscard]] std::uint64_t reviewScopeChanges(const std::string& game) const;
  [[nodiscard]] const std::optional<std::string>& activeGame() const { return activeGame_; }
  [[nodiscard]] std::int64_t observationEpoch() const { return observationEpoch_; }
  [[nodiscard]] std::size_t unresolvedCount() const { return unresolvedCount_; }
  // When the last report was accepted (wall time, ms).
  [[nodiscard]] const std::optional<std::int64_t>& lastUpdated() const { return lastSeen_; }

  // ---- Operations -----------------------------------------------------------------------------
  // Points the ledger at a profile (nothing or a key of 24 lowercase hex digits) and starts loading
  // its files; `base` replaces the data folder. An open spin is journalled into the previous
  // profile first.
  void switchMember(const std::optional<std::string>& profileKey, const std::optional<std::string>& base);
  // One report of the frame `frameURL` on `origin`: what the session needs of it when accepted
  // (also on the review path, and while the history loads), or why it was refused, which changes
  // nothing.
  RsgIntakeResult receive(const platform::json::Value& body, const std::string& origin,
                          const std::optional<platform::Url>& frameURL, const std::string& expectedNonce);
  // Ends the reader connection; an open spin becomes a held one.
  void resetConnection();
  // Whether the reader may be refreshed now, or why not, handed to `done`; a held spin moves into
  // the journal first. When that needs a save (the held spin, a save that failed or is still in
  // hand), the save runs on the writer and `done` is called when it has ended, with the reports
  // and connection calls that came meanwhile kept and applied after it; otherwise at once.
  void prepareReaderRefresh(std::function<void(RsgRefreshPreparation)> done);
  // A save the ledger waits for is in hand: the one of a held spin moving into the journal (at a
  // refresh or a change of game), or the one a refresh asked for.
  [[nodiscard]] bool savingJournal() const { return awaitedSave_.has_value(); }
  // The one-second watchdog: a hooked reader silent for more than 4 seconds is unhooked.
  void refreshClock();
  // Waits for the load and the saves running in the background and takes their results now. The
  // ledger does it itself before every save whose result it needs.
  void flushSaves();
  // Takes a load in hand with the calls kept for it, then waits until `deadline` for the writer to
  // finish every save it was handed; false when it had not by then (a disk that does not answer).
  // For the application's end: nothing accepted is left in memory only.
  [[nodiscard]] bool finishWrites(std::chrono::steady_clock::time_point deadline);

  // ---- Queries --------------------------------------------------------------------------------
  // The game of the held spin while one is held.
  [[nodiscard]] std::optional<std::string> reviewGame() const;
  [[nodiscard]] int incompleteCount(const std::optional<std::string>& game) const;
  [[nodiscard]] bool historyNeedsReview(const std::optional<std::string>& game) const;
  [[nodiscard]] std::set<std::string> reviewRecordIDs() const;
  // Whether one record of `records()` lies inside its game's review scope; the same rule as
  // `reviewRecordIDs()` for a page that shows only a few records of a long history.
  [[nodiscard]] bool recordNeedsReview(const RsgRecordedRound& record) const;
  // The same question for many records of one game, its review scope looked up once; valid until
  // the ledger changes.
  [[nodiscard]] std::function<bool(const RsgRecordedRound&)> reviewCheck(const std::string& game) const;
  [[nodiscard]] std::vector<RsgRecordedRound> verifiedRecords(const std::string& game) const;
  [[nodiscard]] std::vector<RsgRecordedRound> recent30() const;
  [[nodiscard]] std::vector<RsgRecordedRound> recent30(const std::optional<std::string>& game) const;
  // The view the dock rebuilds every second, in ledger order: pointers into `records()` held in a
  // memo, valid until the next operation of the ledger.
  [[nodiscard]] std::span<const RsgRecordedRound* const> verifiedRecent30(const std::string& game) const;
  [[nodiscard]] std::string statusText() const;

 private:
  friend class RsgRoundStoreTestAccess;

  // The status while the history is read, from the reports kept for it.
  [[nodiscard]] std::string loadingStatusText() const;

  // What of one game's history is in review.
  struct ReviewScope {
    std::int64_t cutoff = 0;
    bool hasUnlinked = false;
    std::unordered_set<std::string> serials;
    std::unordered_set<std::int64_t> starts;

    // Asked for every record of a 50,000-record ledger, whose scope is nearly always empty: an
    // empty set is not asked, which would hash the serial first.
    [[nodiscard]] bool holds(const RsgRecordedRound& record) const {
      return (hasUnlinked && cutoff >= record.startedAt) || (!serials.empty() && serials.contains(record.serial)) ||
             (!starts.empty() && starts.contains(record.startedAt));
    }
    friend bool operator==(const ReviewScope&, const ReviewScope&) = default;
  };

  // Acceptance.
  [[nodiscard]] std::variant<RsgRoundPacket, RsgRefusal> accept(const platform::json::Value& body,
                                                                const std::string& origin,
                                                                const std::optional<platform::Url>& frameURL,
                                                                const std::string& expectedNonce,
                                                                std::int64_t now) const;
  // Everything an accepted report changes, as of `now`. `releaseTried`: the report already waited
  // for the release of the held spin it asked for, which it does not ask for again.
  void take(const RsgRoundPacket& packet, std::int64_t now, bool releaseTried = false);
  void takeNormalPath(const RsgRoundPacket& packet, const std::vector<const RsgRecordedRound*>& fresh);
  void takeReviewPath(const RsgRoundPacket& packet, const std::vector<const RsgRecordedRound*>& conflicts);
  // Journals a conflicting record; true when a save is due.
  void journalConflict(const RsgRoundPacket& packet, const RsgRecordedRound& record);
  [[nodiscard]] bool matchesUnresolved(const RsgRecordedRound& record) const;
  void restartObservation();
  void clearPending();
  // Moves the held entry into the journal without the profile's files, which have nothing to
  // save; false when it cannot move. With the files the move waits for its save (awaitSave).
  bool releaseHeld();

  // Records.
  void appendRecord(RsgRecordedRound record);
  void rebuildIndex();
  void trimToCap();

  // The order of a loaded history: settlement time, then id as plain text.
  [[nodiscard]] static bool precedesInLoadOrder(const RsgRecordedRound& left, const RsgRecordedRound& right);

  // What the verified views of one game start from: the scope, the newest record in it, and the
  // ledger positions of the verified records with whether they are in settlement order.
  struct GameViews {
    ReviewScope scope;
    std::optional<std::size_t> newestHit{};
    std::deque<std::size_t> verified{};
    bool bySettlement = true;
  };
  [[nodiscard]] static ReviewScope buildReviewScope(const std::string& game,
                                                    const std::optional<RsgIncompleteRound>& pending,
                                                    const std::vector<RsgIncompleteRound>& unresolved,
                                                    const std::set<std::string>& reviewAllGames);
  // Extend what was taken from the records before position `from` (`base` is the position of
  // `records[0]`) with the records after it.
  static void scanReviewHits(const std::vector<RsgRecordedRound>& records, std::size_t base, std::size_t from,
                             const std::string& game, const ReviewScope& scope, std::optional<std::size_t>& newestHit);
  static void scanVerified(const std::vector<RsgRecordedRound>& records, std::size_t base, std::size_t from,
                           const std::string& game, const ReviewScope& scope, std::deque<std::size_t>& positions,
                           bool& bySettlement);
  // Takes over views built by the load, as of the current records and journal.
  void adoptViews(const std::string& game, GameViews&& views);

  // Files. What a load read, built on the writer and taken over on the main thread.
  struct LoadedLedger {
    std::uint64_t generation = 0;
    std::vector<RsgRecordedRound> records;
    std::unordered_map<std::string, std::size_t> positions;
    std::optional<RsgIncompleteRound> pending;
    std::vector<RsgIncompleteRound> unresolved;
    std::set<std::string> reviewAllGames;
    bool unreadable = false;
    bool recordsFileStale = false;
    // The record file disagrees with the state file in a way a load does not repair.
    bool saveNow = false;
    // Per supported game. A ledger at its cap holds 50,000 records and thousands of journal
    // entries: the first look at its verified views would scan them all on the main thread.
    std::map<std::string, GameViews> views{};
  };
  // What was read from the files so far, while the load goes through them.
  struct LoadProgress {
    bool stateLoaded = false;
    std::optional<std::vector<RsgRecordedRound>> compatibilityCopy;
    // Records only the legacy file held.
    std::unordered_set<std::string> legacyOnly;
  };
  // A call that arrived while the profile was loading, kept to be applied after it.
  struct DeferredCall {
    enum class Kind { report, reset, clock, refresh };
    Kind kind = Kind::report;
    std::optional<RsgRoundPacket> packet{};
    std::int64_t at = 0;
    bool releaseTried = false;
    std::function<void(RsgRefreshPreparation)> refresh{};
  };
  // The fields of the reader connection, as a kept call finds them.
  struct ReaderConnection {
    std::optional<std::string> frameID;
    std::optional<std::int64_t> lastSeen;
    std::int64_t lastPacketAt = 0;
    std::optional<std::string> activeGame;
    bool hooked = false;
  };
  // A save whose end decides what the ledger does next. Its writes take the ledger as it is when
  // it starts; reports and connection calls wait, so that nothing changes the ledger before the
  // save's end is known, and are then taken from the connection as it stood.
  struct AwaitedSave {
    std::uint64_t number = 0;
    // The save moves the held entry into the journal; memory follows once it is written.
    bool releases = false;
    std::function<void(RsgRefreshPreparation)> refresh{};
    ReaderConnection connection{};
  };
  void awaitSave(bool releases, std::function<void(RsgRefreshPreparation)> refresh);
  // Keeps a report to be taken after the load or the awaited save.
  void keep(RsgRoundPacket packet, std::int64_t now, bool releaseTried);
  void finishAwaitedSave(bool ok);
  // Applies the kept calls in their order, from the connection as it stands; a call that starts
  // another awaited save keeps the rest waiting for it.
  void replayKept();
  void resetForSwitch();
  [[nodiscard]] static LoadedLedger readProfile(RsgRoundFiles& files, std::int64_t now);
  // Reads one file; false when it is unreadable, which stops the load.
  [[nodiscard]] static bool readProfileFile(RsgRoundFiles& files, std::string_view name, std::int64_t now,
                                            LoadedLedger& ledger, LoadProgress& progress);
  [[nodiscard]] static bool acceptDocument(const RsgHistoryFile& document, std::int64_t now);
  [[nodiscard]] static bool mergeLoaded(LoadedLedger& ledger, const std::vector<RsgRecordedRound>& records,
                                        std::int64_t now, std::unordered_set<std::string>* added);
  void applyFinishedLoad();
  void replayDeferred();
  // Waits for a load that calls are kept for and takes it with them, as its notice would have.
  void finishLoad();
  // The connection fields of `resetConnection()` alone.
  void dropConnection();
  void markUnreadable();
  void markCompatibilityDirty() {
    compatibilityDirty_ = true;
    ++compatibilityGeneration_;
  }

  // Saving. The writer keeps its own copy of the records and of the journal list, brought up to
  // date by the changes made since the previous save: a settled spin hands it one record instead
  // of a copy of the whole history.
  struct LedgerChange {
    enum class Kind { appendRecord, dropOldestRecords, replaceRecord, appendEntry, dropNewestEntry };
    Kind kind = Kind::appendRecord;
    // The index of the record replaced, or how many of the oldest records are dropped.
    std::size_t index = 0;
    std::optional<RsgRecordedRound> record{};
    std::optional<RsgIncompleteRound> entry{};
  };
  // Only the writer's jobs touch it; each profile gets its own, filled by its load.
  struct WriterLedger {
    std::vector<RsgRecordedRound> records;
    std::vector<RsgIncompleteRound> unresolved;
    void apply(LedgerChange&& change);
  };
  // One background save, taken on the main thread.
  struct SaveJob {
    std::uint64_t number = 0;
    std::vector<LedgerChange> changes;
    std::optional<RsgIncompleteRound> pending;
    std::set<std::string> reviewAllGames;
    bool writeRecords = false;
    std::uint64_t compatibilityGeneration = 0;
  };
  // What one save writes.
  struct SaveContent {
    const std::vector<RsgRecordedRound>& records;
    const std::optional<RsgIncompleteRound>& pending;
    const std::vector<RsgIncompleteRound>& unresolved;
    const std::set<std::string>& reviewAllGames;
    bool writeRecords = false;
    std::uint64_t compatibilityGeneration = 0;
  };
  struct SaveOutcome {
    std::uint64_t profileGeneration = 0;
    std::uint64_t number = 0;
    bool stateWritten = false;
    bool recordsDue = false;
    bool recordsWritten = false;
    std::uint64_t compatibilityGeneration = 0;
    // The oldest records left out so that the document fits the byte cap, oldest first.
    std::vector<std::string> droppedIds{};
    [[nodiscard]] bool ok() const { return stateWritten && (!recordsDue || recordsWritten); }
  };
  // Queues a change of `records_` or `unresolved_` for the writer's copy, while the profile has one.
  void noteChange(LedgerChange change);
  [[nodiscard]] static SaveOutcome writeFiles(RsgRoundFiles& files, const SaveContent& content);
  void applyOutcome(const SaveOutcome& outcome);
  void applyFinishedSaves();
  // A save whose result nobody waits for: the files are written on the writer's thread, in
  // submission order, and the flags follow when it is done.
  void saveInBackground();
  // Hands `job` to the writer; the save's number.
  std::uint64_t submitSave(SaveJob job);

  // Review.
  [[nodiscard]] const ReviewScope& reviewScope(const std::string& game) const;
  // Something the scopes depend on changed: the cached scopes are rebuilt on next use.
  void journalChanged() { ++journalRevision_; }
  // The time of the call being applied: a deferred call keeps the time it arrived.
  [[nodiscard]] std::int64_t now() const { return replayNow_ ? *replayNow_ : clock_.nowMs(); }
  // The history changed: the cached verified views are rebuilt on next use.
  void recordsChanged() {
    ++recordsRevision_;
    ++recordsLineage_;
  }
  // Records were appended or the oldest dropped, and nothing else changed.
  void recordsExtended() { ++recordsRevision_; }

  const RsgSourcePolicy& policy_;
  platform::Clock& clock_;
  std::string dataFolder_;
  platform::SystemCalls& calls_;
  // The current profile's files; none without storage. Each profile gets its own, which the
  // writer's jobs for that profile hold, so a job never writes into another profile's folder.
  std::shared_ptr<RsgRoundFiles> files_;
  // The writer's copy of the profile's records and journal list, and the changes it has not seen.
  std::shared_ptr<WriterLedger> writerLedger_;
  std::vector<LedgerChange> unsaved_;
  platform::ChangeBatch changes_{changed};

  std::vector<RsgRecordedRound> records_;
  // id -> position; a record's index in records_ is its position minus positionBase_.
  std::unordered_map<std::string, std::size_t> positions_;
  std::size_t positionBase_ = 0;
  std::string phase_ = "waiting";
  bool hooked_ = false;
  std::optional<double> pendingCost_;
  bool pendingFreeGame_ = false;
  std::optional<std::int64_t> pendingStartedAt_;
  std::optional<std::string> pendingSerial_;
  std::optional<std::string> pendingMode_;
  bool saveFailed_ = false;
  std::optional<std::string> activeGame_;
  std::int64_t observationEpoch_ = 0;
  std::optional<std::string> frameID_;
  std::optional<std::int64_t> lastSeen_;
  std::int64_t lastPacketAt_ = 0;
  bool reviewLatched_ = false;
  std::optional<RsgIncompleteRound> journalPending_;
  std::vector<RsgIncompleteRound> unresolved_;
  std::set<std::string> reviewAllGames_;
  std::size_t unresolvedCount_ = 0;
  bool compatibilityDirty_ = false;
  // `records_` is in load order, so a trim at the cap drops what a load would drop.
  bool recordsInLoadOrder_ = true;
  bool storageCorrupt_ = false;
  bool loading_ = false;
  std::optional<AwaitedSave> awaitedSave_;
  // The number of the last save handed to the writer, and how many of this profile's are not back.
  std::uint64_t saves_ = 0;
  std::size_t savesInHand_ = 0;
  std::vector<DeferredCall> deferred_;
  std::optional<std::int64_t> replayNow_;

  std::uint64_t journalRevision_ = 1;  // a cached scope of revision 0 is never current
  struct CachedScope {
    std::uint64_t revision = 0;
    ReviewScope scope;
    std::uint64_t changes = 0;  // how often a rebuilt scope differed from the one before
  };
  mutable std::unordered_map<std::string, CachedScope> scopes_;
  // Per game, for `historyNeedsReview`: the newest position of a record its scope holds among
  // those up to `scannedTo`, for one scope and one lineage of the records.
  struct ReviewHits {
    std::uint64_t scopeChanges = 0;
    std::uint64_t recordsLineage = 0;  // 0: never current
    std::size_t scannedTo = 0;
    std::optional<std::size_t> newestHit{};
  };
  mutable std::unordered_map<std::string, ReviewHits> reviewHits_;
  std::uint64_t recordsRevision_ = 1;
  std::uint64_t recordsLineage_ = 1;
  // Per game: its verified records in ledger order, and the last 30-day view cut from them. Kept
  // and extended by the records appended since: a spin adds one record to 50,000, and the dock
  // asks every second.
  struct CachedVerified {
    std::uint64_t recordsRevision = 0;
    std::uint64_t recordsLineage = 0;  // 0: never built
    std::uint64_t scopeChanges = 0;
    // Ledger positions (counting dropped records) of the game's verified records, and how far the
    // records were looked at.
    std::deque<std::size_t> positions;
    std::size_t scannedTo = 0;
    std::vector<const RsgRecordedRound*> verified;
    bool bySettlement = true;  // `verified` is in ascending settlement order
    std::int64_t recentCutoff = 0;
    std::vector<const RsgRecordedRound*> recent;
  };
  mutable std::unordered_map<std::string, CachedVerified> verified_;

  platform::Scheduler& scheduler_;
  std::uint64_t compatibilityGeneration_ = 0;
  std::mutex finishedMutex_;
  std::deque<SaveOutcome> finished_;          // filled by the writer, emptied on the main thread
  std::optional<LoadedLedger> finishedLoad_;  // likewise
  // Raised by every switch; the results of the writer's jobs name the one they belong to.
  std::uint64_t profileGeneration_ = 0;
  // The same, for the writer: a load already superseded is not read at all.
  std::atomic<std::uint64_t> wantedLoad_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // Declared last, so destroyed first: it finishes its jobs while the files and the outcome queue
  // still exist.
  SlotLedgerWriter writer_;
};

}  // namespace jix::slots
