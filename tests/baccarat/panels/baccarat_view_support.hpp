#pragma once

#include <filesystem>

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtkmm/settings.h>

#include "gtk/jix_style.hpp"
#include "platform/build_config.hpp"

namespace jix::test {

// Runs the main loop for a while, so that a window lays out and draws before a screenshot.
inline void iterateFor(int milliseconds) {
  auto context = Glib::MainContext::get_default();
  const gint64 end = g_get_monotonic_time() + milliseconds * 1000LL;
  while (g_get_monotonic_time() < end) context->iteration(false);
}

// The product's dark style on the default display; false when it did not load.
inline bool installPanelStyle() {
  const auto display = Gdk::Display::get_default();
  if (!display) return false;
  Gtk::Settings::get_for_display(display)->property_gtk_application_prefer_dark_theme() = true;
  return JixStyle::install(display).loaded;
}

// The folder in the build tree that collects the panel screenshots for a reviewer.
inline std::filesystem::path screenshotFolder() {
  const auto folder = std::filesystem::path(build::kBuildDirectory) / "screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace jix::test
