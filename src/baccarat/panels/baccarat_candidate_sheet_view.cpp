/*
 * Builds a modal, fixed-size confirmation window from a BaccaratCandidateSheetState and sends its
 * ways out to two callbacks. The confirm button calls confirm, while the cancel button and a close
 * request both call cancel.
 */
#include "baccarat/panels/baccarat_candidate_sheet_view.hpp"

#include "gtk/widget_support.hpp"

namespace jix::baccarat {

BaccaratCandidateSheet::BaccaratCandidateSheet(const BaccaratCandidateSheetState& state, std::function<void()> confirm,
                                               std::function<void()> cancel) {
  set_name(BaccaratCandidateSheetState::kId);
  add_css_class("jix-window");
  add_css_class("jix-sheet");
  set_modal(true);
  set_resizable(false);
  set_title(gtk::toUstring(state.title));
  // The width defaults to 400 and the height follows the content.
  set_default_size(400, -1);

  title_.set_text(gtk::toUstring(state.title));
  title_.add_css_class("headline");
  title_.set_wrap(true);
  message_.set_text(gtk::toUstring(state.message));
  message_.add_css_class("jix-secondary");
  message_.set_wrap(true);
  message_.set_justify(Gtk::Justification::CENTER);
  cancel_.set_label(BaccaratCandidateSheetState::kCancelTitle);
  cancel_.set_name(BaccaratCandidateSheetState::kCancelId);
  cancel_.set_hexpand(true);
  confirm_.set_label(gtk::toUstring(state.confirmTitle));
  confirm_.set_name(BaccaratCandidateSheetState::kConfirmId);
  confirm_.add_css_class("suggested-action");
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
  // Cancel is captured by copy here because the close handler then moves it. Reversing these two
  // would leave this copy empty.
  cancel_.signal_clicked().connect([this, cancel] {
    answered_ = true;
    cancel();
  });
  // The window manager's close and Escape are a cancel too.
  signal_close_request().connect(
      [this, cancel = std::move(cancel)] {
        // answered_ keeps a close request that comes after a button press from calling cancel a
        // second time.
        if (!answered_) {
          answered_ = true;
          cancel();
        }
        // Returning true stops GTK's default close, so the window stays open until whoever handles
        // the callback removes it.
        return true;
      },
      false);
}

}  // namespace jix::baccarat
