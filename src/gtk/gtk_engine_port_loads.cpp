// The load timeout WebKitGTK does not have, and the log lines of loads that fail or are answered
// with an error status.
#include "gtk/gtk_engine_port_detail.hpp"

#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/web/load_failure_report.hpp"

namespace jix::gtk {

namespace web = platform::web;

namespace port_detail {
namespace {

struct LoadTimer {
  std::weak_ptr<State> state;
  web::WebViewId view;
};

}  // namespace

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

}  // namespace port_detail

void GtkEnginePort::setLoadTimeout(std::chrono::milliseconds timeout) {
  state_->loadTimeout = std::max(timeout, std::chrono::milliseconds(1));
}

}  // namespace jix::gtk
