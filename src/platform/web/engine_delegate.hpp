#pragma once

#include <functional>
#include <string>

#include "platform/web/web_types.hpp"

namespace jix::platform::web {

// Where a navigation is headed, as far as the engine tells it.
enum class NavigationTarget {
  newWindow,  // no frame of this web view: the page asks for a new window
  mainFrame,
  subFrame,
  // A frame of this web view, main or sub. WebKitGTK reports only whether a navigation has a
  // target frame, never which one, so the GTK port gives this for every in-view navigation.
  someFrame,
};

struct NavigationAction {
  std::string url;  // the request's URL; empty when it has none
  NavigationTarget target = NavigationTarget::someFrame;
  // The frame name the page aimed at (`<a target="x">`, window.open's second argument); empty
  // when none was given.
  std::string targetFrameName;
  bool isUserGesture = false;
  bool isRedirect = false;

  friend bool operator==(const NavigationAction&, const NavigationAction&) = default;
};

enum class NavigationPolicy { allow, cancel };

// Load progress of the main frame of a web view.
enum class LoadEvent {
  started,    // a provisional navigation began
  committed,  // the first bytes of the new document arrived
  finished,   // the document and its resources loaded; never reported after a failure
};

struct LoadFailure {
  enum class Kind {
    cancelled,  // stopped by a newer navigation or a stop request
    timedOut,   // nothing arrived for the load timeout
    other,
  };
  Kind kind = Kind::other;
  bool provisional = true;  // failed before the new document was committed
  std::string message;      // the engine's text, English

  friend bool operator==(const LoadFailure&, const LoadFailure&) = default;
};

struct ScriptDialog {
  enum class Kind { alert, confirm, prompt };
  Kind kind = Kind::alert;
  std::string message;
  std::string defaultText;  // prompts only
  // The origin of the page that opened the panel. WebKitGTK does not say which frame did, so the
  // GTK port gives the origin of the web view's main-frame URL.
  SecurityOrigin origin;

  friend bool operator==(const ScriptDialog&, const ScriptDialog&) = default;
};

// The answer to a script dialog: `accepted` is what confirm() returns; prompt() returns `text`
// when accepted and null otherwise; alert() only waits for it. The page stays blocked until it
// is called. Only the first call counts. When every copy is dropped unanswered, the page gets
// the refusal, so a page can never be left blocked by a lost answer.
using ScriptDialogReply = std::function<void(bool accepted, const std::string& text)>;

enum class MediaCaptureKind { camera, microphone, cameraAndMicrophone, display };
enum class PermissionDecision { grant, deny };

// The events and questions a web engine puts to its owner, the navigation and UI side of a
// browser. Set on a port with EnginePort::setDelegate(); every call comes on the main thread,
// from inside the engine's own event, so an answer returned here is the engine's answer.
class EngineDelegate {
 public:
  virtual ~EngineDelegate() = default;

  // Each navigation of any frame of a web view, and each page request for a new window, before
  // it starts.
  virtual NavigationPolicy decideNavigationPolicy(WebViewId view, const NavigationAction& action) = 0;

  // The main frame of `view` reached a load stage.
  virtual void loadChanged(WebViewId view, LoadEvent event) = 0;
  // The main frame's load failed; no `finished` follows for it.
  virtual void loadFailed(WebViewId view, const LoadFailure& failure) = 0;

  // A page of `opener` asks for a new window (window.open, a link aimed at a new window).
  // Answer with a web view made now by the same port with `WebViewOptions::relatedView` set to
  // `opener` (the engine loads the action's request into it and keeps the opener relationship),
  // or with an invalid id to refuse. Any other web view is refused by the port.
  virtual WebViewId createWebViewForNewWindow(WebViewId opener, const NavigationAction& action) = 0;

  // A page closed its own window (window.close()). The web view is still there.
  virtual void webViewClosed(WebViewId view) = 0;
  // The web process showing `view` ended (crash, memory pressure, or killed).
  virtual void webContentProcessTerminated(WebViewId view) = 0;

  // A page runs alert(), confirm() or prompt(). `reply` may be called at any time, inside this
  // call or later; the page receives the answer on a later main-loop turn.
  virtual void runScriptDialog(WebViewId view, const ScriptDialog& dialog, ScriptDialogReply reply) = 0;

  // A page asks for a camera, microphone or the screen. Nothing may ask the user.
  virtual PermissionDecision decideMediaCapturePermission(WebViewId view, MediaCaptureKind kind) {
    static_cast<void>(view);
    static_cast<void>(kind);
    return PermissionDecision::deny;
  }
};

}  // namespace jix::platform::web
