/*
 * Serves a lab site over TLS with GIO. `ImitationRoutes::read` turns a JSON list of host, path and
 * file entries, plus optional radar host names, into routes whose files must lie inside a given
 * folder. `ImitationServer::start` loads the certificate and listens, then runs an accept loop;
 * each connection is served on a detached thread that holds a shared Site with the settings,
 * certificate, cancellable and counters. A Site reads one request within fixed caps. Dispatch then
 * picks a route file, a shared /lib/ script, the radar service or stream, or a held WebSocket, and
 * the status goes to the optional log. The destructor cancels, marks the site stopped, joins the
 * acceptor and waits, bounded, until no connection is being served.
 */
#include "support/imitation_server.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/json.hpp"
#include "platform/text.hpp"

namespace jix::test {

namespace json = platform::json;

namespace {

// Caps each line read. A longer request line gets no answer at all; a longer header line gets a
// 400.
constexpr std::size_t kMaxRequestLineBytes = 8 * 1024;
// The count is checked before each line is looked at, the blank line included. So a request with
// 100 headers already gets a 400, and 99 is the most accepted.
constexpr std::size_t kMaxHeaderCount = 100;
// A larger declared body gets a 400 without being read.
constexpr std::size_t kMaxRequestBodyBytes = 16 * 1024;
// A peer that sends nothing for this long is dropped, except on a held WebSocket or stream.
constexpr guint kIdleSeconds = 10;
// A silent event stream gets a comment line this often, well inside the client's idle limit.
constexpr auto kStreamKeepAlive = std::chrono::seconds(15);
// The fixed value the WebSocket handshake appends to the client's key before hashing.
constexpr std::string_view kWebSocketGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

struct ImitationRequest {
  std::string method;
  std::string path;
  std::string query;
  std::string host;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Returns the first header of that name, or an empty string when there is none, so a missing
  // header and an empty one look the same.
  [[nodiscard]] std::string header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (g_ascii_strcasecmp(key.c_str(), std::string(name).c_str()) == 0) return value;
    }
    return {};
  }
};

std::string lowerAscii(std::string text) {
  for (auto& c : text) c = g_ascii_tolower(c);
  return text;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// The Host header without its port, in lower case.
std::string hostOf(std::string value) {
  // "Example.COM:8443" gives "example.com" and "[::1]:443" gives "[::1]". An unclosed bracket
  // gives an empty host, since npos plus one is 0.
  value = lowerAscii(trimmed(value));
  if (value.starts_with('[')) return value.substr(0, value.find(']') + 1);
  return value.substr(0, value.find(':'));
}

bool isHostName(std::string_view host) {
  static const platform::text::Pattern pattern("[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*");
  // The pattern holds lowercase letters only, so callers lowercase a host before this check; the
  // length is capped at 253 characters.
  return host.size() <= 253 && pattern.matches(host);
}

// A shared page script's name: no folder, no hidden file, nothing that walks out of `lib/`.
bool isLibraryName(std::string_view name) {
  static const platform::text::Pattern pattern("[A-Za-z0-9_-][A-Za-z0-9._-]*");
  // The ".." check comes on top of the pattern, which allows dots after the first character; a
  // leading dot already fails the first character class.
  return pattern.matches(name) && name.find("..") == std::string_view::npos;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  std::error_code error;
  // Yields nothing for a missing path, a non-regular file, an unreadable size or a file above
  // kMaxFileBytes. The size is checked before reading, so an oversize file is never loaded.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > ImitationRoutes::kMaxFileBytes) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// `relative` under `root` (both resolved through every symbolic link), or nothing when it is
// absolute, climbs with "..", or resolves to a place outside `root`.
std::optional<std::filesystem::path> insideFolder(const std::filesystem::path& root, std::string_view relative) {
  const std::filesystem::path asked(relative);
  if (relative.empty() || asked.is_absolute() || asked.has_root_name() || asked.has_root_directory()) {
    return std::nullopt;
  }
  // The written path is checked first, so "a/../b" is refused even though it would resolve inside
  // `root`.
  for (const auto& part : asked) {
    if (part == "..") return std::nullopt;
  }
  std::error_code error;
  // `canonical` needs each path to exist, so a missing folder or file also yields nothing.
  const auto base = std::filesystem::canonical(root, error);
  if (error) return std::nullopt;
  const auto resolved = std::filesystem::canonical(base / asked, error);
  if (error) return std::nullopt;
  // Compares path elements, not characters, so "/site-old/x" is not taken as inside "/site". The
  // folder itself is refused as well.
  const auto [end, unused] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
  if (end != base.end() || resolved == base) return std::nullopt;
  return resolved;
}

std::string reasonOf(int status) {
  // Any status not listed gets the reason "Error"; 500, for example, becomes "500 Error".
  switch (status) {
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return "Error";
  }
}

std::string responseHead(int status, std::string_view contentType, std::size_t length,
                         const std::vector<std::string>& extra = {}) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) + "\r\n";
  if (!contentType.empty()) head += "Content-Type: " + std::string(contentType) + "\r\n";
  // A 204 carries no Content-Length; every other status states the body's length.
  if (status != 204) head += "Content-Length: " + std::to_string(length) + "\r\n";
  // A page edited in the lab shows on the next load.
  head += "Cache-Control: no-store\r\n";
  for (const auto& line : extra) head += line + "\r\n";
  return head + "Connection: close\r\n\r\n";
}

