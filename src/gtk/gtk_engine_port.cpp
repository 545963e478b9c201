#include "gtk/gtk_engine_port.hpp"

#include <webkit/webkit.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/files.hpp"
#include "platform/log.hpp"
#include "platform/web/bridge_protocol.hpp"
#include "platform/web/extension_directory.hpp"
#include "platform/web/load_failure_report.hpp"

namespace jix::gtk {

namespace web = platform::web;
namespace bridge = platform::web::bridge;

namespace {

// Longest handler name or frame URI taken from the web process; longer ones are refused.
constexpr std::size_t kMaxHandlerNameBytes = 64;
constexpr std::size_t kMaxFrameUriBytes = 64 * 1024;
// Largest file a local web view may read; the bundled pages and scripts are far smaller.
constexpr std::size_t kMaxLocalFileBytes = 4 * 1024 * 1024;
// Most page messages waiting for their turn, and their bytes: pages that post past this (only many
// frames at once can, each frame being held to its budget in the web process) lose what comes
// next until the wait shrinks. Both are over a second of what every frame of a busy page may send.
constexpr std::size_t kMaxWaitingMessages = 1024;
constexpr std::size_t kMaxWaitingBytes = 8 * 1024 * 1024;

// The file of the shared session's cookies, in its data folder. WebKit keeps cookies in memory
// unless it is given one.
constexpr const char* kCookieFileName = "cookies.sqlite";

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

struct GtkEnginePort::State : std::enable_shared_from_this<GtkEnginePort::State> {
  struct View {
    web::WebViewId id;
    WebKitWebView* webView = nullptr;
    // The user-content manager the view's pages run, one reference of ours. WebKit builds the
    // page of a window that a page opens from the opener's own configuration: it runs the
    // opener's manager, whatever manager the new view was given. So a view made for a new window
    // keeps its scripts in the manager of the view it was opened from (`scriptHost`), and while
    // a manager serves more than one view, each script there runs only in the pages of its own
    // view (see installUserScripts).
    WebKitUserContentManager* contentManager = nullptr;
    web::WebViewId scriptHost;                 // the view whose manager this one uses; itself when not opened by a page
    std::vector<web::UserScript> scripts;      // the view's user scripts, in the order they were added
    std::vector<WebKitUserScript*> installed;  // the same, as added to contentManager; one reference each
    // Cancelled when the web view is destroyed, so its pending calls answer "view-gone".
    GCancellable* cancellable = nullptr;
    web::ViewState state;
    web::WebViewId opener;                       // set for a web view made for a page's new window
    std::string localFolder;                     // set for a local web view
    WebKitNetworkSession* ownSession = nullptr;  // a local web view's in-memory session
    // WebKitGTK follows a failed load with "finished"; the delegate hears only the failure.
    bool loadFailed = false;
    bool delegateDetached = false;
    guint loadTimer = 0;
    bool timedOut = false;
    // A load asked for by the UI has not committed yet. Only such a load moves a page that shares
    // its manager to another web process (see onPageIdChanged).
    bool clientLoadPending = false;
  };

  // A script call waiting for its answer from the extension.
  struct PendingScript {
    web::WebViewId view;
    ScriptCallback callback;
  };

  // The answer of a script call that came while page messages sent before it still waited: it is
  // handed over after them, in the order the web process sent them.
  struct LateAnswer {
    ScriptCallback callback;
    web::ScriptResult result;
  };
  using Arrival = std::variant<web::ScriptMessage, LateAnswer>;

  // A script dialog the page waits on, held until the delegate answers.
  struct PendingDialog {
    web::WebViewId view;
    WebKitWebView* webView = nullptr;
    WebKitScriptDialog* dialog = nullptr;  // one reference of ours
  };

  std::uint64_t nextId = 1;
  std::uint64_t nextRequest = 1;
  std::uint64_t nextDialog = 1;
  std::map<web::WebViewId, View> views;
  std::map<std::uint64_t, PendingScript> pendingScripts;
  std::map<std::uint64_t, PendingDialog> pendingDialogs;
  std::unordered_map<WebKitWebView*, web::WebViewId> idsByWidget;
  ScriptMessageHandler messageHandler;
  // What the web processes sent, waiting to be handed over a few at a time (kMaxMessagesPerTurn).
  std::deque<Arrival> arrivals;
  std::size_t waitingMessages = 0;
  std::size_t waitingBytes = 0;
  std::uint64_t droppedMessages = 0;
  guint deliverySource = 0;
  ViewStateHandler stateHandler;
  web::EngineDelegate* delegate = nullptr;
  GtkEnginePort::WebsiteDataFolders sharedFolders;
  WebKitNetworkSession* sharedSession = nullptr;
  WebKitNetworkSession* ephemeralSession = nullptr;
  WebKitWebContext* localContext = nullptr;
  platform::Resources localResources = platform::Resources::standard();
  std::chrono::milliseconds loadTimeout = web::EnginePort::kLoadTimeout;
  GCancellable* cancellable = g_cancellable_new();

