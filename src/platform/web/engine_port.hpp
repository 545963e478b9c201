#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/web/engine_delegate.hpp"
#include "platform/web/web_types.hpp"

namespace jix::platform::web {

// What the session asks of the web engine. One implementation drives WebKitGTK (src/gtk), one
// is a fake for tests. Everything runs on the main thread, callbacks included.
//
// Callbacks given to a call are run exactly once, always from a later main-loop turn and never
// from inside the call that took them, unless the port itself is destroyed first (then never).
// A call naming a web view the port does not know does nothing; a script call answers
// "view-gone" for it.
class EnginePort {
 public:
  using ScriptCallback = std::function<void(const ScriptResult&)>;
  using ScriptMessageHandler = std::function<void(const ScriptMessage&)>;
  using ViewStateHandler = std::function<void(WebViewId, ViewStateField)>;
  // Empty when the operation succeeded, else a short English text of what failed.
  using CompletionCallback = std::function<void(const std::optional<std::string>& error)>;

  virtual ~EnginePort() = default;

  // A new web view with its own user-content manager and back and forward swipe gestures. It
  // loads nothing yet.
  virtual WebViewId createWebView(const WebViewOptions& options) = 0;
  // The same, for the answer to EngineDelegate::createWebViewForNewWindow: the new web view shares
  // the opener's web process and network session (options.session is not used), which the
  // engine needs to load the window's request and to keep window.opener. An invalid id when the
  // opener is unknown.
  virtual WebViewId createRelatedWebView(WebViewId opener, const WebViewOptions& options) = 0;
  // A web view that may load the files of one resources folder ("Simulator") at
  // localResourceUrl(path), and no other file. It is kept apart from every other web view: its own
  // engine context without our web-process extension (no script messages), and an in-memory
  // session of its own that ends with it. It carries no user scripts and never asks the delegate.
  virtual WebViewId createLocalWebView(const std::string& folder) = 0;
  // Forgets the web view; its pending script calls answer "view-gone". Messages and state
  // changes from it are no longer reported.
  virtual void destroyWebView(WebViewId view) = 0;
  [[nodiscard]] virtual bool hasWebView(WebViewId view) const = 0;

  // A load of the main frame that receives nothing for this long fails as timed out.
  static constexpr std::chrono::seconds kLoadTimeout{60};

  virtual void loadUrl(WebViewId view, const std::string& url) = 0;
  // Loads an HTML document without a base URL (an empty one leaves no page alive).
  virtual void loadHtml(WebViewId view, const std::string& html) = 0;
  virtual void stopLoading(WebViewId view) = 0;
  virtual void reload(WebViewId view) = 0;

  // The current URL, title, progress and loading flag; nullopt for an unknown web view.
  [[nodiscard]] virtual std::optional<ViewState> viewState(WebViewId view) const = 0;
  // Called after any of them changes; the new value is read with viewState().
  virtual void setViewStateHandler(ViewStateHandler handler) = 0;

  // Runs `script` in one frame and answers with the JSON value of its completion value, or the
  // error ("frame-gone" when the frame no longer exists, else the exception text).
  virtual void evaluateScript(const FrameTarget& target, const ContentWorld& world, const std::string& script,
                              ScriptCallback callback) = 0;
  // Runs `body` as the body of an async function in one frame. `argumentsJson` is a JSON object
  // text; each key becomes a parameter (it must pass isValidArgumentName) bound to its value.
  // Answers with the JSON of the resolved value, or String(reason) of a rejection.
  virtual void callAsyncFunction(const FrameTarget& target, const ContentWorld& world, const std::string& body,
                                 const std::string& argumentsJson, ScriptCallback callback) = 0;

  // User scripts apply from the next document loaded in the web view, and only to the pages of
  // that web view, also for one made with createRelatedWebView.
  virtual void addUserScript(WebViewId view, const UserScript& script) = 0;
  virtual void removeAllUserScripts(WebViewId view) = 0;

  // Receives every message posted by a page of any web view of this port.
  virtual void setScriptMessageHandler(ScriptMessageHandler handler) = 0;

  // The engine hands a page's posts over as fast as they arrive. The window's port passes them to
  // the handler in the order they came, in main-loop turns of their own: at most this many in one
  // turn and, once a turn has spent kMessageTurnBudget on them, none more in it. A page posting in a
  // loop, or a lobby reporting every table at once, must not keep the window from drawing or
  // answering in between, and a turn of messages must stay short of the few milliseconds a busy
  // window's turn may take.
  static constexpr std::size_t kMaxMessagesPerTurn = 32;
  static constexpr std::chrono::milliseconds kMessageTurnBudget{2};

  // Removes every kind of website data of the session, of all time. The callback reports the
  // engine's error when there is one: a failed removal is never reported as done.
  virtual void clearWebsiteData(SessionKind session, CompletionCallback callback) = 0;

  // Where the shared session keeps its website data. The port makes that session when it is
  // first needed (its first web view, or a clearing); from then on the answer is final. Before,
  // it is `device`, which is what the port will try.
  [[nodiscard]] virtual WebsiteDataKeeping sharedWebsiteDataKeeping() const = 0;

  // Replaces the user agent for all later loads of the web view.
  virtual void setCustomUserAgent(WebViewId view, const std::string& userAgent) = 0;

  // The navigation and UI side of every web view of this port; nullptr for none. Not owned: it
  // must be reset before it goes away. Without a delegate every navigation is allowed, new
  // windows, media capture and script dialogs are refused, and events are dropped. Web views
  // made by createLocalWebView never ask it: they allow every navigation and refuse
  // the rest themselves, as a web view without a navigation or UI delegate does.
  virtual void setDelegate(EngineDelegate* delegate) = 0;
  // From now on the delegate hears nothing of this web view, which then behaves as one without
  // a delegate; for a page being let go whose late events must not reach its former owner.
  // A dialog it is showing keeps its reply.
  virtual void detachDelegate(WebViewId view) = 0;
};

}  // namespace jix::platform::web
