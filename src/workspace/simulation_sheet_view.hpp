#pragma once

#include <functional>
#include <memory>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "browser/web_view_container_widget.hpp"

namespace jix {

// The local simulation page in a sheet. The web view is the one LocalSimulation keeps, so its page
// survives closing and opening the sheet again.
class SimulationSheetView : public Gtk::Window {
 public:
  SimulationSheetView(WebKitWebView* webView, std::function<void()> close);

 private:
  Gtk::HeaderBar header_;
  Gtk::Label title_;
  Gtk::Button close_;
  std::unique_ptr<JixWebHostView> host_;
};

}  // namespace jix
