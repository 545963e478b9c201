#pragma once

#include <cmath>

namespace jix {

// A size in logical pixels, as layout hands it around.
struct ViewSize {
  double width = 0;
  double height = 0;

  // Both dimensions greater than zero (NaN is not).
  [[nodiscard]] bool isPositive() const { return width > 0 && height > 0; }
  [[nodiscard]] bool isFinite() const { return std::isfinite(width) && std::isfinite(height); }
  [[nodiscard]] double area() const { return width * height; }

  friend bool operator==(const ViewSize&, const ViewSize&) = default;
};

}  // namespace jix
