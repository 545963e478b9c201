#pragma once

#include <nlohmann/json.hpp>

#include "platform/json.hpp"

namespace jix::baccarat {

// The probabilities of every outcome of the next hand. The values are the raw sums of an exact
// enumeration and are never normalised, so banker + player + tie may differ from 1 by rounding.
struct BaccaratOdds {
  double banker = 0;
  double player = 0;
  double tie = 0;
  double bankerPair = 0;
  double playerPair = 0;
  double small = 0;  // the hand ends with four cards
  double big = 0;    // the hand ends with five or six cards
  double bankerSixTwo = 0;
  double bankerSixThree = 0;

  // Expected result per unit staked. A banker win pays 0.95 after the 5% commission and a tie
  // returns the banker and player stakes; a tie bet pays 8 and loses on any other result.
  [[nodiscard]] double bankerCommission5EV() const { return 0.95 * banker - player; }
  [[nodiscard]] double playerEV() const { return player - banker; }
  [[nodiscard]] double tiePays8EV() const { return 8 * tie - banker - player; }

  [[nodiscard]] nlohmann::ordered_json toJson() const;
  // Throws platform::json::DecodeError on a missing key or a wrong type; validity is not checked.
  [[nodiscard]] static BaccaratOdds fromJson(const platform::json::Value& value);

  friend bool operator==(const BaccaratOdds&, const BaccaratOdds&) = default;
};

}  // namespace jix::baccarat
