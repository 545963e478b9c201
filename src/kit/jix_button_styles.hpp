#pragma once

#include <string>
#include <vector>

#include "platform/jix_theme.hpp"

namespace jix {

// The look of a text button. The style sheet draws it from the classes; only the opacity of a
// disabled button is a free number, so the view sets that one itself.
struct JixActionButtonStyle {
  JixColourKey tint = JixColourKey::accent;
  bool prominent = true;  // filled with the tint; false: a faint tinted fill with a border
  bool compact = false;
  double disabledOpacity = 0.45;

  [[nodiscard]] std::vector<std::string> cssClasses() const;
  // 1 while enabled; `disabledOpacity`, limited to 0…1, while disabled.
  [[nodiscard]] double opacity(bool enabled) const;
};

// The look of a square button whose label is one symbol.
struct JixIconButtonStyle {
  JixColourKey tint = JixColourKey::accent;

  [[nodiscard]] std::vector<std::string> cssClasses() const;
};

}  // namespace jix
