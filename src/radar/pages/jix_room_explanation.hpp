#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jix::radar {

// Whether one cloud-radar room meets the user's return-rate and volume filter, and why, in the
// words the room cards and the switch confirmation show.
struct JixRoomExplanation {
  bool eligible = false;
  std::string title;
  std::vector<std::string> reasons;  // never empty

  // `percent` and `volume` are the room's figures of the selected period; the three filter texts
  // are exactly as typed (empty for no bound); `sourceReady` says whether the room's data may be
  // chosen now. Never fails.
  [[nodiscard]] static JixRoomExplanation make(std::optional<double> percent, double volume, std::string_view minimum,
                                               std::string_view maximum, std::string_view minimumVolume,
                                               std::string_view period, std::string_view sort, bool sourceReady);

  // A bound as the reasons show it: at most eight decimals, trailing zeros and a trailing point
  // removed (55.5 → "55.5", 100 → "100", 0.125 → "0.125").
  [[nodiscard]] static std::string display(double value);

  friend bool operator==(const JixRoomExplanation&, const JixRoomExplanation&) = default;
};

}  // namespace jix::radar
