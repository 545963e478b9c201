#include "browser/jix_dock_sizing.hpp"

#include <algorithm>
#include <cmath>

namespace jix {

namespace {

// The least content height; also the answer when the available height is unknown.
constexpr double kMinimumContentHeight = 70;

}  // namespace

bool JixDockSizing::useSideDock(bool expanded, bool isPhone, bool phoneLandscape, ViewSize size) {
  if (!expanded) return false;
  return isPhone ? phoneLandscape : size.width >= 900;
}

double JixDockSizing::sideWidth(bool isPhone, double availableWidth) {
  // An unknown width gets the narrowest dock rather than a NaN that would poison the layout.
  const double width = std::isfinite(availableWidth) ? availableWidth : 0;
  if (isPhone) return std::min(280.0, std::max(0.38 * width, 210.0));
  return std::min(460.0, std::max(0.3 * width, 404.0));
}

double JixDockSizing::contentHeight(double availableHeight, bool isPhone, bool baccarat, int page, bool side) {
  const double h = availableHeight;
  if (!std::isfinite(h) || h <= 0) return kMinimumContentHeight;
  const auto atLeastMinimum = [](double value) { return std::max(value, kMinimumContentHeight); };
  if (isPhone) {
    if (side) return std::min(260.0, atLeastMinimum(h - 170));
    if (baccarat && page == 4) return std::min(360.0, atLeastMinimum(0.42 * h));
    if (baccarat && page == 3) return std::min(300.0, atLeastMinimum(0.38 * h));
    return std::min(160.0, atLeastMinimum(0.21 * h));
  }
  if (side) return atLeastMinimum(h - 132);
  const double cap = baccarat ? 240.0 : page == 3 ? 180.0 : page == 1 ? 240.0 : 230.0;
  return std::min(cap, atLeastMinimum(0.42 * h - 90));
}

}  // namespace jix
