/*
 * Maps symbol names to icon names through a fixed three-entry table searched from front to back.
 * iconName returns kMissingIcon for any symbol the table lacks, and entries exposes the whole
 * table.
 */
#include "workspace/look/jix_symbol_icons.hpp"

#include <array>

namespace jix {
namespace {

// Sorted by symbol name.
constexpr std::array<JixSymbolIcons::Entry, 3> kIcons{{
    {"checkmark.circle.fill", "jix-checkmark-circle-fill-symbolic"},
    {"chevron.right", "go-next-symbolic"},
    {"gamecontroller.fill", "input-gaming-symbolic"},
}};

}  // namespace

std::optional<std::string_view> JixSymbolIcons::find(std::string_view symbol) {
  for (const Entry& entry : kIcons) {
    // The first exact match wins. The sorted order is not used by this search.
    if (entry.symbol == symbol) return entry.icon;
  }
  return std::nullopt;
}

std::string_view JixSymbolIcons::iconName(std::string_view symbol) {
  return find(symbol).value_or(kMissingIcon);
}

std::span<const JixSymbolIcons::Entry> JixSymbolIcons::entries() { return kIcons; }

}  // namespace jix

