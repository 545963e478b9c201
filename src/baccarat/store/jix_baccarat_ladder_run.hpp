#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/store/jix_baccarat_budget_config.hpp"
#include "baccarat/store/jix_baccarat_manual_bet.hpp"
#include "platform/json.hpp"

namespace jix::baccarat {

// One ladder plan as it ran, with the bets recorded in it in the order they were confirmed.
struct JixBaccaratLadderRun {
  static constexpr std::size_t kMaxBets = 1'000;

  // The id of the budget session that started it.
  std::string id;
  // Always of the ladder style.
  JixBaccaratBudgetConfig config;
  std::int64_t baselineCents = 0;
  std::int64_t startedAt = 0;
  // The current stage, 0 to the number of multipliers - 1.
  std::int64_t level = 0;
  // The run takes no more bets; nothing unpauses it.
  bool paused = false;
  std::vector<JixBaccaratManualBet> bets;

  // The first bet still waiting for its result or standing in a conflict that was not closed as
  // unverified, or none.
  [[nodiscard]] std::optional<JixBaccaratManualBet> pending() const;
  [[nodiscard]] bool valid() const;

  [[nodiscard]] platform::json::Value toJson() const;
  // Throws platform::json::DecodeError on a missing key, a wrong type or an unknown raw value.
  [[nodiscard]] static JixBaccaratLadderRun fromJson(const platform::json::Value& value);

  bool operator==(const JixBaccaratLadderRun&) const = default;
};

}  // namespace jix::baccarat
