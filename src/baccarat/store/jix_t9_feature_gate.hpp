#pragma once

#include <optional>
#include <string_view>

namespace jix::baccarat {

// Whether this build runs the T9 table controls at all: the table switch through the game
// client's own controls, the reconnect and reload recovery and the video restart. Only the two
// product builds have them; a build under any other application id has none of them.
struct JixT9FeatureGate {
  // True when `bundleID` is present and one of the product ids, compared byte for byte.
  [[nodiscard]] static bool releaseEnabled(std::optional<std::string_view> bundleID);

  // The gate applied to this build's application id.
  [[nodiscard]] static bool live();
  // The video restart and the T9 idle-recovery reader features.
  [[nodiscard]] static bool video();
  // The legacy-client table switch and recovery.
  [[nodiscard]] static bool legacy();
};

}  // namespace jix::baccarat
