#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>

#include "app/web_dialog_view_model.hpp"

namespace jix {

// The sheet in which the user answers a page's alert, confirm or prompt: a modal window titled
// "網頁訊息" that only its buttons close. The presenter makes it transient for the main window,
// shows it, and hides it once `respond` ran or the session withdrew the dialog itself.
class WebDialogView : public Gtk::Window {
 public:
  WebDialogView(std::shared_ptr<WebDialog> dialog, WebDialogViewModel::Respond respond);

  [[nodiscard]] const WebDialogViewModel& model() const { return model_; }

 private:
  WebDialogViewModel model_;
  Gtk::Box content_;
  Gtk::Label origin_;
  Gtk::Label message_;
  Gtk::Entry text_;
  Gtk::Box buttons_;
  Gtk::Button cancel_;
  Gtk::Box spacer_;
  Gtk::Button confirm_;
};

// Styles that other platforms give an address field and a sheet title. This one draws both as
// they are: they return the widget unchanged, so pages can name them where the look applies.
template <typename Widget>
Widget& urlInputStyle(Widget& widget) {
  return widget;
}

template <typename Widget>
Widget& jixInlineTitle(Widget& widget) {
  return widget;
}

}  // namespace jix