bool writeAll(GIOStream* stream, std::string_view bytes, GCancellable* cancellable) {
  // Writes every byte or returns false. The error detail is dropped, and cancelling the site ends
  // a blocked write.
  return g_output_stream_write_all(g_io_stream_get_output_stream(stream), bytes.data(), bytes.size(), nullptr,
                                   cancellable, nullptr) != FALSE;
}

bool readExactly(GInputStream* input, void* buffer, std::size_t size, GCancellable* cancellable) {
  gsize read = 0;
  // True only when all `size` bytes arrived; an end of stream midway gives a short count and
  // false.
  return g_input_stream_read_all(input, buffer, size, &read, cancellable, nullptr) && read == size;
}

}  // namespace

// --- routes --------------------------------------------------------------------------------------

std::optional<ImitationRoutes> ImitationRoutes::read(std::string_view text, const std::filesystem::path& directory,
                                                     std::string* error) {
  const auto fail = [error](std::string reason) -> std::optional<ImitationRoutes> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  const auto value = json::parse(text, kMaxFileBytes);
  // Text that does not parse, or parses to anything but an object, fails before any key is read.
  if (!value || !value->is_object()) return fail("the routes are no JSON object");
  ImitationRoutes result;
  try {
    const json::ObjectReader reader(*value);
    // Unknown keys are refused at both levels, and only the first one is named.
    if (const auto unknown = reader.unknownKeys({"routes", "radar"}); !unknown.empty()) {
      return fail("unknown key " + unknown.front());
    }
    std::size_t index = 0;
    for (const auto& item : reader.requireArray("routes")) {
      // Each error names the route's index, counted from 0 in file order.
      const auto where = "route " + std::to_string(index++) + ": ";
      if (!item.is_object()) return fail(where + "not an object");
      const json::ObjectReader route(item);
      if (const auto unknown = route.unknownKeys({"host", "path", "file"}); !unknown.empty()) {
        return fail(where + "unknown key " + unknown.front());
      }
      ImitationRoute parsed;
      // The host is lowercased before it is checked and before matching, so "Example.com" and
      // "example.com" are one route.
      parsed.host = lowerAscii(route.requireString("host"));
      parsed.path = route.requireString("path");
      const auto file = route.requireString("file");
      if (parsed.host != ImitationRoute::kEveryHost && !isHostName(parsed.host)) return fail(where + "bad host");
      // A path must start with '/' and contain no query, fragment, line break or space, because
      // requests are matched on the exact path before '?'.
      if (!parsed.path.starts_with('/') || parsed.path.find_first_of("?#\r\n ") != std::string::npos) {
        return fail(where + "bad path");
      }
      // Each route keeps the canonical file path. If that file goes away later, `readWholeFile`
      // yields nothing and the route answers 404.
      parsed.file = insideFolder(directory, file);
      if (!parsed.file) return fail(where + "the file " + file + " is not inside " + directory.string());
      if (!std::filesystem::is_regular_file(*parsed.file)) return fail(where + "the file " + file + " is no file");
      result.routes.push_back(std::move(parsed));
    }
    if (const auto* radar = reader.optionalObject("radar")) {
      const json::ObjectReader hosts(*radar);
      ImitationRadarHosts parsed{lowerAscii(hosts.requireString("service")), lowerAscii(hosts.requireString("stream"))};
      if (!isHostName(parsed.service) || !isHostName(parsed.stream)) return fail("radar: bad host");
      result.radar = std::move(parsed);
    }
  } catch (const json::DecodeError& decode) {
    return fail(decode.what());
  }
  return result;
}

