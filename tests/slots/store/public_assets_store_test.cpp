/*
 * Tests for the public assets store, which checks asset reports sent from a game frame. Each
 * report has a set of fields, a list of assets, a nonce and the URL of the frame. The first test
 * checks single asset records by their origin, path and kind. The fixture builds report bodies and
 * passes them to receiveReport with a fake clock. The tests cover the verdict for each rejection,
 * and show that an accepted report replaces the stored inventory as a whole while a rejected one
 * leaves it in place.
 */
#include "slots/store/public_assets_store.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.hpp"
#include "support/fakes/fake_clock.hpp"

namespace jix::slots {
namespace {

namespace json = platform::json;
using Verdict = PublicAssetsVerdict;

// Fixed millisecond time that the fake clock starts at and that each built report carries as
// checkedAt, so the skew rows measure their offsets from this one instant.
constexpr std::int64_t kNow = 1'700'000'000'000;
// Used both as the nonce inside each report and as the nonce the store expects; the last test
// shows that an expected nonce one character shorter is refused before the report is read.
const std::string kNonce(48, 'c');
const std::string kThorSite = "https://thor.example";
const std::string kRsgOrigin = "https://rsg-web07.rsg.example";
// Origins of the game frames that the store accepts besides the fixed site: rsg-web followed by
// exactly two digits, so kRsgOrigin (web07) matches.
const std::string kRsgPattern = "^https://rsg-web[0-9]{2}\\.rsg\\.example$";

// "https://" and a host of `characters` in labels a URL parser accepts.
std::string originOfLength(std::size_t characters) {
  // Three labels of 60 letters with their dots take 183 characters, which keeps every label but
  // the last well inside the usual length limit.
  const std::string label(60, 'a');
  std::string host = label + "." + label + "." + label + ".";
  // Fills the rest with 'b'. For 260 characters that is 260 - 8 - 183 = 69. Any request below 191
  // would wrap the unsigned subtraction, so callers must ask for at least 191.
  host += std::string(characters - 8 - host.size(), 'b');
  return "https://" + host;
}

// The table marks the edges of asset validity. The kind must be script or style, and /signalr/hubs
// is accepted only as a script. The path must start with a slash, have no query and no climbing
// step, and contain no sensitive word in any case, even inside another word. At most 300
// characters may follow the slash. The origin must be https with no path, user information or
// query, may give only port 443, and may be at most 260 characters long.
TEST(PublicStaticAssetTest, ValidityFollowsOriginPathAndKind) {
  const std::string cdn = "https://cdn.example";
  const struct {
    const char* name;
    PublicStaticAsset asset;
    bool valid;
  } rows[] = {
      {"script", {"script", cdn, "/js/app.min.js"}, true},
      {"script ending in capitals", {"script", cdn, "/js/APP.JS"}, true},
      {"style", {"style", cdn, "/css/main.css"}, true},
      {"hub script", {"script", cdn, "/signalr/hubs"}, true},
      {"hub as a style", {"style", cdn, "/signalr/hubs"}, false},
      {"image", {"image", cdn, "/a.png"}, false},
      {"style with a query", {"style", cdn, "/main.css?v=2"}, false},
      {"climbing path", {"script", cdn, "/js/../app.js"}, false},
      {"auth inside a word", {"script", cdn, "/js/oauthclient.js"}, false},
      {"session in capitals", {"script", cdn, "/SESSION/app.js"}, false},
      {"credential", {"style", cdn, "/credentials.css"}, false},
      {"no leading slash", {"script", cdn, "app.js"}, false},
      {"301 characters after the slash", {"script", cdn, "/" + std::string(298, 'a') + ".js"}, false},
      {"300 characters after the slash", {"script", cdn, "/" + std::string(297, 'a') + ".js"}, true},
      {"origin with 443", {"script", cdn + ":443", "/a.js"}, true},
      {"origin with another port", {"script", cdn + ":8443", "/a.js"}, false},
      {"origin with a trailing slash", {"script", cdn + "/", "/a.js"}, false},
      {"origin with a path", {"script", cdn + "/x", "/a.js"}, false},
      {"origin with user information", {"script", "https://u:p@cdn.example", "/a.js"}, false},
      {"origin over http", {"script", "http://cdn.example", "/a.js"}, false},
      {"origin with a query", {"script", cdn + "?", "/a.js"}, false},
      {"origin of 260 characters", {"script", originOfLength(260), "/a.js"}, true},
      {"origin of 261 characters", {"script", originOfLength(261), "/a.js"}, false},
  };
  // The row name goes into the failure message, so a failing row names itself.
  for (const auto& row : rows) EXPECT_EQ(row.asset.valid(), row.valid) << row.name;
}

class PublicAssetsStoreTest : public testing::Test {
 protected:
  // Builds a valid report of `assets` scripts with distinct paths /js/m0.js, /js/m1.js and so on.
  // Each is served from kRsgOrigin, which is the frame origin that take uses by default.
  json::Value report(std::size_t assets = 2, const std::optional<std::string>& label = "PowerOfThor") const {
    json::Value list = json::Value::array();
    for (std::size_t index = 0; index < assets; ++index) {
      list.push_back({{"kind", "script"}, {"origin", kRsgOrigin}, {"path", "/js/m" + std::to_string(index) + ".js"}});
    }
    json::Value body{{"channel", "jix:public-assets"},
                     {"protocolVersion", 1},
                     {"nonce", kNonce},
                     {"frameID", "assets1"},
                     {"checkedAt", kNow},
                     {"pagePath", "/Web/SlotGame5"},
                     {"assets", list}};
    // When the label is nullopt the gameLabel key is left out entirely rather than set to null.
    if (label) body["gameLabel"] = *label;
    return body;
  }

