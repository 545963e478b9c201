#pragma once

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "workspace/jix_game_logo_widget.hpp"
#include "workspace/jix_game_select_card.hpp"

namespace jix {

// The game tile. Pages put it inside their own button, which carries the action and the
// accessibility id.
class JixGameSelectCardWidget : public Gtk::Box {
 public:
  JixGameSelectCardWidget();
  void render(const JixGameSelectCard& card);

 private:
  Gtk::Box top_{Gtk::Orientation::HORIZONTAL, 4};
  Gtk::Label provider_;
  Gtk::Image checkmark_;
  JixGameLogoWidget logo_;
  Gtk::Box bottom_{Gtk::Orientation::HORIZONTAL, 4};
  Gtk::Label title_;
  Gtk::Label selection_;
};

}  // namespace jix