  View* find(web::WebViewId id) {
    const auto it = views.find(id);
    return it == views.end() ? nullptr : &it->second;
  }

  // Who to ask about a web view: nobody for a local one or one whose delegate was detached.
  [[nodiscard]] web::EngineDelegate* delegateFor(const View& view) const {
    return view.delegateDetached || !view.localFolder.empty() ? nullptr : delegate;
  }

  View* find(WebKitWebView* webView) {
    const auto it = idsByWidget.find(webView);
    return it == idsByWidget.end() ? nullptr : find(it->second);
  }

  WebKitNetworkSession* session(web::SessionKind kind) {
    if (kind == web::SessionKind::shared) {
      if (sharedSession == nullptr) sharedSession = makeSharedSession(sharedFolders);
      return sharedSession;
    }
    if (ephemeralSession == nullptr) ephemeralSession = webkit_network_session_new_ephemeral();
    return ephemeralSession;
  }

  static WebKitNetworkSession* makeSharedSession(const GtkEnginePort::WebsiteDataFolders& folders);
};

namespace {

using State = GtkEnginePort::State;

// --- User scripts ---------------------------------------------------------------------------------

// Whether more than one view runs the user-content manager of `host`.
bool hostIsShared(const State& state, web::WebViewId host) {
  int users = 0;
  for (const auto& [id, view] : state.views) {
    if (view.scriptHost == host && ++users > 1) return true;
  }
  return false;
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

const platform::Logger& bridgeLog() {
  static const platform::Logger log("com.qorvat.jix.browser", "bridge");
  return log;
}

// The folders are made here, owner-only, before WebKit would make them with the umask's mode.
// A session the engine placed itself would land in the default folders that other programs share,
// so a folder that cannot be made leaves the store in memory for this run instead.
platform::FileStatus makeWebsiteDataFolders(const GtkEnginePort::WebsiteDataFolders& folders) {
  for (const auto& folder : {folders.data, folders.cache}) {
    if (auto made = platform::createDirectories(folder.string()); !made) return made;
  }
  return {};
}

}  // namespace

WebKitNetworkSession* State::makeSharedSession(const GtkEnginePort::WebsiteDataFolders& folders) {
  if (const auto made = makeWebsiteDataFolders(folders); !made) {
    bridgeLog().warning("website data is kept in memory for this run: " + made.error().describe());
    return webkit_network_session_new_ephemeral();
  }
  WebKitNetworkSession* session = webkit_network_session_new(folders.data.c_str(), folders.cache.c_str());
  webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session),
                                               (folders.data / kCookieFileName).c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return session;
}

namespace {

std::size_t waitingBytesOf(const web::ScriptMessage& message) {
  return message.body.size() + message.frame.url.size() + message.frame.securityOrigin.host.size();
}

// Hands over what waits, in order, until the turn's share is spent; the rest waits for the next
// turn, so that drawing, input and timers run in between.
gboolean deliverArrivals(gpointer data) {
  // The handler may destroy the port: the state stays until this turn's share is done.
  const auto state = static_cast<State*>(data)->shared_from_this();
  const gint64 deadline = g_get_monotonic_time() + std::chrono::microseconds(GtkEnginePort::kMessageTurnBudget).count();
  for (std::size_t handed = 0; handed < GtkEnginePort::kMaxMessagesPerTurn && !state->arrivals.empty(); ++handed) {
    State::Arrival arrival = std::move(state->arrivals.front());
    state->arrivals.pop_front();
    if (auto* answer = std::get_if<State::LateAnswer>(&arrival)) {
      answer->callback(answer->result);
    } else {
      auto& message = std::get<web::ScriptMessage>(arrival);
      --state->waitingMessages;
      state->waitingBytes -= waitingBytesOf(message);
      // A web view destroyed meanwhile says nothing more. A copy of the handler: it may replace
      // itself or destroy the port's web views while it runs.
      const auto handler = state->messageHandler;
      if (handler && state->views.count(message.webView) != 0) handler(message);
    }
    // Gone with the port, whose destructor took the source away.
    if (state->deliverySource == 0) return G_SOURCE_REMOVE;
    if (g_get_monotonic_time() >= deadline) break;
  }
  if (!state->arrivals.empty()) return G_SOURCE_CONTINUE;
  state->deliverySource = 0;
  if (state->droppedMessages > 0) {
    bridgeLog().debug("dropped " + std::to_string(state->droppedMessages) +
                      " page messages while more were waiting than are kept");
    state->droppedMessages = 0;
  }
  return G_SOURCE_REMOVE;
}

void enqueueMessage(State& state, web::ScriptMessage message) {
  const std::size_t bytes = waitingBytesOf(message);
  if (state.waitingMessages >= kMaxWaitingMessages || state.waitingBytes + bytes > kMaxWaitingBytes) {
    ++state.droppedMessages;
    return;
  }
  ++state.waitingMessages;
  state.waitingBytes += bytes;
  state.arrivals.emplace_back(std::move(message));
  // Just below drawing: input and the engine's own work go first, each frame is drawn while
  // messages wait, and idle work waits for them.
  if (state.deliverySource == 0) {
    state.deliverySource = g_idle_add_full(GDK_PRIORITY_REDRAW + 10, deliverArrivals, &state, nullptr);
  }
}

// A batch of one page's posts. Each is checked on its own and waits its turn to be handed over.
gboolean onUserMessage(WebKitWebView* webView, WebKitUserMessage* message, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (std::strcmp(webkit_user_message_get_name(message), bridge::kScriptMessages) != 0) return FALSE;
  const auto id = state->idsByWidget.find(webView);
  if (id == state->idsByWidget.end()) return TRUE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  // Bounds are checked again here: the web process renders untrusted pages.
  if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(bridge::kScriptMessagesType)) ||
      g_variant_n_children(parameters) > bridge::kMaxBatchMessages) {
    return TRUE;
  }
  GVariantIter posts;
  g_variant_iter_init(&posts, parameters);
  const char* name = nullptr;
  guint64 frameId = 0;
  gboolean isMainFrame = FALSE;
  const char* uri = nullptr;
  const char* scheme = nullptr;
  const char* host = nullptr;
  guint16 port = 0;
  const char* body = nullptr;
  while (g_variant_iter_next(&posts, "(&stb&s&s&sq&s)", &name, &frameId, &isMainFrame, &uri, &scheme, &host, &port,
                             &body)) {
    if (std::strlen(body) > web::ScriptMessage::kMaxBodyBytes || std::strlen(name) > kMaxHandlerNameBytes ||
        std::strlen(uri) > kMaxFrameUriBytes || std::strlen(host) > kMaxFrameUriBytes ||
        std::strlen(scheme) > kMaxFrameUriBytes) {
      continue;
    }
    web::ScriptMessage scriptMessage;
    scriptMessage.name = name;
    scriptMessage.webView = id->second;
    scriptMessage.frame.frame = web::FrameRef{id->second, frameId};
    scriptMessage.frame.isMainFrame = isMainFrame != FALSE;
    scriptMessage.frame.url = uri;
    scriptMessage.frame.securityOrigin = web::SecurityOrigin{scheme, host, port};
    scriptMessage.body = body;
    enqueueMessage(*state, std::move(scriptMessage));
  }
  return TRUE;
}

void startLoadTimer(State& state, State::View& view);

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
    if (view->loadTimer != 0) startLoadTimer(*state, *view);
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

// --- Load timeout --------------------------------------------------------------------------------

struct LoadTimer {
  std::weak_ptr<State> state;
  web::WebViewId view;
};

void stopLoadTimer(State::View& view) {
  if (view.loadTimer != 0) g_source_remove(view.loadTimer);
  view.loadTimer = 0;
}

// (Re)starts the wait for the main frame's next sign of life.
void startLoadTimer(State& state, State::View& view) {
  stopLoadTimer(view);
  view.loadTimer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(state.loadTimeout.count()),
      [](gpointer data) -> gboolean {
        const auto* timer = static_cast<LoadTimer*>(data);
        const auto owner = timer->state.lock();
        State::View* view = owner ? owner->find(timer->view) : nullptr;
        if (view == nullptr) return G_SOURCE_REMOVE;
        view->loadTimer = 0;
        // Stopping makes the engine fail the load as cancelled; the flag turns that into a timeout.
        view->timedOut = true;
        webkit_web_view_stop_loading(view->webView);
        return G_SOURCE_REMOVE;
      },
      new LoadTimer{state.weak_from_this(), view.id}, [](gpointer data) { delete static_cast<LoadTimer*>(data); });
}

