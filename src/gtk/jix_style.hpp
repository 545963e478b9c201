#pragma once

#include <string>
#include <vector>

#include <gdkmm/display.h>
#include <glibmm/refptr.h>

#include "platform/resources.hpp"

namespace jix {

// The product's look for one display: the style sheet `style/jix.css` and the bundled icons.
struct JixStyle {
  struct Result {
    bool loaded = false;                // the sheet was read and handed to GTK
    std::vector<std::string> problems;  // why it was not, or what GTK could not parse in it
  };

  // Call once per display, before the first window is shown. Without the sheet the widgets keep
  // GTK's own look and stay usable, so a failure is reported, never fatal.
  static Result install(const Glib::RefPtr<Gdk::Display>& display,
                        const platform::Resources& resources = platform::Resources::standard());
};

}  // namespace jix
