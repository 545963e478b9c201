/*
 * Backs GtkEnginePort with WebKitGTK. Web views are registered in a shared State, looked up both
 * by WebViewId and by widget, and their signal handlers are connected with that State as user
 * data. A view is released by disconnecting those handlers, cancelling its work, refusing any
 * dialogs it left waiting and dropping its GObject references, either at once or from an idle
 * callback. The constructor configures the process-wide default web context once per process. The
 * destructor tears down every view immediately. Per-view calls look the view up first and do
 * nothing for an unknown id.
 */
#include "gtk/gtk_engine_port.hpp"

#include <webkit/webkit.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gtk/gtk_engine_port_detail.hpp"
#include "platform/log.hpp"
#include "platform/web/bridge_protocol.hpp"
#include "platform/web/extension_directory.hpp"

namespace jix::gtk {

namespace web = platform::web;
namespace bridge = platform::web::bridge;

namespace port_detail {

// The logger is a function-local static, built on first use and shared by every caller.
const platform::Logger& bridgeLog() {
  static const platform::Logger log("com.qorvat.jix.browser", "bridge");
  return log;
}

namespace {

// The references a released view still owns. ownSession is null for views that use a shared
// session.
struct ReleasedView {
  WebKitWebView* webView = nullptr;
  WebKitUserContentManager* contentManager = nullptr;
  WebKitNetworkSession* ownSession = nullptr;
};

// Drops each held reference, skipping a null session, and frees the record itself.
void dropReferences(ReleasedView* released) {
  g_object_unref(released->webView);
  g_object_unref(released->contentManager);
  if (released->ownSession != nullptr) g_object_unref(released->ownSession);
  delete released;
}

enum class Release { now, afterThisTurn };

// Handlers are disconnected first, matched by the &state user data, so no callback reaches a view
// that is being torn down. Pending operations are cancelled before the cancellable's own reference
// is dropped.
void releaseView(State& state, State::View& view, Release when) {
  g_signal_handlers_disconnect_by_data(view.webView, &state);
  uninstallUserScripts(view);
  stopLoadTimer(view);
  g_cancellable_cancel(view.cancellable);
  webkit_web_view_stop_loading(view.webView);
  g_object_unref(view.cancellable);
  // A page waiting on a dialog of this web view is let go with a refusal.
  for (auto pending = state.pendingDialogs.begin(); pending != state.pendingDialogs.end();) {
    if (pending->second.view == view.id) {
      // A false answer refuses the dialog, so the page's waiting script continues.
      answerLater(pending->second.webView, pending->second.dialog, false, {});
      pending = state.pendingDialogs.erase(pending);
    } else {
      ++pending;
    }
  }
  // The record lives on the heap so that it can outlast this call when the release is deferred.
  auto* released = new ReleasedView{view.webView, view.contentManager, view.ownSession};
  if (when == Release::now) {
    dropReferences(released);
    return;
  }
  // The owner may destroy a web view from inside one of its own signals; the engine still uses
  // it until the signal returns.
  g_idle_add_full(
      G_PRIORITY_DEFAULT, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, released,
      [](gpointer data) { dropReferences(static_cast<ReleasedView*>(data)); });
}

// The program saves nothing a page offers: a download a page starts anyway (a link with a
// "download" attribute, say) is cancelled before the engine picks a file to write it to.
void onDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }

// The handler is looked up by its function pointer, so a session shared by many views gets one
// connection only. A null session is skipped.
void refuseDownloads(WebKitNetworkSession* session) {
  if (session == nullptr) return;
  const auto handler = reinterpret_cast<gpointer>(&onDownloadStarted);
  const auto matching = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_FUNC);
  if (g_signal_handler_find(session, matching, 0, 0, nullptr, handler, nullptr) != 0) return;
  g_signal_connect(session, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
}

// Every view gets the property, dialog and permission handlers. Only views without a local folder
// also get messages, navigation policy, load events, window creation and closing, process exit and
// page-id changes.
void connectView(State& state, WebKitWebView* webView, bool local) {
  State* data = &state;
  refuseDownloads(webkit_web_view_get_network_session(webView));
  for (const char* signal : {"notify::uri", "notify::title", "notify::estimated-load-progress", "notify::is-loading"}) {
    g_signal_connect(webView, signal, G_CALLBACK(onPropertyChanged), data);
  }
  g_signal_connect(webView, "script-dialog", G_CALLBACK(onScriptDialog), data);
  g_signal_connect(webView, "permission-request", G_CALLBACK(onPermissionRequest), data);
  if (local) return;
  g_signal_connect(webView, "user-message-received", G_CALLBACK(onUserMessage), data);
  g_signal_connect(webView, "decide-policy", G_CALLBACK(onDecidePolicy), data);
  g_signal_connect(webView, "load-changed", G_CALLBACK(onLoadChanged), data);
  g_signal_connect(webView, "load-failed", G_CALLBACK(onLoadFailed), data);
  g_signal_connect(webView, "create", G_CALLBACK(onCreate), data);
  g_signal_connect(webView, "close", G_CALLBACK(onClose), data);
  g_signal_connect(webView, "web-process-terminated", G_CALLBACK(onProcessTerminated), data);
  g_signal_connect(webView, "notify::page-id", G_CALLBACK(onPageIdChanged), data);
}

}  // namespace

web::WebViewId registerView(State& state, WebKitWebView* webView, WebKitUserContentManager* contentManager,
                            web::WebViewId opener, std::string localFolder, WebKitNetworkSession* ownSession) {
  // Sinking the floating reference makes State the owner of a full reference, which dropReferences
  // later releases.
  g_object_ref_sink(webView);
  // Ids come from an increasing counter in State, so each registration gets a new id.
  const web::WebViewId id{state.nextId++};
  State::View view;
  view.id = id;
  view.webView = webView;
  view.contentManager = contentManager;
  // A view hosts its own scripts by default. createRelatedWebView overwrites this with the
  // opener's host.
  view.scriptHost = id;
  view.cancellable = g_cancellable_new();
  view.opener = opener;
  view.localFolder = std::move(localFolder);
  view.ownSession = ownSession;
  // A view counts as local exactly when it has a non-empty local folder.
  const bool local = !view.localFolder.empty();
  state.views.emplace(id, std::move(view));
  state.idsByWidget.emplace(webView, id);
  connectView(state, webView, local);
  return id;
}

namespace {

// Each view gets its own new settings object. Navigation gestures are always on, and only window
// opening follows the options.
WebKitSettings* settingsFor(const web::WebViewOptions& options) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(settings, options.scriptsCanOpenWindows);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, TRUE);
  return settings;
}

}  // namespace
}  // namespace port_detail

