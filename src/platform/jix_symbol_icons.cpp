#include "platform/jix_symbol_icons.hpp"

#include <array>

namespace jix {
namespace {

// Sorted by symbol name.
constexpr std::array<JixSymbolIcons::Entry, 13> kIcons{{
    {"arrow.clockwise", "view-refresh-symbolic"},
    {"bolt.shield.fill", "security-high-symbolic"},
    {"chart.xyaxis.line", "x-office-spreadsheet-symbolic"},
    {"checkmark.circle.fill", "jix-checkmark-circle-fill-symbolic"},
    {"chevron.down", "go-down-symbolic"},
    {"chevron.right", "go-next-symbolic"},
    {"chevron.up", "go-up-symbolic"},
    {"dot.radiowaves.left.and.right", "network-wireless-signal-excellent-symbolic"},
    {"gamecontroller.fill", "input-gaming-symbolic"},
    {"globe", "web-browser-symbolic"},
    {"link", "insert-link-symbolic"},
    {"slider.horizontal.3", "preferences-system-symbolic"},
    {"xmark", "window-close-symbolic"},
}};

}  // namespace

std::optional<std::string_view> JixSymbolIcons::find(std::string_view symbol) {
  for (const Entry& entry : kIcons) {
    if (entry.symbol == symbol) return entry.icon;
  }
  return std::nullopt;
}

std::string_view JixSymbolIcons::iconName(std::string_view symbol) { return find(symbol).value_or(kMissingIcon); }

std::span<const JixSymbolIcons::Entry> JixSymbolIcons::entries() { return kIcons; }

}  // namespace jix
