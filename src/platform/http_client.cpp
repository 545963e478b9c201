#include "platform/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>
#include <limits>
#include <mutex>
#include <stop_token>
#include <thread>
#include <unordered_map>
#include <utility>

namespace jix::platform {
namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

bool isMethodToken(std::string_view method) {
  return !method.empty() && method.size() <= 16 &&
         std::ranges::all_of(method, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// RFC 9110 token characters; anything else in a name could split or smuggle a header.
bool isHeaderName(std::string_view name) {
  constexpr std::string_view kSpecials = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::ranges::all_of(name, [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kSpecials.find(c) != std::string_view::npos;
  });
}

bool isHeaderValue(std::string_view value) {
  return std::ranges::none_of(value, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Only https is ever spoken; libcurl enforces it too, but a request refused here never touches
// the network at all.
bool isHttpsUrl(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  return url.size() > kScheme.size() && equalsIgnoringAsciiCase(url.substr(0, kScheme.size()), kScheme) &&
         std::ranges::none_of(url, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

HttpError classify(CURLcode code) {
  switch (code) {
    case CURLE_OK: return HttpError::none;
    case CURLE_OPERATION_TIMEDOUT: return HttpError::timeout;
    case CURLE_FILESIZE_EXCEEDED: return HttpError::tooLarge;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_LOGIN_DENIED: return HttpError::invalidRequest;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE: return HttpError::tls;
    default: return HttpError::transport;
  }
}

HttpResult failure(HttpError error, std::string detail) {
  HttpResult result;
  result.error = error;
  result.detail = std::move(detail);
  return result;
}

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The streamed body of one request between the worker, which appends what arrives, and the main
// thread, which takes all of it at once. Shared by the two, so guarded by its own mutex.
//
// Its bound, HttpClient::kMaxUndeliveredBodyBytes, is what one turn of the main loop may be given
// to read at once. The one streamed body, the radar's event stream, is decoded byte by byte: in a
// release build a full 128 KiB batch of its frames took about 3 ms of the main thread, a fifth of
// a 16 ms frame, which leaves room for a slower machine. A loopback peer writing as fast as it
// could still got its bytes through at the rate it did with no bound, so the bound costs the
// stream nothing; a smaller one would shorten turns that are already short, at the price of
// pausing and resuming the transfer more often.
struct HttpBodyQueue {
  std::mutex mutex;
  std::string pending;          // arrived and not yet taken by the main thread
  std::size_t undelivered = 0;  // `pending` and the batch the main thread is handing to onBody
  bool deliveryPosted = false;  // a delivery is queued on the main thread; it will take `pending`
  bool paused = false;          // the worker paused the transfer and waits to be told to resume
};

struct HttpLiveRequest {
  std::shared_ptr<HttpHandlers> handlers;
  std::shared_ptr<HttpBodyQueue> body;  // streamed requests only
};

// The requests that are still wanted. Only the main thread touches it; posted deliveries hold it
// weakly, so a delivery that arrives after the client is gone does nothing. The client empties
// it when it is destroyed, so a delivery whose handler destroyed the client sees its request gone.
struct Registry {
  std::unordered_map<HttpRequestId, HttpLiveRequest> live;
};

}  // namespace

const std::string* HttpResponseHead::header(std::string_view name) const {
  for (const auto& header : headers) {
    if (equalsIgnoringAsciiCase(header.name, name)) {
      return &header.value;
    }
  }
  return nullptr;
}

std::string HttpResponseHead::mimeType() const {
  const auto* value = header("Content-Type");
  if (!value) return {};
  std::string_view type(*value);
  type = trimmed(type.substr(0, type.find(';')));
  std::string lower(type);
  std::ranges::transform(lower, lower.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

struct HttpClient::Impl {
  struct Command {
    enum class Kind { start, cancel, resume } kind;
    HttpRequestId id;
    HttpRequest request;
    std::shared_ptr<HttpBodyQueue> body;  // a streamed request's queue, at its start
  };

  // One request in the worker's hands. Only the worker thread touches it.
  struct Transfer {
    Impl* owner = nullptr;
    HttpRequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpRequest request;
    std::shared_ptr<HttpBodyQueue> queue;  // set when the body is streamed
    std::string body;
    std::size_t bodyBytes = 0;
    std::size_t headerBytes = 0;
    bool overCap = false;
    std::optional<HttpResponseHead> head;
    std::vector<HttpHeader> pendingHeaders;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
      if (easy) curl_easy_cleanup(easy);
      if (headerList) curl_slist_free_all(headerList);
    }
  };

  Impl(Scheduler& scheduler, Options options) : scheduler(scheduler), options(std::move(options)) {
    initialiseCurlOnce();
    for (const auto& mapping : this->options.connectTo) {
      if (curl_slist* next = curl_slist_append(connectTo, mapping.c_str())) connectTo = next;
    }
    multi = curl_multi_init();
    worker = std::jthread([this](std::stop_token stop) { run(stop); });
  }

  ~Impl() {
    // Deliveries still queued, and one whose handler is destroying the client right now, find
    // their request gone and neither call back nor reach for this object again.
    registry->live.clear();
    worker.request_stop();
    curl_multi_wakeup(multi);
    worker.join();
    for (auto& [id, transfer] : transfers) {
      curl_multi_remove_handle(multi, transfer->easy);
    }
    transfers.clear();
    curl_multi_cleanup(multi);
    if (connectTo) curl_slist_free_all(connectTo);
  }

  void enqueue(Command command) {
    {
      std::lock_guard lock(mutex);
      commands.push_back(std::move(command));
    }
    curl_multi_wakeup(multi);
  }

  // Runs `deliver` with the request's handlers on the main thread, unless the request was
  // cancelled or the client destroyed in the meantime. `last` drops the request afterwards.
  template <typename Deliver>
  void post(HttpRequestId id, bool last, Deliver deliver) {
    scheduler.post([weak = weakRegistry, id, last, deliver = std::move(deliver)]() mutable {
      auto registry = weak.lock();
      if (!registry) return;
      auto found = registry->live.find(id);
      if (found == registry->live.end()) return;
      // A handler may cancel its own request or start others; keep the handlers alive meanwhile.
      auto handlers = found->second.handlers;
      if (last) registry->live.erase(found);
      deliver(*handlers);
    });
  }

  void run(std::stop_token stop) {
    while (!stop.stop_requested()) {
      drainCommands();
      int running = 0;
      curl_multi_perform(multi, &running);
      collectFinished();
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }

  void drainCommands() {
    std::vector<Command> batch;
    {
      std::lock_guard lock(mutex);
      batch.swap(commands);
    }
    for (auto& command : batch) {
      if (command.kind == Command::Kind::cancel) {
        auto found = transfers.find(command.id);
        if (found != transfers.end()) {
          curl_multi_remove_handle(multi, found->second->easy);
          transfers.erase(found);
        }
      } else if (command.kind == Command::Kind::resume) {
        // libcurl handles are the worker's alone, so the main thread asks for this through the
        // queue. The chunk the transfer was paused on comes again to onBodyBytes, possibly
        // within this call.
        auto found = transfers.find(command.id);
        if (found != transfers.end()) curl_easy_pause(found->second->easy, CURLPAUSE_CONT);
      } else {
        begin(command.id, std::move(command.request), std::move(command.body));
      }
    }
  }

  void begin(HttpRequestId id, HttpRequest request, std::shared_ptr<HttpBodyQueue> queue) {
    auto transfer = std::make_unique<Transfer>();
    transfer->owner = this;
    transfer->id = id;
    transfer->request = std::move(request);
    transfer->queue = std::move(queue);
    transfer->easy = curl_easy_init();
    if (!transfer->easy || !configure(*transfer) || curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
      auto result = failure(HttpError::transport, "the request could not be set up");
      post(id, true, [result = std::move(result)](HttpHandlers& handlers) mutable {
        if (handlers.onComplete) handlers.onComplete(std::move(result));
      });
      return;
    }
    transfers.emplace(id, std::move(transfer));
  }

  bool configure(Transfer& transfer) {
    CURL* easy = transfer.easy;
    const HttpRequest& request = transfer.request;
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };

    set(CURLOPT_URL, request.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_MAXREDIRS, 0L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Credentials only ever come from the caller's headers: never from the URL or a netrc file.
    set(CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    set(CURLOPT_DISALLOW_USERNAME_IN_URL, 1L);
    // No cookie engine, HSTS or alt-svc cache is enabled: none of their options is set, so
    // nothing is read from or written to disk.
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    set(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
    if (!options.trustedCertificateAuthorities.empty()) {
      set(CURLOPT_CAINFO, options.trustedCertificateAuthorities.c_str());
      set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    if (request.idleTimeout.count() > 0) {
      // libcurl counts stalls in whole seconds: less than one byte a second for that long. A
      // transfer paused because the main thread is behind is not the peer's stall: libcurl leaves
      // a paused transfer out of this check and starts counting afresh when it resumes. The
      // overall limit above keeps counting while paused, so a reader that never catches up still
      // ends the request there.
      set(CURLOPT_LOW_SPEED_LIMIT, 1L);
      set(CURLOPT_LOW_SPEED_TIME, static_cast<long>((request.idleTimeout.count() + 999) / 1000));
    }
    if (transfer.owner->connectTo) set(CURLOPT_CONNECT_TO, transfer.owner->connectTo);
    if (request.maxBodyBytes > 0 &&
        request.maxBodyBytes < static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max())) {
      // Refuses an announced oversized body early; the write callback enforces the cap anyway.
      set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    }

    if (request.method == "HEAD") {
      set(CURLOPT_NOBODY, 1L);
    } else if (request.method == "GET") {
      set(CURLOPT_HTTPGET, 1L);
    } else {
      set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.body) {
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
      set(CURLOPT_POSTFIELDS, request.body->data());
    }

    for (const auto& header : request.headers) {
      std::string line = header.name + ": " + header.value;
      curl_slist* next = curl_slist_append(transfer.headerList, line.c_str());
      if (!next) return false;
      transfer.headerList = next;
    }
    if (transfer.headerList) set(CURLOPT_HTTPHEADER, transfer.headerList);

    set(CURLOPT_HEADERFUNCTION, &Impl::onHeaderLine);
    set(CURLOPT_HEADERDATA, &transfer);
    set(CURLOPT_WRITEFUNCTION, &Impl::onBodyBytes);
    set(CURLOPT_WRITEDATA, &transfer);
    return ok;
  }

  static std::size_t onHeaderLine(char* data, std::size_t size, std::size_t count, void* userdata) {
    auto& transfer = *static_cast<Transfer*>(userdata);
    std::size_t length = size * count;
    if (transfer.head) {
      return length;  // trailers after the body are of no interest
    }
    transfer.headerBytes += length;
    if (transfer.headerBytes > kMaxHeaderBytes) {
      transfer.overCap = true;
      return 0;
    }
    std::string_view line(data, length);
    if (line == "\r\n" || line == "\n") {
      long status = 0;
      curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
      if (status >= 100 && status < 200) {
        transfer.pendingHeaders.clear();  // an informational head; the real one follows
        return length;
      }
      transfer.owner->deliverHead(transfer, static_cast<int>(status));
      return length;
    }
    if (line.starts_with("HTTP/")) {
      transfer.pendingHeaders.clear();
      return length;
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos) {
      transfer.pendingHeaders.push_back(
          HttpHeader{std::string(trimmed(line.substr(0, colon))), std::string(trimmed(line.substr(colon + 1)))});
    }
    return length;
  }

  void deliverHead(Transfer& transfer, int status) {
    const char* url = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &url);
    transfer.head =
        HttpResponseHead{.status = status, .url = url ? url : "", .headers = std::move(transfer.pendingHeaders)};
    transfer.pendingHeaders.clear();
    post(transfer.id, false, [head = *transfer.head](HttpHandlers& handlers) {
      if (handlers.onHead) handlers.onHead(head);
    });
  }

  static std::size_t onBodyBytes(char* data, std::size_t size, std::size_t count, void* userdata) {
    auto& transfer = *static_cast<Transfer*>(userdata);
    std::size_t length = size * count;
    if (length > transfer.request.maxBodyBytes - transfer.bodyBytes) {
      transfer.overCap = true;
      return 0;  // aborts the transfer
    }
    if (transfer.queue) {
      // Counted only once queued: a paused chunk is offered again on resuming.
      if (!transfer.owner->queueBody(transfer, data, length)) return CURL_WRITEFUNC_PAUSE;
      transfer.bodyBytes += length;
      return length;
    }
    transfer.bodyBytes += length;
    transfer.body.append(data, length);
    return length;
  }

  // Worker thread. Appends a streamed chunk to the request's queue, or answers false, having
  // marked the queue paused, when that would take it over its bound. An empty queue takes any
  // chunk (libcurl's are at most CURL_MAX_WRITE_SIZE), so a paused transfer always has a delivery
  // queued that will resume it.
  bool queueBody(Transfer& transfer, const char* data, std::size_t length) {
    HttpBodyQueue& queue = *transfer.queue;
    bool first = false;
    {
      std::lock_guard lock(queue.mutex);
      if (queue.undelivered > 0 && queue.undelivered + length > kMaxUndeliveredBodyBytes) {
        queue.paused = true;
        return false;
      }
      queue.pending.append(data, length);
      queue.undelivered += length;
      first = !std::exchange(queue.deliveryPosted, true);
    }
    // Chunks that arrive while a delivery waits join it: however fast the peer writes, each
    // request has at most one delivery queued on the main thread.
    if (first) postBody(transfer.id, transfer.queue);
    return true;
  }

  void postBody(HttpRequestId id, std::shared_ptr<HttpBodyQueue> queue) {
    scheduler.post([this, weak = weakRegistry, id, queue = std::move(queue)] {
      auto registry = weak.lock();
      if (!registry) return;
      auto found = registry->live.find(id);
      if (found == registry->live.end()) return;
      auto handlers = found->second.handlers;
      std::string batch;
      {
        std::lock_guard lock(queue->mutex);
        batch.swap(queue->pending);
        queue->deliveryPosted = false;
      }
      if (handlers->onBody) handlers->onBody(batch);
      bool resume = false;
      {
        std::lock_guard lock(queue->mutex);
        queue->undelivered -= batch.size();
        if (queue->paused && queue->undelivered <= kResumeUndeliveredBodyBytes) {
          queue->paused = false;
          resume = true;
        }
      }
      // The handler may have cancelled its request or destroyed the client; the request's entry
      // is gone in both cases, and while it stands `this` does too.
      if (resume && registry->live.contains(id)) {
        enqueue(Command{.kind = Command::Kind::resume, .id = id, .request = {}, .body = nullptr});
      }
    });
  }

  void collectFinished() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      void* privateData = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &privateData);
      CURLcode code = message->data.result;
      auto found = transfers.find(static_cast<Transfer*>(privateData)->id);
      if (found == transfers.end()) continue;
      Transfer& transfer = *found->second;

      HttpResult result;
      result.error = transfer.overCap ? HttpError::tooLarge : classify(code);
      if (result.error != HttpError::none) {
        result.detail = transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(code);
      }
      result.head = std::move(transfer.head);
      result.body = std::move(transfer.body);
      post(transfer.id, true, [result = std::move(result)](HttpHandlers& handlers) mutable {
        if (handlers.onComplete) handlers.onComplete(std::move(result));
      });

      curl_multi_remove_handle(multi, transfer.easy);
      transfers.erase(found);
    }
  }

  Scheduler& scheduler;
  Options options;
  curl_slist* connectTo = nullptr;  // from options.connectTo; read by the worker only after start
  std::shared_ptr<Registry> registry = std::make_shared<Registry>();
  const std::weak_ptr<Registry> weakRegistry = registry;
  HttpRequestId nextId = 1;

  CURLM* multi = nullptr;
  std::mutex mutex;
  std::vector<Command> commands;  // guarded by `mutex`

  // Worker thread only.
  std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> transfers;

  std::jthread worker;  // last, so it starts after and stops before everything it uses
};

HttpClient::HttpClient(Scheduler& scheduler) : HttpClient(scheduler, Options()) {}

HttpClient::HttpClient(Scheduler& scheduler, Options options)
    : impl_(std::make_unique<Impl>(scheduler, std::move(options))) {}

HttpClient::~HttpClient() = default;

HttpRequestId HttpClient::start(HttpRequest request, HttpHandlers handlers) {
  assert(impl_->scheduler.isMainThread());
  HttpRequestId id = impl_->nextId++;
  auto body = handlers.onBody ? std::make_shared<HttpBodyQueue>() : nullptr;
  impl_->registry->live.emplace(id, HttpLiveRequest{std::make_shared<HttpHandlers>(std::move(handlers)), body});

  bool valid = isHttpsUrl(request.url) && isMethodToken(request.method) &&
               std::ranges::all_of(
                   request.headers,
                   [](const HttpHeader& header) { return isHeaderName(header.name) && isHeaderValue(header.value); }) &&
               !(request.body && (request.method == "GET" || request.method == "HEAD")) &&
               request.timeout.count() >= 0 && request.connectTimeout.count() >= 0 &&
               request.idleTimeout.count() >= 0 && request.timeout.count() <= std::numeric_limits<long>::max() &&
               request.connectTimeout.count() <= std::numeric_limits<long>::max();
  if (!valid) {
    impl_->post(id, true, [](HttpHandlers& handlers) {
      if (handlers.onComplete) {
        handlers.onComplete(failure(HttpError::invalidRequest, "the request was refused before sending"));
      }
    });
    return id;
  }
  impl_->enqueue(Impl::Command{
      .kind = Impl::Command::Kind::start, .id = id, .request = std::move(request), .body = std::move(body)});
  return id;
}

void HttpClient::cancel(HttpRequestId id) {
  assert(impl_->scheduler.isMainThread());
  if (impl_->registry->live.erase(id) == 0) {
    return;
  }
  impl_->enqueue(Impl::Command{.kind = Impl::Command::Kind::cancel, .id = id, .request = {}, .body = nullptr});
}

std::size_t HttpClient::undeliveredBodyBytes(HttpRequestId id) const {
  assert(impl_->scheduler.isMainThread());
  auto found = impl_->registry->live.find(id);
  if (found == impl_->registry->live.end() || !found->second.body) return 0;
  std::lock_guard lock(found->second.body->mutex);
  return found->second.body->undelivered;
}

}  // namespace jix::platform
