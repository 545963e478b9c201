#include "support/https_test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <thread>

namespace jix::test {
namespace {

// Caps both the request head and the body read in `respond`. A head that reaches this size without
// a blank line gets no answer, and the socket is simply closed.
constexpr std::size_t kMaxRequestHeadBytes = 16 * 1024;
// Used as each served socket's receive timeout, so a client that stalls in the handshake or the
// head frees its thread after about this many seconds, instead of holding the destructor's joins.
constexpr int kHandshakeTimeoutSeconds = 5;
// How long one write of a scripted answer may block before the server looks whether it was told
// to stop or the client hung up: a client that stops reading must not hold the server's stop.
constexpr int kWriteWaitMilliseconds = 100;

// Folds only ASCII A to Z and leaves every other byte alone, so header names match without regard
// to ASCII case only.
std::string lowercase(std::string text) {
  for (auto& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

// `argv` points into the strings of `arguments`, which stay alive until `g_spawn_sync` returns.
// "openssl" is put first and looked up on PATH; standard output goes to /dev/null and standard
// error is captured for the reason.
std::string runOpensslTool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "openssl");
  std::vector<gchar*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  gchar* standardError = nullptr;
  gint status = 0;
  GError* spawnError = nullptr;
  const gboolean spawned = g_spawn_sync(nullptr, argv.data(), nullptr,
                                        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                                        nullptr, nullptr, nullptr, &standardError, &status, &spawnError);
  std::string reason;
  if (!spawned) {
    reason = std::string("cannot run openssl: ") + (spawnError ? spawnError->message : "unknown");
  } else if (!g_spawn_check_wait_status(status, nullptr)) {
    reason = "openssl " + arguments[1] + " failed: " + (standardError ? standardError : "");
  }
  // Both the error and the captured output are released on every path; `g_clear_error` and
  // `g_free` accept null.
  g_clear_error(&spawnError);
  g_free(standardError);
  return reason;
}

std::optional<TestCertificate> TestCertificate::make(const std::filesystem::path& directory, std::string* error) {
  TestCertificate made{directory / "loopback-cert.pem", directory / "loopback-key.pem"};
  // The files get fixed names under `directory`. The arguments ask for an unencrypted P-256 key
  // and a self-signed certificate valid for two days, for CN localhost and the loopback address.
  const std::string reason =
      runOpensslTool({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
                      "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                      made.key.string(), "-out", made.certificate.string()});
  if (!reason.empty()) {
    if (error) *error = reason;
    return std::nullopt;
  }
  return made;
}

struct HttpsTestServer::Impl {
  SSL_CTX* context = nullptr;
  int listener = -1;
  // An eventfd that nothing ever reads. One write stays readable, so it wakes acceptLoop, every
  // held responder and every waitForEnd at once.
  int stopEvent = -1;
  // The port actually bound, read back after bind, so a requested port 0 yields the ephemeral one.
  std::uint16_t port = 0;
  Responder responder;
  // When set, it takes precedence over `responder` in `respond`; `launch` receives one of the two
  // as null from each public starter.
  ScriptedResponder scripted;

  mutable std::mutex mutex;
  std::vector<Request> requests;         // guarded by `mutex`
  std::vector<std::thread> connections;  // guarded by `mutex`
  // Counts only bytes sent by `writeAll` for scripted answers. It is atomic because connection
  // threads add to it while the test reads it.
  std::atomic<std::uint64_t> written{0};
  std::thread acceptor;

  // Order matters here. The stop event fires first so the acceptor and any waiting connection
  // return. The acceptor is joined before the list is taken, so no thread is added afterwards.
  // Descriptors and the context are released only after every user is joined.
  ~Impl() {
    if (stopEvent >= 0) {
      std::uint64_t one = 1;
      (void)!write(stopEvent, &one, sizeof one);
    }
    if (acceptor.joinable()) acceptor.join();
    // The threads are joined outside the lock, because a thread still in `respond` takes the same
    // mutex to record its request.
    std::vector<std::thread> running;
    {
      std::lock_guard lock(mutex);
      running.swap(connections);
    }
    for (auto& connection : running) connection.join();
    if (listener >= 0) close(listener);
    if (stopEvent >= 0) close(stopEvent);
    if (context) SSL_CTX_free(context);
  }

  void acceptLoop() {
    while (true) {
      pollfd fds[2] = {{listener, POLLIN, 0}, {stopEvent, POLLIN, 0}};
      // Blocks with no timeout on both descriptors. EINTR retries, and any other poll error ends
      // accepting.
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // The stop event is checked before accept, so once it fires no pending connection is taken.
      if (fds[1].revents) return;
      int socket = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      // A failed accept, for example a peer that already left, just goes back to poll.
      if (socket < 0) continue;
      std::lock_guard lock(mutex);
      // The thread is added while the mutex is held, so the destructor's swap sees it. Each thread
      // owns `socket` and closes it at the end of `serve`.
      connections.emplace_back([this, socket] { serve(socket); });
    }
  }

  void serve(int socket) {
    // A client that hangs up while the answer is being written (a cancelled stream) must cost the
    // write an EPIPE, not the whole test program a SIGPIPE. OpenSSL writes with plain write(), so
    // the signal is blocked in this serving thread; a blocked SIGPIPE of a thread dies with it.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    timeval timeout{kHandshakeTimeoutSeconds, 0};
    // With the receive timeout, a read on a silent client fails. That ends `SSL_accept`, or makes
    // `SSL_read` return 0 or less, which ends the head loop.
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, socket);
    if (SSL_accept(ssl) == 1) {
      std::string head;
      char buffer[4096];
      // Reads until the blank line that ends the head. A read may also bring part of the body,
      // which `respond` takes from after the separator.
      while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHeadBytes) {
        int count = SSL_read(ssl, buffer, sizeof buffer);
        if (count <= 0) break;
        head.append(buffer, static_cast<std::size_t>(count));
      }
      // A failed handshake, an incomplete head or a client that hung up gets no answer. Only a
      // scripted reset ending returns true and arms the zero linger.
      if (head.find("\r\n\r\n") != std::string::npos && respond(ssl, socket, head)) {
        // Tear the connection down without a TLS close: the client sees a reset.
        linger hard{1, 0};
        setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      }
    }
    SSL_free(ssl);
    // The socket is closed here, separately, after the SSL object that used it is freed.
    close(socket);
  }

  // True when the connection is to be torn down rather than closed.
  bool respond(SSL* ssl, int socket, const std::string& head) {
    // The request line is split at its first two spaces. "GET /a?b HTTP/1.1" gives method "GET"
    // and target "/a?b", with the query left in the target.
    Request request;
    auto lineEnd = head.find("\r\n");
    auto requestLine = head.substr(0, lineEnd);
    auto firstSpace = requestLine.find(' ');
    auto secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    std::size_t position = lineEnd + 2;
    // Header lines are read up to the empty line. A line without a colon is skipped, and a value
    // loses its leading spaces but not its trailing ones.
    while (position < head.size()) {
      auto end = head.find("\r\n", position);
      if (end == std::string::npos || end == position) break;
      auto line = head.substr(position, end - position);
      auto colon = line.find(':');
      if (colon != std::string::npos) {
        auto value = line.substr(colon + 1);
        auto start = value.find_first_not_of(' ');
        value = start == std::string::npos ? "" : value.substr(start);
        if (lowercase(line.substr(0, colon)) == "host") request.host = value;
        request.headers.emplace_back(line.substr(0, colon), value);
      }
      position = end + 2;
    }
    // Whatever the head reads brought after the blank line becomes the start of the body.
    request.body = head.substr(head.find("\r\n\r\n") + 4);
    // A Content-Length that does not parse as an unsigned number leaves the body as already read,
    // with no further reads.
    std::size_t declared = 0;
    if (auto length = request.header("Content-Length");
        length && std::from_chars(length->data(), length->data() + length->size(), declared).ec == std::errc()) {
      // A body is read up to the head's own cap; the server only ever sees small test bodies.
      const auto wanted = std::min(declared, kMaxRequestHeadBytes);
      char buffer[4096];
      // Stops at end of stream, error or the receive timeout, so a short body is recorded as far
      // as it arrived.
      while (request.body.size() < wanted) {
        int count = SSL_read(ssl, buffer, sizeof buffer);
        if (count <= 0) break;
        request.body.append(buffer, static_cast<std::size_t>(count));
      }
    }
    {
      // The request is recorded before any answer goes out, so a test that has seen the answer
      // also finds the request in `requests()`.
      std::lock_guard lock(mutex);
      requests.push_back(request);
    }
    if (scripted) return play(ssl, socket, scripted(request));
    auto answer = responder(request);
    if (!answer) {
      // Hold the connection open and silent until the server stops.
      pollfd stop{stopEvent, POLLIN, 0};
      // Loops only on EINTR; once the event has fired, the poll stays ready.
      while (poll(&stop, 1, -1) < 0 && errno == EINTR) {
      }
      return false;
    }
    // A single `SSL_write` whose bytes are not added to `written`, which counts scripted answers
    // only.
    SSL_write(ssl, answer->data(), static_cast<int>(answer->size()));
    // Sends the TLS close first, then half-closes TCP so the client sees the end of the stream;
    // the socket itself is closed in `serve`.
    SSL_shutdown(ssl);
    shutdown(socket, SHUT_WR);
    return false;
  }

  // Waits up to `span` (forever when negative) for the server to stop or the client to hang up;
  // true when either happened.
  bool waitForEnd(int socket, int span) const {
    // POLLRDHUP reports that the peer shut its writing half or hung up. A span of 0 only checks
    // without waiting, and a poll error other than EINTR counts as an end as well.
    pollfd fds[2] = {{stopEvent, POLLIN, 0}, {socket, POLLRDHUP, 0}};
    while (true) {
      int ready = poll(fds, 2, span);
      if (ready < 0 && errno == EINTR) continue;
      return ready != 0;
    }
  }

  // Writes all of `bytes`; false when the client hung up, the connection failed or the server was
  // told to stop while the client was not reading.
  bool writeAll(SSL* ssl, int socket, const std::string& bytes) {
    while (true) {
      // OpenSSL's default mode reports success only once the whole buffer is sent, so a positive
      // count adds the full size of `bytes`.
      const int count = SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()));
      if (count > 0) {
        written += static_cast<std::uint64_t>(count);
        return true;
      }
      // The socket's send timeout turns a client that stopped reading into a retry; the same
      // buffer is offered again, as OpenSSL requires.
      if (SSL_get_error(ssl, count) != SSL_ERROR_WANT_WRITE) return false;
      // With a zero span this only checks. A stopped server or a departed client ends the write;
      // otherwise it is retried after another send timeout.
      if (waitForEnd(socket, 0)) return false;
    }
  }

