#include "workspace/look/jix_metric_widget.hpp"

namespace jix {

JixMetricWidget::JixMetricWidget() : Gtk::Box(Gtk::Orientation::VERTICAL, 7) {
  add_css_class("jix-metric");
  set_hexpand(true);
  title_.add_css_class("title");
  title_.set_xalign(0);
  value_.add_css_class("value");
  value_.set_xalign(0);
  // GTK cannot shrink a text to fit; a figure too wide for its column is cut with an ellipsis.
  value_.set_ellipsize(Pango::EllipsizeMode::END);
  append(title_);
  append(value_);
}

void JixMetricWidget::render(const JixMetric& metric) {
  title_.set_text(metric.title);
  value_.set_text(metric.value);
}

}  // namespace jix
