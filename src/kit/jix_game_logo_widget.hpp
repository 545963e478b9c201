#pragma once

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/overlay.h>
#include <gtkmm/picture.h>

#include "kit/jix_game_select_card.hpp"

namespace jix {

// A game's logo, fitted into the height its caller gives it and the width its container gives
// it. Decoration only.
class JixGameLogoWidget : public Gtk::Overlay {
 public:
  JixGameLogoWidget();
  void setHeight(int height);
  void render(const JixGameLogo& logo);

 private:
  // Sets the logo's size. The images lie over it, so a wide logo cannot widen the container to
  // the image's own width.
  Gtk::Box frame_;
  Gtk::Picture picture_;
  Gtk::Image placeholder_;
};

}  // namespace jix