  // The send timeout makes a stalled write fail with WANT_WRITE every kWriteWaitMilliseconds, so
  // writeAll can look at the stop event in between. For example, a step of 10 bytes with repeat
  // 1000 writes the same 10 bytes 1000 times and adds 10000 to `written`.
  bool play(SSL* ssl, int socket, const Script& script) {
    timeval wait{0, kWriteWaitMilliseconds * 1000};
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    for (const auto& step : script.steps) {
      for (std::uint64_t round = 0; round < step.repeat && !step.bytes.empty(); ++round) {
        if (!writeAll(ssl, socket, step.bytes)) return false;
      }
      // A step with empty bytes writes nothing but still pauses. A pause cut short by a stop or a
      // hang-up ends the play with neither close nor reset.
      if (step.pause.count() > 0 && waitForEnd(socket, static_cast<int>(step.pause.count()))) return false;
    }
    switch (script.ending) {
      case Script::Ending::close:
        SSL_shutdown(ssl);
        shutdown(socket, SHUT_WR);
        return false;
      // Waits without limit; the result does not matter, since either end leads to the same plain
      // close in `serve`.
      case Script::Ending::hold: waitForEnd(socket, -1); return false;
      // True makes `serve` set a zero linger before closing, so the client sees a reset.
      case Script::Ending::reset: return true;
    }
    return false;
  }
};

