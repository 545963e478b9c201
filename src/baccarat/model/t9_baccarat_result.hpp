#pragma once

#include <nlohmann/json.hpp>

#include "platform/json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jix::baccarat {

// One dealt hand as the game shows it. Card codes are a suit letter and a rank ("S9", "H13").
struct T9BaccaratResult {
  std::vector<std::string> playerCards;  // in dealing order, 2 or 3
  std::vector<std::string> bankerCards;  // in dealing order, 2 or 3
  std::int64_t playerPoints = 0;
  std::int64_t bankerPoints = 0;
  std::string winner;  // "banker", "player" or "tie"

  // A legal hand whose reported points and winner are those of its cards. Nothing is corrected:
  // a page that reports anything else is not believed.
  [[nodiscard]] bool valid() const;
  [[nodiscard]] std::string_view winnerTitle() const;

  // The ranks of a side's cards, or nothing when a code is malformed.
  [[nodiscard]] static std::optional<std::vector<int>> ranks(const std::vector<std::string>& codes);

  [[nodiscard]] nlohmann::ordered_json toJson() const;
  // Throws platform::json::DecodeError on a missing key or a wrong type; validity is not checked.
  [[nodiscard]] static T9BaccaratResult fromJson(const platform::json::Value& value);

  friend bool operator==(const T9BaccaratResult&, const T9BaccaratResult&) = default;
};

}  // namespace jix::baccarat
