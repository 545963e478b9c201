#pragma once

#include <functional>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "workspace/root_view_model.hpp"

namespace jix {

// The settings form: website data, observation tools, version.
class WorkspaceSettingsView : public Gtk::Box {
 public:
  WorkspaceSettingsView(std::function<void()> clearWebsiteData, std::function<void()> openSimulation);
  void render(const SettingsState& state);

 private:
  Gtk::Box& section(const char* header);

  Gtk::Button clear_;
  Gtk::Button simulation_;
  Gtk::Label version_;
};

}  // namespace jix
