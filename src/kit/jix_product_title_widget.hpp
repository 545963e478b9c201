/*
 * Declares the product-title box, whose two labels are created with it and refilled by render.
 */
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "kit/jix_product_title.hpp"

namespace jix {

class JixProductTitleWidget : public Gtk::Box {
 public:
  JixProductTitleWidget();
  void render(const JixProductTitle& title);

 private:
  Gtk::Label title_;
  Gtk::Label subtitle_;
};

}  // namespace jix
