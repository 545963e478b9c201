/*
 * Maps Gods-of-War modes and presets to their raw strings, titles, subtitles, icons and default
 * signal settings through two constant tables indexed by enum value, with linear lookups from a
 * raw string back to the enum.
 */
#include "strategy/store/jix_gods_war_types.hpp"

#include <array>

namespace jix::strategy {
namespace {

struct ModeRow {
  std::string_view raw;
  std::string_view title;
};
// Row order must follow the JixGodsWarMode enum, since lookups cast between row index and enum
// value.
constexpr std::array<ModeRow, 3> kModes{{{"automatic", "跟隨遊戲"}, {"thor", "雷神"}, {"seth", "賽特"}}};

struct PresetRow {
  std::string_view raw;
  std::string_view title;
  std::string_view subtitle;
  std::string_view icon;
  JixGodsWarSettings settings;
};
// Rows follow JixGodsWarPreset order; each settings entry gives preset, mode, then the zero,
// return and free switches, so only freeGames turns zero and return off.
constexpr std::array<PresetRow, 4> kPresets{{
    {"thorWatch",
     "雷神觀察",
     "只追蹤雷神模式",
     "bolt.fill",
     {JixGodsWarPreset::thorWatch, JixGodsWarMode::thor, true, true, true}},
    {"sethWatch",
     "賽特觀察",
     "只追蹤賽特模式",
     "flame.fill",
     {JixGodsWarPreset::sethWatch, JixGodsWarMode::seth, true, true, true}},
    {"freeGames",
     "免遊追蹤",
     "完整免遊結算提醒",
     "sparkles",
     {JixGodsWarPreset::freeGames, JixGodsWarMode::automatic, false, false, true}},
    {"custom",
     "自訂訊號",
     "自由設定偵測條件",
     "slider.horizontal.3",
     {JixGodsWarPreset::custom, JixGodsWarMode::automatic, true, true, true}},
}};

const PresetRow& row(JixGodsWarPreset preset) { return kPresets[static_cast<std::size_t>(preset)]; }

}  // namespace

// Matching is exact; an unknown or empty string gives nullopt.
std::optional<JixGodsWarMode> godsWarMode(std::string_view raw) {
  for (std::size_t i = 0; i < kModes.size(); ++i) {
    if (kModes[i].raw == raw) return static_cast<JixGodsWarMode>(i);
  }
  return std::nullopt;
}
std::string_view rawValue(JixGodsWarMode mode) { return kModes[static_cast<std::size_t>(mode)].raw; }
std::string_view title(JixGodsWarMode mode) { return kModes[static_cast<std::size_t>(mode)].title; }

std::optional<JixGodsWarPreset> godsWarPreset(std::string_view raw) {
  for (std::size_t i = 0; i < kPresets.size(); ++i) {
    if (kPresets[i].raw == raw) return static_cast<JixGodsWarPreset>(i);
  }
  return std::nullopt;
}
std::string_view rawValue(JixGodsWarPreset preset) { return row(preset).raw; }
std::string_view title(JixGodsWarPreset preset) { return row(preset).title; }
std::string_view subtitle(JixGodsWarPreset preset) { return row(preset).subtitle; }
std::string_view icon(JixGodsWarPreset preset) { return row(preset).icon; }

JixGodsWarSettings JixGodsWarSettings::of(JixGodsWarPreset preset) { return row(preset).settings; }

std::string_view JixGodsWarSignal::rawValue(Kind kind) {
  switch (kind) {
    case Kind::zero: return "zero";
    case Kind::returns: return "returns";
    case Kind::free: return "free";
  }
  // Reached only by a Kind value outside its three enumerators.
  return "zero";
}

}  // namespace jix::strategy