// --- the server ----------------------------------------------------------------------------------

// What the connection threads serve from. A thread may still run after the server went (it waits
// for running connections only so long): each thread therefore holds the site, never the server.
struct ImitationServer::Site {
  explicit Site(Settings settings) : settings(std::move(settings)), cancellable(g_cancellable_new()) {}
  ~Site() {
    if (certificate != nullptr) g_object_unref(certificate);
    g_object_unref(cancellable);
  }
  Site(const Site&) = delete;
  Site& operator=(const Site&) = delete;

  // Serves one connection on the calling thread and closes it.
  void run(GSocketConnection* connection);
  void serve(GSocketConnection* connection);
  int dispatch(GIOStream* tls, GInputStream* input, GSocket* socket, const ImitationRequest& request);
  int answer(GIOStream* tls, int status, std::string_view contentType, std::string_view body,
             const std::vector<std::string>& extra = {});
  int holdWebSocket(GIOStream* tls, GInputStream* input, GSocket* socket, const ImitationRequest& request);
  int serveRadarStream(GIOStream* tls, const ImitationRequest& request);
  void record(const ImitationRequest& request, int status);
  // Waits up to `span`, or less when the server stops; true while it runs.
  bool waitWhileRunning(std::chrono::milliseconds span);

  const Settings settings;
  // Loaded by `start`; `serve` hands it to every TLS connection.
  GTlsCertificate* certificate = nullptr;
  // Cancelled when the server goes, so a connection still being served ends at once.
  GCancellable* cancellable = nullptr;
  // Guards `stopped` and `serving`. `closed` is signalled when `serving` drops, and `stopping`
  // when the server goes.
  std::mutex mutex;
  std::condition_variable closed;
  std::condition_variable stopping;
  bool stopped = false;
  // Connections taken and not yet finished; the accept loop refuses new ones at kMaxConnections.
  int serving = 0;
  // Makes calls of the log callback run one at a time, whichever connection thread records.
  std::mutex logMutex;
};

ImitationServer::ImitationServer(Settings settings) : site_(std::make_shared<Site>(std::move(settings))) {}

ImitationServer::~ImitationServer() {
  // Cancelling first ends the accept loop's blocked accept and every read or write using the
  // cancellable. Setting `stopped` wakes streams waiting in `waitWhileRunning`.
  g_cancellable_cancel(site_->cancellable);
  {
    const std::lock_guard lock(site_->mutex);
    site_->stopped = true;
  }
  site_->stopping.notify_all();
  if (acceptor_.joinable()) acceptor_.join();
  // The listener is closed only after the acceptor was joined, so the accept loop never uses it
  // freed.
  if (listener_ != nullptr) {
    g_socket_listener_close(listener_);
    g_object_unref(listener_);
  }
  // Cancelled, the running ones close at once; the limit only keeps a broken run from hanging.
  std::unique_lock lock(site_->mutex);
  site_->closed.wait_for(lock, std::chrono::seconds(10), [this] { return site_->serving == 0; });
}

