// Script dialogs: held until the delegate answers, and answered to the page on a later turn.
#include "gtk/gtk_engine_port_detail.hpp"

#include <webkit/webkit.h>

#include <memory>
#include <string>
#include <utility>

namespace jix::gtk {

namespace web = platform::web;

namespace port_detail {
namespace {

// Gives the page its answer and lets the dialog go; the page then runs on.
void finishDialog(WebKitScriptDialog* dialog, bool accepted, const std::string& text) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, accepted);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // Without a text the page's prompt() returns null, as for a cancelled prompt.
      if (accepted) webkit_script_dialog_prompt_set_text(dialog, text.c_str());
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT: break;
  }
  webkit_script_dialog_close(dialog);
}

struct LaterAnswer {
  WebKitWebView* webView = nullptr;
  WebKitScriptDialog* dialog = nullptr;
  bool accepted = false;
  std::string text;
};

}  // namespace

// Answers on the next main-loop turn. WebKit releases the dialog after its signal returns and
// crashes when the dialog was closed meanwhile, so no answer is given inside the signal, whoever
// gives it. Takes over one reference to `dialog`; holds the web view until the answer is given,
// as the dialog's completion reaches into it.
void answerLater(WebKitWebView* webView, WebKitScriptDialog* dialog, bool accepted, std::string text) {
  g_object_ref(webView);
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        const auto* later = static_cast<LaterAnswer*>(data);
        finishDialog(later->dialog, later->accepted, later->text);
        return G_SOURCE_REMOVE;
      },
      new LaterAnswer{webView, dialog, accepted, std::move(text)},
      [](gpointer data) {
        auto* later = static_cast<LaterAnswer*>(data);
        webkit_script_dialog_unref(later->dialog);
        g_object_unref(later->webView);
        delete later;
      });
}

namespace {

// Shared by every copy of one reply: the first call answers; the last copy to go away answers
// with a refusal when nobody did, so the page is never left waiting on a lost reply.
struct DialogReplyToken {
  std::weak_ptr<State> state;
  std::uint64_t dialog = 0;
  bool answered = false;

  void answer(bool accepted, const std::string& text) {
    if (answered) return;
    answered = true;
    const auto owner = state.lock();
    if (!owner) return;
    const auto pending = owner->pendingDialogs.find(dialog);
    if (pending == owner->pendingDialogs.end()) return;
    const auto held = pending->second;
    owner->pendingDialogs.erase(pending);
    answerLater(held.webView, held.dialog, accepted, text);
  }

  ~DialogReplyToken() { answer(false, {}); }
};

}  // namespace

gboolean onScriptDialog(WebKitWebView* webView, WebKitScriptDialog* dialog, gpointer data) {
  auto* state = static_cast<State*>(data);
  const State::View* view = state->find(webView);
  if (view == nullptr) {
    answerLater(webView, webkit_script_dialog_ref(dialog), false, {});
    return TRUE;
  }
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  // Leaving a page is never held up by the page.
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    answerLater(webView, webkit_script_dialog_ref(dialog), true, {});
    return TRUE;
  }
  auto* delegate = state->delegateFor(*view);
  if (delegate == nullptr) {
    answerLater(webView, webkit_script_dialog_ref(dialog), false, {});
    return TRUE;
  }
  const auto keep = state->shared_from_this();
  web::ScriptDialog request;
  request.kind = type == WEBKIT_SCRIPT_DIALOG_CONFIRM  ? web::ScriptDialog::Kind::confirm
                 : type == WEBKIT_SCRIPT_DIALOG_PROMPT ? web::ScriptDialog::Kind::prompt
                                                       : web::ScriptDialog::Kind::alert;
  const char* message = webkit_script_dialog_get_message(dialog);
  request.message = message != nullptr ? message : "";
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    const char* defaultText = webkit_script_dialog_prompt_get_default_text(dialog);
    request.defaultText = defaultText != nullptr ? defaultText : "";
  }
  const char* uri = webkit_web_view_get_uri(webView);
  if (uri != nullptr) request.origin = web::SecurityOrigin::fromUrl(uri).value_or(web::SecurityOrigin{});

  const std::uint64_t number = state->nextDialog++;
  state->pendingDialogs.emplace(number, State::PendingDialog{view->id, webView, webkit_script_dialog_ref(dialog)});
  auto token = std::make_shared<DialogReplyToken>();
  token->state = state->weak_from_this();
  token->dialog = number;
  const auto id = view->id;
  delegate->runScriptDialog(id, request, [token = std::move(token)](bool accepted, const std::string& text) {
    token->answer(accepted, text);
  });
  return TRUE;
}

}  // namespace port_detail
}  // namespace jix::gtk
