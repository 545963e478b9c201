/*
 * Declares the value types that carry one automatic slot spin from plan to booking: the armed
 * config, a reading of the game page, the spin intent, the game's receipt and the settlement. An
 * intent carries the account, connection, game, version, room, mode and ready id of the page it
 * targets. JixSlotSpinReceipt::matches compares those same fields back, together with the intent
 * id and the stake. Every type has defaulted equality, so two values are equal only when every
 * field is.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/money.hpp"

namespace jix::automation {

// The stake plan the user armed for automatic slot spins. Money is in cents.
struct JixSlotAutoConfig {
  enum class Plan { ladder, flatTail };

  std::string account;
  std::string connection;
  std::string game;
  std::string version;
  // Room and mode are optional, and JixSlotActionScope::valid checks them together with game.
  std::optional<std::string> room;
  std::optional<std::string> mode;
  Plan plan = Plan::ladder;
  // Stakes in cents, one per ladder stage or a single entry for flatTail; valid() requires each to
  // be from 1 to kMaxAmount.
  std::vector<std::int64_t> stakes;
  std::optional<std::int64_t> stopLoss;
  std::optional<std::int64_t> maxSpend;
  // When present it must be from 1 to kMaxAttackWinMultiple; when absent it passes valid().
  std::optional<std::int64_t> attackWinMultiple;

  static constexpr std::size_t kMaxTextBytes = 128;
  static constexpr std::int64_t kMaxAmount = platform::money::kMaxCents;
  static constexpr std::int64_t kMaxAttackWinMultiple = 1'000'000;
  static constexpr std::size_t kLadderStages = 4;

  // The field rules in field order; false at the first that fails.
  [[nodiscard]] bool valid() const;

  friend bool operator==(const JixSlotAutoConfig&, const JixSlotAutoConfig&) = default;
};

// One reading of the slot game page.
struct JixSlotAutoSnapshot {
  std::string account;
  std::string connection;
  std::string game;
  std::string version;
  std::optional<std::string> room;
  std::optional<std::string> mode;
  std::string readyID;
  std::int64_t observedAt = 0;
  bool foreground = false;
  bool connected = false;
  bool adapterVerified = false;
  bool idle = false;
  bool autoplayKnownStopped = false;
  bool freeGameKnownInactive = false;
  bool outstandingKnownEmpty = false;
  std::optional<std::int64_t> stake;
  std::optional<std::int64_t> balance;
  std::vector<std::int64_t> legalStakes;

  friend bool operator==(const JixSlotAutoSnapshot&, const JixSlotAutoSnapshot&) = default;
};

// The spin the executor asks for.
struct JixSlotSpinIntent {
  std::string id;
  std::string account;
  std::string connection;
  std::string game;
  std::string version;
  std::optional<std::string> room;
  std::optional<std::string> mode;
  std::string readyID;
  std::int64_t stake = 0;
  std::int64_t createdAt = 0;
  std::int64_t balanceBefore = 0;

  friend bool operator==(const JixSlotSpinIntent&, const JixSlotSpinIntent&) = default;
};

// The game's acknowledgement of one spin.
struct JixSlotSpinReceipt {
  std::string intentID;
  std::string account;
  std::string connection;
  std::string game;
  std::string version;
  std::optional<std::string> room;
  std::optional<std::string> mode;
  std::string readyID;
  std::int64_t stake = 0;
  std::string transactionID;
  // Without this flag matches() rejects the receipt even when every other field agrees.
  bool authoritative = false;

  static constexpr std::size_t kMaxTransactionBytes = 128;

  [[nodiscard]] bool matches(const JixSlotSpinIntent& intent) const;

  friend bool operator==(const JixSlotSpinReceipt&, const JixSlotSpinReceipt&) = default;
};

// The booked outcome of one spin cycle, free games it triggered included.
struct JixSlotSpinSettlement {
  std::string transactionID;
  std::string account;
  std::string connection;
  std::string game;
  std::string version;
  std::optional<std::string> room;
  std::optional<std::string> mode;
  std::int64_t stake = 0;
  std::int64_t payout = 0;
  bool cycleComplete = false;
  bool includedFreeGame = false;
  bool authoritative = false;
  std::optional<std::string> nextReadyID;

  friend bool operator==(const JixSlotSpinSettlement&, const JixSlotSpinSettlement&) = default;
};

}  // namespace jix::automation
