#pragma once

#include <webkit/webkit.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "gtk/gtk_engine_port.hpp"
#include "platform/log.hpp"
#include "platform/resources.hpp"
#include "platform/web/engine_delegate.hpp"
#include "platform/web/web_types.hpp"

namespace jix::gtk {

// What the source files of GtkEnginePort share and nothing else includes: the port's state, which
// outlives the port while an engine callback still runs, and the steps one section of the port
// takes for another. Each section keeps its file (gtk_engine_port_<section>.cpp); the port's own
// file makes, wires and lets go of the web views.
struct GtkEnginePort::State : std::enable_shared_from_this<GtkEnginePort::State> {
  struct View {
    platform::web::WebViewId id;
    WebKitWebView* webView = nullptr;
    // The user-content manager the view's pages run, one reference of ours. WebKit builds the
    // page of a window that a page opens from the opener's own configuration: it runs the
    // opener's manager, whatever manager the new view was given. So a view made for a new window
    // keeps its scripts in the manager of the view it was opened from (`scriptHost`), and while
    // a manager serves more than one view, each script there runs only in the pages of its own
    // view (see installUserScripts).
    WebKitUserContentManager* contentManager = nullptr;
    platform::web::WebViewId scriptHost;  // the view whose manager this one uses; itself when not opened by a page
    std::vector<platform::web::UserScript> scripts;  // the view's user scripts, in the order they were added
    std::vector<WebKitUserScript*> installed;        // the same, as added to contentManager; one reference each
    // Cancelled when the web view is destroyed, so its pending calls answer "view-gone".
    GCancellable* cancellable = nullptr;
    platform::web::ViewState state;
    platform::web::WebViewId opener;             // set for a web view made for a page's new window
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
    platform::web::WebViewId view;
    ScriptCallback callback;
  };

  // The answer of a script call that came while page messages sent before it still waited: it is
  // handed over after them, in the order the web process sent them.
  struct LateAnswer {
    ScriptCallback callback;
    platform::web::ScriptResult result;
  };
  using Arrival = std::variant<platform::web::ScriptMessage, LateAnswer>;

  // A script dialog the page waits on, held until the delegate answers.
  struct PendingDialog {
    platform::web::WebViewId view;
    WebKitWebView* webView = nullptr;
    WebKitScriptDialog* dialog = nullptr;  // one reference of ours
  };

  std::uint64_t nextId = 1;
  std::uint64_t nextRequest = 1;
  std::uint64_t nextDialog = 1;
  std::map<platform::web::WebViewId, View> views;
  std::map<std::uint64_t, PendingScript> pendingScripts;
  std::map<std::uint64_t, PendingDialog> pendingDialogs;
  std::unordered_map<WebKitWebView*, platform::web::WebViewId> idsByWidget;
  ScriptMessageHandler messageHandler;
  // What the web processes sent, waiting to be handed over a few at a time (kMaxMessagesPerTurn).
  std::deque<Arrival> arrivals;
  std::size_t waitingMessages = 0;
  std::size_t waitingBytes = 0;
  std::uint64_t droppedMessages = 0;
  guint deliverySource = 0;
  ViewStateHandler stateHandler;
  platform::web::EngineDelegate* delegate = nullptr;
  GtkEnginePort::WebsiteDataFolders sharedFolders;
  WebKitNetworkSession* sharedSession = nullptr;
  platform::web::WebsiteDataKeeping sharedKeeping = platform::web::WebsiteDataKeeping::device;
  WebKitNetworkSession* ephemeralSession = nullptr;
  WebKitWebContext* localContext = nullptr;
  platform::Resources localResources = platform::Resources::standard();
  std::chrono::milliseconds loadTimeout = platform::web::EnginePort::kLoadTimeout;
  GCancellable* cancellable = g_cancellable_new();

  View* find(platform::web::WebViewId id) {
    const auto it = views.find(id);
    return it == views.end() ? nullptr : &it->second;
  }

