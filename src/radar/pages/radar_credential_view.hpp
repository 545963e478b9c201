#pragma once

#include <memory>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/passwordentry.h>
#include <gtkmm/spinner.h>

#include "platform/observable.hpp"
#include "radar/pages/radar_credential_settings_model.hpp"

namespace jix::radar {

// The settings section where the user enters or forgets the cloud radar credential. It shows
// whether one is held, where it is kept and the form a credential has, never the credential
// itself; what was typed is cleared once it has been handed over. While the keyring is asked it
// shows so and stays usable: the answer may wait on a system prompt.
class RadarCredentialView : public Gtk::Box {
 public:
  // `profile` is the session's radar profile; none before a profile is chosen.
  explicit RadarCredentialView(std::shared_ptr<JixProfileSession> profile);

 private:
  void render();

  RadarCredentialSettingsModel model_;
  Gtk::Label status_;
  Gtk::Box storageRow_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Spinner busy_;
  Gtk::Label storage_;
  Gtk::PasswordEntry field_;
  Gtk::Label format_;
  Gtk::Button save_;
  Gtk::Button forget_;
  Gtk::Label feedback_;
  platform::Connection profileChanged_;
};

}  // namespace jix::radar
