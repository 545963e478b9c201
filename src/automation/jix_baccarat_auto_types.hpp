#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.hpp"
#include "platform/money.hpp"

namespace jix::automation {

// What the user armed automatic baccarat betting with. Money is in cents.
struct JixBaccaratAutoConfig {
  std::string account;
  std::string connection;
  std::string version;
  std::int64_t table = 0;
  std::int64_t stake = 0;
  std::optional<std::int64_t> maxRounds;
  std::optional<std::int64_t> maxSpend;
  std::optional<std::int64_t> stopLoss;

  static constexpr std::size_t kMaxTextBytes = 128;
  static constexpr std::int64_t kMaxTable = 999'999;
  static constexpr std::int64_t kMaxStake = platform::money::kMaxCents;

  // The field rules in field order; false at the first that fails.
  [[nodiscard]] bool valid() const;

  friend bool operator==(const JixBaccaratAutoConfig&, const JixBaccaratAutoConfig&) = default;
};

// One reading of the live table by the adapter.
struct JixBaccaratAutoSnapshot {
  std::string account;
  std::string connection;
  std::string version;
  std::int64_t table = 0;
  std::string round;
  std::int64_t observedAt = 0;
  bool foreground = false;
  bool connected = false;
  bool adapterVerified = false;
  bool bettingOpen = false;
  bool outstandingKnownEmpty = false;
  bool currentBetKnownEmpty = false;
  std::optional<std::int64_t> balance;
  std::optional<std::int64_t> minimum;
  std::optional<std::int64_t> maximum;
  std::optional<std::int64_t> increment;

  friend bool operator==(const JixBaccaratAutoSnapshot&, const JixBaccaratAutoSnapshot&) = default;
};

// The one bet proposed for a round.
struct JixBaccaratBetIntent {
  std::string id;
  std::string account;
  std::string connection;
  std::string version;
  std::int64_t table = 0;
  std::string round;
  std::string side;
  std::int64_t stake = 0;
  std::int64_t createdAt = 0;

  [[nodiscard]] platform::json::Value toJson() const;
  // All nine keys are required with values of their exact type; other keys are ignored.
  [[nodiscard]] static std::optional<JixBaccaratBetIntent> fromJson(const platform::json::Value& value);

  friend bool operator==(const JixBaccaratBetIntent&, const JixBaccaratBetIntent&) = default;
  friend auto operator<=>(const JixBaccaratBetIntent&, const JixBaccaratBetIntent&) = default;
};

// The game's answer to a sent bet. It carries no client version, so the version is not compared.
struct JixBaccaratBetReceipt {
  std::string intentID;
  std::string account;
  std::string connection;
  std::int64_t table = 0;
  std::string round;
  std::string side;
  std::int64_t stake = 0;
  std::string ticketID;
  bool authoritative = false;

  static constexpr std::size_t kMaxTicketBytes = 128;

  [[nodiscard]] bool matches(const JixBaccaratBetIntent& intent) const;

  friend bool operator==(const JixBaccaratBetReceipt&, const JixBaccaratBetReceipt&) = default;
};

// The game's result for an accepted bet; `payout` is the whole amount paid back, stake included.
struct JixBaccaratSettlement {
  std::string ticketID;
  std::int64_t table = 0;
  std::string round;
  std::int64_t stake = 0;
  std::int64_t payout = 0;
  bool authoritative = false;

  friend bool operator==(const JixBaccaratSettlement&, const JixBaccaratSettlement&) = default;
};

}  // namespace jix::automation
