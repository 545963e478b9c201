/*
 * Tests JixSymbolPacket::decode against a minimal valid board packet. Tests
 * JixFeatureQuotePayload::valid against the quote states. Tests matchesSymbolFrame, which admits a
 * parsed frame URL and the origin reported with it only when both fit the provider of the given
 * profile and name that profile's game. hosts() supplies one fixed ATG origin and a pattern for
 * the family of RSG hosts.
 */
#include "symbols/store/jix_symbol_packet.hpp"

#include <gtest/gtest.h>

#include "symbols/symbol_fixtures.hpp"

namespace jix::symbols {
namespace {

using platform::json::Value;

// Built once as a static and shared by every row. The ATG origin is matched exactly. RSG hosts
// must fit the two-digit pattern, so rsg-web07 fits and rsg-web7 does not.
const JixSymbolFrameHosts& hosts() {
  static const JixSymbolFrameHosts value{"https://atg-game.example",
                                         platform::text::Pattern("https://rsg-web[0-9]{2}\\.rsg\\.example")};
  return value;
}

// The smallest packet the tests treat as valid: channel, protocol version 1, a 48-character nonce,
// frame, game, version, kind "board", and a whole-number checkedAt, with no board object.
Value packet() {
  return {{"channel", "jix:slot-symbols"},
          {"protocolVersion", 1},
          {"nonce", std::string(48, 'a')},
          {"frameID", "reader1"},
          {"game", "seth"},
          {"version", "v1"},
          {"kind", "board"},
          {"checkedAt", 1000}};
}

TEST(JixSymbolPacket, DecodesWholeOrNotAtAll) {
  EXPECT_TRUE(JixSymbolPacket::decode(packet()));
  auto extra = packet();
  extra["unknown"] = true;
  // An unknown member does not block decoding.
  EXPECT_TRUE(JixSymbolPacket::decode(extra));
  const auto with = [](const char* key, Value value) {
    auto body = packet();
    body[key] = std::move(value);
    return body;
  };
  // Each body changes one member to the wrong type or shape. A string version, a fractional time,
  // malformed debugHUD or board objects, a null nonce and a top-level array all give no packet.
  const Value refused[] = {
      with("protocolVersion", "1"), with("checkedAt", 1.5), with("debugHUD", {{"a", 1}}),
      with("board", {{"id", "x"}}), with("nonce", nullptr), Value::array(),
  };
  for (const auto& body : refused) EXPECT_FALSE(JixSymbolPacket::decode(body)) << body.dump();
}

TEST(JixSymbolPacket, AQuoteOfTheWrongShapeStillDecodesWithoutAPayload) {
  auto body = packet();
  // A quote of the wrong shape keeps the quote member present with an empty value, so it does not
  // sink the rest of the packet. A null quote leaves no quote at all.
  body["quote"] = {{"options", Value::array()}};  // no mode
  const auto decoded = JixSymbolPacket::decode(body);
  ASSERT_TRUE(decoded && decoded->quote);
  EXPECT_FALSE(decoded->quote->value);
  body["quote"] = nullptr;
  EXPECT_FALSE(JixSymbolPacket::decode(body)->quote);
}

TEST(JixFeatureQuotePayload, ValidityFollowsTheState) {
  // Builds a "thor" payload with a "free" option at freePrice and a second option priced 500. The
  // second option is named "super" unless overridden. selected names the chosen option, if any.
  const auto payload = [](std::int64_t freePrice, bool freeChosen, bool superChosen,
                          std::optional<std::string> selected, const char* second = "super") {
    return JixFeatureQuotePayload{"thor", {{"free", freePrice, freeChosen}, {second, 500, superChosen}}, selected};
  };
  struct Row {
    const char* name;
    JixFeatureQuotePayload payload;
    const char* state;
    bool valid;
  };
  // In "ready", the name in selected must belong to the option flagged as chosen. In
  // "awaitingSelection", nothing may be chosen or named. Duplicate option names are refused, and
  // prices must lie in 1 to 999,999,999,999. "hidden" is never valid.
  const Row rows[] = {
      {"ready, free chosen", payload(100, true, false, "free"), "ready", true},
      {"ready, super chosen but free named", payload(100, false, true, "free"), "ready", false},
      {"ready, nothing chosen", payload(100, false, false, std::nullopt), "ready", false},
      {"awaiting, nothing chosen", payload(100, false, false, std::nullopt), "awaitingSelection", true},
      {"awaiting, a feature named", payload(100, false, false, "free"), "awaitingSelection", false},
      {"two free options", payload(100, false, false, std::nullopt, "free"), "awaitingSelection", false},
      {"price 0", payload(0, false, false, std::nullopt), "awaitingSelection", false},
      {"price 999,999,999,999", payload(999'999'999'999, false, false, std::nullopt), "awaitingSelection", true},
      {"price 1,000,000,000,000", payload(1'000'000'000'000, false, false, std::nullopt), "awaitingSelection", false},
      {"hidden", payload(100, false, false, std::nullopt), "hidden", false},
  };
  for (const auto& row : rows) EXPECT_EQ(row.payload.valid(row.state), row.valid) << row.name;
  auto otherMode = payload(100, true, false, "free");
  // An otherwise valid ready payload fails once its mode is "odin".
  otherMode.mode = "odin";
  EXPECT_FALSE(otherMode.valid("ready"));
}

TEST(MatchesSymbolFrame, AdmitsOnlyTheProvidersGameFrameOfTheGame) {
  // The fixtures give an ATG profile for "seth" and an RSG profile for "thor".
  const auto atg = test::atgProfile("seth");
  const auto rsg = test::rsgProfile("thor");
  const std::string atgOrigin = "https://atg-game.example";
  const std::string rsgOrigin = "https://rsg-web07.rsg.example";
  struct Row {
    const char* name;
    const char* url;
    std::string origin;
    const JixSymbolProfile& profile;
    bool admitted;
  };
  // For ATG, the URL must use https on the default port (writing 443 out is allowed), carry no
  // user name, and have a path under /egames/. It must hold exactly one gn item whose
  // percent-decoded value is the game. The origin argument must equal the frame's own origin. For
  // RSG, the path must be exactly /Web/SlotGame5, with no trailing slash, and the URL must hold
  // exactly one dir item.
  const Row rows[] = {
      {"ATG game frame", "https://atg-game.example/egames/a/index.html?gn=seth", atgOrigin, atg, true},
      {"ATG on port 443 written out", "https://atg-game.example:443/egames/a?gn=seth", atgOrigin, atg, true},
      {"http", "http://atg-game.example/egames/a?gn=seth", "http://atg-game.example", atg, false},
      {"port 8443", "https://atg-game.example:8443/egames/a?gn=seth", atgOrigin, atg, false},
      {"a user name", "https://user@atg-game.example/egames/a?gn=seth", atgOrigin, atg, false},
      {"a path outside /egames/", "https://atg-game.example/games/a?gn=seth", atgOrigin, atg, false},
      {"two gn items naming the game", "https://atg-game.example/egames/a?gn=seth&gn=seth", atgOrigin, atg, false},
      {"a gn item without a value", "https://atg-game.example/egames/a?gn", atgOrigin, atg, false},
      {"another game", "https://atg-game.example/egames/a?gn=thor", atgOrigin, atg, false},
      {"the game percent-encoded", "https://atg-game.example/egames/a?gn=%73eth", atgOrigin, atg, true},
      {"an origin other than the frame's", "https://atg-game.example/egames/a?gn=seth", "https://other.example", atg,
       false},
      {"an ATG frame on another host", "https://other.example/egames/a?gn=seth", "https://other.example", atg, false},
      {"RSG game frame", "https://rsg-web07.rsg.example/Web/SlotGame5?dir=thor", rsgOrigin, rsg, true},
      {"RSG path with a trailing slash", "https://rsg-web07.rsg.example/Web/SlotGame5/?dir=thor", rsgOrigin, rsg,
       false},
      {"RSG host outside the family", "https://rsg-web7.rsg.example/Web/SlotGame5?dir=thor",
       "https://rsg-web7.rsg.example", rsg, false},
      {"RSG with two dir items", "https://rsg-web07.rsg.example/Web/SlotGame5?dir=thor&dir=thor", rsgOrigin, rsg,
       false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(matchesSymbolFrame(platform::Url::parse(row.url), row.origin, row.profile, hosts()), row.admitted)
        << row.name;
  }
  // A URL that failed to parse is never admitted.
  EXPECT_FALSE(matchesSymbolFrame(std::nullopt, atgOrigin, atg, hosts()));
}

}  // namespace
}  // namespace jix::symbols
