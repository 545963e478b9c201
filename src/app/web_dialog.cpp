/*
 * Builds a dialog either directly or from an engine report, giving each one a fresh random id. It
 * hands the page's reply to the stored completion at most once.
 */
#include "app/web_dialog.hpp"

#include <utility>

namespace jix {

WebDialog::WebDialog(std::string origin, std::string message, Kind kind, std::string initial, Completion completion)
    : id_(platform::Uuid::random()),
      origin_(std::move(origin)),
      message_(std::move(message)),
      kind_(kind),
      initial_(std::move(initial)),
      completion_(std::move(completion)) {}

WebDialog::~WebDialog() = default;

std::shared_ptr<WebDialog> WebDialog::forPage(const platform::web::ScriptDialog& dialog,
                                              platform::web::ScriptDialogReply reply) {
  using EngineKind = platform::web::ScriptDialog::Kind;
  // Any engine kind other than confirm or prompt becomes an alert.
  const Kind kind = dialog.kind == EngineKind::confirm  ? Kind::confirm
                    : dialog.kind == EngineKind::prompt ? Kind::prompt
                                                        : Kind::alert;
  std::string initial = kind == Kind::prompt ? dialog.defaultText : std::string();
  return std::make_shared<WebDialog>(dialog.origin.host, dialog.message, kind, std::move(initial), std::move(reply));
}

void WebDialog::respond(bool accepted, const std::string& text) {
  // completed_ is set before the completion runs, so a respond or cancel reached from inside the
  // completion returns here without answering twice.
  if (completed_) return;
  completed_ = true;
  // Taken out first: the page may be answered into a new dialog that replaces this one.
  auto completion = std::move(completion_);
  // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
  completion_ = nullptr;
  if (completion) completion(accepted, text);
}

}  // namespace jix
