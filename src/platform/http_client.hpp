#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scheduler.hpp"

// The program's HTTPS client. Every request of the process runs on one worker thread that drives
// a libcurl multi handle; what the caller sees (the response head, body chunks, the completion)
// is posted to the main thread through the Scheduler, in that order.
//
// The client is deliberately narrow: https only, redirects are never followed (a 3xx answer is
// the result), no cookies, no credentials from the URL or a netrc file, no HSTS or alt-svc
// files, TLS verification always on, and every body is capped while it is read.
namespace jix::platform {

struct HttpHeader {
  std::string name;
  std::string value;

  friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

struct HttpRequest {
  std::string method = "GET";  // an upper-case token: GET, HEAD, POST...
  std::string url;             // https only
  std::vector<HttpHeader> headers;
  std::optional<std::string> body;  // sent as is; a HEAD or GET request never carries one
  // The whole exchange, from the first connection attempt to the last body byte. Zero means no
  // overall limit, for streams that end only when the caller cancels them.
  std::chrono::milliseconds timeout{30'000};
  std::chrono::milliseconds connectTimeout{10'000};
  // The request fails with `timeout` when no byte moves for this long, in whole seconds (rounded
  // up). Zero means no idle limit.
  std::chrono::milliseconds idleTimeout{0};
  // Response body bytes beyond this abort the request with `tooLarge`.
  std::size_t maxBodyBytes = 1024 * 1024;
};

struct HttpResponseHead {
  int status = 0;
  std::string url;  // the URL that answered; always the one requested, as redirects are not followed
  std::vector<HttpHeader> headers;

  // The value of the first header with that name, compared without regard to ASCII case.
  [[nodiscard]] const std::string* header(std::string_view name) const;
  // The media type of `Content-Type` in lower case, without its parameters ("; charset=utf-8") or
  // surrounding blanks; empty when the header is missing.
  [[nodiscard]] std::string mimeType() const;
};

enum class HttpError {
  none,
  invalidRequest,  // refused before anything was sent: not https, bad method or header, user in URL
  timeout,
  tooLarge,   // body or header block over its cap
  tls,        // handshake or certificate verification failed
  transport,  // anything else: no route, refused connection, reset, malformed answer
};

struct HttpResult {
  HttpError error = HttpError::none;
  std::string detail;                    // libcurl's English message, for logs; never the body
  std::optional<HttpResponseHead> head;  // present whenever a final response head arrived
  std::string body;                      // the whole body, unless it was streamed to `onBody`
};

struct HttpHandlers {
  // The final response head, before any body chunk. Informational (1xx) heads are skipped.
  std::function<void(const HttpResponseHead&)> onHead;
  // When set, the body is delivered chunk by chunk as it arrives and not collected. The chunks
  // are the bytes that arrived since the last one, up to kMaxUndeliveredBodyBytes; the transfer
  // waits while the main thread is behind.
  std::function<void(std::string_view)> onBody;
  // Exactly once per request that was not cancelled.
  std::function<void(HttpResult)> onComplete;
};

using HttpRequestId = std::uint64_t;

class HttpClient {
 public:
  struct Options {
    // A PEM file of certificate authorities to trust instead of the system's. Only tests set it,
    // from a file they made; it is never taken from the environment.
    std::string trustedCertificateAuthorities;
    // Connections to "host:port" go to another address instead, in libcurl's CONNECT_TO form
    // ("radar.example:443:127.0.0.1:40123"). The request keeps its host name for TLS and the
    // Host header, so a test server can stand in for a real host with every address rule intact.
    // Only tests set it.
    std::vector<std::string> connectTo{};
  };

  explicit HttpClient(Scheduler& scheduler);
  HttpClient(Scheduler& scheduler, Options options);
  // Stops the worker and abandons every request; no handler runs afterwards.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Main thread. Starts a request; its handlers run on the main thread.
  HttpRequestId start(HttpRequest request, HttpHandlers handlers);
  // Main thread. Abandons the request: once this returns, none of its handlers runs again.
  // Unknown or finished ids are ignored.
  void cancel(HttpRequestId id);

  // Caps the response head, so a server cannot grow it without bound before the body cap applies.
  static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

  // A streamed body waits for the main thread in one queue per request, handed over whole on one
  // turn of the loop. While this many bytes wait (the batch being handed over included), the
  // transfer is paused: the peer waits for the reader, instead of the reader's memory and its
  // turns growing with whatever the peer sends. It is also the most one turn is given to read;
  // why this size is told beside the queue in http_client.cpp.
  static constexpr std::size_t kMaxUndeliveredBodyBytes = 128 * 1024;
  // A paused transfer resumes once the queue is down to this, so that it is not paused again by
  // the very next chunk.
  static constexpr std::size_t kResumeUndeliveredBodyBytes = kMaxUndeliveredBodyBytes / 2;

  // Main thread. The bytes of the streamed body of request `id` received and not yet passed to its
  // `onBody`; 0 for a request that is not streamed, finished or unknown. For tests of the bound.
  [[nodiscard]] std::size_t undeliveredBodyBytes(HttpRequestId id) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace jix::platform
