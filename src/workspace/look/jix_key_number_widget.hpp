#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include "workspace/look/jix_key_number.hpp"

namespace jix {

// The figure rolls up to a new value: the new text slides in over the old one. GTK leaves the
// slide out when animations are off.
class JixKeyNumberWidget : public Gtk::Box {
 public:
  static constexpr unsigned kTransitionMs = 250;

  JixKeyNumberWidget();
  void render(const JixKeyNumber& number);

 private:
  Gtk::Label title_;
  Gtk::Stack values_;
  Gtk::Label value_[2];
  int shown_ = 0;  // which of the two labels holds the figure on screen
};

}  // namespace jix
