#pragma once

#include <functional>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "workspace/workspace_stand_in_pages.hpp"

namespace jix {

// Shows a page that is not built yet under its future identifier, marked as such.
class StandInPageView : public Gtk::Box {
 public:
  using Perform = std::function<void(const std::string& action)>;

  StandInPageView(const StandInPageState& state, Perform perform);
};

}  // namespace jix
