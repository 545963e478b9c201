#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "platform/observable.hpp"
#include "strategy/store/jix_strategy_context.hpp"
#include "strategy/store/jix_strategy_history.hpp"
#include "strategy/store/jix_strategy_settings.hpp"

namespace jix::strategy {

// The observation plan the user runs: its game, kind and settings, the anchor of the current
// segment, the ladder confirmations, frozen results of a segment that ended, the published result,
// and the per-profile history of plan runs. Main thread only.
//
// A run is one or more segments. A segment begins when an anchor is made on a ready, fresh
// context and ends when the scope changes, the data goes stale or incomplete, the game page
// closes or the run stops; each segment is recorded in the history at most once.
class JixStrategyStore {
 public:
  platform::Signal<> changed;

  JixStrategyStore(platform::Defaults& historyDefaults, const platform::Clock& clock);
  JixStrategyStore(const JixStrategyStore&) = delete;
  JixStrategyStore& operator=(const JixStrategyStore&) = delete;

  // Published state.
  [[nodiscard]] const std::optional<JixStrategyGame>& game() const { return game_.get(); }
  [[nodiscard]] const std::optional<JixStrategyKind>& kind() const { return kind_.get(); }
  [[nodiscard]] const JixStrategyResult& result() const { return result_.get(); }
  [[nodiscard]] const JixStrategySettings& settings() const { return settings_.get(); }
  [[nodiscard]] const std::vector<JixStrategyUse>& history() const { return history_.get(); }
  [[nodiscard]] bool historySaveFailed() const { return historySaveFailed_.get(); }
  // Some stored history could not be read: the list itself, or only the older list beside it.
  [[nodiscard]] bool historyReadIssue() const { return historyReadIssue_.get(); }
  // The list itself could not be read: nothing of the history is known, so nothing is suggested.
  [[nodiscard]] bool historyUnreadable() const { return historyUnreadable_.get(); }
  [[nodiscard]] const std::optional<std::string>& historyNotice() const { return historyNotice_.get(); }
  [[nodiscard]] const std::optional<JixStrategyUse>& interruptedRun() const { return interruptedRun_.get(); }

  // The last context the session handed over, whatever plan runs.
  [[nodiscard]] const std::optional<JixStrategyContext>& latest() const { return latest_; }
  [[nodiscard]] platform::Defaults& historyDefaults() const { return historyDefaults_; }

  // Operations. A missing `now` means the clock.
  bool start(JixStrategyGame game, JixStrategyKind kind, const JixStrategySettings& settings,
             std::optional<std::int64_t> now = std::nullopt);
  void pause();
  void stop(std::optional<std::int64_t> now = std::nullopt);
  void confirmLadderStage(std::optional<std::int64_t> now = std::nullopt);
  void sync(const JixStrategyContext& context, std::optional<std::int64_t> now);
  void refreshClock();
  void gameDidClose();
  void reset();
  void switchMember(const std::optional<std::string>& profileKey);

  void retryHistorySave();
  void retryHistoryLoad();
  [[nodiscard]] std::vector<JixStrategySuggestion> suggestions(JixStrategyGame game) const;
  [[nodiscard]] std::optional<JixStrategySuggestion> suggestion(JixStrategyGame game) const;
  [[nodiscard]] std::optional<JixStrategyUse> latestInterrupted(JixStrategyGame game) const;

  // Derived state.
  [[nodiscard]] bool enabled() const { return kind_.get().has_value(); }
  [[nodiscard]] std::optional<JixStrategyGame> currentGame() const;
  [[nodiscard]] bool resultMatchesCurrentScope() const;
  [[nodiscard]] std::optional<std::string> currentMode() const;
  [[nodiscard]] bool canReadCurrentRounds() const;
  [[nodiscard]] bool hasExcludedHistory() const;
  [[nodiscard]] bool canRetryHistorySave() const;
  [[nodiscard]] std::optional<std::string> continuityNotice() const;

