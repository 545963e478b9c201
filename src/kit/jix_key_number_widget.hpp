#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include "gtk/jix_fitted_label.hpp"
#include "kit/jix_key_number.hpp"

namespace jix {

// The figure rolls up to a new value: the new text slides in over the old one. GTK leaves the
// slide out when animations are off.
class JixKeyNumberWidget : public Gtk::Box {
 public:
  static constexpr unsigned kTransitionMs = 250;
  static constexpr double kValueMinimumScale = 0.55;

  JixKeyNumberWidget();
  void render(const JixKeyNumber& number);

 private:
  Gtk::Label title_;
  Gtk::Stack values_;
  JixFittedLabel value_[2]{JixFittedLabel(kValueMinimumScale), JixFittedLabel(kValueMinimumScale)};
  int shown_ = 0;  // which of the two labels holds the figure on screen
};

}  // namespace jix
