#pragma once

#include <string>

#include "baccarat/store/jix_baccarat_ladder_rule.hpp"
#include "baccarat/store/jix_baccarat_plan_strategy.hpp"
#include "baccarat/store/jix_baccarat_platform.hpp"
#include "baccarat/store/jix_baccarat_stake_style.hpp"

namespace jix::baccarat {

// The betting plan as the user edits it, field by field as typed; kept in memory only. The panel
// turns it into a validated plan with the plan-money helpers.
struct JixBaccaratBudgetDraft {
  JixBaccaratPlatform platform = JixBaccaratPlatform::t9;
  JixBaccaratPlanStrategy strategy = JixBaccaratPlanStrategy::patterns;
  JixBaccaratStakeStyle sizing = JixBaccaratStakeStyle::fixed;
  // Net-win target amount.
  std::string target = "1000";
  // Maximum loss amount.
  std::string loss = "500";
  // The fixed stake, and the base amount of the ladder style.
  std::string unit = "100";
  // Percentage of the capital per bet of the percent style, at most two decimals.
  std::string percent = "1";
  // Capital of this plan; empty means the balance at the start.
  std::string capital;
  // Ladder multipliers separated by commas.
  std::string ladder = "1,2,3,4";
  JixBaccaratLadderRule ladderRule = JixBaccaratLadderRule::winUpLossReset;

  bool operator==(const JixBaccaratBudgetDraft&) const = default;
};

}  // namespace jix::baccarat