// Loads the certificate before listening, so a bad file fails without a socket. On failure,
// `failure` holds the reason and no thread is started.
bool ImitationServer::start(std::string& failure) {
  GError* error = nullptr;
  site_->certificate =
      g_tls_certificate_new_from_files(site_->settings.certificate.c_str(), site_->settings.key.c_str(), &error);
  if (site_->certificate == nullptr) {
    failure = std::string("the certificate could not be read: ") + (error ? error->message : "unknown");
    g_clear_error(&error);
    return false;
  }
  GInetAddress* inet = g_inet_address_new_from_string(site_->settings.address.c_str());
  // Only a literal IP address is accepted; a host name is not resolved here.
  if (inet == nullptr) {
    failure = "no IP address: " + site_->settings.address;
    return false;
  }
  GSocketAddress* address = g_inet_socket_address_new(inet, site_->settings.port);
  g_object_unref(inet);
  listener_ = g_socket_listener_new();
  GSocketAddress* bound = nullptr;
  const bool listening = g_socket_listener_add_address(listener_, address, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP,
                                                       nullptr, &bound, &error);
  g_object_unref(address);
  if (!listening) {
    failure = "cannot listen on " + site_->settings.address + ":" + std::to_string(site_->settings.port) + ": " +
              error->message;
    g_clear_error(&error);
    return false;
  }
  // The port actually bound, so a settings port of 0 yields the ephemeral one.
  port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  acceptor_ = std::thread([this] { acceptLoop(); });
  return true;
}

void ImitationServer::acceptLoop() {
  for (;;) {
    // Blocks until a connection arrives or the site's cancellable fires, which is how the
    // destructor ends this loop.
    GSocketConnection* connection = g_socket_listener_accept(listener_, nullptr, site_->cancellable, nullptr);
    if (connection == nullptr) {
      if (g_cancellable_is_cancelled(site_->cancellable)) return;
      // Out of descriptors, say: try again a little later instead of spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    {
      const std::lock_guard lock(site_->mutex);
      if (site_->serving >= kMaxConnections) {
        // Over the limit, the connection is closed at once, before any TLS, and the client just
        // sees it end.
        g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
        g_object_unref(connection);
        continue;
      }
      // Counted under the lock before the thread starts, so the destructor cannot see zero while a
      // thread is about to run.
      ++site_->serving;
    }
    // The thread holds its own shared_ptr to the site, so the site outlives the server if a
    // connection runs past the destructor's wait. It drops its connection reference when done.
    std::thread([site = site_, connection] {
      site->run(connection);
      g_object_unref(connection);
    }).detach();
  }
}

void ImitationServer::Site::run(GSocketConnection* connection) {
  serve(connection);
  {
    const std::lock_guard lock(mutex);
    // The count drops only after `serve` returned, and then the destructor's wait is woken.
    --serving;
  }
  closed.notify_all();
}

bool ImitationServer::Site::waitWhileRunning(std::chrono::milliseconds span) {
  std::unique_lock lock(mutex);
  // True when the span ran out with the server still running, false as soon as it stops. A 1 s
  // pause returns false at once after the destructor sets `stopped`.
  return !stopping.wait_for(lock, span, [this] { return stopped; });
}

void ImitationServer::Site::record(const ImitationRequest& request, int status) {
  // A held connection tells its status when it is taken, and 0 when it ends.
  if (!settings.log || status == 0) return;
  const std::lock_guard lock(logMutex);
  settings.log(ImitationRequestRecord{request.method, request.host, request.path, status});
}

