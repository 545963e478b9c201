/*
 * Fills the sheet's fixed state once from the dialog's kind, then forwards the user's choice to
 * respond; without a respond callback, both answers do nothing.
 */
#include "app/web_dialog_view_model.hpp"

#include <utility>

namespace jix {

WebDialogViewModel::WebDialogViewModel(std::shared_ptr<WebDialog> dialog, Respond respond)
    : dialog_(std::move(dialog)), respond_(std::move(respond)) {
  const bool prompt = dialog_->kind() == WebDialog::Kind::prompt;
  state_.title = "網頁訊息";
  state_.origin = dialog_->origin();
  state_.message = dialog_->message();
  state_.showsTextField = prompt;
  state_.placeholder = "輸入內容";
  state_.initialText = prompt ? dialog_->initial() : std::string();
  // Only an alert hides the cancel button.
  state_.showsCancel = dialog_->kind() != WebDialog::Kind::alert;
  state_.cancelTitle = "取消";
  state_.confirmTitle = "確定";
}

void WebDialogViewModel::cancel() {
  if (respond_) respond_(false, "");
}

void WebDialogViewModel::confirm(const std::string& text) {
  // Text is passed on only when the sheet shows a field, so confirm and alert always answer with
  // empty text.
  if (respond_) respond_(true, state_.showsTextField ? text : std::string());
}

}  // namespace jix
