// The port's user scripts, kept in the manager each view's pages run, and its script calls into one
// frame, answered through the extension.
#include "gtk/gtk_engine_port_detail.hpp"

#include <webkit/webkit.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/bridge_protocol.hpp"

namespace jix::gtk {

namespace web = platform::web;
namespace bridge = platform::web::bridge;

namespace port_detail {
namespace {

bool isUsableWorld(const web::ContentWorld& world) {
  if (!world.isValid()) return false;
  if (world.kind == web::ContentWorld::Kind::page) return true;
  const auto& worlds = declaredWorlds();
  return std::find(worlds.begin(), worlds.end(), world.name) != worlds.end();
}

// The script, made to run only in pages of `webView`. The extension gives every window a read-only
// `webkit.messageHandlers.jixReader.pageID` before any page script runs, and `window` itself cannot
// be redefined, so a page can neither make another view's script run in it nor hide its own.
// The script is wrapped in a block: the scripts given to the port are self-contained, as the
// reader scripts are, each one function called at once.
std::string forPagesOf(WebKitWebView* webView, const std::string& source) {
  const std::string handler = std::string("window.webkit.messageHandlers.") + bridge::kReaderHandlerName;
  const std::string page = std::to_string(webkit_web_view_get_page_id(webView));
  return "if(window.webkit&&window.webkit.messageHandlers&&" + handler + "&&" + handler + "." +
         bridge::kPageIdentityProperty + "==='" + page + "'){\n" + source + "\n}";
}

// What an asynchronous engine call needs when it completes. The weak state means a port that
// was destroyed in between is never touched, and its callbacks are dropped.
struct ScriptRequest {
  std::weak_ptr<State> state;
  std::uint64_t request = 0;
};

struct PostedResult {
  std::weak_ptr<State> state;
  GtkEnginePort::ScriptCallback callback;
  web::ScriptResult result;
};

void onScriptReply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ScriptRequest> request(static_cast<ScriptRequest*>(data));
  GError* error = nullptr;
  WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
  const auto state = request->state.lock();
  web::ScriptResult outcome;
  if (reply == nullptr) {
    const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    outcome = web::ScriptResult::failure(cancelled ? bridge::kErrorViewGone
                                                   : std::string(bridge::kErrorEngine) + ": " +
                                                         (error != nullptr ? error->message : "no reply"));
  } else {
    GVariant* parameters = webkit_user_message_get_parameters(reply);
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(bridge::kReplyType))) {
      outcome = web::ScriptResult::failure(bridge::kErrorBadReply);
    } else {
      gboolean succeeded = FALSE;
      const char* text = nullptr;
      g_variant_get(parameters, "(b&s)", &succeeded, &text);
      // The web process bounds results itself; a larger one means it is not our extension
      // talking, and nothing of it is passed on.
      if (std::strlen(text) > bridge::kMaxPayloadBytes) {
        outcome = web::ScriptResult::failure(bridge::kErrorBadReply);
      } else {
        outcome = succeeded ? web::ScriptResult::value(text) : web::ScriptResult::failure(text);
      }
    }
    g_object_unref(reply);
  }
  if (error != nullptr) g_error_free(error);
  if (!state) return;
  // Gone when its web view was destroyed meanwhile: that already answered "view-gone".
  const auto pending = state->pendingScripts.find(request->request);
  if (pending == state->pendingScripts.end()) return;
  auto callback = std::move(pending->second.callback);
  state->pendingScripts.erase(pending);
  if (!callback) return;
  // The script's own posts crossed before its answer; they are heard first.
  if (!state->arrivals.empty()) {
    state->arrivals.emplace_back(State::LateAnswer{std::move(callback), std::move(outcome)});
    return;
  }
  callback(outcome);
}

}  // namespace

// The isolated worlds declared to the extension; like the extension directory, one set per process.
std::vector<std::string>& declaredWorlds() {
  static std::vector<std::string> worlds;
  return worlds;
}

// Whether more than one view runs the user-content manager of `host`.
bool hostIsShared(const State& state, web::WebViewId host) {
  int users = 0;
  for (const auto& [id, view] : state.views) {
    if (view.scriptHost == host && ++users > 1) return true;
  }
  return false;
}

void installUserScript(const State& state, State::View& view, const web::UserScript& script) {
  const auto frames = script.frames == web::InjectedFrames::allFrames ? WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES
                                                                      : WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  const auto time = script.injectionTime == web::InjectionTime::documentStart
                        ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                        : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END;
  const std::string source =
      hostIsShared(state, view.scriptHost) ? forPagesOf(view.webView, script.source) : script.source;
  WebKitUserScript* userScript =
      script.world.kind == web::ContentWorld::Kind::page
          ? webkit_user_script_new(source.c_str(), frames, time, nullptr, nullptr)
          : webkit_user_script_new_for_world(source.c_str(), frames, time, script.world.name.c_str(), nullptr, nullptr);
  webkit_user_content_manager_add_script(view.contentManager, userScript);
  view.installed.push_back(userScript);
}