GtkEnginePort::GtkEnginePort(WebsiteDataFolders sharedStore, std::vector<std::string> isolatedWorlds)
    : GtkEnginePort(std::move(sharedStore), web::extensionDirectoryForThisProcess(), std::move(isolatedWorlds)) {}

GtkEnginePort::GtkEnginePort(WebsiteDataFolders sharedStore, const std::filesystem::path& extensionDirectory,
                             std::vector<std::string> isolatedWorlds)
    : state_(std::make_shared<State>()) {
  state_->sharedFolders = std::move(sharedStore);
  // WebKit reads both when it starts a web process; they must not differ between processes.
  static bool contextConfigured = false;
  if (contextConfigured) return;
  contextConfigured = true;
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_set_web_process_extensions_directory(context, extensionDirectory.c_str());
  GVariantBuilder names;
  g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
  for (const auto& name : isolatedWorlds) {
    // Names that do not form a valid isolated content world are neither sent to the web processes
    // nor recorded as declared.
    if (!web::ContentWorld::isolated(name).isValid()) continue;
    g_variant_builder_add(&names, "s", name.c_str());
    port_detail::declaredWorlds().push_back(name);
  }
  // The names reach the web process extensions as a single tuple holding a string array.
  webkit_web_context_set_web_process_extensions_initialization_user_data(context, g_variant_new("(as)", &names));
}

