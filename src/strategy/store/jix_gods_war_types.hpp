#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jix::strategy {

// Which mode's rounds the Gods-of-War plan watches; automatic follows the mode the game shows.
enum class JixGodsWarMode { automatic, thor, seth };

[[nodiscard]] std::optional<JixGodsWarMode> godsWarMode(std::string_view rawValue);
[[nodiscard]] std::string_view rawValue(JixGodsWarMode mode);
[[nodiscard]] std::string_view title(JixGodsWarMode mode);

enum class JixGodsWarPreset { thorWatch, sethWatch, freeGames, custom };

[[nodiscard]] std::optional<JixGodsWarPreset> godsWarPreset(std::string_view rawValue);
[[nodiscard]] std::string_view rawValue(JixGodsWarPreset preset);
[[nodiscard]] std::string_view title(JixGodsWarPreset preset);
[[nodiscard]] std::string_view subtitle(JixGodsWarPreset preset);
[[nodiscard]] std::string_view icon(JixGodsWarPreset preset);

// The Gods-of-War plan's preset, mode and three signal switches. Its window, zero limit and
// multiple are the general roundLimit, zeroLimit and payoutMultiple of the plan settings.
struct JixGodsWarSettings {
  JixGodsWarPreset preset = JixGodsWarPreset::custom;
  JixGodsWarMode mode = JixGodsWarMode::automatic;
  bool zeroEnabled = true;
  bool returnEnabled = true;
  bool freeEnabled = true;

  // At least one signal is switched on.
  [[nodiscard]] bool valid() const { return zeroEnabled || returnEnabled || freeEnabled; }
  // The mode and switches that the preset stands for.
  [[nodiscard]] static JixGodsWarSettings of(JixGodsWarPreset preset);

  friend bool operator==(const JixGodsWarSettings&, const JixGodsWarSettings&) = default;
};

// One live signal tile; its id is the kind's raw value, so a result holds at most one per kind.
struct JixGodsWarSignal {
  enum class Kind { zero, returns, free };

  Kind kind = Kind::zero;
  std::string title;
  std::string value;
  std::string condition;
  double progress = 0;
  bool triggered = false;

  [[nodiscard]] std::string_view id() const { return rawValue(kind); }
  [[nodiscard]] static std::string_view rawValue(Kind kind);

  friend bool operator==(const JixGodsWarSignal&, const JixGodsWarSignal&) = default;
};

// One fired signal: the round id, a colon and the kind's raw value identify it.
struct JixGodsWarSignalEvent {
  std::string id;
  std::string roundID;
  std::string title;
  std::string detail;
  std::int64_t settledAt = 0;

  friend bool operator==(const JixGodsWarSignalEvent&, const JixGodsWarSignalEvent&) = default;
};

}  // namespace jix::strategy
