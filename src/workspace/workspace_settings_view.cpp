#include "workspace/workspace_settings_view.hpp"

#include "gtk/widget_support.hpp"
#include "radar/pages/radar_credential_view.hpp"

namespace jix {

WorkspaceSettingsView::WorkspaceSettingsView(std::function<void()> clearWebsiteData,
                                             std::function<void()> openSimulation,
                                             std::shared_ptr<radar::JixProfileSession> radarProfile)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 18) {
  set_name(SettingsState::kId);
  add_css_class("jix-page");
  add_css_class("jix-settings");

  Gtk::Box& website = section(SettingsState::kWebsiteHeader);
  note_.set_name(SettingsState::kWebsiteNoteId);
  note_.set_xalign(0);
  note_.set_wrap(true);
  website.append(note_);
  clear_.set_label(SettingsState::kClearTitle);
  clear_.set_name(SettingsState::kClearId);
  clear_.add_css_class("destructive-action");
  clear_.set_halign(Gtk::Align::START);
  clear_.signal_clicked().connect(std::move(clearWebsiteData));
  website.append(clear_);

  Gtk::Box& tools = section(SettingsState::kToolsHeader);
  simulation_.set_label(SettingsState::kSimulationTitle);
  simulation_.set_name(SettingsState::kSimulationId);
  simulation_.set_halign(Gtk::Align::START);
  simulation_.signal_clicked().connect(std::move(openSimulation));
  tools.append(simulation_);

  section(SettingsState::kRadarHeader).append(*Gtk::make_managed<radar::RadarCredentialView>(std::move(radarProfile)));

  Gtk::Box& version = section(SettingsState::kVersionHeader);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
  auto* label = Gtk::make_managed<Gtk::Label>(SettingsState::kVersionLabel);
  label->set_xalign(0);
  label->set_hexpand(true);
  row->append(*label);
  version_.set_name(SettingsState::kVersionId);
  version_.add_css_class("jix-secondary");
  version_.set_selectable(true);
  row->append(version_);
  version.append(*row);
}

Gtk::Box& WorkspaceSettingsView::section(const char* header) {
  auto* title = Gtk::make_managed<Gtk::Label>(header);
  title->add_css_class("section-header");
  title->set_xalign(0);
  append(*title);
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
  body->add_css_class("section");
  append(*body);
  return *body;
}

void WorkspaceSettingsView::render(const SettingsState& state) {
  note_.set_text(gtk::toUstring(state.websiteNote));
  clear_.set_sensitive(state.clearEnabled);
  version_.set_text(gtk::toUstring(state.version));
}

}  // namespace jix
