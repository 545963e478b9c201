/*
 * A GTK widget for the settled-net trace: a header row of title and scope above either a drawing
 * area or an empty-state row with an icon and text. render() copies the state's texts into the
 * labels and shows the chart or the empty row depending on whether the trace is empty. It then
 * stores the state. paint() later reads that stored state and asks JixSettledTraceModel::geometry
 * for points inside a padded area. It draws a faded fill, a dashed zero line, the trace line and
 * an end dot.
 */
#include "companion/jix_settled_trace_widget.hpp"

#include <numbers>

#include "gtk/widget_support.hpp"

namespace jix::slots {

namespace {

// This margin applies on every side of the chart. The content height adds it twice, so the inner
// drawing area keeps kChartHeight.
constexpr double kPadding = 3;

void setSource(const Cairo::RefPtr<Cairo::Context>& cairo, const JixColour& colour) {
  cairo->set_source_rgba(colour.red, colour.green, colour.blue, colour.opacity);
}

}  // namespace

JixSettledTrace::JixSettledTrace() : Gtk::Box(Gtk::Orientation::VERTICAL, 7) {
  set_name(JixSettledTraceState::kId);
  add_css_class("jix-settled-trace");
  title_.add_css_class("jix-trace-title");
  header_.append(title_);
  spacer_.set_hexpand(true);
  header_.append(spacer_);
  scope_.add_css_class("jix-secondary");
  scope_.add_css_class("jix-trace-scope");
  header_.append(scope_);
  append(header_);
  chart_.set_content_height(static_cast<int>(JixSettledTraceState::kChartHeight + 2 * kPadding));
  chart_.set_hexpand(true);
  chart_.set_draw_func(sigc::mem_fun(*this, &JixSettledTrace::paint));
  append(chart_);
  gtk::setSymbol(emptyIcon_, "chart.xyaxis.line");
  emptyIcon_.add_css_class("jix-secondary");
  empty_.append(emptyIcon_);
  emptyText_.add_css_class("jix-secondary");
  emptyText_.add_css_class("jix-trace-scope");
  emptyText_.set_wrap(true);
  emptyText_.set_xalign(0);
  // The sentence takes the row's width and wraps only there, not after a few characters.
  emptyText_.set_hexpand(true);
  empty_.append(emptyText_);
  // Reserves the chart's drawn height, so switching to the empty state does not collapse the area.
  empty_.set_size_request(-1, static_cast<int>(JixSettledTraceState::kChartHeight));
  append(empty_);
}

void JixSettledTrace::render(const JixSettledTraceState& state) {
  title_.set_text(gtk::toUstring(state.header));
  scope_.set_text(gtk::toUstring(state.scope));
  gtk::setAccessibleLabel(*this, state.accessibilityLabel);
  chart_.set_visible(!state.trace.empty());
  empty_.set_visible(state.trace.empty());
  emptyText_.set_text(gtk::toUstring(state.emptyText));
  // Only the chart is drawn by hand, so only a changed trace or colour needs a redraw. The
  // comparison must run before state_ is overwritten on the next line.
  if (state.trace != state_.trace || state.colour != state_.colour) chart_.queue_draw();
  state_ = state;
}

void JixSettledTrace::paint(const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) const {
  // Subtracts the padding on both sides. geometry() works in this inner area, and the translate
  // below moves its origin to match.
  const double w = width - 2 * kPadding;
  const double h = height - 2 * kPadding;
  const auto geometry = JixSettledTraceModel::geometry(state_.trace, w, h);
  // An empty trace yields no points, so nothing is painted.
  if (geometry.points.empty()) return;
  const JixColour colour = JixTheme::colour(state_.colour);
  cairo->translate(kPadding, kPadding);

  // Area under the line, fading downwards.
  cairo->move_to(geometry.points.front().x, geometry.points.front().y);
  for (const auto& point : geometry.points) cairo->line_to(point.x, point.y);
  // After following the trace, the path runs to the bottom-right and bottom-left corners, so the
  // fill covers everything under the line.
  cairo->line_to(w, h);
  cairo->line_to(0, h);
  cairo->close_path();
  // The gradient runs from the top of the inner area to its bottom, fading from 0.24 opacity to
  // 0.015.
  auto gradient = Cairo::LinearGradient::create(0, 0, 0, h);
  gradient->add_color_stop_rgba(0, colour.red, colour.green, colour.blue, 0.24);
  gradient->add_color_stop_rgba(1, colour.red, colour.green, colour.blue, 0.015);
  cairo->set_source(gradient);
  cairo->fill();

  // Zero line.
  cairo->set_line_width(1);
  cairo->set_dash(std::vector<double>{3, 4}, 0);
  setSource(cairo, JixTheme::colour(JixColourKey::secondary).withOpacity(0.25));
  cairo->move_to(0, geometry.zeroY);
  cairo->line_to(w, geometry.zeroY);
  cairo->stroke();
  // The dash is cleared so the trace line drawn next is solid.
  cairo->unset_dash();

  // Trace line and end dot.
  cairo->set_line_width(2.5);
  cairo->set_line_cap(Cairo::Context::LineCap::ROUND);
  cairo->set_line_join(Cairo::Context::LineJoin::ROUND);
  setSource(cairo, colour);
  cairo->move_to(geometry.points.front().x, geometry.points.front().y);
  for (const auto& point : geometry.points) cairo->line_to(point.x, point.y);
  cairo->stroke();
  // A radius of 3 equals kEndDotInset, so the dot's right edge touches the inner area's right edge
  // at w.
  cairo->arc(geometry.endDot.x, geometry.endDot.y, 3, 0, 2 * std::numbers::pi);
  cairo->fill();
}

}  // namespace jix::slots
