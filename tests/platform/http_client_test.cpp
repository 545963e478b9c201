#include "platform/http_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/https_test_server.hpp"
#include "support/pump_until.hpp"
#include "support/temp_dir.hpp"

namespace jix::platform {
namespace {

using namespace std::chrono_literals;
using test::HttpsTestServer;

// What the handlers of one request saw, in order.
struct Record {
  std::vector<std::string> events;
  std::optional<HttpResponseHead> head;
  std::string streamed;
  std::optional<HttpResult> result;

  HttpHandlers handlers(bool streaming = false) {
    HttpHandlers handlers;
    handlers.onHead = [this](const HttpResponseHead& value) {
      events.push_back("head");
      head = value;
    };
    if (streaming) {
      handlers.onBody = [this](std::string_view chunk) {
        if (events.empty() || events.back() != "body") events.push_back("body");
        streamed.append(chunk);
      };
    }
    handlers.onComplete = [this](HttpResult value) {
      events.push_back("complete");
      result = std::move(value);
    };
    return handlers;
  }
};

class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory_ = new test::TempDir();
    std::string error;
    auto made = test::TestCertificate::make(directory_->path(), &error);
    if (made) certificate_ = new test::TestCertificate(*made);
    certificateError_ = error;
  }
  static void TearDownTestSuite() {
    delete certificate_;
    certificate_ = nullptr;
    delete directory_;
    directory_ = nullptr;
  }

  void SetUp() override {
    if (!certificate_) GTEST_SKIP() << "no test certificate: " << certificateError_;
  }

  std::unique_ptr<HttpsTestServer> serve(HttpsTestServer::Responder responder) {
    std::string error;
    auto server = HttpsTestServer::start(*certificate_, 0, std::move(responder), &error);
    EXPECT_TRUE(server) << error;
    return server;
  }
  // A server that answers every request with `body`, written as fast as the client reads it.
  std::unique_ptr<HttpsTestServer> flood(const std::string& body) {
    std::string error;
    auto server = HttpsTestServer::startScripted(
        *certificate_, 0,
        [&body](const auto&) {
          HttpsTestServer::Script script{{{HttpsTestServer::answer(200, "OK")}}};
          for (std::size_t at = 0; at < body.size(); at += 64 * 1024)
            script.steps.push_back({body.substr(at, 64 * 1024)});
          return script;
        },
        &error);
    EXPECT_TRUE(server) << error;
    return server;
  }
  std::unique_ptr<HttpClient> client() {
    return std::make_unique<HttpClient>(scheduler_, HttpClient::Options{certificate_->certificate.string()});
  }
  static std::string urlOf(const HttpsTestServer& server, const std::string& path = "/") {
    return "https://127.0.0.1:" + std::to_string(server.port()) + path;
  }
  static HttpRequest get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
  }

  platform::FakeClock clock_;
  platform::ManualScheduler scheduler_{clock_};
  static inline test::TempDir* directory_ = nullptr;
  static inline test::TestCertificate* certificate_ = nullptr;
  static inline std::string certificateError_;
};

TEST_F(HttpClientTest, DeliversTheHeadBeforeTheCollectedBody) {
  auto server = serve([](const auto&) {
    return HttpsTestServer::answer(200, "OK", {"Content-Length: 5", "X-Probe: yes"}, "hello");
  });
  auto http = client();
  Record record;
  auto request = get(urlOf(*server, "/path?q=1"));
  request.headers.push_back({"Accept", "text/plain"});
  http->start(request, record.handlers());
  ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return record.result.has_value(); }));

  EXPECT_EQ(record.events, (std::vector<std::string>{"head", "complete"}));
  EXPECT_EQ(record.result->error, HttpError::none);
  EXPECT_EQ(record.result->body, "hello");
  ASSERT_TRUE(record.result->head);
  EXPECT_EQ(record.result->head->status, 200);
  EXPECT_EQ(record.result->head->url, urlOf(*server, "/path?q=1"));
  ASSERT_TRUE(record.result->head->header("x-probe"));
  EXPECT_EQ(*record.result->head->header("x-probe"), "yes");
  ASSERT_EQ(server->requests().size(), 1u);
  EXPECT_EQ(server->requests()[0].method, "GET");
  EXPECT_EQ(server->requests()[0].target, "/path?q=1");
}

