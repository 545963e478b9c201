/*
 * Declares a Gtk box with a title label and a value label, shown from one JixMetric through
 * render.
 */
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "workspace/look/jix_metric.hpp"

namespace jix {

class JixMetricWidget : public Gtk::Box {
 public:
  JixMetricWidget();
  void render(const JixMetric& metric);

 private:
  Gtk::Label title_;
  Gtk::Label value_;
};

}  // namespace jix