// --- Load reports ---------------------------------------------------------------------------------

// The owner tells the player a load failed in its own words; the engine's reason goes to the log.
const platform::Logger& loadLog() {
  static const platform::Logger log("com.qorvat.jix.browser", "load");
  return log;
}

// The HTTP status of the main frame's answer for `uri`, when the answer has arrived. The engine
// replaces its main resource when a navigation starts, so a resource for another address is the
// previous page's.
std::optional<int> mainFrameStatus(WebKitWebView* webView, const char* uri) {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(webView);
  if (resource == nullptr) return std::nullopt;
  WebKitURIResponse* response = webkit_web_resource_get_response(resource);
  if (response == nullptr) return std::nullopt;
  const guint status = webkit_uri_response_get_status_code(response);
  const char* answered = webkit_uri_response_get_uri(response);
  if (status == 0 || uri == nullptr || answered == nullptr || std::strcmp(uri, answered) != 0) return std::nullopt;
  return static_cast<int>(status);
}

// A committed page whose server answered with an error status loads like any other: the page
// shows what the server sent, which may be nothing, so the log is the only place that says why.
void logErrorStatus(WebKitWebView* webView) {
  const char* uri = webkit_web_view_get_uri(webView);
  const auto status = mainFrameStatus(webView, uri);
  if (status && *status >= 400) loadLog().warning(web::LoadFailureReport::httpErrorLogText(uri, *status));
}