TEST_F(HttpClientTest, NeverFollowsARedirect) {
  auto server = serve([&](const HttpsTestServer::Request& request) {
    if (request.target == "/elsewhere") return HttpsTestServer::answer(200, "OK", {"Content-Length: 0"});
    return HttpsTestServer::answer(301, "Moved", {"Location: /elsewhere", "Content-Length: 0"});
  });
  auto http = client();
  Record record;
  http->start(get(urlOf(*server)), record.handlers());
  ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return record.result.has_value(); }));
  EXPECT_EQ(record.result->error, HttpError::none);
  EXPECT_EQ(record.result->head->status, 301);
  EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(HttpClientTest, AbortsABodyOverItsCapWhileReading) {
  // No length is announced, so only the reading side can notice.
  auto server = serve([](const auto&) { return HttpsTestServer::answer(200, "OK", {}, std::string(5'000, 'x')); });
  auto http = client();
  for (std::size_t cap : {4'999u, 5'000u}) {
    Record record;
    auto request = get(urlOf(*server));
    request.maxBodyBytes = cap;
    http->start(request, record.handlers());
    ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return record.result.has_value(); }));
    if (cap == 5'000u) {
      EXPECT_EQ(record.result->error, HttpError::none);
      EXPECT_EQ(record.result->body.size(), 5'000u);
    } else {
      EXPECT_EQ(record.result->error, HttpError::tooLarge);
    }
  }
}

TEST_F(HttpClientTest, RefusesAnAnnouncedOversizedBody) {
  auto server = serve(
      [](const auto&) { return HttpsTestServer::answer(200, "OK", {"Content-Length: 100"}, std::string(100, 'x')); });
  auto http = client();
  Record record;
  auto request = get(urlOf(*server));
  request.maxBodyBytes = 10;
  http->start(request, record.handlers());
  ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return record.result.has_value(); }));
  EXPECT_EQ(record.result->error, HttpError::tooLarge);
}

TEST_F(HttpClientTest, StreamsTheBodyInsteadOfCollectingIt) {
  std::string body(100'000, 'y');
  body[0] = 'a';
  body.back() = 'z';
  auto server = serve([&](const auto&) { return HttpsTestServer::answer(200, "OK", {}, body); });
  auto http = client();
  Record record;
  http->start(get(urlOf(*server)), record.handlers(true));
  ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return record.result.has_value(); }));
  EXPECT_EQ(record.events, (std::vector<std::string>{"head", "body", "complete"}));
  EXPECT_EQ(record.streamed, body);
  EXPECT_TRUE(record.result->body.empty());
}

// Many times the bound of what may wait for the main thread, in letters that show a lost,
// repeated or reordered piece.
std::string floodBody() {
  std::string body(24 * HttpClient::kMaxUndeliveredBodyBytes, ' ');
  std::uint32_t state = 1;
  for (auto& byte : body) {
    state = state * 1'103'515'245u + 12'345u;
    byte = static_cast<char>('a' + (state >> 16) % 26);
  }
  return body;
}

// Keeps the main thread from running anything, as a long turn of the loop does, until the stream
// of `id` has filled its queue to the last chunk libcurl hands over (16 KiB at most), and then a
// while longer, so that a transfer that is not paused would pile up far more. Returns the most
// that waited at any time.
std::size_t holdUntilFull(const HttpClient& http, HttpRequestId id) {
  constexpr std::size_t kLargestChunk = 16 * 1024;
  std::size_t most = 0;
  auto sample = [&] { most = std::max(most, http.undeliveredBodyBytes(id)); };
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (most + kLargestChunk <= HttpClient::kMaxUndeliveredBodyBytes && std::chrono::steady_clock::now() < deadline) {
    sample();
    std::this_thread::sleep_for(1ms);
  }
  for (int round = 0; round < 300; ++round) {
    sample();
    std::this_thread::sleep_for(1ms);
  }
  return most;
}

