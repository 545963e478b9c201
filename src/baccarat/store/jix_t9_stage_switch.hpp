#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>

#include "baccarat/store/jix_t9_moment.hpp"
#include "baccarat/store/jix_t9_stage_approval.hpp"
#include "baccarat/store/jix_t9_stage_context.hpp"

namespace jix::baccarat {

// The latest user-approved T9 table move. A value type: the table store holds exactly one for
// its whole life and changes it in place on the main thread. Every operation takes the time as an
// argument, so the whole machine is pure. Page times are compared with the wall time; the move's
// own intervals (its timeout, the window for a rebound reader) run on the monotonic uptime, so a
// wall clock set back during a move cannot keep it busy.
//
// The machine never retries: an answer it cannot interpret and a missing read-back both end in
// `uncertain`, which waits for a read-back or the user's confirmation. When the web view the
// command went to is gone, neither can come any more; and once a connected reader of the same game
// view has read a table other than the target past the move's deadline, the command can no longer
// act and the read-back would only come if the player moved by hand. Either way the move ends
// `unconfirmed`: the player is told to check the table, and a new move (a new decision with a new
// approval id) may begin. A game that reaches the target late all the same, read by that view's
// reader while the move is recent, still completes a move whose page said it sent the command.
class JixT9StageSwitch {
 public:
  enum class Phase { idle, preparing, sent, completed, observed, failed, uncertain, unconfirmed };

  // A move must begin within this long after the user approved it.
  static constexpr std::uint64_t kBeginWindowMs = 4'999;
  // A move still preparing or sent this long after approval is given up as uncertain.
  static constexpr std::uint64_t kTimeoutMs = 12'000;
  // A read-back may carry a time this far ahead of the local clock, and be this old.
  static constexpr std::uint64_t kReadbackFutureMs = 1'000;
  static constexpr std::uint64_t kReadbackMaxAgeMs = 5'999;
  // A read-back of an unconfirmed move completes it only when this fresh.
  static constexpr std::uint64_t kCompletionMaxAgeMs = 1'499;
  // After an uncertain or observed end, read-backs of a rebound reader still count this long.
  static constexpr std::uint64_t kReboundWindowMs = 119'999;
  // Approval ids are random and an approval can only begin within seconds of being given, so the
  // newest few thousand ids are far more than enough to refuse any reuse.
  static constexpr std::size_t kMaxConsumedIds = 4'096;

  [[nodiscard]] Phase phase() const { return phase_; }
  [[nodiscard]] const std::optional<JixT9StageApproval>& approval() const { return approval_; }
  [[nodiscard]] const std::string& detail() const { return detail_; }
  [[nodiscard]] bool earlyObservation() const { return earlyObservation_; }
  [[nodiscard]] bool dispatchConfirmed() const { return dispatchConfirmed_; }
  [[nodiscard]] const std::set<std::string>& consumed() const { return consumed_; }

  [[nodiscard]] bool busy() const { return phase_ == Phase::preparing || phase_ == Phase::sent; }
  [[nodiscard]] bool canStart() const {
    return phase_ == Phase::idle || phase_ == Phase::completed || phase_ == Phase::failed ||
           phase_ == Phase::unconfirmed;
  }
  [[nodiscard]] bool statusVisible(bool connected, std::optional<std::int64_t> currentTable) const;
  [[nodiscard]] std::string headline() const;

  bool begin(const JixT9StageApproval& approval, JixT9Moment now);
  void result(const std::string& id, const JixT9StageContext& context, const std::string& state);
  void observe(const JixT9StageContext& context, std::int64_t table, std::int64_t checkedAt, JixT9Moment now);
  void timeout(JixT9Moment now);
  bool acknowledgeObserved(const JixT9StageContext& context, std::int64_t table, std::int64_t checkedAt,
                           JixT9Moment now, bool connected, bool needsReview);
  void invalidate(const std::string& id);
  // A read of the connected reader of the move's game view shows `table`, not the target. Taken
  // past the move's timeout, it ends a move that is not yet settled `unconfirmed`; earlier, nothing.
  void observeElsewhere(const JixT9StageContext& context, std::int64_t table, std::int64_t checkedAt, JixT9Moment now);
  // The wall clock stepped by `stepMs`: the approval time, which read-backs stamped by the page
  // are held against, moves with it.
  void followWallClock(std::int64_t stepMs);
  // The web view the move's command went to is gone: a move that is not yet settled ends
  // `unconfirmed`. Its id stays consumed.
  void abandon(const std::string& id);

  friend bool operator==(const JixT9StageSwitch&, const JixT9StageSwitch&) = default;

 private:
  void moveTo(Phase phase, const char* detail);
  void consume(const std::string& id);
  // A read-back taken `checkedAt` completes an unresolved move: the page said it sent the command,
  // the move is recent and the read is fresh.
  [[nodiscard]] bool confirmedBy(std::int64_t checkedAt, JixT9Moment now) const;
  // The move ended unconfirmed while its web view is still there, whose reader may still read it.
  [[nodiscard]] bool reachableUnconfirmed() const { return phase_ == Phase::unconfirmed && !viewGone_; }

  Phase phase_ = Phase::idle;
  std::optional<JixT9StageApproval> approval_;
  std::string detail_;
  bool earlyObservation_ = false;
  bool dispatchConfirmed_ = false;
  // The move was given up because its web view is gone: no reader of that view can settle it.
  bool viewGone_ = false;
  // The monotonic time the move began; its timeout and the rebound window count from here.
  std::int64_t begunUptimeMs_ = 0;
  // The consumed ids for lookup, and the same ids oldest first, so the oldest can be let go.
  std::set<std::string> consumed_;
  std::deque<std::string> consumedOrder_;
};

}  // namespace jix::baccarat