// --- Delegate events ------------------------------------------------------------------------------

web::NavigationAction navigationAction(WebKitNavigationAction* action, web::NavigationTarget target) {
  web::NavigationAction result;
  result.target = target;
  if (WebKitURIRequest* request = webkit_navigation_action_get_request(action)) {
    const char* uri = webkit_uri_request_get_uri(request);
    if (uri != nullptr) result.url = uri;
  }
  const char* frameName = webkit_navigation_action_get_frame_name(action);
  if (frameName != nullptr) result.targetFrameName = frameName;
  result.isUserGesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
  result.isRedirect = webkit_navigation_action_is_redirect(action) != FALSE;
  return result;
}

gboolean onDecidePolicy(WebKitWebView* webView, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  auto* state = static_cast<State*>(data);
  const State::View* view = state->find(webView);
  if (view == nullptr) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // No downloads: a response the engine cannot show is not loaded at all.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  const auto keep = state->shared_from_this();
  const auto id = view->id;
  const auto target = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? web::NavigationTarget::newWindow
                                                                            : web::NavigationTarget::someFrame;
  const auto action = navigationAction(
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)), target);
  auto* delegate = state->delegateFor(*view);
  const auto policy = delegate != nullptr ? delegate->decideNavigationPolicy(id, action) : web::NavigationPolicy::allow;
  if (policy == web::NavigationPolicy::allow) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

void onLoadChanged(WebKitWebView* webView, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<State*>(data);
  State::View* view = state->find(webView);
  if (view == nullptr) return;
  const auto keep = state->shared_from_this();
  const auto id = view->id;
  std::optional<web::LoadEvent> reported;
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      view->loadFailed = false;
      view->timedOut = false;
      startLoadTimer(*state, *view);
      reported = web::LoadEvent::started;
      break;
    case WEBKIT_LOAD_REDIRECTED: startLoadTimer(*state, *view); break;
    case WEBKIT_LOAD_COMMITTED:
      stopLoadTimer(*view);
      view->clientLoadPending = false;
      logErrorStatus(webView);
      reported = web::LoadEvent::committed;
      break;
    case WEBKIT_LOAD_FINISHED:
      stopLoadTimer(*view);
      if (!view->loadFailed) reported = web::LoadEvent::finished;
      view->loadFailed = false;
      break;
  }
  auto* delegate = state->delegateFor(*view);
  if (reported && delegate != nullptr) delegate->loadChanged(id, *reported);
}

