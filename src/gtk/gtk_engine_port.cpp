#include "gtk/gtk_engine_port.hpp"

#include <webkit/webkit.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/web/bridge_protocol.hpp"
#include "platform/web/extension_directory.hpp"

namespace jix::gtk {

namespace web = platform::web;
namespace bridge = platform::web::bridge;

namespace {

// Longest handler name or frame URI taken from the web process; longer ones are refused.
constexpr std::size_t kMaxHandlerNameBytes = 64;
constexpr std::size_t kMaxFrameUriBytes = 64 * 1024;

// The isolated worlds declared to the extension; like the extension directory, one set per process.
std::vector<std::string>& declaredWorlds() {
  static std::vector<std::string> worlds;
  return worlds;
}

bool isUsableWorld(const web::ContentWorld& world) {
  if (!world.isValid()) return false;
  if (world.kind == web::ContentWorld::Kind::page) return true;
  const auto& worlds = declaredWorlds();
  return std::find(worlds.begin(), worlds.end(), world.name) != worlds.end();
}

}  // namespace

struct GtkEnginePort::State {
  struct View {
    web::WebViewId id;
    WebKitWebView* webView = nullptr;
    WebKitUserContentManager* contentManager = nullptr;
    // Cancelled when the web view is destroyed, so its pending calls answer "view-gone".
    GCancellable* cancellable = nullptr;
    web::ViewState state;
  };

  // A script call waiting for its answer from the extension.
  struct PendingScript {
    web::WebViewId view;
    ScriptCallback callback;
  };

  std::uint64_t nextId = 1;
  std::uint64_t nextRequest = 1;
  std::map<web::WebViewId, View> views;
  std::map<std::uint64_t, PendingScript> pendingScripts;
  std::unordered_map<WebKitWebView*, web::WebViewId> idsByWidget;
  ScriptMessageHandler messageHandler;
  ViewStateHandler stateHandler;
  WebKitNetworkSession* ephemeralSession = nullptr;
  GCancellable* cancellable = g_cancellable_new();

  View* find(web::WebViewId id) {
    const auto it = views.find(id);
    return it == views.end() ? nullptr : &it->second;
  }

  WebKitNetworkSession* session(web::SessionKind kind) {
    if (kind == web::SessionKind::shared) return webkit_network_session_get_default();
    if (ephemeralSession == nullptr) ephemeralSession = webkit_network_session_new_ephemeral();
    return ephemeralSession;
  }
};

namespace {

using State = GtkEnginePort::State;

// What an asynchronous engine call needs when it completes. The weak state means a port that
// was destroyed in between is never touched, and its callbacks are dropped.
struct ScriptRequest {
  std::weak_ptr<State> state;
  std::uint64_t request = 0;
};

struct ClearRequest {
  std::weak_ptr<State> state;
  GtkEnginePort::CompletionCallback callback;
};

struct PostedResult {
  std::weak_ptr<State> state;
  GtkEnginePort::ScriptCallback callback;
  web::ScriptResult result;
};

// Answers from a later main-loop turn, so no callback ever runs inside the call that took it.
void postResult(const std::shared_ptr<State>& state, GtkEnginePort::ScriptCallback callback,
                web::ScriptResult result) {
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

void onScriptReply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ScriptRequest> request(static_cast<ScriptRequest*>(data));
  GError* error = nullptr;
  WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
  const auto state = request->state.lock();
  web::ScriptResult outcome;
  if (reply == nullptr) {
    const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    outcome = web::ScriptResult::failure(
        cancelled ? bridge::kErrorViewGone
                  : std::string(bridge::kErrorEngine) + ": " + (error != nullptr ? error->message : "no reply"));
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
  if (callback) callback(outcome);
}

void onWebsiteDataCleared(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ClearRequest> request(static_cast<ClearRequest*>(data));
  GError* error = nullptr;
  const gboolean cleared =
      webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
  std::optional<std::string> failure;
  if (!cleared) {
    failure = error != nullptr && error->message != nullptr ? error->message : "website data was not removed";
  }
  if (error != nullptr) g_error_free(error);
  if (request->state.lock() && request->callback) request->callback(failure);
}

gboolean onUserMessage(WebKitWebView* webView, WebKitUserMessage* message, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (std::strcmp(webkit_user_message_get_name(message), bridge::kScriptMessage) != 0) return FALSE;
  const auto id = state->idsByWidget.find(webView);
  if (id == state->idsByWidget.end()) return TRUE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(bridge::kScriptMessageType))) {
    return TRUE;
  }
  const char* name = nullptr;
  guint64 frameId = 0;
  gboolean isMainFrame = FALSE;
  const char* uri = nullptr;
  const char* scheme = nullptr;
  const char* host = nullptr;
  guint16 port = 0;
  const char* body = nullptr;
  g_variant_get(parameters, "(&stb&s&s&sq&s)", &name, &frameId, &isMainFrame, &uri, &scheme, &host, &port, &body);
  // Bounds are checked again here: the web process renders untrusted pages.
  if (std::strlen(body) > web::ScriptMessage::kMaxBodyBytes || std::strlen(name) > kMaxHandlerNameBytes ||
      std::strlen(uri) > kMaxFrameUriBytes || std::strlen(host) > kMaxFrameUriBytes ||
      std::strlen(scheme) > kMaxFrameUriBytes) {
    return TRUE;
  }

