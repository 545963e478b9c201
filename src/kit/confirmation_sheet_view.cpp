/*
 * Builds a fixed-size modal window worded from `Texts`, with cancel and confirm sharing one row
 * equally, and wires each button and the window's close request to the callbacks.
 */
#include "kit/confirmation_sheet_view.hpp"

#include "gtk/widget_support.hpp"

namespace jix {

ConfirmationSheet::ConfirmationSheet(const Texts& texts, std::function<void()> confirm, std::function<void()> cancel) {
  set_name(texts.id);
  add_css_class("jix-window");
  add_css_class("jix-sheet");
  set_modal(true);
  set_resizable(false);
  set_title(gtk::toUstring(texts.title));
  set_default_size(380, -1);

  title_.set_text(gtk::toUstring(texts.title));
  title_.add_css_class("headline");
  title_.set_wrap(true);
  message_.set_text(gtk::toUstring(texts.message));
  message_.add_css_class("jix-secondary");
  message_.set_wrap(true);
  if (texts.centredMessage) message_.set_justify(Gtk::Justification::CENTER);
  cancel_.set_label(gtk::toUstring(texts.cancelTitle));
  cancel_.set_name(texts.cancelId);
  cancel_.set_hexpand(true);
  confirm_.set_label(gtk::toUstring(texts.confirmTitle));
  confirm_.set_name(texts.confirmId);
  confirm_.add_css_class(texts.confirmClass);
  confirm_.set_hexpand(true);
  buttons_.set_homogeneous(true);
  buttons_.append(cancel_);
  buttons_.append(confirm_);
  content_.set_margin(20);
  content_.append(title_);
  content_.append(message_);
  content_.append(buttons_);
  set_child(content_);

  confirm_.signal_clicked().connect([this, confirm = std::move(confirm)] {
    answered_ = true;
    confirm();
  });
  // `cancel` is copied here because the close handler below moves it, so this copy has to come
  // first.
  cancel_.signal_clicked().connect([this, cancel] {
    answered_ = true;
    cancel();
  });
  // The window manager's close and Escape are the platform's cancel.
  signal_close_request().connect(
      [this, cancel = std::move(cancel)] {
        // A close after a button was clicked runs no callback; returning true stops GTK's own
        // close, so the window stays open until something else closes it.
        if (!answered_) {
          answered_ = true;
          cancel();
        }
        return true;
      },
      false);
}

}  // namespace jix
