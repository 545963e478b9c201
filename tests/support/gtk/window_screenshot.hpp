#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glibmm/refptr.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

namespace jix::test {

// Renders the whole window as it is shown (GTK widgets and web content alike) with the window's
// own renderer and saves it as a PNG, so a reviewer can look at it. False when the window has no
// size yet or the file cannot be written.
bool saveWindowPng(Gtk::Window& window, const std::string& path);

// One rendered pixel, alpha premultiplied away (each channel 0…255).
struct WindowPixel {
  int red = 0;
  int green = 0;
  int blue = 0;
  int alpha = 0;
};

// The window rendered the same way, kept in memory so a test can read the colours a player sees.
class WindowPixels {
 public:
  // Nothing when the window has no size yet.
  [[nodiscard]] static std::optional<WindowPixels> capture(Gtk::Window& window);

  // The pixel at window coordinates; a point outside the window reads as transparent black.
  [[nodiscard]] WindowPixel at(int x, int y) const;
  // The pixel `dx`, `dy` from the top-left corner of `widget`'s border box (its margin left out),
  // which must be inside the window.
  [[nodiscard]] WindowPixel at(Gtk::Widget& widget, int dx, int dy) const;
  // A point of `widget`'s own fill: 3 px inside its left edge, halfway down, where a control's
  // border and padding keep its text and icons away.
  [[nodiscard]] WindowPixel fillOf(Gtk::Widget& widget) const;

 private:
  Gtk::Window* window_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> bytes_;  // Cairo's ARGB32: one native-endian word per pixel, premultiplied
};

// The settings a test reading colours draws under, for its lifetime: GTK's dark variant, which the
// application asks for, and no transitions, so that a state set on a widget is drawn at once.
class SteadyDarkTheme {
 public:
  SteadyDarkTheme();
  ~SteadyDarkTheme();
  SteadyDarkTheme(const SteadyDarkTheme&) = delete;
  SteadyDarkTheme& operator=(const SteadyDarkTheme&) = delete;

 private:
  Glib::RefPtr<Gtk::Settings> settings_;
  bool darkBefore_ = false;
  bool animationsBefore_ = true;
};

}  // namespace jix::test
