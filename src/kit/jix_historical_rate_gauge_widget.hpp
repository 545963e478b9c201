#pragma once

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include "kit/jix_historical_rate_gauge.hpp"

namespace jix {

// The track is painted from the gauge's geometry; the scale below it is text. The painted row is
// as tall as the mark, since a GTK widget cannot paint beyond its allocation.
class JixHistoricalRateGaugeWidget : public Gtk::Box {
 public:
  JixHistoricalRateGaugeWidget();
  void render(const JixHistoricalRateGauge& gauge);

 private:
  void paint(const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) const;

  JixHistoricalRateGauge gauge_;
  Gtk::DrawingArea track_;
  Gtk::Box scale_{Gtk::Orientation::HORIZONTAL};
};

}  // namespace jix
