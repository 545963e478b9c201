#include "kit/jix_emblem.hpp"

#include <cmath>
#include <numbers>

namespace jix {
namespace {

constexpr double kArcTrimStart = 0.08;
constexpr double kArcTrimEnd = 0.7;
constexpr double kArcRotationDegrees = -35;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

JixEmblemGeometry JixEmblem::geometry() const {
  const double s = std::isfinite(size) && size > 0 ? size : 0;
  JixEmblemGeometry g;
  g.size = s;
  g.cornerRadius = 0.27 * s;
  // Both circles are inset from every edge of the square, so their radius is half of what is left.
  g.ringRadius = s / 2 - 0.13 * s;
  g.arcRadius = s / 2 - 0.21 * s;
  // The arc is the circle's outline from 8 % to 70 % of its length, turned back by 35 degrees.
  g.arcStartAngle = radians(kArcTrimStart * 360 + kArcRotationDegrees);
  g.arcEndAngle = radians(kArcTrimEnd * 360 + kArcRotationDegrees);
  g.iconPointSize = 0.34 * s;
  g.dotCentreX = s / 2 + 0.29 * s;
  g.dotCentreY = s / 2 - 0.24 * s;
  return g;
}

}  // namespace jix
