#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "platform/http_client.hpp"
#include "platform/json.hpp"
#include "radar/radar_fixtures.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/https_test_server.hpp"
#include "support/shared_test_certificate.hpp"

// The event stream as a scripted loopback server plays it: the reply head, snapshot frames, and
// a fixture whose HTTP client reaches the server under the name "localhost".
namespace jix::radar::test {

// The query of the default filter at offset 0, as the store writes it.
inline constexpr const char* kStreamQuery = "period=rolling30&sort=fresh&min=&max=&volume=&offset=0";
inline constexpr const char* kLease = "0f8fad5b-d9cb-469f-a165-70867728950e";
inline const std::string kStreamUrl = std::string("https://localhost/v1/events/egyptian-mythology?") + kStreamQuery;

inline std::string streamHead(int status = 200, const std::string& type = "text/event-stream",
                              const std::string& lease = std::string("X-JIX-Stream: ") + kLease) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " Answer\r\nContent-Type: " + type + "\r\n";
  if (!lease.empty()) text += lease + "\r\n";
  return text + "Connection: close\r\n\r\n";
}

// A snapshot frame carrying the whole of `page`, its lines ended by `lineEnd`.
inline std::string snapshotFrame(const CloudRadarPage& page, const std::string& lineEnd = "\n") {
  const auto payload = platform::json::canonical(
      platform::json::Value{{"kind", "full"}, {"filterKey", kStreamQuery}, {"page", page.toJson()}});
  return "event: snapshot" + lineEnd + "data: " + payload + lineEnd + lineEnd;
}

// A bodiless answer of `status`.
inline jix::test::HttpsTestServer::Script bareAnswer(int status) {
  return {{{"HTTP/1.1 " + std::to_string(status) + " Answer\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"}}};
}

// The captured page of the fixtures, captured `by` milliseconds later with a revision of its own.
inline CloudRadarPage laterPage(std::int64_t by = 1'000) {
  auto page = capturedPage();
  *page.capturedAt += by;
  *page.lastCheckedAt += by;
  page.revision = std::string(64, static_cast<char>('b' + by % 5));
  return page;
}

// A test against one scripted loopback server; `answer` chooses each connection's script.
class ScriptedLoopbackTest : public ::testing::Test {
 protected:
  virtual jix::test::HttpsTestServer::Script answer(const jix::test::HttpsTestServer::Request& request) = 0;

  void SetUp() override {
    std::string error;
    const auto* certificate = jix::test::sharedTestCertificate(&error);
    if (!certificate) GTEST_SKIP() << "no test certificate: " << error;
    server_ = jix::test::HttpsTestServer::startScripted(
        *certificate, 0, [this](const jix::test::HttpsTestServer::Request& request) { return answer(request); },
        &error);
    ASSERT_TRUE(server_) << error;
    network_ = std::make_unique<platform::HttpClient>(
        scheduler_, platform::HttpClient::Options{certificate->certificate.string(),
                                                  {"localhost:443:127.0.0.1:" + std::to_string(server_->port())}});
  }
  // The server's threads call the derived class's answer(): the server stops here, while that part
  // of the test still exists, never from the base destructor. The client stays until the test's
  // own members that use it are gone.
  void TearDown() override { server_.reset(); }
  // The requests whose target begins with `prefix`.
  [[nodiscard]] std::size_t count(std::string_view prefix) const {
    std::size_t found = 0;
    for (const auto& request : server_->requests()) found += request.target.starts_with(prefix) ? 1 : 0;
    return found;
  }

  // Destroyed in reverse order: the client stops before the server, the scheduler goes last.
  platform::FakeClock clock_{kServerTime, 5'000'000'000};
  platform::ManualScheduler scheduler_{clock_};
  std::unique_ptr<jix::test::HttpsTestServer> server_;
  std::unique_ptr<platform::HttpClient> network_;
};

}  // namespace jix::radar::test
