/*
 * Tests RsgSourcePolicy: which origin strings count as the game origin, which frame URLs yield a
 * profile with the configured digest, and how the public bundle URL on the resource host is named.
 * It also checks the fixed shape of the verification request, play-mode parsing, and bundle
 * verification against a TLS server on the loopback interface. Every policy comes from config(),
 * which builds it from one origin regex, the resource host label "rsg-res" and a map from game
 * name to expected SHA-256 hex digest. Verification answers arrive through a callback on the test
 * scheduler, so each such test pumps the scheduler until the callback has run.
 */
#include "slots/store/rsg_source_policy.hpp"

#include <gtest/gtest.h>

#include "platform/sha256.hpp"
#include "slots/store/rsg_round_formats.hpp"
#include "support/loopback_https_test.hpp"
#include "support/pump_until.hpp"

namespace jix::slots {
namespace {

using namespace std::chrono_literals;
using test::HttpsTestServer;

// Matches the pattern in config() exactly: two digits after "rsg-web", with no path, port or
// trailing slash.
const std::string kOrigin = "https://rsg-web07.rsg.example";

// Config fields in order: the origin regex, the resource host label, and the expected digest for
// each game; the default leaves every game without a digest.
RsgSourcePolicy::Config config(std::map<std::string, std::string> digests = {}) {
  return {R"(^https://rsg-web[0-9]{2}\.rsg\.example$)", "rsg-res", std::move(digests)};
}

TEST(RsgSourcePolicy, TheGameOriginIsExactlyOneHostOfTheFamily) {
  const RsgSourcePolicy policy(config());
  EXPECT_TRUE(policy.isGameOrigin(kOrigin));
  // Each refused form differs from kOrigin in one way: a trailing slash, an explicit port, the
  // http scheme, a one-digit number, an extra suffix, or nothing at all.
  for (const char* origin :
       {"https://rsg-web07.rsg.example/", "https://rsg-web07.rsg.example:443", "http://rsg-web07.rsg.example",
        "https://rsg-web7.rsg.example", "https://rsg-web07.rsg.example.evil", ""}) {
    EXPECT_FALSE(policy.isGameOrigin(origin)) << origin;
  }
}

TEST(RsgSourcePolicy, RecognisesAGameFrameOnlyInItsExactForm) {
  const RsgSourcePolicy policy(config({{"PowerOfThor", std::string(64, 'b')}}));
  struct Row {
    const char* name;
    std::optional<std::string> url;
    std::optional<std::string> game;
  };
  // The game name is taken from the single dir value, so "PowerOfThor2" is profiled although it
  // has no digest here. Port 443 is accepted and 8443 is refused, dir is case-sensitive, and a
  // second dir item or a dir without a value refuses the URL.
  const Row rows[] = {
      {"plain", kOrigin + "/Web/SlotGame5?dir=PowerOfThor", "PowerOfThor"},
      {"port 443", "https://rsg-web07.rsg.example:443/Web/SlotGame5?dir=PowerOfThor", "PowerOfThor"},
      {"another item", kOrigin + "/Web/SlotGame5?lang=zh&dir=PowerOfThor2", "PowerOfThor2"},
      {"other port", "https://rsg-web07.rsg.example:8443/Web/SlotGame5?dir=PowerOfThor", std::nullopt},
      {"trailing slash", kOrigin + "/Web/SlotGame5/?dir=PowerOfThor", std::nullopt},
      {"other number", kOrigin + "/Web/SlotGame6?dir=PowerOfThor", std::nullopt},
      {"two dir items", kOrigin + "/Web/SlotGame5?dir=PowerOfThor&dir=PowerOfThor", std::nullopt},
      {"dir without value", kOrigin + "/Web/SlotGame5?dir", std::nullopt},
      {"dir in other case", kOrigin + "/Web/SlotGame5?dir=powerofthor", std::nullopt},
      {"other host", "https://rsg-web08.rsg.example/Web/SlotGame5?dir=PowerOfThor", std::nullopt},
      {"user name", "https://u@rsg-web07.rsg.example/Web/SlotGame5?dir=PowerOfThor", std::nullopt},
      {"no URL", std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    const auto profile = policy.profile(row.url, kOrigin);
    // Only the game name is compared; a refused URL must give no profile at all.
    EXPECT_EQ(profile ? std::optional(profile->game) : std::nullopt, row.game) << row.name;
  }
  EXPECT_EQ(policy.profile(kOrigin + "/Web/SlotGame5?dir=PowerOfThor", kOrigin)->sha256, std::string(64, 'b'));
  // The game origin given with a trailing slash is not an exact origin, so even a valid frame URL
  // gets no profile.
  EXPECT_FALSE(policy.profile(kOrigin + "/Web/SlotGame5?dir=PowerOfThor", kOrigin + "/"));
}

TEST(RsgSourcePolicy, NamesThePublicScriptOnTheResourceHost) {
  const RsgSourcePolicy policy(config());
  // The URL takes the resource host in place of the "rsg-webNN" host and needs no digest in the
  // map.
  EXPECT_EQ(policy.publicBundleURL(kOrigin, "GodsofWarThorVSSeth"),
            "https://rsg-res.rsg.example/WebUI3/content/GodsofWarThorVSSeth/remote/resources/index.85603.js");
  // A game the policy does not know gets no URL, and neither does an origin outside the family.
  EXPECT_FALSE(policy.publicBundleURL(kOrigin, "Other"));
  EXPECT_FALSE(policy.publicBundleURL("https://other.example", "PowerOfThor"));
  // With an empty resource host label and no digests, even a known game gets no URL.
  EXPECT_FALSE(RsgSourcePolicy(RsgSourcePolicy::Config{config().gameOriginPattern, {}, {}})
                   .publicBundleURL(kOrigin, "PowerOfThor"));
}

TEST(RsgSourcePolicy, TheVerificationRequestCarriesNoCredentialsAndCapsTheBody) {
  const auto request = RsgSourcePolicy::bundleRequest("https://rsg-res.rsg.example/x.js", kOrigin);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.maxBodyBytes, 3'000'000u);
  EXPECT_EQ(request.timeout, 25'000ms);
  // Guards the two indexed reads below, so a short header list fails the test instead of reading
  // out of range.
  ASSERT_GE(request.headers.size(), 2u);
  EXPECT_EQ(request.headers[0], (platform::HttpHeader{"User-Agent", "JIX-Public-Source-Verification/1.0"}));
  // The Referer is the game origin with one slash added.
  EXPECT_EQ(request.headers[1], (platform::HttpHeader{"Referer", kOrigin + "/"}));
}

// Only the exact lowercase raw values parse; a capitalised or empty string gives no mode.
TEST(RsgPlayMode, RawValuesAreExact) {
  EXPECT_EQ(rsgPlayMode("thor"), RsgPlayMode::thor);
  EXPECT_EQ(rsgPlayMode("seth"), RsgPlayMode::seth);
  EXPECT_FALSE(rsgPlayMode("Thor"));
  EXPECT_FALSE(rsgPlayMode(""));
  EXPECT_EQ(title(RsgPlayMode::thor), "雷神 · 極高波動");
}

// The verification against a real TLS server on the loopback interface.
class RsgBundleVerificationTest : public test::LoopbackHttpsTest {
 protected:
  // Serves `status` with `body` for every request and verifies it against `digest`.
  std::optional<bool> verify(int status, const std::string& body, const std::string& digest,
                             const std::vector<std::string>& headers = {}) {
    // Every request gets the same status, extra headers and body; if the server cannot start,
    // verify returns nullopt, so the row's comparison fails.
    auto server = serve(
        0, [&](const HttpsTestServer::Request&) { return HttpsTestServer::answer(status, "Status", headers, body); });
    if (!server) return std::nullopt;
    const RsgSourcePolicy policy(config({{"PowerOfThor", digest}}));
    std::optional<bool> answer;
    // The bundle URL points at the loopback server instead of the resource host, and the verdict
    // is written into `answer` by the callback.
    RsgSourcePolicy::verifyBundleAt(policy, *client_,
                                    "https://localhost:" + std::to_string(server->port()) + "/bundle.js", kOrigin,
                                    "PowerOfThor", [&](bool verified) { answer = verified; });
    test::pumpUntil(scheduler_, [&] { return answer.has_value(); });
    return answer;
  }
};

// The accepted size is over 100,000 and at most 3,000,000 bytes: 100,000 is refused, 100,001 and
// 3,000,000 are accepted, and 3,000,001 is refused. Only status 200 with the matching digest
// verifies; 304 and 206 do not.
TEST_F(RsgBundleVerificationTest, AcceptsOnlyTheRightScriptInsideTheSizeWindow) {
  struct Row {
    const char* name;
    int status;
    std::size_t size;
    bool rightDigest;
    bool expected;
  };
  const Row rows[] = {
      {"100,000 bytes", 200, 100'000, true, false},    {"100,001 bytes", 200, 100'001, true, true},
      {"3,000,000 bytes", 200, 3'000'000, true, true}, {"3,000,001 bytes", 200, 3'000'001, true, false},
      {"another digest", 200, 200'000, false, false},  {"not modified", 304, 200'000, true, false},
      {"partial content", 206, 200'000, true, false},
  };
  for (const auto& row : rows) {
    const std::string body(row.size, 'x');
    // A wrong-digest row configures a digest that is not the body's own hash.
    const auto digest = row.rightDigest ? platform::sha256Hex(body) : std::string(64, '0');
    // The 304 reply is sent with an empty body.
    EXPECT_EQ(verify(row.status, row.status == 304 ? "" : body, digest), row.expected) << row.name;
  }
}

TEST_F(RsgBundleVerificationTest, ARedirectOrAnUpperCaseDigestIsNotVerified) {
  const std::string body(150'000, 'y');
  const auto digest = platform::sha256Hex(body);
  // A 302 with a Location header is answered false, even though its body carries the right digest.
  EXPECT_EQ(verify(302, body, digest, {"Location: https://localhost/bundle.js"}), false);
  std::string upper = digest;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(verify(200, body, upper), false);
  EXPECT_EQ(verify(200, body, digest), true);
}

TEST_F(RsgBundleVerificationTest, NothingToFetchAnswersFalseWithoutARequest) {
  const RsgSourcePolicy policy(config());
  std::optional<bool> answer;
  // The origin is outside the family, so no bundle URL exists and verifyPublicBundle returns false
  // without sending a request.
  EXPECT_FALSE(RsgSourcePolicy::verifyPublicBundle(policy, *client_, scheduler_, "https://other.example", "PowerOfThor",
                                                   [&](bool verified) { answer = verified; }));
  EXPECT_FALSE(answer) << "the answer comes on a later turn of the main loop";
  // The callback is still invoked with false, but only after the scheduler has been pumped.
  test::pumpUntil(scheduler_, [&] { return answer.has_value(); });
  EXPECT_EQ(answer, false);
}

}  // namespace
}  // namespace jix::slots
