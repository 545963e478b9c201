#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/app_config.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"
#include "slots/store/companion_plan.hpp"
#include "slots/store/game_companion_intake.hpp"
#include "slots/store/slot_ledger_files.hpp"
#include "slots/store/slot_ledger_intake.hpp"
#include "slots/store/slot_ledger_journal.hpp"
#include "slots/store/slot_ledger_packet.hpp"
#include "slots/store/slot_ledger_writer.hpp"

namespace jix::slots {

// The slot companion ledger: the validated record of play of the supported slot games as the slot
// reader reports it. It checks each reader message, publishes the reader's live view, records
// each settled spin once, holds every round it could not settle cleanly in a journal for the
// user's review, and keeps both in the current profile's two files. One instance lives on the
// main thread for the life of the session; it reads time only from the injected clock and files
// only through the profile folder, whose lock it holds while the profile is loaded. Nothing
// throws out of it: a refused message is answered with its reason (GameCompanionIntakeResult) and
// changes nothing, storage failures become `saveFailed`.
//
// Its parts: the message check (SlotLedgerIntake), the file layouts and their acceptance with the
// locked folder (slot_ledger_files), the journal entry and review scope (slot_ledger_journal) and
// the reminder plans (companion_plan). The store decides what each accepted packet changes.
//
// The files are written on the ledger's writer thread: a settled spin saves a megabyte with two
// fsyncs, which would cost the main loop tens of milliseconds per spin. The store hands the writer
// what it cannot change under it (a copy of the records, the journal's texts as they are shared)
// and the writer encodes and writes; saves that queue up behind a slow disk are folded into the
// newest, and the outcome comes back through the scheduler to set `saveFailed`. A save whose
// outcome decides what happens next (the release of a held round) waits for the writer and writes
// on the main thread, and a profile switch or the store's end finishes the pending write before
// the folder's lock goes.
//
// The profile's files are read on the writer too: decoding two megabytes of records and held
// rounds, and indexing them, would hold the main loop for tens of milliseconds each time a profile
// opens. Until the result comes back through the scheduler the ledger is `loading()`: it shows no
// records, writes nothing, and the reader packets it accepts meanwhile (with the connection's end
// and the once-a-second checks between them) are kept in their order and applied, each at the
// time it arrived, once the history is there. They are kept rather than dropped because the
// reader re-sends only its latest records: a spin settled during the load would never be
// reported again. For the same reason a switch to another profile, or the store's end, waits for
// a load that calls are kept for and applies them first, in the profile they were accepted for.
//
// The review answers (the review scope of a game, whether its history needs review, its verified
// records) are asked for at every dock tick and every reader message, and each is a pass over the
// 5,000 held rounds or the records. The store keeps them until what they derive from changes: the
// records (through the three calls that change them), the held rounds (their list stamps every
// change) or the held round and the games held as a whole (compared at each question).
class GameCompanionStore {
 public:
  using Profile = SlotLedgerProfile;
  using ReviewScope = SlotReviewScope;

  static constexpr std::size_t kMaxRecords = SlotLedgerAcceptance::kMaxRecords;
  static constexpr std::size_t kMaxUnresolved = SlotLedgerAcceptance::kMaxUnresolved;

  // `dataFolder` is the absolute data folder under which profiles keep their files; `origins`
  // the configured https origin of each supported game. With `storageURL` (the location of a
  // `rounds.json`) or `persist` (the data folder's own `rounds.json`) the store starts loading
  // that ledger at once; the session passes neither and points the store at a profile later.
  // The loaded ledger and the outcome of a save made in the background come back through
  // `scheduler`.
  GameCompanionStore(platform::Clock& clock, platform::Scheduler& scheduler, std::string dataFolder,
                     std::map<std::string, std::string> origins,
                     std::optional<std::filesystem::path> storageURL = std::nullopt, bool persist = false,
                     platform::SystemCalls& calls = platform::SystemCalls::real());
  ~GameCompanionStore();

  GameCompanionStore(const GameCompanionStore&) = delete;
  GameCompanionStore& operator=(const GameCompanionStore&) = delete;

  // Emitted once after each operation that changed what the store publishes.
  platform::Signal<> changed;

  // The supported games with the empty origin of the constant table.
  [[nodiscard]] static const std::map<std::string, Profile>& profiles() { return slotLedgerProfiles(); }
  // The configured origin of each game: the two ATG games share one site, the third has its own.
  [[nodiscard]] static std::map<std::string, std::string> originsFrom(const platform::SiteConfig& sites);

