/*
 * Declares a title label over a fitted value label whose minimum scale is 0.7.
 */
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "gtk/jix_fitted_label.hpp"
#include "kit/jix_metric.hpp"

namespace jix {

class JixMetricWidget : public Gtk::Box {
 public:
  static constexpr double kValueMinimumScale = 0.7;

  JixMetricWidget();
  void render(const JixMetric& metric);

 private:
  Gtk::Label title_;
  JixFittedLabel value_{kValueMinimumScale};
};

}  // namespace jix
