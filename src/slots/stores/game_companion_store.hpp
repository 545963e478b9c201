#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/app_config.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"
#include "platform/observable.hpp"
#include "slots/stores/game_companion_plan.hpp"
#include "slots/stores/slot_ledger_files.hpp"
#include "slots/stores/slot_ledger_intake.hpp"
#include "slots/stores/slot_ledger_journal.hpp"
#include "slots/stores/slot_ledger_packet.hpp"

namespace jix::slots {

// The slot companion ledger: the validated record of play of the supported slot games as the slot
// reader reports it. It checks each reader message, publishes the reader's live view, records
// each settled spin once, holds every round it could not settle cleanly in a journal for the
// user's review, and keeps both in the current profile's two files. One instance lives on the
// main thread for the life of the session; it reads time only from the injected clock and files
// only through the profile folder, whose lock it holds while the profile is loaded. Nothing
// throws out of it: refusals return false and change nothing, storage failures become
// `saveFailed`.
//
// Its parts: the message check (SlotLedgerIntake), the file layouts and their acceptance with the
// locked folder (slot_ledger_files), the journal entry and review scope (slot_ledger_journal) and
// the reminder plans (game_companion_plan). The store decides what each accepted packet changes.
class GameCompanionStore {
 public:
  using Profile = SlotLedgerProfile;
  using ReviewScope = SlotReviewScope;

  static constexpr std::size_t kMaxRecords = SlotLedgerAcceptance::kMaxRecords;
  static constexpr std::size_t kMaxUnresolved = SlotLedgerAcceptance::kMaxUnresolved;

  // `dataFolder` is the absolute data folder under which profiles keep their files; `origins`
  // the configured https origin of each supported game. With `storageURL` (the location of a
  // `rounds.json`) or `persist` (the data folder's own `rounds.json`) the store loads that ledger
  // at once; the session passes neither and points the store at a profile later.
  GameCompanionStore(platform::Clock& clock, std::string dataFolder, std::map<std::string, std::string> origins,
                     std::optional<std::filesystem::path> storageURL = std::nullopt, bool persist = false,
                     platform::SystemCalls& calls = platform::SystemCalls::real());

  GameCompanionStore(const GameCompanionStore&) = delete;
  GameCompanionStore& operator=(const GameCompanionStore&) = delete;

  // Emitted once after each operation that changed what the store publishes.
  platform::Signal<> changed;

  // The supported games with the empty origin of the constant table.
  [[nodiscard]] static const std::map<std::string, Profile>& profiles() { return slotLedgerProfiles(); }
  // The configured origin of each game: the two ATG games share one site, the third has its own.
  [[nodiscard]] static std::map<std::string, std::string> originsFrom(const platform::SiteConfig& sites);

  // ---- Reader messages ----------------------------------------------------------------------

  // Checks one reader message and merges it; false when refused, which changes nothing.
  bool receive(const platform::json::Value& body, std::string_view origin, std::string_view expectedNonce);
  // The reader connection ended: an open round is held as interrupted and the live view cleared.
  void disconnect();
  // Moves a held round to the unresolved list before the reader restarts; false refuses the
  // restart and changes nothing (or undoes the move when it could not be saved).
  bool prepareReaderRefresh();
  // The companion dock's once-a-second check: a reader silent for 4 seconds is "stale".
  void refreshStaleness();

  // ---- Storage ------------------------------------------------------------------------------

  // Points the store at the profile's files under `base` (the data folder when none) and loads
  // them; a missing or malformed key leaves it without files.
  void switchMember(const std::optional<std::string>& profileKey, const std::optional<std::filesystem::path>& base);
  // Writes the ledger; true on success or without storage.
  bool save();
  [[nodiscard]] bool storesNothing() const { return !storageURL_ && !persist_; }
  [[nodiscard]] bool hasStorage() const { return location_.has_value(); }
  [[nodiscard]] bool storageCorrupt() const { return storageCorrupt_; }
  [[nodiscard]] bool compatibilityDirty() const { return compatibilityDirty_; }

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
  [[nodiscard]] ReviewScope reviewScope(const std::string& game) const;
  [[nodiscard]] bool historyNeedsReview(const std::string& game) const;
  [[nodiscard]] std::set<std::string> reviewRecordIDs() const;
  [[nodiscard]] std::vector<ReaderRecord> verifiedRecords(const std::string& game,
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
  // The packet's parts the merge works on (see merge()).
  struct PacketRecords;

  void merge(const ReaderPacket& packet, std::int64_t now);
  [[nodiscard]] bool releaseHeldRound(const ReaderPacket& packet);
  // Moves the held round to the unresolved list and saves; puts it back when the save fails.
  [[nodiscard]] bool moveHeldRoundToUnresolved();
  void restartObservation(std::int64_t at);
  void configureStorage(std::optional<SlotLedgerFolder::Location> location);
  void markCorrupt();
  void rebuildIndex();
  [[nodiscard]] const ReaderRecord* findRecord(const std::string& id) const;
  // Inserts `record`, whose id `id` is new, at its place in ledger order.
  void insertRecord(const ReaderRecord& record, std::string id);
  void resetLiveView();
  // disconnect() without its notice, for operations that notify once at their end.
  void endConnection();
  // The last packet arrived less than 4 seconds ago by our clock and was read less than 4 seconds
  // ago by the reader's.
  [[nodiscard]] bool lastPacketFresh() const;

  platform::Clock& clock_;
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
};

}  // namespace jix::slots
