#include "kit/jix_metric_widget.hpp"

namespace jix {

JixMetricWidget::JixMetricWidget() : Gtk::Box(Gtk::Orientation::VERTICAL, 7) {
  add_css_class("jix-metric");
  set_hexpand(true);
  title_.add_css_class("title");
  title_.set_xalign(0);
  // A figure too wide for its column first shrinks, and only below seven tenths is it cut.
  value_.label().add_css_class("value");
  append(title_);
  append(value_);
}

void JixMetricWidget::render(const JixMetric& metric) {
  title_.set_text(metric.title);
  value_.setText(metric.value);
}

}  // namespace jix
