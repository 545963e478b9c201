#pragma once

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "companion/jix_settled_trace_model.hpp"

namespace jix::slots {

// The settled-net trace: a header line over the chart, or over the empty state. The chart's
// numbers come from JixSettledTraceModel::geometry; the drawing area only paints them.
class JixSettledTrace : public Gtk::Box {
 public:
  JixSettledTrace();
  void render(const JixSettledTraceState& state);

 private:
  void paint(const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) const;

  JixSettledTraceState state_;
  Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::Label title_;
  Gtk::Box spacer_;
  Gtk::Label scope_;
  Gtk::DrawingArea chart_;
  Gtk::Box empty_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::Image emptyIcon_;
  Gtk::Label emptyText_;
};

}  // namespace jix::slots