  web::ScriptMessage scriptMessage;
  scriptMessage.name = name;
  scriptMessage.webView = id->second;
  scriptMessage.frame.frame = web::FrameRef{id->second, frameId};
  scriptMessage.frame.isMainFrame = isMainFrame != FALSE;
  scriptMessage.frame.url = uri;
  scriptMessage.frame.securityOrigin = web::SecurityOrigin{scheme, host, port};
  scriptMessage.body = body;
  // A copy: the handler may replace itself or destroy the port's web views while it runs.
  const auto handler = state->messageHandler;
  if (handler) handler(scriptMessage);
  return TRUE;
}

void onPropertyChanged(GObject* object, GParamSpec* property, gpointer data) {
  auto* state = static_cast<State*>(data);
  auto* webView = WEBKIT_WEB_VIEW(object);
  const auto id = state->idsByWidget.find(webView);
  if (id == state->idsByWidget.end()) return;
  State::View* view = state->find(id->second);
  if (view == nullptr) return;

  const char* name = g_param_spec_get_name(property);
  web::ViewStateField field;
  if (std::strcmp(name, "uri") == 0) {
    const char* uri = webkit_web_view_get_uri(webView);
    view->state.url = uri != nullptr ? uri : "";
    field = web::ViewStateField::url;
  } else if (std::strcmp(name, "title") == 0) {
    const char* title = webkit_web_view_get_title(webView);
    view->state.title = title != nullptr ? title : "";
    field = web::ViewStateField::title;
  } else if (std::strcmp(name, "estimated-load-progress") == 0) {
    view->state.progress = webkit_web_view_get_estimated_load_progress(webView);
    field = web::ViewStateField::progress;
  } else if (std::strcmp(name, "is-loading") == 0) {
    view->state.isLoading = webkit_web_view_is_loading(webView) != FALSE;
    field = web::ViewStateField::loading;
  } else {
    return;
  }
  const auto handler = state->stateHandler;
  if (handler) handler(id->second, field);
}

void releaseView(State& state, State::View& view) {
  g_signal_handlers_disconnect_by_data(view.webView, &state);
  g_cancellable_cancel(view.cancellable);
  webkit_web_view_stop_loading(view.webView);
  g_object_unref(view.cancellable);
  g_object_unref(view.contentManager);
  g_object_unref(view.webView);
}

}  // namespace

GtkEnginePort::GtkEnginePort(std::vector<std::string> isolatedWorlds)
    : GtkEnginePort(web::extensionDirectoryForThisProcess(), std::move(isolatedWorlds)) {}

GtkEnginePort::GtkEnginePort(const std::filesystem::path& extensionDirectory, std::vector<std::string> isolatedWorlds)
    : state_(std::make_shared<State>()) {
  // WebKit reads both when it starts a web process; they must not differ between processes.
  static bool contextConfigured = false;
  if (contextConfigured) return;
  contextConfigured = true;
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_set_web_process_extensions_directory(context, extensionDirectory.c_str());
  GVariantBuilder names;
  g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
  for (const auto& name : isolatedWorlds) {
    if (!web::ContentWorld::isolated(name).isValid()) continue;
    g_variant_builder_add(&names, "s", name.c_str());
    declaredWorlds().push_back(name);
  }
  webkit_web_context_set_web_process_extensions_initialization_user_data(context,
                                                                         g_variant_new("(as)", &names));
}

