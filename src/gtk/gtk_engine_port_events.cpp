// What the engine reports and asks of each web view, turned into the delegate's terms.
#include "gtk/gtk_engine_port_detail.hpp"

#include <webkit/webkit.h>

#include <cstring>
#include <memory>
#include <optional>

#include "platform/web/load_failure_report.hpp"

namespace jix::gtk {

namespace web = platform::web;

namespace port_detail {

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

namespace {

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

}  // namespace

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

}  // namespace port_detail
}  // namespace jix::gtk
