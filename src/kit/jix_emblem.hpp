#pragma once

#include <string>

#include "platform/jix_theme.hpp"

namespace jix {

// Where the emblem's layers lie inside its square of side `size`, in points from its top-left
// corner. Angles are in radians, clockwise from the positive x axis as the screen shows them.
struct JixEmblemGeometry {
  double size = 0;
  double cornerRadius = 0;
  double ringRadius = 0;
  double arcRadius = 0;
  double arcStartAngle = 0;
  double arcEndAngle = 0;
  double iconPointSize = 0;
  double dotCentreX = 0;
  double dotCentreY = 0;

  static constexpr double kRingLineWidth = 1;
  static constexpr double kArcLineWidth = 1.5;
  static constexpr double kBorderLineWidth = 1;
  static constexpr double kDotRadius = 2;
};

// The product's circular icon emblem. It is decoration: it is hidden from accessibility.
struct JixEmblem {
  std::string icon{};  // a platform symbol name, see JixSymbolIcons
  JixColourKey tint = JixColourKey::accent;
  double size = 72;

  // Every length follows `size`; a negative or undefined size draws nothing (size 0).
  [[nodiscard]] JixEmblemGeometry geometry() const;
};

}  // namespace jix