TEST_F(HttpClientTest, PausesAStreamThatOutrunsTheMainThreadAndLosesNoByte) {
  const auto body = floodBody();
  auto server = flood(body);
  auto http = client();
  Record record;
  HttpRequestId id = 0;
  std::size_t most = 0;
  auto handlers = record.handlers(true);
  handlers.onBody = [&, streamed = handlers.onBody](std::string_view chunk) {
    most = std::max(most, http->undeliveredBodyBytes(id));
    streamed(chunk);
  };
  auto request = get(urlOf(*server));
  request.maxBodyBytes = body.size();
  id = http->start(request, handlers);

  most = holdUntilFull(*http, id);
  EXPECT_GE(most + 16 * 1024, HttpClient::kMaxUndeliveredBodyBytes);
  ASSERT_TRUE(test::pumpUntil(
      scheduler_, [&] { return record.result.has_value(); }, 60s));
  EXPECT_LE(most, HttpClient::kMaxUndeliveredBodyBytes);
  EXPECT_EQ(record.result->error, HttpError::none) << record.result->detail;
  EXPECT_EQ(record.streamed.size(), body.size());
  EXPECT_TRUE(record.streamed == body);
  EXPECT_EQ(http->undeliveredBodyBytes(id), 0u);
}

// A transfer paused because the main thread is behind is no stalled peer, so the idle limit
// leaves it alone; the overall limit is the caller's, and still ends it.
TEST_F(HttpClientTest, AStreamPausedForTheMainThreadMeetsItsOverallLimitButNotItsIdleLimit) {
  const auto body = floodBody();
  auto server = flood(body);
  const struct {
    const char* name;
    std::chrono::milliseconds timeout;
    std::chrono::milliseconds idleTimeout;
    HttpError expected;
  } rows[] = {{"idle limit", 30s, 1s, HttpError::none}, {"overall limit", 1500ms, 0ms, HttpError::timeout}};
  for (const auto& row : rows) {
    Record record;
    auto http = client();
    auto request = get(urlOf(*server));
    request.maxBodyBytes = body.size();
    request.timeout = row.timeout;
    request.idleTimeout = row.idleTimeout;
    auto id = http->start(request, record.handlers(true));
    holdUntilFull(*http, id);
    // Past the limit under test, paused all along.
    std::this_thread::sleep_for(2500ms);
    ASSERT_TRUE(test::pumpUntil(
        scheduler_, [&] { return record.result.has_value(); }, 60s))
        << row.name;
    EXPECT_EQ(record.result->error, row.expected) << row.name << ": " << record.result->detail;
    EXPECT_EQ(record.streamed == body, row.expected == HttpError::none) << row.name;
  }
}

TEST_F(HttpClientTest, AStreamPausedForTheMainThreadEndsWithoutAnotherCallback) {
  const auto body = floodBody();
  auto server = flood(body);
  for (const bool destroyClient : {false, true}) {
    Record record;
    auto http = client();
    auto id = http->start(get(urlOf(*server)), record.handlers(true));
    holdUntilFull(*http, id);
    if (destroyClient) {
      http.reset();
    } else {
      http->cancel(id);
    }
    test::pumpFor(scheduler_, 200ms);
    EXPECT_TRUE(record.events.empty()) << (destroyClient ? "destroyed" : "cancelled");
    EXPECT_TRUE(record.streamed.empty());
  }
}

