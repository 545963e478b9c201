#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "baccarat/store/jix_baccarat_ladder_rule.hpp"
#include "baccarat/store/jix_baccarat_plan_strategy.hpp"
#include "baccarat/store/jix_baccarat_platform.hpp"
#include "baccarat/store/jix_baccarat_stake_style.hpp"
#include "platform/json.hpp"
#include "platform/money.hpp"

namespace jix::baccarat {

// A validated betting plan in integer cents. Every field is present whatever the style, and the
// fields a style does not use must still pass `valid`.
struct JixBaccaratBudgetConfig {
  static constexpr std::int64_t kMaxCents = platform::money::kMaxCents;
  // Basis points: 1 is 0.01 %, 10,000 is the whole capital.
  static constexpr std::int64_t kMaxRiskBPS = 10'000;

  JixBaccaratPlatform platform = JixBaccaratPlatform::t9;
  std::int64_t targetCents = 0;
  std::int64_t maxLossCents = 0;
  std::int64_t fixedCents = 0;
  std::int64_t riskBPS = 0;
  JixBaccaratStakeStyle stakeStyle = JixBaccaratStakeStyle::fixed;
  JixBaccaratPlanStrategy strategy = JixBaccaratPlanStrategy::patterns;
  std::optional<std::int64_t> capitalCents;
  std::vector<std::int64_t> ladderMultipliers{1, 2, 3, 4};
  JixBaccaratLadderRule ladderRule = JixBaccaratLadderRule::winUpLossReset;

  [[nodiscard]] bool valid() const;

  [[nodiscard]] platform::json::Value toJson() const;
  // Throws platform::json::DecodeError on a missing key, a wrong type or an unknown raw value.
  [[nodiscard]] static JixBaccaratBudgetConfig fromJson(const platform::json::Value& value);

  bool operator==(const JixBaccaratBudgetConfig&) const = default;
};

}  // namespace jix::baccarat
