/*
 * Draws the reference bar as coloured segments inside one capsule and keeps its accessible label
 * in step with the values last rendered.
 */
#include "kit/jix_baccarat_reference_bar_widget.hpp"

#include "gtk/widget_support.hpp"

namespace jix {

JixBaccaratReferenceBarWidget::JixBaccaratReferenceBarWidget() {
  set_name(std::string(JixBaccaratReferenceBar::kAccessibilityId));
  set_content_height(static_cast<int>(JixBaccaratReferenceBar::kHeight));
  set_hexpand(true);
  set_draw_func(
      [this](const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) { paint(cairo, width, height); });
  // Renders the default bar at once, so the widget has a label and only zero-width segments before
  // its first real values.
  render({});
}

void JixBaccaratReferenceBarWidget::render(const JixBaccaratReferenceBar& bar) {
  bar_ = bar;
  gtk::setAccessibleLabel(*this, bar.accessibilityLabel());
  queue_draw();
}

void JixBaccaratReferenceBarWidget::paint(const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) const {
  // The segments are clipped to one capsule over the whole bar.
  gtk::roundedRectanglePath(cairo, 0, 0, width, height, height / 2.0);
  cairo->clip();
  for (const auto& segment : bar_.segments(width)) {
    // Segments with no width are skipped, so nothing is filled for a zero share.
    if (segment.width <= 0) continue;
    gtk::setSourceColour(cairo, segment.colour);
    cairo->rectangle(segment.x, 0, segment.width, height);
    cairo->fill();
  }
}

}  // namespace jix
