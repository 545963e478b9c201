// Local web views: the files of one resources folder on a scheme of their own, in a web context
// without our extension.
#include "gtk/gtk_engine_port_detail.hpp"

#include <webkit/webkit.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace jix::gtk {

namespace web = platform::web;

namespace port_detail {
namespace {

// Largest file a local web view may read; the bundled pages and scripts are far smaller.
constexpr std::size_t kMaxLocalFileBytes = 4 * 1024 * 1024;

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

}  // namespace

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

}  // namespace port_detail

web::WebViewId GtkEnginePort::createLocalWebView(const std::string& folder) {
  if (folder.empty()) return {};
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  WebKitUserContentManager* contentManager = webkit_user_content_manager_new();
  WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
  auto* webView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                               //
                                               "web-context", port_detail::localContext(*state_),  //
                                               "network-session", session,                         //
                                               "user-content-manager", contentManager,             //
                                               "settings", settings, nullptr));
  g_object_unref(settings);
  return port_detail::registerView(*state_, webView, contentManager, {}, folder, session);
}

void GtkEnginePort::setLocalResources(platform::Resources resources) { state_->localResources = std::move(resources); }

}  // namespace jix::gtk
