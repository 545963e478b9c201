/*
 * Declares the badge widget: a horizontal box holding a symbol image and a title label.
 */
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "kit/jix_badge.hpp"

namespace jix {

class JixBadgeWidget : public Gtk::Box {
 public:
  JixBadgeWidget();
  void render(const JixBadge& badge);

 private:
  Gtk::Image icon_;
  Gtk::Label title_;
};

}  // namespace jix
