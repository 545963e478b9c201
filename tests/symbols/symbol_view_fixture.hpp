/*
 * Gives the slot symbol store fixture a GTK window in the dark theme with the application style
 * installed, so a symbol view can be set as the window's child, clicked and saved as a PNG
 * screenshot. A test puts its view in window_; shoot presents the window, runs the main loop for a
 * while and then writes the image; the destructor detaches the child before the window is
 * destroyed.
 */
#pragma once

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
#include "symbols/slot_symbol_store_fixture.hpp"

namespace jix::symbols::test {

// A store fixture with a dark, styled window to show a view in and save screenshots of.
class SymbolViewTest : public SlotSymbolStoreTest {
 protected:
  SymbolViewTest() {
    const auto display = Gdk::Display::get_default();
    // The dark theme is set for the whole display before the style is installed, so every window
    // in the test draws dark.
    Gtk::Settings::get_for_display(display)->property_gtk_application_prefer_dark_theme() = true;
    (void)JixStyle::install(display);
  }
  // Detaches whatever view a test set as the child before the window member is destroyed.
  ~SymbolViewTest() override { window_.unset_child(); }

  static void settle(int milliseconds = 300) {
    auto context = Glib::MainContext::get_default();
    // Monotonic time is in microseconds, so the default 300 ms puts the end 300000 µs ahead;
    // iteration(false) never blocks, so the loop spins until that time has passed.
    const gint64 end = g_get_monotonic_time() + milliseconds * 1000LL;
    while (g_get_monotonic_time() < end) context->iteration(false);
  }
  static bool shown(Gtk::Widget& root, const std::string& name) { return jix::test::shownUnder(root, name); }
  static void click(Gtk::Widget& root, const std::string& name) {
    Gtk::Widget* found = jix::test::findWidget(root, name);
    ASSERT_NE(found, nullptr) << name;
    // Emitting "clicked" runs the button's handlers directly, with no pointer event or layout
    // needed.
    g_signal_emit_by_name(found->gobj(), "clicked");
  }
  // Saves the window as build/screenshots/symbols-<name>.png for a reviewer to look at.
  void shoot(const std::string& name) {
    window_.present();
    settle();
    const auto folder = std::filesystem::path(build::kBuildDirectory) / "screenshots";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / ("symbols-" + name + ".png")).string();
    ASSERT_TRUE(jix::test::saveWindowPng(window_, path)) << path;
  }

  Gtk::Window window_;
};

}  // namespace jix::symbols::test
