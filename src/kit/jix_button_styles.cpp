#include "kit/jix_button_styles.hpp"

#include <algorithm>
#include <cmath>

namespace jix {

std::vector<std::string> JixActionButtonStyle::cssClasses() const {
  std::vector<std::string> classes{"jix-action-button", prominent ? "prominent" : "plain"};
  if (compact) classes.emplace_back("compact");
  classes.push_back(JixTheme::tintClass(tint));
  return classes;
}

double JixActionButtonStyle::opacity(bool enabled) const {
  if (enabled) return 1.0;
  // A caller's NaN would make the button vanish or flicker; the standard fade is the safe reading.
  if (!std::isfinite(disabledOpacity)) return 0.45;
  return std::clamp(disabledOpacity, 0.0, 1.0);
}

std::vector<std::string> JixIconButtonStyle::cssClasses() const {
  return {"jix-icon-button", JixTheme::tintClass(tint)};
}

}  // namespace jix