gboolean onLoadFailed(WebKitWebView* webView, WebKitLoadEvent event, const char* failingUri, GError* error,
                      gpointer data) {
  auto* state = static_cast<State*>(data);
  State::View* view = state->find(webView);
  if (view == nullptr) return FALSE;
  const auto keep = state->shared_from_this();
  stopLoadTimer(*view);
  view->loadFailed = true;
  web::LoadFailure failure;
  failure.provisional = event != WEBKIT_LOAD_COMMITTED;
  failure.message = error != nullptr && error->message != nullptr ? error->message : "load failed";
  if (view->timedOut) {
    failure.kind = web::LoadFailure::Kind::timedOut;
    failure.message = "no answer within the load timeout";
  } else if (error != nullptr && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    failure.kind = web::LoadFailure::Kind::cancelled;
  }
  // A cancelled load was replaced or stopped on purpose; every other failure is logged.
  if (failure.kind != web::LoadFailure::Kind::cancelled) {
    web::LoadFailureReport report;
    report.url = failingUri != nullptr ? failingUri : "";
    if (error != nullptr) {
      report.domain = g_quark_to_string(error->domain);
      report.code = error->code;
      report.message = error->message != nullptr ? error->message : "";
    }
    report.httpStatus = mainFrameStatus(webView, failingUri);
    report.timedOut = failure.kind == web::LoadFailure::Kind::timedOut;
    loadLog().warning(report.logText());
  }
  view->timedOut = false;
  const auto id = view->id;
  if (auto* delegate = state->delegateFor(*view)) delegate->loadFailed(id, failure);
  // Handled: the engine's own error page would replace what the page showed, and the owner
  // reports failures in its own words.
  return TRUE;
}

GtkWidget* onCreate(WebKitWebView* webView, WebKitNavigationAction* action, gpointer data) {
  auto* state = static_cast<State*>(data);
  const State::View* opener = state->find(webView);
  auto* delegate = opener != nullptr ? state->delegateFor(*opener) : nullptr;
  if (delegate == nullptr) return nullptr;
  const auto keep = state->shared_from_this();
  const auto openerId = opener->id;
  const auto child =
      delegate->createWebViewForNewWindow(openerId, navigationAction(action, web::NavigationTarget::newWindow));
  const State::View* made = state->find(child);
  // The engine can only use a web view that shares the opener's web process.
  if (made == nullptr || made->opener != openerId) return nullptr;
  // Not a new reference: the engine borrows the widget, the port keeps owning it.
  return GTK_WIDGET(made->webView);
}

void onClose(WebKitWebView* webView, gpointer data) {
  auto* state = static_cast<State*>(data);
  const State::View* view = state->find(webView);
  auto* delegate = view != nullptr ? state->delegateFor(*view) : nullptr;
  if (delegate == nullptr) return;
  const auto keep = state->shared_from_this();
  delegate->webViewClosed(view->id);
}

void onProcessTerminated(WebKitWebView* webView, WebKitWebProcessTerminationReason, gpointer data) {
  auto* state = static_cast<State*>(data);
  State::View* view = state->find(webView);
  if (view == nullptr) return;
  const auto keep = state->shared_from_this();
  stopLoadTimer(*view);
  if (auto* delegate = state->delegateFor(*view)) delegate->webContentProcessTerminated(view->id);
}

// A page's id is what guarded user scripts test, and the engine gives a page a new one when it
// moves it to another web process. It does that for a load the UI asks for that goes to another
// site; a page's own navigations stay in their process while the page has an opener or has opened
// a window, as every page sharing a manager has. The id is known here only once the new document
// has committed, and by then that document has started without the view's scripts, which still
// named the old id. So the scripts are renewed and the view loads the document again, now under
// its new id; the reload stays on the same site and so in the same process. A page moved without
// a load of ours (not seen) keeps its document as it is and gets its scripts from the next one.
void onPageIdChanged(GObject* object, GParamSpec*, gpointer data) {
  auto* state = static_cast<State*>(data);
  State::View* view = state->find(WEBKIT_WEB_VIEW(object));
  if (view == nullptr || !hostIsShared(*state, view->scriptHost)) return;
  installUserScripts(*state, *view);
  if (!view->clientLoadPending) return;
  // From a later turn: the engine is still committing the moved page while it reports the id.
  struct Reload {
    std::weak_ptr<State> state;
    web::WebViewId view;
  };
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        const auto* reload = static_cast<Reload*>(data);
        const auto owner = reload->state.lock();
        if (State::View* view = owner ? owner->find(reload->view) : nullptr) {
          // Once: should the reload move the page again, its scripts come with the next document.
          view->clientLoadPending = false;
          webkit_web_view_reload(view->webView);
        }
        return G_SOURCE_REMOVE;
      },
      new Reload{state->weak_from_this(), view->id}, [](gpointer data) { delete static_cast<Reload*>(data); });
}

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