  // ---- Reader messages ----------------------------------------------------------------------

  // Checks one reader message and merges it. The answer is what was taken, or why the message was
  // refused, which changes nothing.
  GameCompanionIntakeResult receive(const platform::json::Value& body, std::string_view origin,
                                    std::string_view expectedNonce);
  // The reader connection ended: an open round is held as interrupted and the live view cleared.
  void disconnect();
  // Moves a held round to the unresolved list before the reader restarts; false refuses the
  // restart and changes nothing (or undoes the move when it could not be saved).
  bool prepareReaderRefresh();
  // The companion dock's once-a-second check: a reader silent for 4 seconds is "stale".
  void refreshStaleness();

  // ---- Storage ------------------------------------------------------------------------------

  // Points the store at the profile's files under `base` (the data folder when none) and starts
  // loading them; a missing or malformed key leaves it without files.
  void switchMember(const std::optional<std::string>& profileKey, const std::optional<std::filesystem::path>& base);
  // Writes the ledger now, after the saves still in flight; true on success or without storage.
  bool save();
  // Waits for the load and the saves running in the background and takes their results now
  // (notifying when they changed what the store publishes).
  void flushSaves();
  // Takes a load in hand with the calls kept for it, then waits until `deadline` for the writer to
  // finish the saves it was handed; false when it had not by then (a disk that does not answer).
  // For the application's end: nothing accepted is left in memory only.
  [[nodiscard]] bool finishWrites(std::chrono::steady_clock::time_point deadline);
  [[nodiscard]] bool storesNothing() const { return !storageURL_ && !persist_; }
  [[nodiscard]] bool hasStorage() const { return location_.has_value(); }
  [[nodiscard]] bool storageCorrupt() const { return storageCorrupt_; }
  [[nodiscard]] bool compatibilityDirty() const { return compatibilityDirty_; }
  // The profile's files are being read: the records and the journal shown are not yet the
  // profile's.
  [[nodiscard]] bool loading() const { return loading_; }

  // ---- Published state ----------------------------------------------------------------------

  [[nodiscard]] const std::string& state() const { return state_; }
  [[nodiscard]] const std::optional<std::string>& game() const { return game_; }
  [[nodiscard]] const std::optional<ReaderCurrent>& current() const { return current_; }
  [[nodiscard]] const std::optional<ReaderPending>& pending() const { return pending_; }
  [[nodiscard]] const ReaderTotals& totals() const { return totals_; }
  [[nodiscard]] const std::vector<ReaderRecord>& records() const { return records_; }
  [[nodiscard]] bool saveFailed() const { return saveFailed_; }
  [[nodiscard]] std::size_t unresolvedCount() const { return unresolvedCount_; }
  [[nodiscard]] CompanionPlan plan() const { return plan_; }

  [[nodiscard]] std::int64_t lastCheckedAt() const { return lastCheckedAt_; }
  [[nodiscard]] const std::optional<std::string>& sourceFrame() const { return sourceFrame_; }
  [[nodiscard]] std::int64_t strategyObservationEpoch() const { return strategyObservationEpoch_; }
  [[nodiscard]] std::int64_t lastReceivedMs() const { return lastReceivedMs_; }
  [[nodiscard]] const std::optional<double>& baselineStake() const { return baselineStake_; }
  [[nodiscard]] std::int64_t planStartedAt() const { return planStartedAt_; }
  [[nodiscard]] const std::optional<std::string>& anchoredRoom() const { return anchoredRoom_; }
  [[nodiscard]] bool reviewLatched() const { return reviewLatched_; }
  [[nodiscard]] const std::optional<SlotIncompleteRound>& journalPending() const { return journalPending_; }
  [[nodiscard]] const std::vector<SlotIncompleteRound>& unresolved() const { return unresolved_.entries(); }
  [[nodiscard]] const std::set<std::string>& reviewAllGames() const { return reviewAllGames_; }

  // The reader is live: a following state, a machine in view and a packet within 4 seconds.
  [[nodiscard]] bool connected() const;

  // ---- Review -------------------------------------------------------------------------------

