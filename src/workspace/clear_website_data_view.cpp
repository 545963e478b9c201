#include "workspace/clear_website_data_view.hpp"

#include "workspace/root_view_model.hpp"

namespace jix {

ClearWebsiteDataView::ClearWebsiteDataView(std::function<void()> confirm, std::function<void()> cancel) {
  set_name(ClearConfirmationTexts::kId);
  add_css_class("jix-window");
  add_css_class("jix-sheet");
  set_modal(true);
  set_resizable(false);
  set_title(ClearConfirmationTexts::kTitle);
  set_default_size(380, -1);

  title_.set_text(ClearConfirmationTexts::kTitle);
  title_.add_css_class("headline");
  title_.set_wrap(true);
  message_.set_text(ClearConfirmationTexts::kMessage);
  message_.add_css_class("jix-secondary");
  message_.set_wrap(true);
  cancel_.set_label(ClearConfirmationTexts::kCancel);
  cancel_.set_name(ClearConfirmationTexts::kCancelId);
  cancel_.set_hexpand(true);
  confirm_.set_label(ClearConfirmationTexts::kConfirm);
  confirm_.set_name(ClearConfirmationTexts::kConfirmId);
  confirm_.add_css_class("destructive-action");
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
  cancel_.signal_clicked().connect([this, cancel] {
    answered_ = true;
    cancel();
  });
  // The window manager's close and Escape are the platform's cancel.
  signal_close_request().connect(
      [this, cancel = std::move(cancel)] {
        if (!answered_) {
          answered_ = true;
          cancel();
        }
        return true;
      },
      false);
}

}  // namespace jix
