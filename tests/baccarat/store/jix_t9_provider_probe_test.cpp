#include "baccarat/store/jix_t9_provider_probe.hpp"

#include <gtest/gtest.h>

#include "support/loopback_https_test.hpp"
#include "support/pump_until.hpp"

namespace jix::baccarat {
namespace {

using namespace std::chrono_literals;
using test::HttpsTestServer;

constexpr std::string_view kHost = "t9.example";

TEST(JixT9ProviderProbeAccepts, OnlyASuccessFromTheLegacyHostOnPort443) {
  struct Row {
    const char* name;
    std::optional<int> status;
    std::optional<std::string_view> url;
    bool expected;
  };
  const Row rows[] = {
      {"204 without port", 204, "https://t9.example/", true},
      {"200 on port 443", 200, "https://t9.example:443/", true},
      {"299", 299, "https://t9.example/", true},
      {"199", 199, "https://t9.example/", false},
      {"301", 301, "https://t9.example/", false},
      {"no status", std::nullopt, "https://t9.example/", false},
      {"no URL", 200, std::nullopt, false},
      {"port 8443", 204, "https://t9.example:8443/", false},
      {"plain http", 200, "http://t9.example/", false},
      {"upper-case scheme", 200, "HTTPS://t9.example/", true},
      {"user name", 200, "https://probe@t9.example/", false},
      {"user and password", 200, "https://probe:secret@t9.example/", false},
      {"another host", 200, "https://t9.example.evil/", false},
      {"a subdomain", 200, "https://www.t9.example/", false},
      {"upper-case host", 200, "https://T9.example/", true},
      {"empty user", 200, "https://@t9.example/", false},
      {"port 0443", 200, "https://t9.example:0443/", true},
      {"host with a trailing dot", 200, "https://t9.example./", false},
      {"not a URL", 200, "https://", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(JixT9ProviderProbe::accepts(row.status, row.url, kHost), row.expected) << row.name;
  }
}

TEST(JixT9ProviderProbeAccepts, TheRequestIsAPlainHeadOfTheRootWithinFiveSeconds) {
  auto request = JixT9ProviderProbe::request(JixT9ProviderProbe::endpoint(kHost));
  EXPECT_EQ(request.method, "HEAD");
  EXPECT_EQ(request.url, "https://t9.example/");
  EXPECT_TRUE(request.headers.empty());
  EXPECT_FALSE(request.body);
  EXPECT_EQ(request.timeout, 5'000ms);
}

// The probe against a real TLS server on the loopback interface.
class JixT9ProviderProbeTest : public test::LoopbackHttpsTest {
 protected:
  // Runs the probe for `url`, judged against the host "localhost".
  std::optional<bool> probe(const std::string& url, std::chrono::milliseconds timeout = 5'000ms) {
    std::optional<bool> answer;
    JixT9ProviderProbe::start(*client_, "localhost", url, timeout, [&](bool reachable) { answer = reachable; });
    test::pumpUntil(scheduler_, [&] { return answer.has_value(); });
    return answer;
  }
};

TEST_F(JixT9ProviderProbeTest, OnTheDefaultPortOnlyANoContentAnswerOfTheHostIsReachable) {
  std::string error;
  auto server = serve(
      443,
      [](const HttpsTestServer::Request& request) {
        if (request.target == "/moved") {
          return HttpsTestServer::answer(301, "Moved Permanently", {"Location: https://localhost/"});
        }
        return HttpsTestServer::answer(204, "No Content");
      },
      &error);
  ASSERT_TRUE(server) << error << " (CTest starts the core tests in a network of their own, where port 443 is free)";

  EXPECT_EQ(probe("https://localhost/"), true);
  auto request = server->requests().at(0);
  EXPECT_EQ(request.method, "HEAD");
  EXPECT_EQ(request.target, "/");
  EXPECT_EQ(request.host, "localhost");

  EXPECT_EQ(probe("https://localhost/moved"), false) << "a redirect to itself is not followed";
  EXPECT_EQ(probe("https://127.0.0.1/"), false) << "the answer came from another host";
  EXPECT_EQ(server->requests().size(), 3u);
}

TEST_F(JixT9ProviderProbeTest, AnAnswerFromAnotherPortIsNotReachable) {
  auto server = serve(0, [](const auto&) { return HttpsTestServer::answer(204, "No Content"); });
  ASSERT_TRUE(server);
  EXPECT_EQ(probe("https://localhost:" + std::to_string(server->port()) + "/"), false);
  EXPECT_EQ(server->requests().size(), 1u) << "the server answered; the port is what is refused";
}

TEST_F(JixT9ProviderProbeTest, ASilentHostIsNotReachableAfterTheTimeout) {
  auto server = serve(0, [](const auto&) { return std::nullopt; });
  ASSERT_TRUE(server);
  EXPECT_EQ(probe("https://localhost:" + std::to_string(server->port()) + "/", 200ms), false);
}

TEST_F(JixT9ProviderProbeTest, AnUnverifiableHostIsNotReachable) {
  auto server = serve(0, [](const auto&) { return HttpsTestServer::answer(204, "No Content"); });
  ASSERT_TRUE(server);
  platform::HttpClient systemTrust(scheduler_);
  std::optional<bool> answer;
  JixT9ProviderProbe::start(systemTrust, "localhost", "https://localhost:" + std::to_string(server->port()) + "/",
                            2'000ms, [&](bool reachable) { answer = reachable; });
  test::pumpUntil(scheduler_, [&] { return answer.has_value(); });
  EXPECT_EQ(answer, false);
}

}  // namespace
}  // namespace jix::baccarat