  // Who to ask about a web view: nobody for a local one or one whose delegate was detached.
  [[nodiscard]] platform::web::EngineDelegate* delegateFor(const View& view) const {
    return view.delegateDetached || !view.localFolder.empty() ? nullptr : delegate;
  }

  View* find(WebKitWebView* webView) {
    const auto it = idsByWidget.find(webView);
    return it == idsByWidget.end() ? nullptr : find(it->second);
  }

  WebKitNetworkSession* session(platform::web::SessionKind kind) {
    if (kind == platform::web::SessionKind::shared) {
      if (sharedSession == nullptr) sharedSession = makeSharedSession();
      return sharedSession;
    }
    if (ephemeralSession == nullptr) ephemeralSession = webkit_network_session_new_ephemeral();
    return ephemeralSession;
  }

  // The persistent session over sharedFolders, or, when they cannot be used, an in-memory one;
  // sharedKeeping says which.
  WebKitNetworkSession* makeSharedSession();
};

namespace port_detail {

using State = GtkEnginePort::State;

const platform::Logger& bridgeLog();

// --- User scripts and script calls (gtk_engine_port_scripts.cpp) ---------------------------------

std::vector<std::string>& declaredWorlds();
void installUserScript(const State& state, State::View& view, const platform::web::UserScript& script);
void uninstallUserScripts(State::View& view);
void installHostScripts(State& state, platform::web::WebViewId host);
bool hostIsShared(const State& state, platform::web::WebViewId host);
void installUserScripts(const State& state, State::View& view);
void postResult(const std::shared_ptr<State>& state, GtkEnginePort::ScriptCallback callback,
                platform::web::ScriptResult result);

// --- Arrivals (gtk_engine_port_arrivals.cpp) -----------------------------------------------------

gboolean onUserMessage(WebKitWebView* webView, WebKitUserMessage* message, gpointer data);

// --- Load timer and reports (gtk_engine_port_loads.cpp) ------------------------------------------

void stopLoadTimer(State::View& view);
void startLoadTimer(State& state, State::View& view);
const platform::Logger& loadLog();
std::optional<int> mainFrameStatus(WebKitWebView* webView, const char* uri);
void logErrorStatus(WebKitWebView* webView);

// --- Delegate events (gtk_engine_port_events.cpp) ------------------------------------------------

void onPropertyChanged(GObject* object, GParamSpec* property, gpointer data);
gboolean onDecidePolicy(WebKitWebView* webView, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data);
void onLoadChanged(WebKitWebView* webView, WebKitLoadEvent event, gpointer data);
gboolean onLoadFailed(WebKitWebView* webView, WebKitLoadEvent event, const char* failingUri, GError* error,
                      gpointer data);
GtkWidget* onCreate(WebKitWebView* webView, WebKitNavigationAction* action, gpointer data);
void onClose(WebKitWebView* webView, gpointer data);
void onProcessTerminated(WebKitWebView* webView, WebKitWebProcessTerminationReason reason, gpointer data);
void onPageIdChanged(GObject* object, GParamSpec* property, gpointer data);
gboolean onPermissionRequest(WebKitWebView* webView, WebKitPermissionRequest* request, gpointer data);

// --- Dialogs (gtk_engine_port_dialogs.cpp) -------------------------------------------------------

void answerLater(WebKitWebView* webView, WebKitScriptDialog* dialog, bool accepted, std::string text);
gboolean onScriptDialog(WebKitWebView* webView, WebKitScriptDialog* dialog, gpointer data);

// --- Local web views (gtk_engine_port_local.cpp) -------------------------------------------------

WebKitWebContext* localContext(State& state);

// --- Web views (gtk_engine_port.cpp) -------------------------------------------------------------

platform::web::WebViewId registerView(State& state, WebKitWebView* webView, WebKitUserContentManager* contentManager,
                                      platform::web::WebViewId opener, std::string localFolder,
                                      WebKitNetworkSession* ownSession);

}  // namespace port_detail
}  // namespace jix::gtk