TEST_F(HttpClientTest, TimesOutOnASilentServer) {
  auto server = serve([](const auto&) { return std::nullopt; });
  auto http = client();
  Record record;
  auto request = get(urlOf(*server));
  request.timeout = 300ms;
  http->start(request, record.handlers());
  ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return record.result.has_value(); }));
  EXPECT_EQ(record.result->error, HttpError::timeout);
  EXPECT_FALSE(record.result->head);
  EXPECT_EQ(record.events, (std::vector<std::string>{"complete"}));
}

TEST_F(HttpClientTest, ACancelledRequestNeverCallsBackAndOthersGoOn) {
  auto server = serve([](const HttpsTestServer::Request& request) -> std::optional<std::string> {
    if (request.target == "/silent") return std::nullopt;
    return HttpsTestServer::answer(204, "No Content");
  });
  auto http = client();
  Record cancelled;
  auto id = http->start(get(urlOf(*server, "/silent")), cancelled.handlers());
  ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return server->requests().size() == 1; }));
  http->cancel(id);
  http->cancel(id);  // a second cancel is harmless

  Record next;
  http->start(get(urlOf(*server, "/quick")), next.handlers());
  ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return next.result.has_value(); }));
  EXPECT_EQ(next.result->head->status, 204);
  test::pumpFor(scheduler_, 100ms);
  EXPECT_TRUE(cancelled.events.empty());
}

TEST_F(HttpClientTest, AHandlerMayCancelItsOwnStream) {
  auto server = serve([](const auto&) { return HttpsTestServer::answer(200, "OK", {}, std::string(200'000, 's')); });
  auto http = client();
  Record record;
  HttpRequestId id = 0;
  auto handlers = record.handlers(true);
  handlers.onBody = [&](std::string_view chunk) {
    record.streamed.append(chunk);
    http->cancel(id);
  };
  id = http->start(get(urlOf(*server)), handlers);
  ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return !record.streamed.empty(); }));
  auto kept = record.streamed.size();
  test::pumpFor(scheduler_, 200ms);
  EXPECT_EQ(record.streamed.size(), kept);
  EXPECT_FALSE(record.result);
}

TEST_F(HttpClientTest, RefusesAServerItCannotVerify) {
  auto server = serve([](const auto&) { return HttpsTestServer::answer(204, "No Content"); });
  HttpClient systemTrust(scheduler_);  // the system's authorities do not know the test certificate
  Record record;
  systemTrust.start(get(urlOf(*server)), record.handlers());
  ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return record.result.has_value(); }));
  EXPECT_EQ(record.result->error, HttpError::tls);
  EXPECT_TRUE(server->requests().empty());

  // The certificate names 127.0.0.1 and localhost only.
  auto http = client();
  Record wrongName;
  auto request = get("https://127.0.0.2:" + std::to_string(server->port()) + "/");
  http->start(request, wrongName.handlers());
  ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return wrongName.result.has_value(); }));
  EXPECT_NE(wrongName.result->error, HttpError::none);
}