GtkEnginePort::~GtkEnginePort() {
  g_cancellable_cancel(state_->cancellable);
  state_->pendingScripts.clear();
  for (auto& [id, view] : state_->views) releaseView(*state_, view);
  state_->views.clear();
  state_->idsByWidget.clear();
  g_object_unref(state_->cancellable);
  if (state_->ephemeralSession != nullptr) g_object_unref(state_->ephemeralSession);
}

web::WebViewId GtkEnginePort::createWebView(const web::WebViewOptions& options) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(settings, options.scriptsCanOpenWindows);
  WebKitUserContentManager* contentManager = webkit_user_content_manager_new();
  auto* webView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                              //
                                               "web-context", webkit_web_context_get_default(),  //
                                               "network-session", state_->session(options.session),
                                               "user-content-manager", contentManager,  //
                                               "settings", settings, nullptr));
  g_object_ref_sink(webView);
  g_object_unref(settings);

  const web::WebViewId id{state_->nextId++};
  State::View view;
  view.id = id;
  view.webView = webView;
  view.contentManager = contentManager;
  view.cancellable = g_cancellable_new();
  state_->views.emplace(id, view);
  state_->idsByWidget.emplace(webView, id);

  State* state = state_.get();
  g_signal_connect(webView, "user-message-received", G_CALLBACK(onUserMessage), state);
  for (const char* signal : {"notify::uri", "notify::title", "notify::estimated-load-progress", "notify::is-loading"}) {
    g_signal_connect(webView, signal, G_CALLBACK(onPropertyChanged), state);
  }
  return id;
}

void GtkEnginePort::destroyWebView(web::WebViewId id) {
  const auto it = state_->views.find(id);
  if (it == state_->views.end()) return;
  State::View view = it->second;
  state_->views.erase(it);
  state_->idsByWidget.erase(view.webView);
  releaseView(*state_, view);
  // Answered here rather than when the engine gives up on them, which may take long for a call
  // whose promise never settles.
  for (auto pending = state_->pendingScripts.begin(); pending != state_->pendingScripts.end();) {
    if (pending->second.view == id) {
      postResult(state_, std::move(pending->second.callback), web::ScriptResult::failure(bridge::kErrorViewGone));
      pending = state_->pendingScripts.erase(pending);
    } else {
      ++pending;
    }
  }
}

void* GtkEnginePort::trackRequest(web::WebViewId view, ScriptCallback callback) {
  const std::uint64_t request = state_->nextRequest++;
  state_->pendingScripts.emplace(request, State::PendingScript{view, std::move(callback)});
  return new ScriptRequest{state_, request};
}

bool GtkEnginePort::hasWebView(web::WebViewId id) const { return state_->views.count(id) != 0; }

void GtkEnginePort::loadUrl(web::WebViewId id, const std::string& url) {
  if (auto* view = state_->find(id)) webkit_web_view_load_uri(view->webView, url.c_str());
}

void GtkEnginePort::loadHtml(web::WebViewId id, const std::string& html) {
  if (auto* view = state_->find(id)) webkit_web_view_load_html(view->webView, html.c_str(), nullptr);
}

void GtkEnginePort::stopLoading(web::WebViewId id) {
  if (auto* view = state_->find(id)) webkit_web_view_stop_loading(view->webView);
}

void GtkEnginePort::reload(web::WebViewId id) {
  if (auto* view = state_->find(id)) webkit_web_view_reload(view->webView);
}

std::optional<web::ViewState> GtkEnginePort::viewState(web::WebViewId id) const {
  if (auto* view = state_->find(id)) return view->state;
  return std::nullopt;
}

void GtkEnginePort::setViewStateHandler(ViewStateHandler handler) { state_->stateHandler = std::move(handler); }