// Order of teardown: stop the delivery source and drop queued arrivals, cancel, clear the delegate
// so nothing more reaches it, then discard pending script calls without answering them. Views are
// then released immediately, since the port will not be there on a later turn.
GtkEnginePort::~GtkEnginePort() {
  if (state_->deliverySource != 0) g_source_remove(state_->deliverySource);
  state_->deliverySource = 0;
  state_->arrivals.clear();
  g_cancellable_cancel(state_->cancellable);
  state_->delegate = nullptr;
  state_->pendingScripts.clear();
  for (auto& [id, view] : state_->views) port_detail::releaseView(*state_, view, port_detail::Release::now);
  state_->views.clear();
  state_->idsByWidget.clear();
  g_object_unref(state_->cancellable);
  // Each session and the local context is released only if it was ever created.
  if (state_->sharedSession != nullptr) g_object_unref(state_->sharedSession);
  if (state_->ephemeralSession != nullptr) g_object_unref(state_->ephemeralSession);
  if (state_->localContext != nullptr) g_object_unref(state_->localContext);
}

web::WebViewId GtkEnginePort::createWebView(const web::WebViewOptions& options) {
  WebKitSettings* settings = port_detail::settingsFor(options);
  // The new content manager's reference passes to registerView, and releasing the view later drops
  // it.
  WebKitUserContentManager* contentManager = webkit_user_content_manager_new();
  auto* webView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                             //
                                               "web-context", webkit_web_context_get_default(),  //
                                               "network-session", state_->session(options.session),
                                               "user-content-manager", contentManager,  //
                                               "settings", settings, nullptr));
  // The web view keeps the settings, so the local reference is dropped here.
  g_object_unref(settings);
  // A top-level view has no opener, no local folder and no session of its own.
  return port_detail::registerView(*state_, webView, contentManager, {}, {}, nullptr);
}

web::WebViewId GtkEnginePort::createRelatedWebView(web::WebViewId opener, const web::WebViewOptions& options) {
  // An unknown opener, or a local one, gives an empty id and creates nothing.
  const State::View* related = state_->find(opener);
  if (related == nullptr || !related->localFolder.empty()) return {};
  WebKitSettings* settings = port_detail::settingsFor(options);
  // The related view brings its web context, web process and network session, and, for a view
  // made while its opener asks for a new window, the opener's user-content manager: a manager
  // given here would be ignored.
  auto* webView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,              //
                                               "related-view", related->webView,  //
                                               "settings", settings, nullptr));
  g_object_unref(settings);
  const web::WebViewId host = related->scriptHost;
  // The extra reference balances the one the release of this new view will drop, leaving the
  // opener's reference untouched.
  auto* manager = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(related->contentManager));
  const web::WebViewId id = port_detail::registerView(*state_, webView, manager, opener, {}, nullptr);
  // The view is looked up again after registration. host was read from the opener before
  // registerView ran.
  state_->find(id)->scriptHost = host;
  // The manager now serves one view more: the scripts already there learn whose pages they are for.
  port_detail::installHostScripts(*state_, host);
  return id;
}

