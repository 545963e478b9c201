#pragma once

#include <string>
#include <string_view>

namespace jix {

// Where the gauge's parts lie on a track of a given width, in points from the track's leading
// edge and top.
struct JixRateGaugeGeometry {
  static constexpr double kTrackHeight = 7;
  static constexpr double kMarkWidth = 1;
  static constexpr double kMarkHeight = 12;
  // The mark reaches this far beyond the track's top and bottom edges.
  static constexpr double kMarkOverhang = (kMarkHeight - kTrackHeight) / 2;

  double trackWidth = 0;
  double fillWidth = 0;
  double markX = 0;  // the mark's leading edge
};

// A room's historical return rate on a fixed 0 to 200 percent scale, with a mark at 100 percent.
struct JixHistoricalRateGauge {
  static constexpr std::string_view kAccessibilityId = "cloud-historical-rate-gauge";
  static constexpr double kScaleMaximum = 200;

  double percent = 0;

  // The filled share of the track: 0 for a negative or undefined rate, 1 from 200 percent on.
  [[nodiscard]] double fillFraction() const;
  [[nodiscard]] JixRateGaugeGeometry geometry(double trackWidth) const;
  [[nodiscard]] std::string accessibilityLabel() const;
};

}  // namespace jix
