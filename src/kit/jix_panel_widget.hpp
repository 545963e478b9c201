#pragma once

#include <gtkmm/box.h>

#include "kit/jix_panel.hpp"

namespace jix {

// A card: append the (padded) content to it like to any box.
class JixPanelWidget : public Gtk::Box {
 public:
  explicit JixPanelWidget(Gtk::Orientation orientation = Gtk::Orientation::VERTICAL, int spacing = 0);
  void render(const JixPanel& panel);
};

}  // namespace jix