  [[nodiscard]] std::optional<std::string> reviewGame() const;
  [[nodiscard]] std::size_t incompleteCount(const std::optional<std::string>& game) const;
  // The answers below are kept between calls; a reference stays valid until the ledger changes.
  [[nodiscard]] const ReviewScope& reviewScope(const std::string& game) const;
  [[nodiscard]] bool historyNeedsReview(const std::string& game) const;
  [[nodiscard]] std::set<std::string> reviewRecordIDs() const;
  [[nodiscard]] const std::vector<ReaderRecord>& verifiedRecords(const std::string& game,
                                                                 const std::optional<std::string>& room) const;

  // ---- Reminder plans -----------------------------------------------------------------------

  void selectPlan(CompanionPlan plan);
  [[nodiscard]] std::vector<ReaderRecord> planRows() const;
  [[nodiscard]] std::string reminder() const;
  [[nodiscard]] std::string statusText() const;
  [[nodiscard]] std::string title() const;
  // Two decimals, no grouping, the sign of a negative amount kept ("-0.00").
  [[nodiscard]] static std::string amount(double value);

 private:
  friend class GameCompanionStoreTestAccess;

  // The packet's parts the merge works on (see merge()).
  struct PacketRecords;

  void merge(const ReaderPacket& packet, std::int64_t now);
  [[nodiscard]] bool releaseHeldRound(const ReaderPacket& packet);
  // Moves the held round to the unresolved list and saves; puts it back when the save fails.
  [[nodiscard]] bool moveHeldRoundToUnresolved();
  void restartObservation(std::int64_t at);
  // What a save writes, taken on the main thread; the writer encodes it.
  struct SaveSnapshot {
    std::vector<ReaderRecord> records;
    std::optional<SlotIncompleteRound> pending;
    std::shared_ptr<const SlotUnresolvedList::Texts> unresolvedTexts;
    std::set<std::string> reviewAllGames;
    bool writeRounds = false;
    std::uint64_t roundsGeneration = 0;
    std::uint64_t profileGeneration = 0;
  };
  struct SaveOutcome {
    bool ok = false;
    bool roundsWritten = false;
    std::uint64_t roundsGeneration = 0;
    std::uint64_t profileGeneration = 0;
  };

  [[nodiscard]] SaveSnapshot snapshot() const;
  [[nodiscard]] static SaveOutcome writeFiles(SlotLedgerFolder& folder, const SaveSnapshot& snapshot);
  void applyOutcome(const SaveOutcome& outcome);
  // Takes the outcome the writer left; true when it changed what the store publishes.
  bool applyFinishedSave();
  // flushSaves() for an operation that notifies once at its end.
  bool finishSaves();
  // Hands the current state to the writer; a snapshot still waiting there is replaced.
  void saveInBackground();
  void markRoundsDirty();
  // Starts loading the files at `location` on the writer; without one the ledger keeps no files.
  void configureStorage(std::optional<SlotLedgerFolder::Location> location);
  void markCorrupt();

  // Loading. What a load read, decoded, accepted and indexed on the writer, for the main thread
  // to take over by moving it in.
  struct LoadedLedger {
    std::uint64_t generation = 0;
    bool unreadable = false;
    std::vector<ReaderRecord> records;
    std::unordered_map<std::string, std::int64_t> recordIndex;
    std::optional<SlotIncompleteRound> pending;
    SlotUnresolvedList unresolved;
    std::set<std::string> reviewAllGames;
    // rounds.json does not hold the state file's records: both are written at once.
    bool rewrite = false;
  };
  // A call that arrived while the profile was loading, kept to be applied after it.
  struct DeferredCall {
    enum class Kind { packet, disconnect, staleness };
    Kind kind = Kind::packet;
    std::optional<ReaderPacket> packet{};
    std::int64_t at = 0;
  };
  // Runs on the writer: opens the folder with its lock and reads, decodes and accepts both files.
  [[nodiscard]] static LoadedLedger readProfile(SlotLedgerFolder& folder, const SlotLedgerFolder::Location& location,
                                                std::int64_t now);
  // Takes the load the writer left when it is the current profile's; true when it did.
  bool applyFinishedLoad();
  void replayDeferred();
  // Waits for a load that calls are kept for and takes it with them, as its notice would have;
  // true when it did.
  bool finishLoad();
  // The time of the call being applied: a deferred call keeps the time it arrived.
  [[nodiscard]] std::int64_t now() const { return replayNow_ ? *replayNow_ : clock_.nowMs(); }