// Takes the view's scripts out of its manager, leaving those of other views there.
void uninstallUserScripts(State::View& view) {
  for (WebKitUserScript* script : view.installed) {
    webkit_user_content_manager_remove_script(view.contentManager, script);
    webkit_user_script_unref(script);
  }
  view.installed.clear();
}

void installUserScripts(const State& state, State::View& view) {
  uninstallUserScripts(view);
  for (const auto& script : view.scripts) installUserScript(state, view, script);
}

// Installs anew the scripts of every view that runs the manager of `host`: after the manager
// gained or lost a view, or a view's page changed its id. Each view's scripts keep their order;
// they apply from the next document of each page.
void installHostScripts(State& state, web::WebViewId host) {
  for (auto& [id, view] : state.views) {
    if (view.scriptHost == host) installUserScripts(state, view);
  }
}

// Answers from a later main-loop turn, so no callback ever runs inside the call that took it.
void postResult(const std::shared_ptr<State>& state, GtkEnginePort::ScriptCallback callback, web::ScriptResult result) {
  auto* posted = new PostedResult{state, std::move(callback), std::move(result)};
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* item = static_cast<PostedResult*>(data);
        if (item->state.lock() && item->callback) item->callback(item->result);
        return G_SOURCE_REMOVE;
      },
      posted, [](gpointer data) { delete static_cast<PostedResult*>(data); });
}

}  // namespace port_detail

void* GtkEnginePort::trackRequest(web::WebViewId view, ScriptCallback callback) {
  const std::uint64_t request = state_->nextRequest++;
  state_->pendingScripts.emplace(request, State::PendingScript{view, std::move(callback)});
  return new port_detail::ScriptRequest{state_, request};
}

void GtkEnginePort::evaluateScript(const web::FrameTarget& target, const web::ContentWorld& world,
                                   const std::string& script, ScriptCallback callback) {
  State::View* view = state_->find(target.view);
  if (view == nullptr) {
    port_detail::postResult(state_, std::move(callback), web::ScriptResult::failure(bridge::kErrorViewGone));
    return;
  }
  if (!port_detail::isUsableWorld(world) || script.size() > bridge::kMaxScriptBytes ||
      !g_utf8_validate(script.c_str(), -1, nullptr)) {
    port_detail::postResult(state_, std::move(callback), web::ScriptResult::failure(bridge::kErrorBadRequest));
    return;
  }
  GVariant* parameters =
      g_variant_new(bridge::kEvaluateType, static_cast<guint64>(target.frame.value_or(0)),
                    static_cast<gboolean>(!target.frame.has_value()), world.name.c_str(), script.c_str());
  webkit_web_view_send_message_to_page(view->webView, webkit_user_message_new(bridge::kEvaluate, parameters),
                                       view->cancellable, port_detail::onScriptReply,
                                       trackRequest(target.view, std::move(callback)));
}

void GtkEnginePort::callAsyncFunction(const web::FrameTarget& target, const web::ContentWorld& world,
                                      const std::string& body, const std::string& argumentsJson,
                                      ScriptCallback callback) {
  State::View* view = state_->find(target.view);
  if (view == nullptr) {
    port_detail::postResult(state_, std::move(callback), web::ScriptResult::failure(bridge::kErrorViewGone));
    return;
  }
  // The argument names are checked by the extension, which parses the object with the engine.
  if (!port_detail::isUsableWorld(world) || body.size() > bridge::kMaxScriptBytes ||
      argumentsJson.size() > bridge::kMaxPayloadBytes || !g_utf8_validate(body.c_str(), -1, nullptr) ||
      !g_utf8_validate(argumentsJson.c_str(), -1, nullptr)) {
    port_detail::postResult(state_, std::move(callback), web::ScriptResult::failure(bridge::kErrorBadRequest));
    return;
  }
  GVariant* parameters = g_variant_new(bridge::kCallAsyncType, static_cast<guint64>(target.frame.value_or(0)),
                                       static_cast<gboolean>(!target.frame.has_value()), world.name.c_str(),
                                       body.c_str(), argumentsJson.c_str());
  webkit_web_view_send_message_to_page(view->webView, webkit_user_message_new(bridge::kCallAsync, parameters),
                                       view->cancellable, port_detail::onScriptReply,
                                       trackRequest(target.view, std::move(callback)));
}

void GtkEnginePort::addUserScript(web::WebViewId id, const web::UserScript& script) {
  State::View* view = state_->find(id);
  if (view == nullptr || !port_detail::isUsableWorld(script.world)) return;
  view->scripts.push_back(script);
  port_detail::installUserScript(*state_, *view, script);
}

void GtkEnginePort::removeAllUserScripts(web::WebViewId id) {
  if (auto* view = state_->find(id)) {
    port_detail::uninstallUserScripts(*view);
    view->scripts.clear();
  }
}

}  // namespace jix::gtk
