#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include "gtk/jix_style.hpp"
#include "platform/build_config.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "support/gtk/window_screenshot.hpp"

// What the tests of the radar pages share: a window in the product's look, lookups by widget
// name, and screenshots in the build tree (screenshots/*.png) for a look.
namespace jix::test {

inline void styleWindow(Gtk::Window& window) {
  const auto display = Gdk::Display::get_default();
  Gtk::Settings::get_for_display(display)->property_gtk_application_prefer_dark_theme() = true;
  EXPECT_TRUE(JixStyle::install(display).loaded);
  window.add_css_class("jix-window");
}

// Lets the main loop run for `microseconds`.
inline void runMainLoop(gint64 microseconds) {
  auto context = Glib::MainContext::get_default();
  const gint64 end = g_get_monotonic_time() + microseconds;
  while (g_get_monotonic_time() < end) context->iteration(false);
}

// Presents the window `width` points wide and waits until `page` has that width.
inline void showAtWidth(Gtk::Window& window, Gtk::Widget& page, int width, int height) {
  window.set_default_size(width, height);
  window.present();
  auto context = Glib::MainContext::get_default();
  const gint64 end = g_get_monotonic_time() + 2'000'000;
  while (page.get_width() != width && g_get_monotonic_time() < end) context->iteration(false);
  ASSERT_EQ(page.get_width(), width);
}

inline void clickUnder(Gtk::Widget& root, const std::string& name) {
  Gtk::Widget* widget = findWidget(root, name);
  ASSERT_NE(widget, nullptr) << name;
  g_signal_emit_by_name(widget->gobj(), "clicked");
}

inline void saveScreenshot(Gtk::Window& window, const std::string& name) {
  const auto folder = std::filesystem::path(build::kBuildDirectory) / "screenshots";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / (name + ".png")).string();
  ASSERT_TRUE(saveWindowPng(window, path)) << path;
}

}  // namespace jix::test
