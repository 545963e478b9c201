#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "baccarat/model/baccarat_odds.hpp"
#include "baccarat/model/t9_baccarat_result.hpp"
#include "baccarat/model/t9_passive_shoe_tracker.hpp"
#include "baccarat/model/t9_shoe_forecast.hpp"
#include "baccarat/model/t9_shoe_ledger.hpp"
#include "baccarat/model/t9_shoe_math_queue.hpp"
#include "baccarat/model/t9_shoe_projection.hpp"
#include "baccarat/store/baccarat_history_file.hpp"
#include "platform/clock.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"

namespace jix::baccarat {

// The table store's shoes: the ledger of the followed table's shoe and the last one finished, the
// passive trackers of the other tables, the odds computed off the main thread for each and
// locked as forecasts when they come back, the audit files of their ledgers, and the reference
// odds of a full shoe. Main thread; it marks the store's change batch it is given.
class BaccaratShoeAnalysis {
 public:
  // What the analysis reads of the store around it, at the moment it needs it: an answer that
  // comes back from another thread counts only while the store is still connected.
  class Context {
   public:
    virtual ~Context() = default;
    [[nodiscard]] virtual bool connected() const = 0;
    [[nodiscard]] virtual std::optional<std::int64_t> activeTableID() const = 0;
  };

  static constexpr std::size_t kMaxTrackers = 64;

  // Audit files go to the profile directory of `files`, for the T9 production `origin`, through
  // `calls`.
  BaccaratShoeAnalysis(platform::Clock& clock, platform::Scheduler& scheduler, platform::ChangeBatch& changes,
                       const Context& context, const BaccaratHistoryFile& files, std::string origin,
                       platform::SystemCalls& calls);
  BaccaratShoeAnalysis(const BaccaratShoeAnalysis&) = delete;
  BaccaratShoeAnalysis& operator=(const BaccaratShoeAnalysis&) = delete;

  [[nodiscard]] const std::optional<BaccaratOdds>& referenceOdds() const { return referenceOdds_; }
  [[nodiscard]] const std::optional<T9ShoeLedger>& shoe() const { return shoe_; }
  [[nodiscard]] const std::optional<T9ShoeLedger>& completedShoe() const { return completedShoe_; }
  [[nodiscard]] const std::map<std::int64_t, T9PassiveShoeTracker>& trackers() const { return trackers_; }
  // A forecast is shown only once the audit file holds it: the ledger of `tableID` still owes a
  // write that met a busy lock.
  [[nodiscard]] bool auditPending(std::int64_t tableID) const;

  // ---- The followed table's shoe --------------------------------------------------------------

  // Takes a shoe projection of the followed table: a new generation or table starts a new ledger
  // (keeping the old one as the completed shoe when it ended cleanly in an observed shuffle).
  // False when the ledger refuses the projection; a ledger started here stays.
  bool follow(std::int64_t tableID, const T9ShoeProjection& projection, const std::string& roundID, std::int64_t status,
              std::int64_t at);
  // The followed ledger stops forecasting, for `reason`.
  void blockFollowed(const std::string& reason);
  // Writes the followed ledger's audit file; a failed write blocks it, so that no forecast is
  // locked that the file does not hold.
  void auditFollowed();
  // Starts the odds of the followed shoe's open round when it is complete and nothing for that
  // input is computed yet.
  void updateFollowed();
  // Drops the followed ledger and its computation; the completed shoe stays.
  void forgetFollowed();
  void forgetCompleted();

  // ---- The other tables' shoes ----------------------------------------------------------------

  // Feeds one public road of another table to its passive tracker (at most kMaxTrackers).
  void track(std::int64_t tableID, const std::string& roundID, std::int64_t status,
             const std::vector<std::string>& road, const std::optional<T9BaccaratResult>& result, std::int64_t at);
  // The table became the followed one: its tracker and computation go.
  void stopTracking(std::int64_t tableID);
  void clearTracking();

  // ---- Reference odds -------------------------------------------------------------------------

  // Computes the odds of a full eight-deck shoe once.
  void prepareReference();

 private:
  // What became of one write of a shoe audit file.
  enum class AuditWrite : std::uint8_t {
    done,   // written, or nothing to keep yet (no profile, no anchor, not auditable before row 0)
    later,  // another writer held the lock for a moment: write again with the next message
    failed  // a real storage failure
  };
  // What a written ledger does with the merged forecasts: a live ledger takes them, so that those
  // only the file held return to memory; a closed shoe keeps its own.
  enum class MergedForecasts : std::uint8_t { adopt, ignore };
  AuditWrite writeAudit(T9ShoeLedger& ledger, MergedForecasts merged);
  // Writes the followed shoe's closed ledger again after a busy lock.
  void retryCompletedAudit();
  void auditTracked(std::int64_t tableID);
  // Writes the tracker's closed shoe when it closed with this message or still owes a write.
  void auditTrackedCompletion(std::int64_t tableID, bool newlyCompleted);
  void updateTracked(std::int64_t tableID);
  void cancelFollowedTask();

  platform::Clock& clock_;
  platform::Scheduler& scheduler_;
  platform::ChangeBatch& changes_;
  const Context& context_;
  const BaccaratHistoryFile& files_;
  std::string origin_;
  platform::SystemCalls& calls_;

  std::optional<BaccaratOdds> referenceOdds_;
  bool loadingReference_ = false;
  std::optional<T9ShoeLedger> shoe_;
  std::optional<T9ShoeLedger> completedShoe_;
  std::map<std::int64_t, T9PassiveShoeTracker> trackers_;
  // Audit writes that met a busy lock and are tried again with the next accepted message.
  bool followedAuditPending_ = false;
  bool completedAuditPending_ = false;
  std::set<std::int64_t> trackerAuditPending_;
  std::set<std::int64_t> trackerCompletedAuditPending_;

  // Odds computations in flight: the key of the last one started and the request generation
  // that its answer must still carry when it comes back.
  std::map<std::int64_t, std::uint64_t> trackerTasks_;
  std::map<std::int64_t, std::string> trackerKeys_;
  std::optional<std::string> followedKey_;
  std::optional<std::uint64_t> followedTask_;
  std::uint64_t nextTask_ = 0;

  // Last: destroyed first, so that no computation outlives the state it would write to.
  T9ShoeMathQueue followedMath_;
  T9ShoeMathQueue trackerMath_;
  std::unique_ptr<T9ShoeMathQueue> referenceMath_;
};

}  // namespace jix::baccarat