gboolean onPermissionRequest(WebKitWebView* webView, WebKitPermissionRequest* request, gpointer data) {
  auto* state = static_cast<State*>(data);
  const State::View* view = state->find(webView);
  if (view == nullptr) return FALSE;
  // Listing the devices is the first step of a capture; it is answered as the capture would be.
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  const bool audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE;
  const bool video = webkit_user_media_permission_is_for_video_device(media) != FALSE;
  const auto kind = webkit_user_media_permission_is_for_display_device(media) != FALSE ? web::MediaCaptureKind::display
                    : audio && video ? web::MediaCaptureKind::cameraAndMicrophone
                    : video          ? web::MediaCaptureKind::camera
                                     : web::MediaCaptureKind::microphone;
  auto decision = web::PermissionDecision::deny;
  if (auto* delegate = state->delegateFor(*view)) {
    const auto keep = state->shared_from_this();
    decision = delegate->decideMediaCapturePermission(view->id, kind);
  }
  if (decision == web::PermissionDecision::grant) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

// --- Local web views -----------------------------------------------------------------------------

const char* contentTypeOf(std::string_view path) {
  const auto dot = path.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
  if (extension == "html" || extension == "htm") return "text/html; charset=utf-8";
  if (extension == "js" || extension == "mjs") return "text/javascript; charset=utf-8";
  if (extension == "css") return "text/css; charset=utf-8";
  if (extension == "json") return "application/json";
  if (extension == "svg") return "image/svg+xml";
  if (extension == "png") return "image/png";
  return "application/octet-stream";
}

// The resources path a local request may read, or nullopt. Only plain path characters are
// accepted, so no escape can smuggle a "..", a separator or a NUL past the checks; the
// resources reader then refuses "..", empty components and links.
std::optional<std::string> localResourcePath(const char* path, const std::string& folder) {
  if (path == nullptr || path[0] != '/' || folder.empty()) return std::nullopt;
  const std::string_view relative(path + 1);
  for (const char c : relative) {
    const bool plain = g_ascii_isalnum(c) || c == '.' || c == '-' || c == '_' || c == '/';
    if (!plain) return std::nullopt;
  }
  if (relative.size() <= folder.size() + 1 || relative.compare(0, folder.size(), folder) != 0 ||
      relative[folder.size()] != '/') {
    return std::nullopt;
  }
  return std::string(relative);
}

void onLocalRequest(WebKitURISchemeRequest* request, gpointer data) {
  const auto state = static_cast<std::weak_ptr<State>*>(data)->lock();
  const State::View* view = state ? state->find(webkit_uri_scheme_request_get_web_view(request)) : nullptr;
  std::optional<std::string> content;
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (view != nullptr && std::strcmp(webkit_uri_scheme_request_get_http_method(request), "GET") == 0) {
    if (const auto relative = localResourcePath(path, view->localFolder)) {
      content = state->localResources.read(*relative, kMaxLocalFileBytes);
    }
  }
  if (!content) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto size = static_cast<gint64>(content->size());
  GBytes* bytes = g_bytes_new(content->data(), content->size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_content_type(response, contentTypeOf(path));
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// The context of local web views: a web process pool of its own, without our extension, the
// only place the local scheme exists.
WebKitWebContext* localContext(State& state) {
  if (state.localContext != nullptr) return state.localContext;
  state.localContext = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(state.localContext, std::string(web::kLocalResourceScheme).c_str(),
                                         onLocalRequest, new std::weak_ptr<State>(state.weak_from_this()),
                                         [](gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); });
  // Pages of the folder are a secure context, like files, so they may use what such pages may.
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(state.localContext),
                                                        std::string(web::kLocalResourceScheme).c_str());
  return state.localContext;
}

struct ReleasedView {
  WebKitWebView* webView = nullptr;
  WebKitUserContentManager* contentManager = nullptr;
  WebKitNetworkSession* ownSession = nullptr;
};

void dropReferences(ReleasedView* released) {
  g_object_unref(released->webView);
  g_object_unref(released->contentManager);
  if (released->ownSession != nullptr) g_object_unref(released->ownSession);
  delete released;
}

enum class Release { now, afterThisTurn };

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
      answerLater(pending->second.webView, pending->second.dialog, false, {});
      pending = state.pendingDialogs.erase(pending);
    } else {
      ++pending;
    }
  }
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

