#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/json.hpp"
#include "platform/money.hpp"

namespace jix::automation {

// The user's settings for the automatic free-game purchase. Money is in cents.
struct JixFeatureAutoConfig {
  std::string account;
  std::string connection;
  std::string game;
  std::string version;
  std::optional<std::string> room;
  std::optional<std::string> mode;
  std::string feature;
  std::int64_t maximumPrice = 0;
  std::optional<std::int64_t> maximumPurchases;

  static constexpr std::size_t kMaxTextBytes = 128;
  static constexpr std::size_t kMaxFeatureBytes = 80;
  static constexpr std::int64_t kMaxAmount = platform::money::kMaxCents;

  [[nodiscard]] bool valid() const;

  friend bool operator==(const JixFeatureAutoConfig&, const JixFeatureAutoConfig&) = default;
};

// The game as the adapter read it at one instant.
struct JixFeatureAutoSnapshot {
  std::string account;
  std::string connection;
  std::string game;
  std::string version;
  std::optional<std::string> room;
  std::optional<std::string> mode;
  std::string boardID;
  std::string quoteID;
  std::string selectedFeature;
  std::int64_t observedAt = 0;
  bool foreground = false;
  bool connected = false;
  bool adapterVerified = false;
  bool idle = false;
  bool autoSpinKnownStopped = false;
  bool freeGameKnownInactive = false;
  bool outstandingKnownEmpty = false;
  std::optional<std::int64_t> displayedPrice;
  std::optional<std::int64_t> balance;

  friend bool operator==(const JixFeatureAutoSnapshot&, const JixFeatureAutoSnapshot&) = default;
};

// One purchase handed out for one board.
struct JixFeaturePurchaseIntent {
  std::string id;
  std::string account;
  std::string connection;
  std::string game;
  std::string version;
  std::optional<std::string> room;
  std::optional<std::string> mode;
  std::string boardID;
  std::string quoteID;
  std::string feature;
  std::int64_t price = 0;
  std::int64_t createdAt = 0;

  [[nodiscard]] platform::json::Value toJson() const;
  // Checks only the types; `room` and `mode` are absent when missing.
  [[nodiscard]] static std::optional<JixFeaturePurchaseIntent> fromJson(const platform::json::Value& value);

  friend bool operator==(const JixFeaturePurchaseIntent&, const JixFeaturePurchaseIntent&) = default;
};

// The adapter's report of a completed purchase. It has no version field.
struct JixFeaturePurchaseReceipt {
  std::string intentID;
  std::string account;
  std::string connection;
  std::string game;
  std::optional<std::string> room;
  std::optional<std::string> mode;
  std::string boardID;
  std::string quoteID;
  std::string feature;
  std::int64_t price = 0;
  std::string transactionID;
  bool authoritative = false;

  static constexpr std::size_t kMaxTransactionBytes = 128;

  [[nodiscard]] bool matches(const JixFeaturePurchaseIntent& intent) const;

  friend bool operator==(const JixFeaturePurchaseReceipt&, const JixFeaturePurchaseReceipt&) = default;
};

// The result of the bought free games.
struct JixFeatureSettlement {
  std::string transactionID;
  std::string game;
  std::optional<std::string> room;
  std::optional<std::string> mode;
  std::string feature;
  std::int64_t price = 0;
  std::int64_t payout = 0;
  bool freeGameComplete = false;
  bool authoritative = false;

  friend bool operator==(const JixFeatureSettlement&, const JixFeatureSettlement&) = default;
};

}  // namespace jix::automation
