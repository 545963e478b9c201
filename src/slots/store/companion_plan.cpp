/*
 * Maps each CompanionPlan to its stored raw string and its displayed title, and maps a raw string
 * back by scanning kCompanionPlans in order. A string that matches no plan yields no value.
 */
#include "slots/store/companion_plan.hpp"

namespace jix::slots {

std::string_view rawValue(CompanionPlan plan) {
  switch (plan) {
    case CompanionPlan::record: return "record";
    case CompanionPlan::fixedStake: return "fixedStake";
    case CompanionPlan::zeroPayout: return "zeroPayout";
    case CompanionPlan::observe30: return "observe30";
    case CompanionPlan::payout100: return "payout100";
  }
  // Reached only for a value outside the listed cases, which falls back to record's raw value.
  return "record";
}

std::string_view title(CompanionPlan plan) {
  switch (plan) {
    case CompanionPlan::record: return "自動紀錄";
    case CompanionPlan::fixedStake: return "固定注額提醒";
    case CompanionPlan::zeroPayout: return "連續零派彩提醒";
    case CompanionPlan::observe30: return "30 局觀察";
    case CompanionPlan::payout100: return "100 倍派彩提醒";
  }
  return "";
}

// The match must be exact, so a string differing only in letter case gives no plan.
std::optional<CompanionPlan> parseCompanionPlan(std::string_view raw) {
  for (const auto plan : kCompanionPlans) {
    if (rawValue(plan) == raw) return plan;
  }
  return std::nullopt;
}

}  // namespace jix::slots
