#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/web_dialog.hpp"

namespace jix {

// Everything the page-dialog sheet shows, fixed for one dialog.
struct WebDialogViewState {
  static constexpr const char* kSheetId = "web-dialog";
  static constexpr const char* kOriginId = "web-dialog-origin";
  static constexpr const char* kMessageId = "web-dialog-message";
  static constexpr const char* kTextFieldId = "web-dialog-text";
  static constexpr const char* kCancelId = "web-dialog-cancel";
  static constexpr const char* kConfirmId = "web-dialog-confirm";

  std::string title;
  std::string origin;
  std::string message;
  bool showsTextField = false;  // prompts only
  std::string placeholder;
  std::string initialText;   // the text field's content when the sheet appears
  bool showsCancel = false;  // confirm and prompt
  std::string cancelTitle;
  std::string confirmTitle;

  friend bool operator==(const WebDialogViewState&, const WebDialogViewState&) = default;
};

// The sheet in which the user answers a page's alert, confirm or prompt. The presenter's
// `respond` receives (accepted, text); it clears the published dialog and answers it.
class WebDialogViewModel {
 public:
  using Respond = std::function<void(bool accepted, const std::string& text)>;

  WebDialogViewModel(std::shared_ptr<WebDialog> dialog, Respond respond);

  [[nodiscard]] const WebDialogViewState& state() const { return state_; }
  [[nodiscard]] const WebDialog& dialog() const { return *dialog_; }

  // "取消": the page's negative answer.
  void cancel();
  // "確定" with the text field's content; alert and confirm have no field and answer "".
  void confirm(const std::string& text);

 private:
  std::shared_ptr<WebDialog> dialog_;
  Respond respond_;
  WebDialogViewState state_;
};

}  // namespace jix
