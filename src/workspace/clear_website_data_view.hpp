#pragma once

#include <functional>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

namespace jix {

// Asks before the website data of the whole app is removed. Closing it by any means other than
// the destructive button clears nothing; either way `closed` runs once per presentation.
class ClearWebsiteDataView : public Gtk::Window {
 public:
  ClearWebsiteDataView(std::function<void()> confirm, std::function<void()> cancel);

 private:
  Gtk::Box content_{Gtk::Orientation::VERTICAL, 12};
  Gtk::Label title_;
  Gtk::Label message_;
  Gtk::Box buttons_{Gtk::Orientation::HORIZONTAL, 10};
  Gtk::Button cancel_;
  Gtk::Button confirm_;
  bool answered_ = false;
};

}  // namespace jix