 private:
  [[nodiscard]] std::int64_t clockNow() const { return clock_.nowMs(); }
  void publish(JixStrategyResult result);
  void evaluate(std::int64_t now);
  void clearPlan();
  // Forgets the segment, its confirmations, frozen results and checkpoint; keeps the plan.
  void clearRun();
  void makeAnchor(std::int64_t now);
  // The rounds of the context the plan is evaluated on: for a slot game those of the anchor's
  // scope that the anchor does not exclude, kept between syncs and extended with what the context
  // added; the baccarat plans read the context's own (one shoe of one table).
  [[nodiscard]] const JixStrategyRounds& countableRounds(const JixStrategyContext& context);
  [[nodiscard]] bool sameMode(const std::optional<std::string>& a, const std::optional<std::string>& b) const;

  // History bookkeeping (jix_strategy_store_history.cpp).
  enum class RecordForm { checkpoint, final };
  [[nodiscard]] std::optional<JixStrategyUse> verifiedRecord(std::int64_t at, RecordForm form, bool completed) const;
  void rememberVerifiedCheckpoint(std::int64_t now);
  void saveCurrentHistory(std::int64_t at, bool completed);
  void preserveInterruptedCheckpoint();
  bool queueHistory(const JixStrategyUse& record);
  void reloadHistory();
  void applyReviewMarks(const JixStrategyContext& context);
  [[nodiscard]] std::vector<JixStrategyUse>* ownerQueue();
  [[nodiscard]] const std::vector<JixStrategyUse>* ownerQueue() const;

  platform::ChangeBatch changes_{changed};
  platform::Defaults& historyDefaults_;
  const platform::Clock& clock_;

  platform::Published<std::optional<JixStrategyGame>> game_;
  platform::Published<std::optional<JixStrategyKind>> kind_;
  platform::Published<JixStrategyResult> result_;
  platform::Published<JixStrategySettings> settings_;
  platform::Published<std::vector<JixStrategyUse>> history_;
  platform::Published<bool> historySaveFailed_;
  platform::Published<bool> historyReadIssue_;
  platform::Published<bool> historyUnreadable_;
  platform::Published<std::optional<std::string>> historyNotice_;
  platform::Published<std::optional<JixStrategyUse>> interruptedRun_;

  std::optional<std::string> historyOwner_;
  std::string historyRunID_;
  bool historyRunEligible_ = false;
  bool historyRunSaved_ = false;
  std::optional<JixStrategyUse> lastVerifiedCheckpoint_;
  std::map<std::string, std::vector<JixStrategyUse>, std::less<>> pendingHistoryByOwner_;
  // Profiles whose older list a re-read still found unreadable: the store goes on without it for
  // the rest of the process. Saving never rewrites that list, so its warning could not otherwise
  // be cleared.
  std::set<std::string, std::less<>> legacySetAside_;
  std::optional<JixStrategyContext> latest_;
  std::optional<JixStrategyAnchor> anchor_;
  std::uint64_t anchorGeneration_ = 0;  // counts the anchors made
  // What `countableRounds` kept: for one anchor and one lineage of the contexts' rounds, the
  // countable rounds among positions [first, end) of that lineage, each with its position. Slot
  // ledgers hold tens of thousands of rounds, almost all before the anchor; checking each against
  // the anchor on every message is the work this saves.
  struct CountableRounds {
    std::uint64_t anchorGeneration = 0;
    std::uint64_t lineage = 0;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    JixStrategyRounds rounds;
    std::deque<std::uint64_t> positions;
  };
  CountableRounds countable_;
  std::optional<JixStrategyResult> finishedResult_;
  std::optional<JixStrategyResult> endedAlertResult_;
  bool paused_ = false;
  int ladderApproval_ = 0;
  std::vector<std::int64_t> ladderConfirmedAt_;
};

}  // namespace jix::strategy