void ImitationServer::Site::serve(GSocketConnection* connection) {
  GSocket* socket = g_socket_connection_get_socket(connection);
  // Reads and writes fail after kIdleSeconds without progress; `holdWebSocket` lifts this for held
  // sockets.
  g_socket_set_timeout(socket, kIdleSeconds);
  GIOStream* tls = g_tls_server_connection_new(G_IO_STREAM(connection), certificate, nullptr);
  if (tls == nullptr) {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return;
  }
  // A failed or cancelled handshake skips reading, and the TLS stream is just closed.
  if (g_tls_connection_handshake(G_TLS_CONNECTION(tls), cancellable, nullptr)) {
    GDataInputStream* input = g_data_input_stream_new(g_io_stream_get_input_stream(tls));
    g_data_input_stream_set_newline_type(input, G_DATA_STREAM_NEWLINE_TYPE_CR_LF);
    // The line reader must not close the TLS stream under it; that stream is closed once, at the
    // end.
    g_filter_input_stream_set_close_base_stream(G_FILTER_INPUT_STREAM(input), FALSE);
    ImitationRequest request;
    bool complete = false;
    gsize length = 0;
    gchar* requestLine = g_data_input_stream_read_line(input, &length, cancellable, nullptr);
    // Split into at most three parts at spaces; method and target are required, and the version is
    // ignored. "GET /a?x=1 HTTP/1.1" gives path "/a" and query "x=1".
    if (requestLine != nullptr && length <= kMaxRequestLineBytes) {
      gchar** parts = g_strsplit(requestLine, " ", 3);
      if (parts[0] != nullptr && parts[1] != nullptr) {
        request.method = parts[0];
        const std::string target = parts[1];
        const auto question = target.find('?');
        request.path = target.substr(0, question);
        if (question != std::string::npos) request.query = target.substr(question + 1);
        complete = true;
      }
      g_strfreev(parts);
    }
    g_free(requestLine);
    while (complete) {
      gchar* header = g_data_input_stream_read_line(input, &length, cancellable, nullptr);
      // An end of stream, an overlong line or too many headers marks the request bad, and so does
      // a line without a colon below.
      if (header == nullptr || length > kMaxRequestLineBytes || request.headers.size() >= kMaxHeaderCount) {
        complete = false;
      } else if (header[0] != '\0') {
        const std::string line(header, length);
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
          complete = false;
        } else {
          request.headers.emplace_back(line.substr(0, colon), trimmed(std::string_view(line).substr(colon + 1)));
        }
      } else {
        g_free(header);
        break;
      }
      g_free(header);
    }
    if (complete) {
      request.host = hostOf(request.header("Host"));
      // Only a positive Content-Length that parses leads to a body read; otherwise the body stays
      // empty.
      const auto declared = platform::text::parseInt(request.header("Content-Length"));
      if (declared && *declared > 0) {
        if (static_cast<std::size_t>(*declared) > kMaxRequestBodyBytes) {
          complete = false;
        } else {
          request.body.resize(static_cast<std::size_t>(*declared));
          // A body shorter than declared, through end of stream, the idle timeout or cancellation,
          // marks the request bad.
          complete = readExactly(G_INPUT_STREAM(input), request.body.data(), request.body.size(), cancellable);
        }
      }
    }
    if (complete) {
      record(request, dispatch(tls, G_INPUT_STREAM(input), socket, request));
    } else if (!request.method.empty()) {
      record(request, answer(tls, 400, "text/plain; charset=utf-8", "bad request"));
    }
    g_object_unref(input);
  }
  g_io_stream_close(tls, nullptr, nullptr);
  g_object_unref(tls);
}

int ImitationServer::Site::answer(GIOStream* tls, int status, std::string_view contentType, std::string_view body,
                                  const std::vector<std::string>& extra) {
  // Returns the status whether or not the write succeeded, so the log shows what was answered.
  writeAll(tls, responseHead(status, contentType, body.size(), extra) + std::string(body), cancellable);
  return status;
}

