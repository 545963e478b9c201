#pragma once

#include <functional>

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "companion/companion_cloud_rooms_model.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_panel_widget.hpp"

namespace jix::slots {

// The dock's rooms page for a game of the cloud radar: the radar's status, the way to the radar,
// its notice, the rooms that match in the game in view with the age of their data, and the
// machine switch under way. The open button runs `open`.
class CompanionCloudRoomsCard : public JixPanelWidget {
 public:
  explicit CompanionCloudRoomsCard(std::function<void()> open);
  void render(const CompanionCloudRoomsState& state);

 private:
  Gtk::Box content_{Gtk::Orientation::VERTICAL, 12};
  Gtk::Box titleRow_{Gtk::Orientation::HORIZONTAL, 10};
  Gtk::Image scope_;
  Gtk::Box titles_{Gtk::Orientation::VERTICAL, 3};
  Gtk::Label title_;
  Gtk::Label status_;
  Gtk::Box titleSpacer_;
  Gtk::Spinner loading_;
  JixActionButton open_{{.tint = JixColourKey::accent, .prominent = true, .compact = true}};
  Gtk::Label notice_;
  Gtk::Box countRow_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Label matched_;
  Gtk::Label countCaption_;
  Gtk::Box recencyRow_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::Image recencyIcon_;
  Gtk::Label recencyTitle_;
  Gtk::Box switchRow_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::Image switchIcon_;
  Gtk::Label switchHeadline_;
  Gtk::Label caption_;
};

}  // namespace jix::slots
