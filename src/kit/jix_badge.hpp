#pragma once

#include <optional>
#include <string>

#include "platform/jix_theme.hpp"

namespace jix {

// A capsule label with an optional leading symbol.
struct JixBadge {
  std::string title{};
  std::optional<std::string> icon{};  // a platform symbol name, see JixSymbolIcons
  JixColourKey tint = JixColourKey::accent;
};

}  // namespace jix
