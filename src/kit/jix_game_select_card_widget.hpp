#pragma once

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "gtk/jix_fitted_label.hpp"
#include "kit/jix_game_logo_widget.hpp"
#include "kit/jix_game_select_card.hpp"

namespace jix {

// The game tile. Pages put it inside their own button, which carries the action and the
// accessibility id.
class JixGameSelectCardWidget : public Gtk::Box {
 public:
  static constexpr double kTitleMinimumScale = 0.8;

  JixGameSelectCardWidget();
  void render(const JixGameSelectCard& card);

 private:
  // The short title asks for no more width than it must have: the tile keeps its fixed frame, and
  // a title too long for it shrinks in the room the bottom row leaves instead of widening the tile.
  class Title : public JixFittedLabel {
   public:
    Title() : JixFittedLabel(kTitleMinimumScale) {}

   protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
  };

  Gtk::Box top_{Gtk::Orientation::HORIZONTAL, 4};
  Gtk::Label provider_;
  Gtk::Image checkmark_;
  JixGameLogoWidget logo_;
  Gtk::Box bottom_{Gtk::Orientation::HORIZONTAL, 4};
  Title title_;
  Gtk::Label selection_;
};

}  // namespace jix
