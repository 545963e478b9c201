#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/jix_theme.hpp"

namespace jix::baccarat {

// The figures and short words the baccarat pages print. Every number goes through the platform's
// locale-independent formatting: GTK sets the process locale, and a decimal comma would turn
// "45.86%" into "45,86%" for some players.
struct BaccaratPanelText {
  BaccaratPanelText() = delete;

  // A probability as a percentage with two decimals: 0.4586 → "45.86%".
  [[nodiscard]] static std::string percent(double probability);
  // A value with an explicit sign and `decimals` decimals, as "%+.Nf" prints it: 0 → "+0.00",
  // -0.0106 → "-0.01". A negative value that rounds to zero keeps its minus sign.
  [[nodiscard]] static std::string signedFixed(double value, int decimals);
  // A per-unit expected value as a signed percentage: -0.0106 → "-1.06%".
  [[nodiscard]] static std::string signedPercent(double value, int decimals = 2);

  // "莊" for "banker", "閒" for "player", "和" for anything else: the road cells' wording.
  [[nodiscard]] static std::string_view tokenTitle(std::string_view token);
  // Pink for the banker, blue for the player, the accent for anything else.
  [[nodiscard]] static JixColourKey sideColour(std::string_view side);

  // How long ago `thenMs` was, in Traditional Chinese: "剛剛" under a second (and for a time
  // ahead of `nowMs`), then whole seconds, minutes, hours and days, each rounded down.
  [[nodiscard]] static std::string relativeTime(std::int64_t thenMs, std::int64_t nowMs);
};

}  // namespace jix::baccarat
