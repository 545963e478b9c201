#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "platform/observable.hpp"
#include "symbols/pages/slot_symbol_art_view.hpp"
#include "symbols/pages/slot_symbol_dock_status_model.hpp"

namespace jix::symbols {

// The watcher's line in the companion dock: alert, match or reader state, the rule's symbols with
// their live counts, the latest alert, and the button that opens the rule settings.
class SlotSymbolDockStatusView : public Gtk::Box {
 public:
  SlotSymbolDockStatusView(SlotSymbolStore& store, std::string game, bool compact, std::function<void()> openPlans);
  void refresh();

 private:
  struct ChipWidgets {
    Gtk::Box box{Gtk::Orientation::HORIZONTAL, 8};
    SlotSymbolArtView art;
    Gtk::Box text{Gtk::Orientation::VERTICAL, 3};
    Gtk::Label title;
    Gtk::Label count;
  };

  SlotSymbolStore& store_;
  std::string game_;
  bool compact_;
  Gtk::Box status_{Gtk::Orientation::HORIZONTAL, 9};
  Gtk::Image icon_;
  Gtk::Box column_{Gtk::Orientation::VERTICAL, 3};
  Gtk::Label headline_;
  Gtk::Label detail_;
  Gtk::Button settings_;
  Gtk::Image settingsIcon_;
  Gtk::ScrolledWindow chipScroll_;
  Gtk::Box chips_{Gtk::Orientation::HORIZONTAL, 10};
  Gtk::Box latest_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::Image latestIcon_;
  Gtk::Label latestText_;
  std::vector<std::unique_ptr<ChipWidgets>> chipWidgets_;
  platform::Connection connection_;
};

}  // namespace jix::symbols