void GtkEnginePort::destroyWebView(web::WebViewId id) {
  const auto it = state_->views.find(id);
  if (it == state_->views.end()) return;
  // The view is copied and erased from both maps before it is released, so any lookup made during
  // the release no longer finds it.
  State::View view = it->second;
  state_->views.erase(it);
  state_->idsByWidget.erase(view.webView);
  // The release is deferred because this call may come from inside one of the view's own signals.
  port_detail::releaseView(*state_, view, port_detail::Release::afterThisTurn);
  // A manager left to one view needs no guards any more.
  port_detail::installHostScripts(*state_, view.scriptHost);
  // Answered here rather than when the engine gives up on them, which may take long for a call
  // whose promise never settles.
  for (auto pending = state_->pendingScripts.begin(); pending != state_->pendingScripts.end();) {
    if (pending->second.view == id) {
      // Each script call still waiting on this view is answered with a view-gone failure and
      // removed. Calls for other views are kept.
      port_detail::postResult(state_, std::move(pending->second.callback),
                              web::ScriptResult::failure(bridge::kErrorViewGone));
      pending = state_->pendingScripts.erase(pending);
    } else {
      ++pending;
    }
  }
}

bool GtkEnginePort::hasWebView(web::WebViewId id) const { return state_->views.count(id) != 0; }

void GtkEnginePort::loadUrl(web::WebViewId id, const std::string& url) {
  auto* view = state_->find(id);
  if (view == nullptr) return;
  // A new load clears an earlier timeout and marks the load as requested by the client.
  view->timedOut = false;
  view->clientLoadPending = true;
  webkit_web_view_load_uri(view->webView, url.c_str());
  // From the request on, not only from the engine's start: a host that never answers the first
  // connection keeps the load from ever starting.
  if (view->localFolder.empty()) port_detail::startLoadTimer(*state_, *view);
}

// HTML is loaded with no base URI. Unlike loadUrl, it sets no pending flag and starts no load
// timer.
void GtkEnginePort::loadHtml(web::WebViewId id, const std::string& html) {
  if (auto* view = state_->find(id)) webkit_web_view_load_html(view->webView, html.c_str(), nullptr);
}

void GtkEnginePort::stopLoading(web::WebViewId id) {
  if (auto* view = state_->find(id)) webkit_web_view_stop_loading(view->webView);
}

void GtkEnginePort::reload(web::WebViewId id) {
  if (auto* view = state_->find(id)) {
    // A reload marks the load as client-requested but does not start the load timer.
    view->clientLoadPending = true;
    webkit_web_view_reload(view->webView);
  }
}

std::optional<web::ViewState> GtkEnginePort::viewState(web::WebViewId id) const {
  // Returns a copy of the cached view state, or nullopt for an unknown id.
  if (auto* view = state_->find(id)) return view->state;
  return std::nullopt;
}

void GtkEnginePort::setViewStateHandler(ViewStateHandler handler) { state_->stateHandler = std::move(handler); }

void GtkEnginePort::setCustomUserAgent(web::WebViewId id, const std::string& userAgent) {
  // The user agent is set on the view's own settings object, which settingsFor created for this
  // view alone.
  if (auto* view = state_->find(id))
    webkit_settings_set_user_agent(webkit_web_view_get_settings(view->webView), userAgent.c_str());
}

void GtkEnginePort::setDelegate(web::EngineDelegate* delegate) { state_->delegate = delegate; }

void GtkEnginePort::detachDelegate(web::WebViewId id) {
  // Only a flag is set here. The view and its handlers stay in place.
  if (auto* view = state_->find(id)) view->delegateDetached = true;
}

WebKitWebView* GtkEnginePort::widget(web::WebViewId id) const {
  auto* view = state_->find(id);
  return view != nullptr ? view->webView : nullptr;
}

// Returns false only when the certificate file cannot be loaded. Otherwise the exception applies
// to the whole session of that kind, and so to every view using it.
bool GtkEnginePort::allowTlsCertificateForHost(web::SessionKind session, const std::filesystem::path& certificateFile,
                                               const std::string& host) {
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(certificateFile.c_str(), nullptr);
  if (certificate == nullptr) return false;
  webkit_network_session_allow_tls_certificate_for_host(state_->session(session), certificate, host.c_str());
  g_object_unref(certificate);
  return true;
}

}  // namespace jix::gtk
