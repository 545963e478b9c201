#pragma once

#include <nlohmann/json.hpp>

#include "platform/json.hpp"

#include <cstdint>
#include <string>

#include "baccarat/model/baccarat_round_key.hpp"
#include "baccarat/model/t9_baccarat_result.hpp"

namespace jix::baccarat {

// One recorded public round: the unit of the round history.
struct T9BaccaratRound {
  std::int64_t tableID = 0;
  std::string roundID;
  T9BaccaratResult result;
  std::int64_t observedAt = 0;

  // "7:1234" for table 7, round 1234: the round key of the history and the journals.
  [[nodiscard]] std::string id() const { return BaccaratRoundKey::make(tableID, roundID); }

  [[nodiscard]] nlohmann::ordered_json toJson() const;
  // Throws platform::json::DecodeError on a missing key or a wrong type; validity is not checked.
  [[nodiscard]] static T9BaccaratRound fromJson(const platform::json::Value& value);

  friend bool operator==(const T9BaccaratRound&, const T9BaccaratRound&) = default;
};

}  // namespace jix::baccarat
