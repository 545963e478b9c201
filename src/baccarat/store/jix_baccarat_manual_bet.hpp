#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.hpp"
#include "platform/money.hpp"

namespace jix::baccarat {

// One bet the user placed by hand in the game and recorded, so that a ladder stage moves only on
// bets that were really placed.
struct JixBaccaratManualBet {
  static constexpr std::int64_t kMaxTableID = 999'999;
  static constexpr std::int64_t kMaxStakeCents = platform::money::kMaxCents;
  static constexpr std::int64_t kMaxLevel = 11;

  std::int64_t tableID = 0;
  // In the form of the run's platform.
  std::string roundID;
  // "banker" or "player".
  std::string side;
  std::int64_t stakeCents = 0;
  std::int64_t confirmedAt = 0;
  // The run's ladder stage when the bet was recorded.
  std::int64_t level = 0;
  // "banker", "player", "tie" or "cancelled" once settled.
  std::optional<std::string> winner;
  std::optional<std::int64_t> settledAt;
  // A different result arrived for a settled bet, or the caller reported a conflict.
  bool conflict = false;
  // When the bet was closed without a usable result: its round can no longer settle (the table
  // went on to a later round first, or the round's result conflicts). Such a bet counts in no
  // net and no longer holds the ladder. Written only when set, so journals without it keep their
  // earlier form.
  std::optional<std::int64_t> unverifiedAt;

  // The decimal table id, ":" and the round id; unique within a journal.
  [[nodiscard]] std::string id() const;
  [[nodiscard]] bool valid() const;
  // Still waiting for its result, or standing in a conflict that was not closed.
  [[nodiscard]] bool pending() const { return (!winner || conflict) && !unverifiedAt; }
  // The settlement as the list of recorded bets shows it.
  [[nodiscard]] std::string_view statusText() const;

  [[nodiscard]] platform::json::Value toJson() const;
  // Throws platform::json::DecodeError on a missing required key or a wrong type.
  [[nodiscard]] static JixBaccaratManualBet fromJson(const platform::json::Value& value);

  bool operator==(const JixBaccaratManualBet&) const = default;
};

}  // namespace jix::baccarat