void GtkEnginePort::evaluateScript(const web::FrameTarget& target, const web::ContentWorld& world,
                                   const std::string& script, ScriptCallback callback) {
  State::View* view = state_->find(target.view);
  if (view == nullptr) {
    postResult(state_, std::move(callback), web::ScriptResult::failure(bridge::kErrorViewGone));
    return;
  }
  if (!isUsableWorld(world) || script.size() > bridge::kMaxScriptBytes || !g_utf8_validate(script.c_str(), -1, nullptr)) {
    postResult(state_, std::move(callback), web::ScriptResult::failure(bridge::kErrorBadRequest));
    return;
  }
  GVariant* parameters = g_variant_new(bridge::kEvaluateType, static_cast<guint64>(target.frame.value_or(0)),
                                       static_cast<gboolean>(!target.frame.has_value()), world.name.c_str(),
                                       script.c_str());
  webkit_web_view_send_message_to_page(view->webView, webkit_user_message_new(bridge::kEvaluate, parameters),
                                       view->cancellable, onScriptReply, trackRequest(target.view, std::move(callback)));
}

void GtkEnginePort::callAsyncFunction(const web::FrameTarget& target, const web::ContentWorld& world,
                                      const std::string& body, const std::string& argumentsJson,
                                      ScriptCallback callback) {
  State::View* view = state_->find(target.view);
  if (view == nullptr) {
    postResult(state_, std::move(callback), web::ScriptResult::failure(bridge::kErrorViewGone));
    return;
  }
  // The argument names are checked by the extension, which parses the object with the engine.
  if (!isUsableWorld(world) || body.size() > bridge::kMaxScriptBytes || argumentsJson.size() > bridge::kMaxPayloadBytes ||
      !g_utf8_validate(body.c_str(), -1, nullptr) || !g_utf8_validate(argumentsJson.c_str(), -1, nullptr)) {
    postResult(state_, std::move(callback), web::ScriptResult::failure(bridge::kErrorBadRequest));
    return;
  }
  GVariant* parameters = g_variant_new(bridge::kCallAsyncType, static_cast<guint64>(target.frame.value_or(0)),
                                       static_cast<gboolean>(!target.frame.has_value()), world.name.c_str(),
                                       body.c_str(), argumentsJson.c_str());
  webkit_web_view_send_message_to_page(view->webView, webkit_user_message_new(bridge::kCallAsync, parameters),
                                       view->cancellable, onScriptReply, trackRequest(target.view, std::move(callback)));
}

void GtkEnginePort::addUserScript(web::WebViewId id, const web::UserScript& script) {
  State::View* view = state_->find(id);
  if (view == nullptr || !isUsableWorld(script.world)) return;
  const auto frames = script.frames == web::InjectedFrames::allFrames ? WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES
                                                                      : WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  const auto time = script.injectionTime == web::InjectionTime::documentStart
                        ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                        : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END;
  WebKitUserScript* userScript =
      script.world.kind == web::ContentWorld::Kind::page
          ? webkit_user_script_new(script.source.c_str(), frames, time, nullptr, nullptr)
          : webkit_user_script_new_for_world(script.source.c_str(), frames, time, script.world.name.c_str(), nullptr,
                                             nullptr);
  webkit_user_content_manager_add_script(view->contentManager, userScript);
  webkit_user_script_unref(userScript);
}

void GtkEnginePort::removeAllUserScripts(web::WebViewId id) {
  if (auto* view = state_->find(id)) webkit_user_content_manager_remove_all_scripts(view->contentManager);
}

void GtkEnginePort::setScriptMessageHandler(ScriptMessageHandler handler) {
  state_->messageHandler = std::move(handler);
}

void GtkEnginePort::clearWebsiteData(web::SessionKind session, CompletionCallback callback) {
  WebKitWebsiteDataManager* manager = webkit_network_session_get_website_data_manager(state_->session(session));
  webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, state_->cancellable, onWebsiteDataCleared,
                                    new ClearRequest{state_, std::move(callback)});
}

void GtkEnginePort::setCustomUserAgent(web::WebViewId id, const std::string& userAgent) {
  if (auto* view = state_->find(id)) webkit_settings_set_user_agent(webkit_web_view_get_settings(view->webView), userAgent.c_str());
}

WebKitWebView* GtkEnginePort::widget(web::WebViewId id) const {
  auto* view = state_->find(id);
  return view != nullptr ? view->webView : nullptr;
}

bool GtkEnginePort::allowTlsCertificateForHost(web::SessionKind session, const std::filesystem::path& certificateFile,
                                               const std::string& host) {
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(certificateFile.c_str(), nullptr);
  if (certificate == nullptr) return false;
  webkit_network_session_allow_tls_certificate_for_host(state_->session(session), certificate, host.c_str());
  g_object_unref(certificate);
  return true;
}

}  // namespace jix::gtk
