#pragma once

#include <string>
#include <vector>

#include "companion/jix_game_visual_snapshot.hpp"
#include "platform/jix_theme.hpp"

namespace jix::slots {

struct JixTracePoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const JixTracePoint&, const JixTracePoint&) = default;
};

// Where the settled-net trace is drawn in an area of W × H; larger values are higher.
struct JixTraceGeometry {
  double low = 0;
  double high = 0;
  double range = 1;
  double zeroY = 0;
  std::vector<JixTracePoint> points;
  JixTracePoint endDot;
  friend bool operator==(const JixTraceGeometry&, const JixTraceGeometry&) = default;
};

struct JixSettledTraceState {
  static constexpr const char* kId = "game-settled-trace";
  static constexpr double kChartHeight = 45;
  static constexpr double kEndDotInset = 3;

  std::string header;
  std::string scope;
  std::string accessibilityLabel;
  std::vector<double> trace;  // empty: the empty state
  std::string emptyText;
  JixColourKey colour = JixColourKey::accent;
  friend bool operator==(const JixSettledTraceState&, const JixSettledTraceState&) = default;
};

struct JixSettledTraceModel {
  [[nodiscard]] static JixSettledTraceState state(const JixGameVisualSnapshot& snapshot);
  // The chart's numbers for `trace` (not empty) in an area of `width` × `height`.
  [[nodiscard]] static JixTraceGeometry geometry(const std::vector<double>& trace, double width, double height);
};

}  // namespace jix::slots
