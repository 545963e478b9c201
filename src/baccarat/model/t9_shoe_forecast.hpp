#pragma once

#include <nlohmann/json.hpp>

#include "platform/json.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "baccarat/model/baccarat_odds.hpp"
#include "baccarat/model/t9_baccarat_result.hpp"

namespace jix::baccarat {

// The forecast of one round, locked from the exact odds of the cards left before the round is
// dealt and settled later with its public result.
struct T9ShoeForecast {
  static constexpr const char* kPolicy = "banker-player-commission5-v1";

  std::string roundID;
  std::string inputHash;         // the ledger's input hash when the forecast was locked
  std::int64_t knownRounds = 0;  // reconciled rounds before this one; also its road position
  std::int64_t knownCards = 0;
  std::int64_t lockedAt = 0;
  BaccaratOdds odds;
  std::optional<T9BaccaratResult> result;
  std::optional<std::string> adviceSide;
  std::optional<double> adviceEV;
  std::optional<std::string> policy;

  [[nodiscard]] const std::string& id() const { return roundID; }
  // The advised side; recomputed from the odds for a forecast stored without advice. Equal
  // expected values advise the banker.
  [[nodiscard]] std::string side() const;
  [[nodiscard]] double expectedReturn() const;
  // One unit staked on the advised side, once settled: a tie returns the stake.
  [[nodiscard]] std::optional<double> paperReturn() const;
  // Sum (not mean) of the squared errors of the banker, player and tie probabilities.
  [[nodiscard]] std::optional<double> brierScore() const;

  // The side and expected value that the odds advise.
  [[nodiscard]] static std::string advisedSide(const BaccaratOdds& odds);
  [[nodiscard]] static double expectedValue(const BaccaratOdds& odds, const std::string& side);

  [[nodiscard]] nlohmann::ordered_json toJson() const;
  // Throws platform::json::DecodeError on a missing key or a wrong type; validity is not checked.
  [[nodiscard]] static T9ShoeForecast fromJson(const platform::json::Value& value);

  friend bool operator==(const T9ShoeForecast&, const T9ShoeForecast&) = default;
};

}  // namespace jix::baccarat
