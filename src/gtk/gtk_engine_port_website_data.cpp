// The shared session's website data: its folders, its cookie file and its clearing.
#include "gtk/gtk_engine_port_detail.hpp"

#include <webkit/webkit.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/files.hpp"

namespace jix::gtk {

namespace web = platform::web;

namespace port_detail {
namespace {

// The file of the shared session's cookies, in its data folder. WebKit keeps cookies in memory
// unless it is given one.
constexpr const char* kCookieFileName = "cookies.sqlite";

// Like a script request: the weak state drops the callback of a port destroyed meanwhile.
struct ClearRequest {
  std::weak_ptr<State> state;
  GtkEnginePort::CompletionCallback callback;
};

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
}  // namespace port_detail

WebKitNetworkSession* GtkEnginePort::State::makeSharedSession(const GtkEnginePort::WebsiteDataFolders& folders) {
  if (const auto made = port_detail::makeWebsiteDataFolders(folders); !made) {
    port_detail::bridgeLog().warning("website data is kept in memory for this run: " + made.error().describe());
    return webkit_network_session_new_ephemeral();
  }
  WebKitNetworkSession* session = webkit_network_session_new(folders.data.c_str(), folders.cache.c_str());
  webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session),
                                               (folders.data / port_detail::kCookieFileName).c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return session;
}

void GtkEnginePort::clearWebsiteData(web::SessionKind session, CompletionCallback callback) {
  WebKitWebsiteDataManager* manager = webkit_network_session_get_website_data_manager(state_->session(session));
  webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, state_->cancellable,
                                    port_detail::onWebsiteDataCleared,
                                    new port_detail::ClearRequest{state_, std::move(callback)});
}

}  // namespace jix::gtk