int ImitationServer::Site::dispatch(GIOStream* tls, GInputStream* input, GSocket* socket,
                                    const ImitationRequest& request) {
  const ImitationRoute* found = nullptr;
  // An exact host match on the path wins at once; otherwise the first every-host route for that
  // path is kept. With routes (every host, /a) and (example.com, /a), example.com/a takes the
  // second and other.org/a the first.
  for (const auto& route : settings.routes.routes) {
    if (route.path != request.path) continue;
    if (route.host == request.host) {
      found = &route;
      break;
    }
    if (route.host == ImitationRoute::kEveryHost && found == nullptr) found = &route;
  }
  // A socket asked of a page's address gets the page, which fails the upgrade as a real server
  // would: a client that must see its socket refused points it at a page.
  if (found == nullptr && g_ascii_strcasecmp(request.header("Upgrade").c_str(), "websocket") == 0) {
    return holdWebSocket(tls, input, socket, request);
  }
  const auto& hosts = settings.routes.radar;
  // The radar hosts come before page routes and /lib/, so the service host goes to the radar even
  // when a route matches its path.
  if (settings.radar && hosts && request.host == hosts->service) {
    const auto reply =
        settings.radar->answerService(request.method, request.path, request.query, request.header("Authorization"));
    return answer(tls, reply.status, reply.contentType, reply.body, reply.headers);
  }
  if (settings.radar && hosts && request.host == hosts->stream) {
    // On the stream host, only the renewal path gets a plain reply; every other path opens the
    // event stream.
    if (request.path == RadarImitation::kRenewPath) {
      const auto reply = settings.radar->answerRenewal(request.method, request.header("Authorization"), request.body);
      return answer(tls, reply.status, reply.contentType, reply.body, reply.headers);
    }
    return serveRadarStream(tls, request);
  }
  std::optional<std::string> content;
  std::string type;
  if (found != nullptr) {
    // A route without a file serves its `content`. A file that cannot be read, because it is gone
    // or too large, answers 404. The type comes from the file's name, or else from the route's
    // path.
    content = found->file ? readWholeFile(*found->file) : found->content;
    type = contentTypeOf(found->file ? found->file->filename().string() : found->path);
  } else if (request.path.starts_with("/lib/") && isLibraryName(std::string_view(request.path).substr(5)) &&
             !settings.directory.empty()) {
    if (const auto file = insideFolder(settings.directory / "lib", std::string_view(request.path).substr(5))) {
      content = readWholeFile(*file);
      type = contentTypeOf(request.path);
    }
  }
  if (!content) return answer(tls, 404, "text/plain; charset=utf-8", "not found");
  return answer(tls, 200, type, *content);
}

