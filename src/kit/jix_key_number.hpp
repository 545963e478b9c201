#pragma once

#include <cmath>
#include <string>

#include "platform/jix_theme.hpp"

namespace jix {

// A large figure under its title, read out as one element.
struct JixKeyNumber {
  std::string title{};
  std::string value{};
  JixColourKey tint = JixColourKey::primary;
  double size = 36;  // point size of the figure

  [[nodiscard]] std::string accessibilityLabel() const { return title + " " + value; }
  // `size`, or the standard 36 where a caller's size is not a positive number.
  [[nodiscard]] double pointSize() const { return std::isfinite(size) && size > 0 ? size : 36; }
};

}  // namespace jix