void refuseDownloads(WebKitNetworkSession* session) {
  if (session == nullptr) return;
  const auto handler = reinterpret_cast<gpointer>(&onDownloadStarted);
  const auto matching = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_FUNC);
  if (g_signal_handler_find(session, matching, 0, 0, nullptr, handler, nullptr) != 0) return;
  g_signal_connect(session, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
}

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
    if (!web::ContentWorld::isolated(name).isValid()) continue;
    g_variant_builder_add(&names, "s", name.c_str());
    declaredWorlds().push_back(name);
  }
  webkit_web_context_set_web_process_extensions_initialization_user_data(context, g_variant_new("(as)", &names));
}

GtkEnginePort::~GtkEnginePort() {
  if (state_->deliverySource != 0) g_source_remove(state_->deliverySource);
  state_->deliverySource = 0;
  state_->arrivals.clear();
  g_cancellable_cancel(state_->cancellable);
  state_->delegate = nullptr;
  state_->pendingScripts.clear();
  for (auto& [id, view] : state_->views) releaseView(*state_, view, Release::now);
  state_->views.clear();
  state_->idsByWidget.clear();
  g_object_unref(state_->cancellable);
  if (state_->sharedSession != nullptr) g_object_unref(state_->sharedSession);
  if (state_->ephemeralSession != nullptr) g_object_unref(state_->ephemeralSession);
  if (state_->localContext != nullptr) g_object_unref(state_->localContext);
}

namespace {

web::WebViewId registerView(State& state, WebKitWebView* webView, WebKitUserContentManager* contentManager,
                            web::WebViewId opener, std::string localFolder, WebKitNetworkSession* ownSession) {
  g_object_ref_sink(webView);
  const web::WebViewId id{state.nextId++};
  State::View view;
  view.id = id;
  view.webView = webView;
  view.contentManager = contentManager;
  view.scriptHost = id;
  view.cancellable = g_cancellable_new();
  view.opener = opener;
  view.localFolder = std::move(localFolder);
  view.ownSession = ownSession;
  const bool local = !view.localFolder.empty();
  state.views.emplace(id, std::move(view));
  state.idsByWidget.emplace(webView, id);
  connectView(state, webView, local);
  return id;
}

WebKitSettings* settingsFor(const web::WebViewOptions& options) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(settings, options.scriptsCanOpenWindows);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, TRUE);
  return settings;
}

}  // namespace

web::WebViewId GtkEnginePort::createWebView(const web::WebViewOptions& options) {
  WebKitSettings* settings = settingsFor(options);
  WebKitUserContentManager* contentManager = webkit_user_content_manager_new();
  auto* webView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                             //
                                               "web-context", webkit_web_context_get_default(),  //
                                               "network-session", state_->session(options.session),
                                               "user-content-manager", contentManager,  //
                                               "settings", settings, nullptr));
  g_object_unref(settings);
  return registerView(*state_, webView, contentManager, {}, {}, nullptr);
}

web::WebViewId GtkEnginePort::createRelatedWebView(web::WebViewId opener, const web::WebViewOptions& options) {
  const State::View* related = state_->find(opener);
  if (related == nullptr || !related->localFolder.empty()) return {};
  WebKitSettings* settings = settingsFor(options);
  // The related view brings its web context, web process and network session, and, for a view
  // made while its opener asks for a new window, the opener's user-content manager: a manager
  // given here would be ignored.
  auto* webView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,              //
                                               "related-view", related->webView,  //
                                               "settings", settings, nullptr));
  g_object_unref(settings);
  const web::WebViewId host = related->scriptHost;
  auto* manager = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(related->contentManager));
  const web::WebViewId id = registerView(*state_, webView, manager, opener, {}, nullptr);
  state_->find(id)->scriptHost = host;
  // The manager now serves one view more: the scripts already there learn whose pages they are for.
  installHostScripts(*state_, host);
  return id;
}

web::WebViewId GtkEnginePort::createLocalWebView(const std::string& folder) {
  if (folder.empty()) return {};
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  WebKitUserContentManager* contentManager = webkit_user_content_manager_new();
  WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
  auto* webView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                    //
                                               "web-context", localContext(*state_),    //
                                               "network-session", session,              //
                                               "user-content-manager", contentManager,  //
                                               "settings", settings, nullptr));
  g_object_unref(settings);
  return registerView(*state_, webView, contentManager, {}, folder, session);
}

