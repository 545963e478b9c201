#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace jix::slots {

// The reminder plans the companion dock offers over the spins of the machine in view.
enum class CompanionPlan { record, fixedStake, zeroPayout, observe30, payout100 };

// In the order the dock lists them.
inline constexpr std::array<CompanionPlan, 5> kCompanionPlans = {CompanionPlan::record, CompanionPlan::fixedStake,
                                                                 CompanionPlan::zeroPayout, CompanionPlan::observe30,
                                                                 CompanionPlan::payout100};

[[nodiscard]] std::string_view rawValue(CompanionPlan plan);
[[nodiscard]] std::string_view title(CompanionPlan plan);
// The plan whose raw value is exactly `raw`.
[[nodiscard]] std::optional<CompanionPlan> parseCompanionPlan(std::string_view raw);

}  // namespace jix::slots
