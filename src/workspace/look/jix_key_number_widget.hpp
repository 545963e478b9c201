#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "workspace/look/jix_key_number.hpp"

namespace jix {

class JixKeyNumberWidget : public Gtk::Box {
 public:
  JixKeyNumberWidget();
  void render(const JixKeyNumber& number);

 private:
  Gtk::Label title_;
  Gtk::Label value_;
};

}  // namespace jix
