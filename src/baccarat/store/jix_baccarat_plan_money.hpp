#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/money.hpp"

namespace jix::baccarat {

// Typed amounts and ladder lists of the betting-plan panel, turned into integers and back.
// Nothing here depends on the process locale.
struct JixBaccaratPlanMoney {
  // The largest amount a typed text can give: 9,999,999,999.99.
  static constexpr std::int64_t kMaxCents = platform::money::kMaxCents;
  static constexpr std::size_t kMaxLadderStages = 12;
  static constexpr std::int64_t kMaxLadderMultiplier = 100;

  JixBaccaratPlanMoney() = delete;

  // A typed amount ("12.5", surrounded by any Unicode white space) in cents: at most eleven
  // integer digits below 10,000,000,000 and at most two decimals; no sign, grouping or comma.
  [[nodiscard]] static std::optional<std::int64_t> parse(std::string_view text);
  // Cents as an amount with two decimals, a point and an ASCII minus: -150 gives "-1.50".
  [[nodiscard]] static std::string text(std::int64_t cents);
  // A list of 1 to 12 strictly increasing multipliers of 1 to 100, separated by ASCII or
  // full-width commas.
  [[nodiscard]] static std::optional<std::vector<std::int64_t>> ladder(std::string_view text);
};

}  // namespace jix::baccarat
