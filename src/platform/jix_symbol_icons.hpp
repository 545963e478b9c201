#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace jix {

// The platform symbol names the pages use ("gamecontroller.fill"), each mapped to an icon of the
// installed icon theme or to one of ours in `resources/icons/hicolor/` (named "jix-…-symbolic", so
// that it takes the text colour like the theme's symbolic icons). A page that uses a new symbol adds its
// row here, so one table shows every icon the product draws.
struct JixSymbolIcons {
  struct Entry {
    std::string_view symbol;
    std::string_view icon;
  };

  // Shown for a symbol that has no row, so a missing entry is visible rather than blank.
  static constexpr std::string_view kMissingIcon = "image-missing-symbolic";

  // The icon name for `symbol`, or nothing when the table has no row for it.
  [[nodiscard]] static std::optional<std::string_view> find(std::string_view symbol);
  // The icon name for `symbol`, or `kMissingIcon`.
  [[nodiscard]] static std::string_view iconName(std::string_view symbol);
  // Every row, sorted by symbol name.
  [[nodiscard]] static std::span<const Entry> entries();
};

}  // namespace jix
