#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.hpp"

namespace jix::radar {

// The service's small per-game summary that confirms or invalidates the shown page.
struct CloudRadarManifest {
  struct Entry {
    std::string game;
    std::string version;
    std::int64_t total = 0;
    bool stale = false;
    std::optional<std::string> revision;
    std::optional<std::int64_t> capturedAt;

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  std::int64_t schema = 0;
  std::string scope;
  std::int64_t serverTime = 0;
  std::vector<Entry> games;

  // Throws platform::json::DecodeError naming the key.
  [[nodiscard]] static CloudRadarManifest fromJson(const platform::json::Value& value);

  // The one entry of `game` when the manifest may be believed at wall time `now`: schema 1, the
  // radar's scope, a clock within the skew limit (the difference taken in double precision, so
  // that times near the ends of the int64 range cannot overflow), exactly one entry for the game,
  // of `version`, with a total within the format's bound.
  [[nodiscard]] std::optional<Entry> entryFor(const std::string& game, const std::string& version,
                                              std::int64_t now) const;
};

}  // namespace jix::radar