  // The default frame URL carries dir=PowerOfThor, which the store compares with the report's
  // gameLabel, and the page path /Web/SlotGame5, which must equal the report's pagePath.
  Verdict take(const json::Value& body, const std::string& frame = kRsgOrigin + "/Web/SlotGame5?dir=PowerOfThor",
               const std::string& origin = kRsgOrigin) {
    return store_.receiveReport(body, origin, platform::Url::parse(frame), kNonce);
  }

  platform::FakeClock clock_{kNow};
  // The store reads time from clock_, which is why the checkedAt of kNow counts as current.
  PublicAssetsStore store_{clock_, kThorSite, kRsgPattern};
};

TEST_F(PublicAssetsStoreTest, AnAcceptedReportReplacesTheInventoryWhole) {
  ASSERT_EQ(take(report(3)), Verdict::accepted);
  ASSERT_TRUE(store_.inventory());
  EXPECT_EQ(store_.inventory()->assets.size(), 3u);
  EXPECT_EQ(store_.inventory()->sourceOrigin, kRsgOrigin);
  EXPECT_EQ(store_.inventory()->pagePath, "/Web/SlotGame5");
  EXPECT_EQ(store_.inventory()->gameLabel, "PowerOfThor");
  EXPECT_EQ(store_.inventory()->checkedAt, kNow);
  // Encoding the inventory and decoding it again must give back an equal value.
  EXPECT_EQ(PublicAssetInventory::fromJson(store_.inventory()->toJson()), *store_.inventory());
  // A second accepted report, this one from the fixed site and without a label, replaces all five
  // stored fields rather than merging them with the previous inventory.
  auto siteReport = report(1, std::nullopt);
  siteReport["pagePath"] = "/Web/SlotGame12";
  ASSERT_EQ(take(siteReport, kThorSite + "/Web/SlotGame12", kThorSite), Verdict::accepted);
  EXPECT_EQ(store_.inventory()->assets.size(), 1u);
  EXPECT_EQ(store_.inventory()->sourceOrigin, kThorSite);
  EXPECT_FALSE(store_.inventory()->toJson().contains("gameLabel"));
  int notified = 0;
  // The listener is attached only after both accepts, so only the rejected report and the two
  // resets can raise the count.
  const auto connection = store_.changed.connect([&] { ++notified; });
  // Ninety-seven assets is one over the limit; the rejected report must leave the one-asset
  // inventory from the site report untouched.
  EXPECT_NE(take(report(97)), Verdict::accepted);
  EXPECT_EQ(store_.inventory()->assets.size(), 1u);
  store_.reset();
  store_.reset();
  EXPECT_EQ(store_.inventory(), std::nullopt);
  // The rejected report and the two resets, the second made on an already empty store, together
  // must raise exactly two notifications.
  EXPECT_EQ(notified, 2);
}

TEST_F(PublicAssetsStoreTest, ReportsAreCheckedInOrder) {
  // Returns a valid report with `key` replaced, or with it removed when `value` is null, so that
  // each row changes a single field.
  auto with = [&](const char* key, json::Value value) {
    auto body = report();
    if (value.is_null()) {
      body.erase(key);
    } else {
      body[key] = std::move(value);
    }
    return body;
  };
  auto duplicated = report(2);
  // Both entries end up identical, which counts as bad assets even though there are only two.
  duplicated["assets"][1] = duplicated["assets"][0];
  auto padded = report(1);
  // An empty pad is added first so that the measured size already includes the key, its quotes and
  // the colon. Filling it with 64,000 minus that size 'x' characters then makes the encoding
  // exactly 64,000 bytes.
  padded["pad"] = "";
  padded["pad"] = std::string(64'000 - json::canonicalSize(padded), 'x');
  auto overPadded = padded;
  // One more character gives 64,001 bytes, which is one past the limit and gives tooLarge.
  overPadded["pad"] = padded["pad"].get<std::string>() + "x";
  const std::string game = kRsgOrigin + "/Web/SlotGame5?dir=PowerOfThor";
  // The rows run in the order the store applies its checks. A frame on another host fails even
  // when that host matches kRsgPattern, because the frame must share the sender's origin. Game
  // pages need one or two digits in exact case. Only the first dir item sets the expected label,
  // and a missing value or a value that is no game id means no label is expected.
  const struct {
    const char* name;
    json::Value body;
    std::string frame;
    std::string origin;
    Verdict expected;
  } rows[] = {
      {"96 assets", report(96), game, kRsgOrigin, Verdict::accepted},
      {"97 assets", report(97), game, kRsgOrigin, Verdict::badAssets},
      {"a duplicated asset", duplicated, game, kRsgOrigin, Verdict::badAssets},
      {"64,000 bytes", padded, game, kRsgOrigin, Verdict::accepted},
      {"64,001 bytes", overPadded, game, kRsgOrigin, Verdict::tooLarge},
      {"another origin", report(), "https://evil.example/Web/SlotGame5?dir=PowerOfThor", "https://evil.example",
       Verdict::wrongOrigin},
      {"a frame on another host", report(), "https://rsg-web08.rsg.example/Web/SlotGame5?dir=PowerOfThor", kRsgOrigin,
       Verdict::badFrame},
      {"a frame with a port", report(), kRsgOrigin + ":8443/Web/SlotGame5?dir=PowerOfThor", kRsgOrigin,
       Verdict::badFrame},
      {"a frame with user information", report(), "https://u@rsg-web07.rsg.example/Web/SlotGame5?dir=PowerOfThor",
       kRsgOrigin, Verdict::badFrame},
      {"a two-digit game page", with("pagePath", "/Web/SlotGame12"), kRsgOrigin + "/Web/SlotGame12?dir=PowerOfThor",
       kRsgOrigin, Verdict::accepted},
      {"a three-digit game page", with("pagePath", "/Web/SlotGame123"), kRsgOrigin + "/Web/SlotGame123?dir=PowerOfThor",
       kRsgOrigin, Verdict::badFrame},
      {"a lower-case game page", with("pagePath", "/web/slotgame5"), kRsgOrigin + "/web/slotgame5?dir=PowerOfThor",
       kRsgOrigin, Verdict::badFrame},
      {"an array", json::Value::array({1}), game, kRsgOrigin, Verdict::notAReport},
      {"no assets", with("assets", nullptr), game, kRsgOrigin, Verdict::notAReport},
      {"another channel", with("channel", "jix:mobile-thor"), game, kRsgOrigin, Verdict::wrongChannel},
      {"protocol version 2", with("protocolVersion", 2), game, kRsgOrigin, Verdict::wrongVersion},
      {"another nonce", with("nonce", std::string(48, 'd')), game, kRsgOrigin, Verdict::wrongNonce},
      {"a frame id with a hyphen", with("frameID", "assets-1"), game, kRsgOrigin, Verdict::badFrameID},
      {"5,999 ms ahead", with("checkedAt", kNow + 5'999), game, kRsgOrigin, Verdict::accepted},
      {"6,000 ms behind", with("checkedAt", kNow - 6'000), game, kRsgOrigin, Verdict::clockSkew},
      {"another page path", with("pagePath", "/Web/SlotGame6"), game, kRsgOrigin, Verdict::wrongPagePath},
      {"no label while the frame names one", with("gameLabel", nullptr), game, kRsgOrigin, Verdict::wrongGameLabel},
      {"another label", with("gameLabel", "PowerOfThor2"), game, kRsgOrigin, Verdict::wrongGameLabel},
      {"the first dir item counts", report(), game + "&dir=Other", kRsgOrigin, Verdict::accepted},
      {"a first dir item without a value", with("gameLabel", nullptr),
       kRsgOrigin + "/Web/SlotGame5?dir&dir=PowerOfThor", kRsgOrigin, Verdict::accepted},
      {"a label that is no game id", with("gameLabel", nullptr), kRsgOrigin + "/Web/SlotGame5?dir=1x", kRsgOrigin,
       Verdict::accepted},
      {"no query", with("gameLabel", nullptr), kRsgOrigin + "/Web/SlotGame5", kRsgOrigin, Verdict::accepted},
  };
  for (const auto& row : rows) {
    // Each row gets a fresh store, so an accepted row cannot leave an inventory that affects the
    // has_value check of a later row.
    PublicAssetsStore store(clock_, kThorSite, kRsgPattern);
    EXPECT_EQ(store.receiveReport(row.body, row.origin, platform::Url::parse(row.frame), kNonce), row.expected)
        << row.name;
    // An inventory must exist exactly when the verdict is accepted; every refusal leaves the new
    // store empty.
    EXPECT_EQ(store.inventory().has_value(), row.expected == Verdict::accepted) << row.name;
  }
}

TEST_F(PublicAssetsStoreTest, RefusesWithoutAFrameOrAGoodNonce) {
  // A missing frame URL is refused as badFrame even though the body and the origin are otherwise
  // valid.
  EXPECT_EQ(store_.receiveReport(report(), kRsgOrigin, std::nullopt, kNonce), Verdict::badFrame);
  EXPECT_EQ(
      store_.receiveReport(report(), kRsgOrigin, platform::Url::parse(kRsgOrigin + "/Web/SlotGame5?dir=PowerOfThor"),
                           std::string(47, 'c')),
      Verdict::badExpectedNonce);
  EXPECT_EQ(store_.inventory(), std::nullopt);
}

}  // namespace
}  // namespace jix::slots