void GtkEnginePort::destroyWebView(web::WebViewId id) {
  const auto it = state_->views.find(id);
  if (it == state_->views.end()) return;
  State::View view = it->second;
  state_->views.erase(it);
  state_->idsByWidget.erase(view.webView);
  releaseView(*state_, view, Release::afterThisTurn);
  // A manager left to one view needs no guards any more.
  installHostScripts(*state_, view.scriptHost);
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
  auto* view = state_->find(id);
  if (view == nullptr) return;
  view->timedOut = false;
  view->clientLoadPending = true;
  webkit_web_view_load_uri(view->webView, url.c_str());
  // From the request on, not only from the engine's start: a host that never answers the first
  // connection keeps the load from ever starting.
  if (view->localFolder.empty()) startLoadTimer(*state_, *view);
}

void GtkEnginePort::loadHtml(web::WebViewId id, const std::string& html) {
  if (auto* view = state_->find(id)) webkit_web_view_load_html(view->webView, html.c_str(), nullptr);
}

void GtkEnginePort::stopLoading(web::WebViewId id) {
  if (auto* view = state_->find(id)) webkit_web_view_stop_loading(view->webView);
}

void GtkEnginePort::reload(web::WebViewId id) {
  if (auto* view = state_->find(id)) {
    view->clientLoadPending = true;
    webkit_web_view_reload(view->webView);
  }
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
  if (!isUsableWorld(world) || script.size() > bridge::kMaxScriptBytes ||
      !g_utf8_validate(script.c_str(), -1, nullptr)) {
    postResult(state_, std::move(callback), web::ScriptResult::failure(bridge::kErrorBadRequest));
    return;
  }
  GVariant* parameters =
      g_variant_new(bridge::kEvaluateType, static_cast<guint64>(target.frame.value_or(0)),
                    static_cast<gboolean>(!target.frame.has_value()), world.name.c_str(), script.c_str());
  webkit_web_view_send_message_to_page(view->webView, webkit_user_message_new(bridge::kEvaluate, parameters),
                                       view->cancellable, onScriptReply,
                                       trackRequest(target.view, std::move(callback)));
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
  if (!isUsableWorld(world) || body.size() > bridge::kMaxScriptBytes ||
      argumentsJson.size() > bridge::kMaxPayloadBytes || !g_utf8_validate(body.c_str(), -1, nullptr) ||
      !g_utf8_validate(argumentsJson.c_str(), -1, nullptr)) {
    postResult(state_, std::move(callback), web::ScriptResult::failure(bridge::kErrorBadRequest));
    return;
  }
  GVariant* parameters = g_variant_new(bridge::kCallAsyncType, static_cast<guint64>(target.frame.value_or(0)),
                                       static_cast<gboolean>(!target.frame.has_value()), world.name.c_str(),
                                       body.c_str(), argumentsJson.c_str());
  webkit_web_view_send_message_to_page(view->webView, webkit_user_message_new(bridge::kCallAsync, parameters),
                                       view->cancellable, onScriptReply,
                                       trackRequest(target.view, std::move(callback)));
}

void GtkEnginePort::addUserScript(web::WebViewId id, const web::UserScript& script) {
  State::View* view = state_->find(id);
  if (view == nullptr || !isUsableWorld(script.world)) return;
  view->scripts.push_back(script);
  installUserScript(*state_, *view, script);
}

void GtkEnginePort::removeAllUserScripts(web::WebViewId id) {
  if (auto* view = state_->find(id)) {
    uninstallUserScripts(*view);
    view->scripts.clear();
  }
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
  if (auto* view = state_->find(id))
    webkit_settings_set_user_agent(webkit_web_view_get_settings(view->webView), userAgent.c_str());
}

void GtkEnginePort::setDelegate(web::EngineDelegate* delegate) { state_->delegate = delegate; }

void GtkEnginePort::detachDelegate(web::WebViewId id) {
  if (auto* view = state_->find(id)) view->delegateDetached = true;
}

void GtkEnginePort::setLocalResources(platform::Resources resources) { state_->localResources = std::move(resources); }

void GtkEnginePort::setLoadTimeout(std::chrono::milliseconds timeout) {
  state_->loadTimeout = std::max(timeout, std::chrono::milliseconds(1));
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
