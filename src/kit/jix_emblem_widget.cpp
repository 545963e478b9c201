/*
 * Builds the emblem as an overlay: a drawing area paints the square, ring, arc, dot and border,
 * and a themed symbol image sits centred on top. render stores the emblem and sizes both parts
 * from its geometry, while paint recomputes that geometry from the stored emblem on each draw, so
 * the picture follows the last render. The constructor renders a default emblem.
 */
#include "kit/jix_emblem_widget.hpp"

#include <cmath>
#include <numbers>

#include "gtk/widget_support.hpp"

namespace jix {
// The drawing area is the overlay's main child, so its content size sets the widget's size and the
// symbol is centred over it.
JixEmblemWidget::JixEmblemWidget() {
  set_child(layers_);
  icon_.set_halign(Gtk::Align::CENTER);
  icon_.set_valign(Gtk::Align::CENTER);
  add_overlay(icon_);
  set_halign(Gtk::Align::CENTER);
  set_valign(Gtk::Align::CENTER);
  layers_.set_draw_func([this](const Cairo::RefPtr<Cairo::Context>& cairo, int, int) { paint(cairo); });
  gtk::hideFromAccessibility(*this);
  // Rendering a default JixEmblem gives a new widget a 72-point square in the accent tint before
  // any caller renders.
  render({});
}

void JixEmblemWidget::render(const JixEmblem& emblem) {
  emblem_ = emblem;
  const JixEmblemGeometry g = emblem.geometry();
  // The geometry's size is already 0 for a negative or undefined emblem size, so lround gets a
  // finite value; 72.4 gives a 72-point square.
  const int side = static_cast<int>(std::lround(g.size));
  layers_.set_content_width(side);
  layers_.set_content_height(side);
  gtk::setSymbol(icon_, emblem.icon);
  // With the default size the symbol is 0.34 × 72 = 24.48, rounded to 24 pixels.
  icon_.set_pixel_size(static_cast<int>(std::lround(g.iconPointSize)));
  gtk::setCssClasses(icon_, {JixTheme::tintClass(emblem.tint)});
  layers_.queue_draw();
}

void JixEmblemWidget::paint(const Cairo::RefPtr<Cairo::Context>& cairo) const {
  const JixEmblemGeometry g = emblem_.geometry();
  // A zero size paints nothing at all.
  if (g.size <= 0) return;
  const JixColour tint = JixTheme::colour(emblem_.tint);
  const double centre = g.size / 2;

  // The rounded square with its gradient, from the top-left to the bottom-right corner.
  gtk::roundedRectanglePath(cairo, 0, 0, g.size, g.size, g.cornerRadius);
  // The fill fades from 0.18 alpha at the top-left corner to 0.035 at the bottom-right.
  const auto fill = Cairo::LinearGradient::create(0, 0, g.size, g.size);
  fill->add_color_stop_rgba(0, tint.red, tint.green, tint.blue, 0.18);
  fill->add_color_stop_rgba(1, tint.red, tint.green, tint.blue, 0.035);
  cairo->set_source(fill);
  cairo->fill();

  cairo->set_line_width(JixEmblemGeometry::kRingLineWidth);
  gtk::setSourceColour(cairo, emblem_.tint, 0.16);
  cairo->arc(centre, centre, g.ringRadius, 0, 2 * std::numbers::pi);
  cairo->stroke();

  cairo->set_line_width(JixEmblemGeometry::kArcLineWidth);
  cairo->set_line_cap(Cairo::Context::LineCap::ROUND);
  gtk::setSourceColour(cairo, emblem_.tint, 0.7);
  cairo->arc(centre, centre, g.arcRadius, g.arcStartAngle, g.arcEndAngle);
  cairo->stroke();

  gtk::setSourceColour(cairo, emblem_.tint);
  cairo->arc(g.dotCentreX, g.dotCentreY, JixEmblemGeometry::kDotRadius, 0, 2 * std::numbers::pi);
  cairo->fill();

  // The border lies inside the square's edge.
  const double inset = JixEmblemGeometry::kBorderLineWidth / 2;
  // Shifting the path by half the line width keeps the stroke inside the square: with a width of 1
  // it starts at 0.5 and spans size − 1, and the corner radius shrinks by the same 0.5 so the
  // curve stays parallel to the fill's.
  gtk::roundedRectanglePath(cairo, inset, inset, g.size - 2 * inset, g.size - 2 * inset, g.cornerRadius - inset);
  cairo->set_line_width(JixEmblemGeometry::kBorderLineWidth);
  gtk::setSourceColour(cairo, emblem_.tint, 0.22);
  cairo->stroke();
}

}  // namespace jix
