#pragma once

#include <cstddef>
#include <vector>

#include <gtkmm/widget.h>

#include "gtk/jix_container_widget.hpp"

namespace jix {

// A measuring container for one set of children that come in several arrangements, widest
// first: a row, say, and the same children stacked. It lays them out in the first arrangement
// whose natural width fits the width it is given, or in the last when none fits. Unlike
// JixFirstFittingForm, which shows one of several separate widgets, the children exist once:
// buttons and text fields keep their names, their focus and what the user typed when the
// arrangement changes, and nothing is shown twice to assistive technologies.
class JixFirstFittingArrangement : public JixContainerWidget {
 public:
  struct Arrangement {
    Gtk::Orientation orientation = Gtk::Orientation::HORIZONTAL;
    int spacing = 0;
  };

  explicit JixFirstFittingArrangement(std::vector<Arrangement> arrangements);
  JixFirstFittingArrangement(const JixFirstFittingArrangement&) = delete;
  JixFirstFittingArrangement& operator=(const JixFirstFittingArrangement&) = delete;

  // Adds the next child; the container holds it until either goes away.
  void append(Gtk::Widget& child);
  // The arrangement used since the last allocation (the first one before any).
  [[nodiscard]] std::size_t chosen() const { return chosen_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                     int& naturalBaseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  struct Widths {
    int minimum = 0;
    int natural = 0;
  };

  [[nodiscard]] Widths widths(const Arrangement& arrangement) const;
  [[nodiscard]] std::size_t arrangementFor(int width) const;
  // Each shown child's width in a row `width` wide.
  [[nodiscard]] std::vector<int> rowWidths(const Arrangement& row, int width) const;
  [[nodiscard]] int height(const Arrangement& arrangement, int width, bool natural) const;

  std::vector<Arrangement> arrangements_;
  std::size_t chosen_ = 0;
};

}  // namespace jix
