#pragma once

#include <functional>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

namespace jix {

// A modal question with a cancel and a confirm button. Closing it by any means other than the
// confirm button is a cancel; either callback runs at most once per sheet.
class ConfirmationSheet : public Gtk::Window {
 public:
  struct Texts {
    std::string id;
    std::string title;
    std::string message;
    std::string cancelTitle;
    std::string cancelId;
    std::string confirmTitle;
    std::string confirmId;
    std::string confirmClass;  // "destructive-action" or "suggested-action"
    bool centredMessage = false;
  };

  ConfirmationSheet(const Texts& texts, std::function<void()> confirm, std::function<void()> cancel);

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
