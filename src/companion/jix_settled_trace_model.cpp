/*
 * Turns a game's visual snapshot into the settled-net trace's texts and colour, and maps a trace
 * of values onto chart coordinates. state() picks its header, scope, accessibility and empty texts
 * by whether there are recent rounds and whether the history needs review. geometry() is called by
 * the widget at paint time with the drawable size.
 */
#include "companion/jix_settled_trace_model.hpp"

#include <algorithm>

#include "companion/jix_live_game_visuals_model.hpp"

namespace jix::slots {

JixSettledTraceState JixSettledTraceModel::state(const JixGameVisualSnapshot& snapshot) {
  JixSettledTraceState state;
  const auto count = snapshot.recent().size();
  const auto net = snapshot.recentNet();
  state.header = count > 0 ? "本機最近 " + std::to_string(count) + " 局" : "盈虧走勢";
  state.scope = snapshot.historyNeedsReview ? "僅已核對紀錄" : "僅完整結算";
  if (count > 0) {
    state.accessibilityLabel = "最近 " + std::to_string(count) + " 局已核對，盈虧 " + JixLiveAmounts::cents(net);
  } else {
    state.accessibilityLabel = snapshot.historyNeedsReview ? "紀錄待核對，暫無走勢" : "尚無完整結算走勢";
  }
  state.trace = snapshot.trace();
  state.emptyText = snapshot.historyNeedsReview ? "目前沒有可顯示的已核對紀錄。" : "完成第一局後，自動生成走勢。";
  // Pink only for a negative recent net; a net of zero stays accent.
  state.colour = net < 0 ? JixColourKey::pink : JixColourKey::accent;
  return state;
}

JixTraceGeometry JixSettledTraceModel::geometry(const std::vector<double>& trace, double width, double height) {
  JixTraceGeometry geometry;
  if (trace.empty()) return geometry;
  const auto [smallest, largest] = std::minmax_element(trace.begin(), trace.end());
  // The scale always includes zero so the zero line lies inside the chart. For example, a trace of
  // 5 and 8 gives low 0 and high 8.
  geometry.low = std::min(0.0, *smallest);
  geometry.high = std::max(0.0, *largest);
  // A span below one currency unit is drawn on a scale of one, so a flat trace stays flat and
  // the scale never divides by zero.
  geometry.range = std::max(geometry.high - geometry.low, 1.0);
  // Because zero is always in the span, a flat trace is one whose values are all zero. It is drawn
  // at mid height.
  const bool flat = geometry.high == geometry.low;
  const auto y = [&](double value) { return flat ? height / 2 : (geometry.high - value) * height / geometry.range; };
  geometry.zeroY = y(0);
  const auto last = trace.size() - 1;
  for (std::size_t index = 0; index < trace.size(); ++index) {
    // A single point sits at x 0. Otherwise the points are spread evenly, so three points at width
    // 100 land at 0, 50 and 100.
    const double x = last == 0 ? 0 : width * static_cast<double>(index) / static_cast<double>(last);
    geometry.points.push_back({x, y(trace[index])});
  }
  // The dot is placed kEndDotInset in from the right edge rather than at the last point's x.
  geometry.endDot = {width - JixSettledTraceState::kEndDotInset, y(trace.back())};
  return geometry;
}

}  // namespace jix::slots
