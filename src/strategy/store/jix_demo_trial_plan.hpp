#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/uuid.hpp"

namespace jix::strategy {

// One stage of a demo trial as typed.
struct JixDemoTrialStageDraft {
  platform::Uuid id = platform::Uuid::random();
  std::string stake;
  std::string rounds;

  JixDemoTrialStageDraft(std::string stakeText, std::string roundsText)
      : stake(std::move(stakeText)), rounds(std::move(roundsText)) {}
};

// A short, validated run of stakes in a slot game's demo play.
//
// `approved` is always true: it marks a plan that passed the parser, never a user's approval.
// Nothing may read it as consent to act; whatever acts on a plan must ask the user itself.
struct JixDemoTrialPlan {
  struct Stage {
    std::int64_t stakeCents = 0;
    std::int64_t rounds = 0;

    friend bool operator==(const Stage&, const Stage&) = default;
  };

  bool demoOnly = true;
  bool approved = true;
  std::vector<Stage> stages;
  std::vector<std::int64_t> pauseAfterStages;
  std::int64_t maxSpendCents = 0;
  bool stopOnFreeGame = true;

  JixDemoTrialPlan(std::vector<Stage> planStages, std::int64_t maxSpend)
      : stages(std::move(planStages)), maxSpendCents(maxSpend) {}

  [[nodiscard]] std::int64_t totalRounds() const;
  [[nodiscard]] std::string json() const;

  friend bool operator==(const JixDemoTrialPlan&, const JixDemoTrialPlan&) = default;
};

struct JixDemoTrialPlanParser {
  JixDemoTrialPlanParser() = delete;

  static constexpr std::int64_t kMaxStakeCents = 100'000;
  static constexpr std::int64_t kMaxRounds = 120;
  static constexpr std::int64_t kMaxSpendCents = 1'000'000;

  // "1" to "1000.00" with at most four integer and two fraction digits, in cents.
  [[nodiscard]] static std::optional<std::int64_t> cents(std::string_view text);
  // All or nothing: one to four valid stages within the round and spend caps.
  [[nodiscard]] static std::optional<JixDemoTrialPlan> build(const std::vector<JixDemoTrialStageDraft>& drafts);
  // Non-negative cents as units, a full stop and two digits.
  [[nodiscard]] static std::string money(std::int64_t cents);
};

// Follows a requested stop of a demo run until the game reports that the run has stopped.
struct JixDemoStopState {
  enum class Phase { none, requesting, acknowledged, unconfirmed };

  Phase phase = Phase::none;

  void request();
  // Returns true when the report acknowledged the stop.
  bool observe(const std::optional<std::string>& runID, const std::string& expectedID, const std::string& runPhase,
               bool stopRequested);
  void failed();
  [[nodiscard]] bool requested() const { return phase != Phase::none; }
  [[nodiscard]] bool unconfirmed() const { return phase == Phase::unconfirmed; }
  [[nodiscard]] std::optional<std::string> message() const;
};

}  // namespace jix::strategy