  // Records. Every change of `records_` goes through these three, which stamp it.
  void replaceRecords(std::vector<ReaderRecord> records, std::unordered_map<std::string, std::int64_t> index);
  // Inserts `record`, whose id `id` is new, at its place in ledger order.
  void insertRecord(const ReaderRecord& record, std::string id);
  // Drops the earliest settled records beyond the cap.
  void trimRecords();
  [[nodiscard]] static std::unordered_map<std::string, std::int64_t> indexOf(const std::vector<ReaderRecord>& records);
  [[nodiscard]] const ReaderRecord* findRecord(const std::string& id) const;

  // Review answers, kept for one state of the journal and the records.
  struct ReviewAnswers {
    // What they were derived from; no stamp before the first question.
    std::optional<std::uint64_t> unresolvedStamp;
    std::optional<SlotIncompleteRound> heldForReview;
    std::set<std::string> reviewAllGames;
    std::uint64_t recordsRevision = 0;
    // From the journal alone.
    std::map<std::string, ReviewScope> scopes;
    std::map<std::string, std::size_t> unresolvedOfGame;
    // From the journal and the records.
    std::map<std::string, bool> needsReview;
    std::map<std::pair<std::string, std::optional<std::string>>, std::vector<ReaderRecord>> verified;
    std::optional<std::set<std::string>> recordIDs;
  };
  // The kept answers, emptied first of whatever the ledger's changes made stale.
  [[nodiscard]] ReviewAnswers& reviewAnswers() const;
  void resetLiveView();
  // disconnect() without its notice, for operations that notify once at their end.
  void endConnection();
  // refreshStaleness() without its notice; true when the reader became stale.
  bool markStale();
  // The last packet arrived less than 4 seconds ago by our clock and was read less than 4 seconds
  // ago by the reader's.
  [[nodiscard]] bool lastPacketFresh() const;

  platform::Clock& clock_;
  platform::Scheduler& scheduler_;
  std::string dataFolder_;
  std::map<std::string, std::string> origins_;
  std::optional<std::filesystem::path> storageURL_;
  bool persist_ = false;

  std::string state_ = "waiting";
  std::optional<std::string> game_;
  std::optional<ReaderCurrent> current_;
  std::optional<ReaderPending> pending_;
  ReaderTotals totals_;
  std::vector<ReaderRecord> records_;
  std::uint64_t recordsRevision_ = 1;
  // The settle time of each ledger id: with the ledger in order, the record itself is found by a
  // binary search, and the index survives inserts and trims without being rebuilt.
  std::unordered_map<std::string, std::int64_t> recordIndex_;
  bool saveFailed_ = false;
  std::size_t unresolvedCount_ = 0;
  CompanionPlan plan_ = CompanionPlan::record;

  std::int64_t lastCheckedAt_ = 0;
  std::optional<std::string> sourceFrame_;
  std::int64_t strategyObservationEpoch_ = 0;
  std::int64_t lastReceivedMs_ = 0;
  std::optional<double> baselineStake_;
  std::int64_t planStartedAt_ = 0;
  std::optional<std::string> anchoredRoom_;

  std::optional<SlotLedgerFolder::Location> location_;
  SlotLedgerFolder folder_;
  bool storageCorrupt_ = false;
  bool compatibilityDirty_ = false;

  bool reviewLatched_ = false;
  std::optional<SlotIncompleteRound> journalPending_;
  SlotUnresolvedList unresolved_;
  std::set<std::string> reviewAllGames_;

  // Moves whenever rounds.json falls behind, so a write of an older snapshot cannot clear the flag
  // a newer change set.
  std::uint64_t roundsGeneration_ = 0;
  // Moves at each profile switch: an outcome of another profile's save is not this one's.
  std::uint64_t profileGeneration_ = 0;
  std::mutex saveMutex_;
  std::optional<SaveSnapshot> queuedSave_;    // the newest snapshot the writer has not taken yet
  std::optional<SaveOutcome> finishedSave_;   // the writer's latest outcome, not yet applied
  std::optional<LoadedLedger> finishedLoad_;  // likewise, the load
  bool loading_ = false;
  std::vector<DeferredCall> deferred_;
  std::optional<std::int64_t> replayNow_;
  // The profile generation whose load the writer should still read: a load superseded before it
  // started is not read at all.
  std::atomic<std::uint64_t> wantedLoad_ = 0;
  mutable ReviewAnswers answers_;
  platform::ChangeBatch changes_{changed};
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // Last: it finishes its jobs, which use the folder and the members above, before they go.
  SlotLedgerWriter writer_;
};

}  // namespace jix::slots
