#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/radar_imitation.hpp"

// The imitation server of the engine tests and of the lab: HTTPS on one address, pages chosen by
// the Host header and the path (the query is ignored), the shared page scripts under `/lib/` on
// every host, a WebSocket accepted on any path that serves no page and held open in silence, and the cloud radar's
// service and event stream on the hosts named for them.
//
// Each connection is served on a thread of its own (one request, one response, then the
// connection closes; a WebSocket or an event stream stays until either side ends it), so a held
// connection never keeps another from being served. The engine keeps a connection it opened ahead
// of a request for its next request to the same host, which may come after the server is gone:
// destroying the server closes every connection it accepted, so that no such request is answered.
namespace jix::test {

// What one (host, path) answers: a file under the site folder, read on each request so that an
// edited page shows on the next load, or a text held in memory.
struct ImitationRoute {
  static constexpr std::string_view kEveryHost = "*";

  std::string host;  // lower case, or kEveryHost
  std::string path;  // from "/", without a query
  std::optional<std::filesystem::path> file;
  std::string content;
};

// The hosts the radar imitation answers on.
struct ImitationRadarHosts {
  std::string service;
  std::string stream;
};

struct ImitationRoutes {
  // Pages larger than this are no pages of ours; also the bound of the routes file itself.
  static constexpr std::size_t kMaxFileBytes = 8 * 1024 * 1024;

  std::vector<ImitationRoute> routes;
  std::optional<ImitationRadarHosts> radar;

  // Reads a routes file: {"routes": [{"host", "path", "file"}, …], "radar": {"service", "stream"}}.
  // Files are relative to `directory`; one that names a place outside it (an absolute path, "..",
  // a symbolic link leading out) or no regular file is refused here, before anything is served.
  [[nodiscard]] static std::optional<ImitationRoutes> read(std::string_view text,
                                                           const std::filesystem::path& directory, std::string* error);
};

// One request as the server log tells it; never the query, which may carry a page's data.
struct ImitationRequestRecord {
  std::string method;
  std::string host;
  std::string path;
  int status = 0;
};

class ImitationServer {
 public:
  struct Settings {
    std::filesystem::path certificate;
    std::filesystem::path key;
    std::string address = "127.0.0.1";
    std::uint16_t port = 443;  // 0 for any free port
    // Where `/lib/<name>` is served from: its `lib/` folder.
    std::filesystem::path directory;
    ImitationRoutes routes;
    // Answers the radar hosts of `routes.radar`, when both are set.
    std::shared_ptr<RadarImitation> radar;
    // Told of each request, from the connection's thread, one call at a time.
    std::function<void(const ImitationRequestRecord&)> log;
  };

  // The most connections served at once; more are closed unanswered.
  static constexpr int kMaxConnections = 256;

  explicit ImitationServer(Settings settings);
  ~ImitationServer();
  ImitationServer(const ImitationServer&) = delete;
  ImitationServer& operator=(const ImitationServer&) = delete;

  // Listens and starts accepting. False, with the reason, when the certificate cannot be read or
  // the address not be bound.
  bool start(std::string& failure);
  // The port listened on, once started.
  [[nodiscard]] std::uint16_t port() const { return port_; }

  // The media type a path is served with, by its extension; HTML for a path without one.
  [[nodiscard]] static std::string contentTypeOf(std::string_view path);
  // The Sec-WebSocket-Accept value of a Sec-WebSocket-Key.
  [[nodiscard]] static std::string webSocketAccept(std::string_view key);

 private:
  struct Site;

  void acceptLoop();

  const std::shared_ptr<Site> site_;
  GSocketListener* listener_ = nullptr;
  std::uint16_t port_ = 0;
  std::thread acceptor_;
};

}  // namespace jix::test
