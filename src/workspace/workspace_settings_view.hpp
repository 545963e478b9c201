#pragma once

#include <functional>
#include <memory>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "radar/store/jix_profile_session.hpp"
#include "workspace/root_view_model.hpp"

namespace jix {

// The settings form: website data, observation tools, the cloud radar credential of the profile
// (none before a profile is chosen), version.
class WorkspaceSettingsView : public Gtk::Box {
 public:
  WorkspaceSettingsView(std::function<void()> clearWebsiteData, std::function<void()> openSimulation,
                        std::shared_ptr<radar::JixProfileSession> radarProfile);
  void render(const SettingsState& state);

 private:
  Gtk::Box& section(const char* header);

  Gtk::Label note_;
  Gtk::Button clear_;
  Gtk::Button simulation_;
  Gtk::Label version_;
};

}  // namespace jix
