#pragma once

#include <functional>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "baccarat/panels/baccarat_dock_content_model.hpp"

namespace jix::baccarat {

// The modal confirmation of a picked radar candidate. Closing it by any means cancels.
class BaccaratCandidateSheet : public Gtk::Window {
 public:
  BaccaratCandidateSheet(const BaccaratCandidateSheetState& state, std::function<void()> confirm,
                         std::function<void()> cancel);

 private:
  bool answered_ = false;
  Gtk::Box content_{Gtk::Orientation::VERTICAL, 14};
  Gtk::Label title_;
  Gtk::Label message_;
  Gtk::Box buttons_{Gtk::Orientation::HORIZONTAL, 10};
  Gtk::Button cancel_;
  Gtk::Button confirm_;
};

}  // namespace jix::baccarat
