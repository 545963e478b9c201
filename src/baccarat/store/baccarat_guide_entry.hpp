#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.hpp"
#include "platform/money.hpp"

namespace jix::baccarat {

// One pre-draw hint, fixed ("locked") before the result was known and later compared with the
// public result of the same table and round.
struct BaccaratGuideEntry {
  static constexpr std::int64_t kMaxTableID = 999'999;
  static constexpr std::size_t kMaxStrategyBytes = 100;
  static constexpr std::size_t kMaxReasonBytes = 1'200;
  // A hint computed from older table data than this says nothing about the open round.
  static constexpr std::int64_t kMaxSourceAgeMs = 15'000;
  static constexpr std::int64_t kMaxStakeCents = platform::money::kMaxCents;

  std::int64_t tableID = 0;
  std::string roundID;
  // Raw value of the plan strategy that produced the hint.
  std::string strategy;
  // "banker" or "player".
  std::string side;
  std::string reason;
  std::int64_t lockedAt = 0;
  // Time of the table data the hint was computed from.
  std::int64_t sourceAt = 0;
  std::optional<std::int64_t> stakeCents;
  // Input hash of the shoe model when the hint came from it.
  std::optional<std::string> inputHash;
  // "banker", "player" or "tie" once settled.
  std::optional<std::string> winner;
  std::optional<std::int64_t> settledAt;
  bool conflict = false;

  // Also the journal key: the decimal table id, ":" and the round id.
  [[nodiscard]] std::string id() const;
  [[nodiscard]] bool valid() const;
  // The short result text of the guide card and history.
  [[nodiscard]] std::string_view comparison() const;
  // Equal in every field except the settlement and the conflict flag.
  [[nodiscard]] bool sameHint(const BaccaratGuideEntry& other) const;

  [[nodiscard]] platform::json::Value toJson() const;
  // Throws platform::json::DecodeError on a missing required key or a wrong type.
  [[nodiscard]] static BaccaratGuideEntry fromJson(const platform::json::Value& value);

  bool operator==(const BaccaratGuideEntry&) const = default;
};

}  // namespace jix::baccarat
