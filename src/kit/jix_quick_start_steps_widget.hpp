/*
 * Declares the quick-start strip, which owns its three step rows and two chevron images as
 * members, so their number never changes.
 */
#pragma once

#include <array>

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "kit/jix_quick_start_steps.hpp"

namespace jix {

class JixQuickStartStepsWidget : public Gtk::Box {
 public:
  JixQuickStartStepsWidget();
  void render(const JixQuickStartSteps& steps);

 private:
  struct StepRow {
    Gtk::Box box{Gtk::Orientation::HORIZONTAL, 5};
    Gtk::Label number;
    Gtk::Label title;
  };

  std::array<StepRow, 3> steps_;
  std::array<Gtk::Image, 2> chevrons_;
};

}  // namespace jix