TEST_F(HttpClientTest, RefusesUnsafeRequestsBeforeSending) {
  auto server = serve([](const auto&) { return HttpsTestServer::answer(204, "No Content"); });
  auto http = client();
  auto base = get(urlOf(*server));
  struct Row {
    const char* name;
    HttpRequest request;
  };
  auto plain = base;
  plain.url = "http://127.0.0.1:" + std::to_string(server->port()) + "/";
  auto otherScheme = base;
  otherScheme.url = "ftp://127.0.0.1/";
  auto user = base;
  user.url = "https://user:secret@127.0.0.1:" + std::to_string(server->port()) + "/";
  auto splitHeader = base;
  splitHeader.headers.push_back({"X-A", "1\r\nX-Injected: 2"});
  auto badName = base;
  badName.headers.push_back({"X A", "1"});
  auto badMethod = base;
  badMethod.method = "GET /x HTTP/1.1\r\n";
  auto bodyOnGet = base;
  bodyOnGet.body = "data";
  const Row rows[] = {{"plain http", plain},
                      {"another scheme", otherScheme},
                      {"user in the URL", user},
                      {"line break in a header", splitHeader},
                      {"space in a header name", badName},
                      {"bad method", badMethod},
                      {"body on GET", bodyOnGet}};
  for (const auto& row : rows) {
    Record record;
    http->start(row.request, record.handlers());
    ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return record.result.has_value(); })) << row.name;
    EXPECT_EQ(record.result->error, HttpError::invalidRequest) << row.name;
  }
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(HttpClientTest, SendsABodyWithItsMethod) {
  auto server = serve([](const auto&) { return HttpsTestServer::answer(202, "Accepted", {"Content-Length: 0"}); });
  auto http = client();
  Record record;
  auto request = get(urlOf(*server, "/submit"));
  request.method = "POST";
  request.body = R"({"a":1})";
  request.headers.push_back({"Content-Type", "application/json"});
  http->start(request, record.handlers());
  ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return record.result.has_value(); }));
  EXPECT_EQ(record.result->head->status, 202);
  EXPECT_EQ(server->requests().at(0).method, "POST");
}

TEST_F(HttpClientTest, DestroyingTheClientAbandonsRequestsInFlight) {
  auto server = serve([](const auto&) { return std::nullopt; });
  Record record;
  {
    auto http = client();
    http->start(get(urlOf(*server)), record.handlers());
    ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return server->requests().size() == 1; }));
  }
  test::pumpFor(scheduler_, 100ms);
  EXPECT_TRUE(record.events.empty());
}

}  // namespace
}  // namespace jix::platform

namespace jix::platform {
namespace {

TEST_F(HttpClientTest, ConnectsToTheMappedAddressUnderTheRequestedHostName) {
  auto server = serve([](const auto&) { return HttpsTestServer::answer(200, "OK", {"Content-Length: 2"}, "ok"); });
  HttpClient http(scheduler_, HttpClient::Options{certificate_->certificate.string(),
                                                  {"localhost:443:127.0.0.1:" + std::to_string(server->port())}});
  Record record;
  http.start(get("https://localhost/mapped"), record.handlers());
  ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return record.result.has_value(); }));
  EXPECT_EQ(record.result->error, HttpError::none) << record.result->detail;
  EXPECT_EQ(record.result->head->url, "https://localhost/mapped");
  ASSERT_EQ(server->requests().size(), 1u);
  EXPECT_EQ(server->requests()[0].host, "localhost");
}

TEST_F(HttpClientTest, AnIdleLimitEndsAStalledExchangeBeforeItsOverallLimit) {
  auto server = serve([](const auto&) { return std::nullopt; });
  auto http = client();
  Record record;
  auto request = get(urlOf(*server));
  request.timeout = 30s;
  request.idleTimeout = 1s;
  http->start(request, record.handlers());
  // Well before the overall limit: only the idle limit can end it within the pump's time.
  ASSERT_TRUE(test::pumpUntil(
      scheduler_, [&] { return record.result.has_value(); }, 10s));
  EXPECT_EQ(record.result->error, HttpError::timeout);
}

TEST(HttpResponseHeadMime, DropsParametersAndCase) {
  struct Row {
    std::vector<HttpHeader> headers;
    const char* mime;
  };
  for (const auto& row : {Row{{{"Content-Type", "application/json"}}, "application/json"},
                          Row{{{"content-type", "Application/JSON; charset=utf-8"}}, "application/json"},
                          Row{{{"Content-Type", " application/json ;charset=x"}}, "application/json"},
                          Row{{{"Content-Type", "application/json-seq"}}, "application/json-seq"}, Row{{}, ""}}) {
    HttpResponseHead head;
    head.headers = row.headers;
    EXPECT_EQ(head.mimeType(), row.mime);
  }
}

}  // namespace
}  // namespace jix::platform
