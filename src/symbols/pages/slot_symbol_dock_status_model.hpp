#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/jix_theme.hpp"
#include "symbols/store/slot_symbol_store.hpp"

namespace jix::symbols {

// What the watcher's line in the companion dock shows for one game.
struct SlotSymbolDockStatusState {
  static constexpr std::string_view kId = "symbol-dock-status";
  static constexpr std::string_view kSettingsId = "symbol-open-settings";
  static constexpr std::string_view kSettingsLabel = "圖案提醒設定";
  static constexpr std::string_view kLatestId = "symbol-dock-latest";

  struct Chip {
    std::string id;
    std::string title;
    std::string variant;
    std::string countLine;  // "2 / 3" or "— / 3"
  };

  bool compact = false;
  bool alert = false;
  bool match = false;
  std::string_view icon;  // platform symbol name
  JixColourKey iconColour = JixColourKey::accent;
  int iconSize = 21;
  std::string headline;  // line breaks where the status line had " · "
  int headlineSize = 18;
  std::optional<std::string> detail;  // compact form only
  std::vector<Chip> chips;            // full form only
  std::optional<std::string> latest;  // full form only
  int spacing = 10;
  int padding = 12;
  bool tinted = false;
};

struct SlotSymbolDockStatusModel {
  SlotSymbolDockStatusModel() = delete;

  [[nodiscard]] static SlotSymbolDockStatusState state(const SlotSymbolStore& store, const std::string& game,
                                                       bool compact);
  // Whether the dock shows the line for `game`: a catalogue game with its rule on, no board
  // conflict and no open settings problem (the dock shows those its own way).
  [[nodiscard]] static bool shows(const SlotSymbolStore& store, const std::optional<std::string>& game);
};

}  // namespace jix::symbols
