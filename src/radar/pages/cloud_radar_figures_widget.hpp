#pragma once

#include <gtkmm/widget.h>

#include "gtk/jix_container_widget.hpp"

namespace jix::radar {

// The rate and volume block of a room card, in the first of two arrangements that fits its
// width: the rate with, at the trailing edge, the volume caption above the volume, all on the
// bottom line; or the rate above a line holding the caption at the leading edge and the volume at
// the trailing one, on their first baseline. Each part exists once, so the named figures are
// never shown twice to assistive technologies, and a counting figure keeps counting when the
// arrangement changes.
class CloudRadarFiguresWidget : public JixContainerWidget {
 public:
  // Takes the three parts; they stay with the block until it goes away.
  CloudRadarFiguresWidget(Gtk::Widget& rate, Gtk::Widget& caption, Gtk::Widget& volume);
  CloudRadarFiguresWidget(const CloudRadarFiguresWidget&) = delete;
  CloudRadarFiguresWidget& operator=(const CloudRadarFiguresWidget&) = delete;

  // Whether the last allocation stacked the volume under the rate.
  [[nodiscard]] bool stacked() const { return stacked_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                     int& naturalBaseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  struct Line {
    int height = 0;
    int baseline = -1;
  };

  [[nodiscard]] int besideNatural() const;
  [[nodiscard]] int volumeWidth(int width) const;
  [[nodiscard]] Line line(int width) const;
  [[nodiscard]] int height(int width) const;

  Gtk::Widget* rate_;
  Gtk::Widget* caption_;
  Gtk::Widget* volume_;
  bool stacked_ = false;
};

}  // namespace jix::radar
