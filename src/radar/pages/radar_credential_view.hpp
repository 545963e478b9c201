#pragma once

#include <memory>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/passwordentry.h>

#include "radar/client/radar_credential_settings_model.hpp"

namespace jix::radar {

// The settings section where the user enters or forgets the cloud radar credential. It shows
// whether one is held and where it is kept, never the credential itself; what was typed is
// cleared once it has been handed over.
class RadarCredentialView : public Gtk::Box {
 public:
  // `profile` is the session's radar profile; none before a profile is chosen.
  explicit RadarCredentialView(std::shared_ptr<JixProfileSession> profile);

 private:
  void render();

  RadarCredentialSettingsModel model_;
  Gtk::Label status_;
  Gtk::Label storage_;
  Gtk::PasswordEntry field_;
  Gtk::Button save_;
  Gtk::Button forget_;
  Gtk::Label feedback_;
};

}  // namespace jix::radar