// Returns the first match in the order sent, lowercasing both names at each comparison.
std::optional<std::string> HttpsTestServer::Request::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (lowercase(key) == lowercase(name)) return value;
  }
  return std::nullopt;
}

HttpsTestServer::HttpsTestServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpsTestServer::~HttpsTestServer() = default;

std::unique_ptr<HttpsTestServer> HttpsTestServer::startScripted(const TestCertificate& certificate, std::uint16_t port,
                                                                ScriptedResponder responder, std::string* error) {
  return launch(certificate, port, nullptr, std::move(responder), error);
}

std::unique_ptr<HttpsTestServer> HttpsTestServer::start(const TestCertificate& certificate, std::uint16_t port,
                                                        Responder responder, std::string* error) {
  return launch(certificate, port, std::move(responder), nullptr, error);
}

// Every failure returns nullptr and destroys the partly built Impl. Its destructor closes whatever
// descriptor or context exists, with no thread yet to join.
std::unique_ptr<HttpsTestServer> HttpsTestServer::launch(const TestCertificate& certificate, std::uint16_t port,
                                                         Responder responder, ScriptedResponder scripted,
                                                         std::string* error) {
  auto fail = [&](std::string reason) -> std::unique_ptr<HttpsTestServer> {
    if (error) *error = std::move(reason);
    return nullptr;
  };
  auto impl = std::make_unique<Impl>();
  impl->responder = std::move(responder);
  impl->scripted = std::move(scripted);
  impl->context = SSL_CTX_new(TLS_server_method());
  if (!impl->context || SSL_CTX_use_certificate_chain_file(impl->context, certificate.certificate.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(impl->context, certificate.key.c_str(), SSL_FILETYPE_PEM) != 1) {
    return fail("cannot load the test certificate into OpenSSL");
  }
  impl->stopEvent = eventfd(0, EFD_CLOEXEC);
  impl->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (impl->stopEvent < 0 || impl->listener < 0) {
    return fail("cannot create sockets");
  }
  int reuse = 1;
  // Lets a fixed port be bound again right after an earlier server on it closed.
  setsockopt(impl->listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(impl->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return fail("cannot bind 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno));
  }
  if (listen(impl->listener, 16) != 0) {
    return fail(std::string("cannot listen: ") + std::strerror(errno));
  }
  socklen_t length = sizeof address;
  // Reading the address back yields the port the kernel picked when `port` is 0.
  getsockname(impl->listener, reinterpret_cast<sockaddr*>(&address), &length);
  impl->port = ntohs(address.sin_port);
  // The acceptor gets the raw Impl pointer. The Impl moves into the returned server without
  // changing address, and its destructor joins the acceptor before anything is freed.
  Impl* raw = impl.get();
  impl->acceptor = std::thread([raw] { raw->acceptLoop(); });
  return std::unique_ptr<HttpsTestServer>(new HttpsTestServer(std::move(impl)));
}

std::uint16_t HttpsTestServer::port() const { return impl_->port; }

std::vector<HttpsTestServer::Request> HttpsTestServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

// A single atomic read; while scripts still play, the count may grow right after.
std::uint64_t HttpsTestServer::bytesWritten() const { return impl_->written; }

// Each header is a whole "Name: value" line, and "Connection: close" is always added. No
// Content-Length is added, so the client reads the body until the connection ends unless a header
// gives the length. For example, answer(204, "No Content") is "HTTP/1.1 204 No
// Content\r\nConnection: close\r\n\r\n".
std::string HttpsTestServer::answer(int status, const std::string& reason, const std::vector<std::string>& headers,
                                    const std::string& body) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  for (const auto& header : headers) text += header + "\r\n";
  text += "Connection: close\r\n\r\n" + body;
  return text;
}

}  // namespace jix::test