int ImitationServer::Site::holdWebSocket(GIOStream* tls, GInputStream* input, GSocket* socket,
                                         const ImitationRequest& request) {
  const auto key = request.header("Sec-WebSocket-Key");
  // Only a GET carrying a key is upgraded.
  if (request.method != "GET" || key.empty()) return answer(tls, 400, "text/plain; charset=utf-8", "bad upgrade");
  const std::string head =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " +
      webSocketAccept(key) + "\r\n\r\n";
  // Once the head is written, 101 is recorded here, because the 0 returned below is not logged. If
  // the write fails, 101 goes back to `serve`, which logs it.
  if (!writeAll(tls, head, cancellable)) return 101;
  record(request, 101);
  // Held until either side ends it: no idle limit, only the server's stop.
  g_socket_set_timeout(socket, 0);
  // Reads frames until end of stream, an error, cancellation or a close frame. Data frames are
  // discarded, pings are answered, and other frames are ignored.
  for (;;) {
    std::array<guint8, 2> frame{};
    if (!readExactly(input, frame.data(), frame.size(), cancellable)) break;
    const int opcode = frame[0] & 0x0f;
    const bool masked = (frame[1] & 0x80) != 0;
    std::uint64_t size = frame[1] & 0x7f;
    // A length of 126 means a 16-bit length follows and 127 a 64-bit one, both big-endian.
    if (size >= 126) {
      std::array<guint8, 8> extended{};
      const std::size_t bytes = size == 126 ? 2 : 8;
      if (!readExactly(input, extended.data(), bytes, cancellable)) break;
      size = 0;
      for (std::size_t i = 0; i < bytes; ++i) size = (size << 8) | extended[i];
    }
    std::array<guint8, 4> mask{};
    if (masked && !readExactly(input, mask.data(), mask.size(), cancellable)) break;
    // Control frames carry at most 125 bytes; data frames are read and dropped in pieces.
    std::string payload;
    std::array<char, 4096> buffer{};
    std::uint64_t left = size;
    bool read = true;
    while (left > 0 && read) {
      const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
      read = readExactly(input, buffer.data(), piece, cancellable);
      // Only control frames, opcode 8 and up, keep their payload, at most 125 bytes of it.
      if (opcode >= 0x8 && payload.size() + piece <= 125) payload.append(buffer.data(), piece);
      left -= piece;
    }
    if (!read) break;
    // Each kept byte is XORed with the four-byte mask in turn.
    for (std::size_t i = 0; masked && i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
    if (opcode == 0x8) {
      // The close is answered with the client's status code, as the protocol asks.
      std::string reply = {static_cast<char>(0x88), static_cast<char>(std::min<std::size_t>(payload.size(), 2))};
      reply += payload.substr(0, 2);
      writeAll(tls, reply, cancellable);
      break;
    }
    if (opcode == 0x9) {
      // The pong carries the ping's payload unmasked. One length byte is enough, since a kept
      // payload has at most 125 bytes.
      std::string pong = {static_cast<char>(0x8a), static_cast<char>(payload.size())};
      if (!writeAll(tls, pong + payload, cancellable)) break;
    }
  }
  // 0 tells `serve` that nothing more is logged for this connection.
  return 0;
}

int ImitationServer::Site::serveRadarStream(GIOStream* tls, const ImitationRequest& request) {
  RadarImitation::Stream stream;
  const auto reply =
      settings.radar->openStream(request.method, request.path, request.query, request.header("Authorization"),
                                 request.header("X-JIX-Radar-Format"), stream);
  // Any opening other than 200 is sent as an ordinary answer with a length.
  if (reply.status != 200) return answer(tls, reply.status, reply.contentType, reply.body, reply.headers);
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n";
  for (const auto& line : reply.headers) head += line + "\r\n";
  // The event stream has no Content-Length; it ends when the connection closes.
  if (!writeAll(tls, head + "Connection: close\r\n\r\n", cancellable)) return 200;
  record(request, 200);
  auto lastWrite = std::chrono::steady_clock::now();
  // Frames are asked for at the capture interval, but never less often than once a second.
  const auto pause = std::min<std::chrono::milliseconds>(settings.radar->captureInterval(), std::chrono::seconds(1));
  do {
    std::optional<std::string> bytes = settings.radar->nextFrame(stream);
    // A comment line goes out only when no frame was written for kStreamKeepAlive. With no frames
    // at all, one is written at the first poll 15 s after the last write.
    if (!bytes && std::chrono::steady_clock::now() - lastWrite >= kStreamKeepAlive) bytes = ": keep-alive\n\n";
    if (bytes) {
      if (!writeAll(tls, *bytes, cancellable)) break;
      lastWrite = std::chrono::steady_clock::now();
    }
  } while (waitWhileRunning(pause));
  return 0;
}

std::string ImitationServer::contentTypeOf(std::string_view path) {
  // Looks only at the extension of the last path element, in any case; a name with no dot is HTML.
  // "/Site/App.JS" is JavaScript, "/docs" is HTML and "/x.pdf" is octet-stream.
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "text/html; charset=utf-8";
  const auto extension = lowerAscii(std::string(name.substr(dot + 1)));
  if (extension == "html" || extension == "htm") return "text/html; charset=utf-8";
  if (extension == "js" || extension == "mjs") return "text/javascript; charset=utf-8";
  if (extension == "json") return "application/json; charset=utf-8";
  if (extension == "css") return "text/css; charset=utf-8";
  if (extension == "png") return "image/png";
  if (extension == "svg") return "image/svg+xml";
  return "application/octet-stream";
}

std::string ImitationServer::webSocketAccept(std::string_view key) {
  // The accept value is the base64 of the SHA-1 digest of the trimmed key followed by the fixed
  // GUID, as the WebSocket handshake defines it.
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA1);
  const std::string text = trimmed(key) + std::string(kWebSocketGuid);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  std::array<guint8, 20> digest{};
  gsize size = digest.size();
  g_checksum_get_digest(checksum, digest.data(), &size);
  g_checksum_free(checksum);
  gchar* encoded = g_base64_encode(digest.data(), size);
  std::string result(encoded);
  g_free(encoded);
  return result;
}

}  // namespace jix::test
