// The shared session's website data: its folders, its cookie file and its clearing.
#include "gtk/gtk_engine_port_detail.hpp"

#include <webkit/webkit.h>

#include <filesystem>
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

// What the shared session's store could not use, for the log: the folder or file, and why.
struct Unusable {
  std::filesystem::path path;
  platform::FileError error;
};

// The folders are made here, owner-only, before WebKit would make them with the umask's mode, and
// folders found with another mode (made by an older version, copied, opened up by hand) are made
// owner-only again: the cookie file in them holds the player's logins. The cookie file is made
// empty and owner-only before WebKit sees it: the engine's network process would create it moments
// after the session is made, readable by all under the usual umask, and SQLite keeps the mode of a
// file it finds, also for the journals it writes beside it. One found with another mode is made
// owner-only too, as are journals a killed run left. A session the engine placed itself would land
// in the default folders that other programs share, so a folder or file that cannot be used this
// way leaves the store in memory for this run instead.
std::optional<Unusable> prepareWebsiteData(const GtkEnginePort::WebsiteDataFolders& folders) {
  const auto data = platform::openOwnerOnlyDirectory(folders.data.string());
  if (!data.ok()) return Unusable{folders.data, data.error};
  if (const auto cache = platform::openOwnerOnlyDirectory(folders.cache.string()); !cache.ok()) {
    return Unusable{folders.cache, cache.error};
  }
  const std::string cookies = kCookieFileName;
  if (auto restricted = platform::restrictToOwner(data.directory, cookies, platform::CreateMissing::yes); !restricted) {
    return Unusable{folders.data / cookies, restricted.error()};
  }
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const std::string journal = cookies + suffix;
    if (auto restricted = platform::restrictToOwner(data.directory, journal, platform::CreateMissing::no);
        !restricted) {
      return Unusable{folders.data / journal, restricted.error()};
    }
  }
  return std::nullopt;
}

}  // namespace
}  // namespace port_detail

WebKitNetworkSession* GtkEnginePort::State::makeSharedSession() {
  if (const auto unusable = port_detail::prepareWebsiteData(sharedFolders)) {
    port_detail::bridgeLog().warning("website data is kept in memory for this run: " + unusable->path.string() + ": " +
                                     unusable->error.describe());
    sharedKeeping = web::WebsiteDataKeeping::thisRun;
    return webkit_network_session_new_ephemeral();
  }
  WebKitNetworkSession* session = webkit_network_session_new(sharedFolders.data.c_str(), sharedFolders.cache.c_str());
  webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session),
                                               (sharedFolders.data / port_detail::kCookieFileName).c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return session;
}

void GtkEnginePort::clearWebsiteData(web::SessionKind session, CompletionCallback callback) {
  WebKitWebsiteDataManager* manager = webkit_network_session_get_website_data_manager(state_->session(session));
  webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, state_->cancellable,
                                    port_detail::onWebsiteDataCleared,
                                    new port_detail::ClearRequest{state_, std::move(callback)});
}

web::WebsiteDataKeeping GtkEnginePort::sharedWebsiteDataKeeping() const { return state_->sharedKeeping; }

}  // namespace jix::gtk
