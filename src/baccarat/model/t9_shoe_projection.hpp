#pragma once

#include <nlohmann/json.hpp>

#include "platform/json.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "baccarat/model/t9_shoe_row.hpp"

namespace jix::baccarat {

// A shoe as the table reader or the passive tracker sees it at one moment.
struct T9ShoeProjection {
  std::string generation;             // one shoe of one table
  std::optional<std::string> anchor;  // round identifier of road position 0, once known
  std::string state;                  // "reading", "complete" or "blocked"
  std::optional<std::string> reason;  // why the shoe cannot be followed
  bool shuffleObserved = false;
  std::vector<std::string> road;  // oldest first
  std::optional<T9ShoeRow> record;
  std::optional<bool> lastRound;

  [[nodiscard]] bool valid() const;

  [[nodiscard]] static bool isReason(std::string_view text);
  [[nodiscard]] static bool isRoadEntry(std::string_view text);

  [[nodiscard]] nlohmann::ordered_json toJson() const;
  // Throws platform::json::DecodeError on a missing key or a wrong type; validity is not checked.
  [[nodiscard]] static T9ShoeProjection fromJson(const platform::json::Value& value);

  friend bool operator==(const T9ShoeProjection&, const T9ShoeProjection&) = default;
};

}  // namespace jix::baccarat
