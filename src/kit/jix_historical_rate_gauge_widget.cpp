/*
 * Shows the rate gauge as a painted track above a three-label scale. render stores the gauge and
 * sets the accessible label, and the draw function recomputes the geometry from the allocated
 * width on each paint, so a resize moves the fill and mark without a new render. The box carries
 * the accessibility id while track and scale are hidden, so the box's label is what is read out.
 */
#include "kit/jix_historical_rate_gauge_widget.hpp"

#include "gtk/widget_support.hpp"

namespace jix {
JixHistoricalRateGaugeWidget::JixHistoricalRateGaugeWidget() : Gtk::Box(Gtk::Orientation::VERTICAL, 4) {
  add_css_class("jix-rate-gauge");
  set_name(std::string(JixHistoricalRateGauge::kAccessibilityId));
  set_hexpand(true);
  // The 12-point row leaves 2.5 points above and below the 7-point track for the mark's overhang.
  track_.set_content_height(static_cast<int>(JixRateGaugeGeometry::kMarkHeight));
  track_.set_hexpand(true);
  track_.set_draw_func(
      [this](const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) { paint(cairo, width, height); });
  append(track_);

  const auto addScaleText = [this](const char* text, float xalign) {
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->add_css_class("scale");
    label->set_hexpand(true);
    label->set_xalign(xalign);
    scale_.append(*label);
  };
  addScaleText("0%", 0);
  addScaleText("100%", 0.5);
  addScaleText("≥200%", 1);
  // Equal thirds keep "100%" under the mark.
  scale_.set_homogeneous(true);
  append(scale_);

  gtk::hideFromAccessibility(track_);
  gtk::hideFromAccessibility(scale_);
  render({});
}

void JixHistoricalRateGaugeWidget::render(const JixHistoricalRateGauge& gauge) {
  gauge_ = gauge;
  gtk::setAccessibleLabel(*this, gauge.accessibilityLabel());
  track_.queue_draw();
}

void JixHistoricalRateGaugeWidget::paint(const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) const {
  const JixRateGaugeGeometry g = gauge_.geometry(width);
  // Centres the track vertically: on a 12-point row it starts at 2.5, so the mark starts at 2.5 −
  // 2.5 = 0.
  const double trackTop = (height - JixRateGaugeGeometry::kTrackHeight) / 2;

  constexpr double kCapsule = JixRateGaugeGeometry::kTrackHeight / 2;
  gtk::roundedRectanglePath(cairo, 0, trackTop, g.trackWidth, JixRateGaugeGeometry::kTrackHeight, kCapsule);
  cairo->set_source_rgba(1, 1, 1, 0.07);
  cairo->fill();

  // A zero fill, for a rate of 0, negative or undefined, skips the gradient entirely.
  if (g.fillWidth > 0) {
    const JixColour from = JixTheme::blue;
    const JixColour to = JixTheme::accent;
    // The gradient spans only the filled width, so the fill ends in the full accent at any rate.
    const auto gradient = Cairo::LinearGradient::create(0, 0, g.fillWidth, 0);
    gradient->add_color_stop_rgba(0, from.red, from.green, from.blue, 0.62);
    gradient->add_color_stop_rgba(1, to.red, to.green, to.blue, 1);
    gtk::roundedRectanglePath(cairo, 0, trackTop, g.fillWidth, JixRateGaugeGeometry::kTrackHeight, kCapsule);
    cairo->set_source(gradient);
    cairo->fill();
  }

  cairo->rectangle(g.markX, trackTop - JixRateGaugeGeometry::kMarkOverhang, JixRateGaugeGeometry::kMarkWidth,
                   JixRateGaugeGeometry::kMarkHeight);
  cairo->set_source_rgba(1, 1, 1, 0.68);
  cairo->fill();
}

}  // namespace jix
