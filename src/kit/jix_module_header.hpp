#pragma once

#include <string>

#include "platform/jix_theme.hpp"

namespace jix {

// A page's title block: title and subtitle beside the page's emblem.
struct JixModuleHeader {
  std::string title{};
  std::string subtitle{};
  std::string icon{};  // a platform symbol name, see JixSymbolIcons
  JixColourKey tint = JixColourKey::accent;
  bool compact = false;

  [[nodiscard]] bool showsSubtitle() const { return !compact; }
  [[nodiscard]] double emblemSize() const { return compact ? 52 : 72; }

  friend bool operator==(const JixModuleHeader&, const JixModuleHeader&) = default;
};

}  // namespace jix
