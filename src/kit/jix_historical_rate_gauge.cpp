#include "kit/jix_historical_rate_gauge.hpp"

#include <algorithm>
#include <cmath>

#include "platform/text.hpp"

namespace jix {

double JixHistoricalRateGauge::fillFraction() const {
  // Written so that NaN fails the test and counts as nothing filled.
  if (!(percent >= 0)) return 0;
  return std::min(percent, kScaleMaximum) / kScaleMaximum;
}

JixRateGaugeGeometry JixHistoricalRateGauge::geometry(double trackWidth) const {
  const double width = std::isfinite(trackWidth) ? std::max(trackWidth, 0.0) : 0.0;
  JixRateGaugeGeometry g;
  g.trackWidth = width;
  g.fillWidth = width * fillFraction();
  // Centred on the middle of the track; on a track too narrow for that it stays at the start.
  g.markX = std::max(width * 0.5 - JixRateGaugeGeometry::kMarkWidth / 2, 0.0);
  return g;
}

std::string JixHistoricalRateGauge::accessibilityLabel() const {
  using platform::text::formatFixed;
  // The C format "%.2f": ties to even on the exact binary value, and a sign on a negative zero.
  return "歷史返還率 " +
         formatFixed(percent, 2, platform::text::Rounding::halfToEven, platform::text::NegativeZero::keepSign) +
         "%，圖表刻度最高 200%";
}

}  // namespace jix
