#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "strategy/store/jix_gods_war_types.hpp"
#include "strategy/store/jix_strategy_game.hpp"
#include "strategy/store/jix_strategy_kind.hpp"
#include "strategy/store/jix_strategy_rounds.hpp"

namespace jix::strategy {

struct JixStrategySettings;

// A snapshot of one game at one moment, built by the context factory for every reader message.
struct JixStrategyContext {
  JixStrategyGame game = JixStrategyGame::baccarat;
  std::string scope;
  std::int64_t receivedAt = 0;
  bool connected = false;
  bool ready = false;
  bool hasRoundLedger = false;
  bool bettingOpen = false;
  std::optional<double> stake;
  std::optional<std::string> inProgressRoundID;
  JixStrategyRounds rounds;
  bool reviewRequired = false;
  std::optional<std::string> mode;
  bool freeGameRunning = false;
  bool hasExcludedHistory = false;

  // Baccarat tables report at least every few seconds; slot readers more often.
  static constexpr std::int64_t kBaccaratFreshMs = 6'000;
  static constexpr std::int64_t kSlotFreshMs = 4'000;

  // Connected, not received after `now`, and younger than the game's freshness limit.
  [[nodiscard]] bool fresh(std::int64_t now) const;

  friend bool operator==(const JixStrategyContext&, const JixStrategyContext&) = default;
};

// Where a plan segment begins.
struct JixStrategyAnchor {
  std::string scope;
  std::int64_t at = 0;
  std::optional<double> stake;
  // The ids that never count: every round the context held when the segment began (and the round
  // in progress once betting had closed). Up to a ledger's 50,000 ids, looked up for each new
  // round, never walked in order.
  std::unordered_set<std::string> excluded;
  std::optional<std::string> mode;
  // A slot ledger's list promises unique ids: the rounds it held are then the positions before
  // `heldEnd` of `heldLineage`, kept as `held`, and `excluded` lists only the round in progress
  // until the list's lineage changes, when the strategy store moves the held ids into it.
  // Rounds a caller passes the evaluator never include the held ones.
  std::uint64_t heldLineage = 0;
  std::uint64_t heldEnd = 0;
  JixStrategyRounds held;

  friend bool operator==(const JixStrategyAnchor&, const JixStrategyAnchor&) = default;
};

// The outcome of one evaluation.
struct JixStrategyResult {
  enum class Phase { idle, waiting, watching, notice, finished, paused, unavailable };

  Phase phase = Phase::idle;
  std::string headline = "選一套打法，開始自動觀察";
  std::string detail;
  int rounds = 0;
  int hits = 0;
  int misses = 0;
  int ties = 0;
  int zeros = 0;
  std::optional<std::int64_t> netCents;
  std::optional<std::string> nextSide;
  std::optional<std::int64_t> spentCents;
  std::optional<std::string> alertRoundID;
  std::optional<std::string> signalMode;
  std::vector<JixGodsWarSignal> signals;
  std::vector<JixGodsWarSignalEvent> signalEvents;
  std::optional<double> suggestedStake;
  std::optional<int> requiresStageConfirmation;
  bool observationEndedByAlert = false;

  // A result with only a phase and texts; every counter 0 and every optional absent.
  [[nodiscard]] static JixStrategyResult plain(Phase phase, std::string headline, std::string detail = {});

  [[nodiscard]] std::optional<std::string> observationEndMessage() const;
  [[nodiscard]] bool showsLivePulse() const;
  [[nodiscard]] std::string indicatorStatus() const;

  friend bool operator==(const JixStrategyResult&, const JixStrategyResult&) = default;
};

[[nodiscard]] std::string_view rawValue(JixStrategyResult::Phase phase);

// The progress bar of a running plan.
struct JixStrategyProgress {
  std::string title;
  int completed = 0;
  int total = 0;

  [[nodiscard]] double fraction() const {
    return total == 0 ? 0.0 : static_cast<double>(completed) / static_cast<double>(total);
  }
  [[nodiscard]] static JixStrategyProgress make(JixStrategyKind kind, const JixStrategySettings& settings,
                                                const JixStrategyResult& result);

  friend bool operator==(const JixStrategyProgress&, const JixStrategyProgress&) = default;
};

}  // namespace jix::strategy
