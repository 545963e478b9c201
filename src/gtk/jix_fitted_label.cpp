#include "gtk/jix_fitted_label.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <gsk/gsk.h>
#include <gtk/gtk.h>

namespace jix {

JixFittedLabel::JixFittedLabel(double minimumScale, std::string_view text)
    : minimumScale_(std::clamp(minimumScale, 0.1, 1.0)) {
  label_.set_use_markup(false);
  label_.set_wrap(false);
  label_.set_single_line_mode(true);
  label_.set_ellipsize(Pango::EllipsizeMode::END);
  label_.set_xalign(0);
  label_.set_parent(*this);
  // A managed label is disposed by GTK before its C++ side goes: the text leaves it then.
  disposing_ = signal_destroy().connect([this] { label_.unparent(); });
  setText(text);
}

JixFittedLabel::~JixFittedLabel() {
  disposing_.disconnect();
  label_.unparent();
}

void JixFittedLabel::setText(std::string_view text) {
  const Glib::ustring value{std::string(text)};
  if (label_.get_text() != value) label_.set_text(value);
}

JixFittedLabel::Fit JixFittedLabel::fit(int natural, int width, double minimumScale) {
  if (natural <= 0 || natural <= width) return {};
  const double needed = width > 0 ? static_cast<double>(width) / natural : 0;
  if (needed >= minimumScale) return {.scale = needed, .ellipsized = false};
  return {.scale = minimumScale, .ellipsized = true};
}

Gtk::SizeRequestMode JixFittedLabel::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void JixFittedLabel::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                   int& naturalBaseline) const {
  // The height and baseline stay those of the whole-size text, so that a shrink never moves the
  // rows around it and a row aligned on baselines keeps its line.
  label_.measure(orientation, -1, minimum, natural, minimumBaseline, naturalBaseline);
  if (orientation == Gtk::Orientation::HORIZONTAL) {
    minimum = static_cast<int>(std::ceil(minimum * minimumScale_));
  }
}

void JixFittedLabel::size_allocate_vfunc(int width, int height, int baseline) {
  int minimum = 0;
  int natural = 0;
  int ignored = 0;
  label_.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
  fitted_ = fit(natural, width, minimumScale_);
  const double scale = fitted_.scale;
  // The label lays its text out in the width it would need at the chosen scale; when that is
  // still narrower than the text, the label ellipsizes.
  const int labelWidth = std::max(minimum, static_cast<int>(std::floor(width / scale)));
  int labelHeight = 0;
  int labelBaseline = -1;
  label_.measure(Gtk::Orientation::VERTICAL, labelWidth, ignored, labelHeight, ignored, labelBaseline);
  // Keep the baseline where the parent wants it, or the shrunk text centred on the line.
  const double top =
      baseline >= 0 && labelBaseline >= 0 ? baseline - labelBaseline * scale : (height - labelHeight * scale) / 2.0;
  const graphene_point_t offset = GRAPHENE_POINT_INIT(0.0F, static_cast<float>(top));
  GskTransform* transform = gsk_transform_translate(nullptr, &offset);
  transform = gsk_transform_scale(transform, static_cast<float>(scale), static_cast<float>(scale));
  gtk_widget_allocate(GTK_WIDGET(label_.gobj()), labelWidth, labelHeight, labelBaseline, transform);
}

}  // namespace jix
