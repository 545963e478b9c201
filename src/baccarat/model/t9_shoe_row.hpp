#pragma once

#include <nlohmann/json.hpp>

#include "platform/json.hpp"

#include <cstdint>
#include <string>

#include "baccarat/model/t9_baccarat_result.hpp"

namespace jix::baccarat {

// One reconciled round of a followed shoe.
struct T9ShoeRow {
  static constexpr std::int64_t kMostRoadEntries = 128;

  std::int64_t index = 0;  // road position, 0 for the first round of the shoe
  std::string roundId;
  T9BaccaratResult result;

  // Position 0 to 127, a round identifier and a valid result.
  [[nodiscard]] bool valid() const;

  [[nodiscard]] nlohmann::ordered_json toJson() const;
  // Throws platform::json::DecodeError on a missing key or a wrong type; validity is not checked.
  [[nodiscard]] static T9ShoeRow fromJson(const platform::json::Value& value);

  friend bool operator==(const T9ShoeRow&, const T9ShoeRow&) = default;
};

}  // namespace jix::baccarat
