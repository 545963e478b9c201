#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  // The pixel `dx`, `dy` from the top-left corner of `widget`, which must be inside the window.
  [[nodiscard]] WindowPixel at(Gtk::Widget& widget, int dx, int dy) const;

 private:
  Gtk::Window* window_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> bytes_;  // Cairo's ARGB32: one native-endian word per pixel, premultiplied
};

}  // namespace jix::test
