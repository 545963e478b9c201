#pragma once

#include <string>

#include <gtkmm/window.h>

namespace jix::test {

// Renders the whole window as it is shown (GTK widgets and web content alike) with the window's
// own renderer and saves it as a PNG, so a reviewer can look at it. False when the window has no
// size yet or the file cannot be written.
bool saveWindowPng(Gtk::Window& window, const std::string& path);

}  // namespace jix::test
