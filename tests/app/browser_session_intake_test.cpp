#include "app/browser_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/browser_session_fixture.hpp"
#include "platform/log.hpp"

namespace jix::test {
namespace {

using platform::json::Value;
using platform::web::ScriptMessage;
using platform::web::WebViewId;

const std::string kAtgFrame = "https://atg-game.example/egames/seth/index.html?gn=golden-seth";

// Every receive-type call the stand-in stores got, as "store:call", with the nonce written as {N},
// and what the baccarat store took: a reader source, pinned by origin and frame id, or the visible
// T9 game. It takes a message only with the origin, frame address and nonce its reader posted from.
std::vector<std::string> receives(BrowserSession& session, const std::string& nonce) {
  std::vector<std::string> found;
  const auto& baccarat = session.baccarat();
  if (baccarat.visibleIdentity()) found.push_back("baccarat:visibleIdentity");
  if (baccarat.isPresent()) {
    found.push_back("baccarat:present|" + baccarat.sourceOrigin().value_or("-") + "|" +
                    baccarat.qaSourceFrame().value_or("-"));
  }
  const auto collect = [&](const char* store, const std::vector<std::string>& calls) {
    for (auto call : calls) {
      if (!call.starts_with("receive")) continue;
      if (const auto at = call.find(nonce); at != std::string::npos) call.replace(at, nonce.size(), "{N}");
      found.push_back(std::string(store) + ":" + call);
    }
  };
  collect("companion", session.companion().standIn.calls);
  // The ledger keeps no trace of a refused report; an accepted one names its game.
  if (session.rsgRounds().lastUpdated()) {
    found.push_back("rsgRounds:accepted|" + session.rsgRounds().activeGame().value_or("-"));
  }
  collect("rooms", session.rooms().standIn.calls);
  collect("publicAssets", session.publicAssets().standIn.calls);
  collect("slotSymbols", session.slotSymbols().standIn.calls);
  return found;
}

struct Delivery {
  const char* name;
  std::string page;  // the game window's URL
  std::string frameUrl;
  bool main = true;
  std::function<Value(const std::string& nonce)> body;
  std::function<void(BrowserSession&, BrowserSessionTestAccess&, WebViewId game)> arrange = {};
  std::function<void(ScriptMessage&, WebViewId portal)> tamper = {};
  std::string expected;  // the one receive call, or "" for none
  bool portalChild = true;
};

void acceptEverything(BrowserSession& session) {
  session.companion().standIn.accepts = true;
  session.rooms().standIn.accepts = true;
  session.publicAssets().standIn.accepts = true;
  session.slotSymbols().standIn.accepts = true;
}

void verifyRsg(BrowserSession&, BrowserSessionTestAccess& access, WebViewId game) {
  access.verifiedRsgOrigins()[game] = kRsgOrigin + "|PowerOfThor";
}

Value readonly(const std::string&) { return {{"channel", "jix:mobile-readonly"}, {"checkedAt", 1}}; }

class ReaderIntakeTest : public BrowserSessionTest {
 protected:
  // Messages the baccarat store accepts from the frame a row names, once they reach it.
  std::function<Value(const std::string& nonce)> visibleGame(bool present = true) {
    return [this, present](const std::string& nonce) { return BaccaratEvents{clock_, nonce}.visibleGame(present); };
  }
  std::function<Value(const std::string& nonce)> presence(const std::string& provider, bool h5 = false) {
    return [this, provider, h5](const std::string& nonce) {
      auto body = BaccaratEvents{clock_, nonce}.message("presence", provider);
      if (h5) body["h5"] = true;
      return body;
    };
  }

  // Delivers one row to a fresh, ready session and answers the receive calls it caused.
  std::vector<std::string> run(const Delivery& row) {
    makeSession();
    makeReady();
    acceptEverything(session());
    session().slotSymbols().standIn.profiles = {{"sl2602", "天堂．奢華", "v0.0.63", "OTHER"},
                                                {"golden-seth", "戰神賽特 2", "v1.1.5_8", "ATG"}};
    const auto game = openGameWindow(row.page, row.portalChild);
    const std::string nonce = nonceOf(game);
    if (row.arrange) row.arrange(session(), access(), game);
    auto m = message(frame(game, 4, row.main, row.frameUrl), row.body(nonce));
    if (row.tamper) row.tamper(m, portal_);
    deliver(m);
    return receives(session(), nonce);
  }
};

TEST_F(ReaderIntakeTest, EachChannelReachesItsStoreWithOriginFrameAndNonce) {
  const Delivery rows[] = {
      {"visible T9 game", kT9Root, kT9Root, true, visibleGame(), {}, {}, "baccarat:visibleIdentity"},
      {"live baccarat from a sub-frame",
       kT9Root,
       kDgFrame,
       false,
       presence("DG"),
       {},
       {},
       "baccarat:present|https://dg.example|reader-1"},
      {"an H5 reader in the main frame",
       kT9Root,
       kT9Root,
       true,
       presence("T9", true),
       {},
       {},
       "baccarat:present|https://t9-legacy.example|reader-1"},
      {"symbols of a non-ATG game",
       "https://slot-three.example/",
       "https://slot-three.example/g",
       true,
       [](const std::string& n) {
         return Value{{"channel", "jix:slot-symbols"}, {"game", "sl2602"}, {"nonce", n}, {"version", "v0.0.63"}};
       },
       {},
       {},
       "slotSymbols:receive|https://slot-three.example|/g|{N}"},
      {"symbols of an ATG game",
       kAtgFrame,
       kAtgFrame,
       true,
       [](const std::string& n) {
         return Value{{"channel", "jix:slot-symbols"},
                      {"game", "golden-seth"},
                      {"nonce", n},
                      {"version", "v1.1.5_8"},
                      {"ownerFrameID", "abc123"}};
       },
       {},
       {},
       "slotSymbols:receive|https://atg-game.example|/egames/seth/index.html|{N}"},
      {"RSG rounds",
       kRsgGameUrl,
       kRsgGameUrl,
       true,
       [this](const std::string& n) { return rsgReport(n); },
       verifyRsg,
       {},
       "rsgRounds:accepted|PowerOfThor"},
      {"public assets named by their label",
       kRsgGameUrl,
       kRsgGameUrl,
       true,
       [](const std::string& n) {
         return Value{{"channel", "jix:public-assets"}, {"nonce", n}, {"gameLabel", "PowerOfThor"}};
       },
       verifyRsg,
       {},
       "publicAssets:receive|https://rsg-web07.rsg.example|/Web/SlotGame5|{N}"},
      {"Thor display",
       kRsgGameUrl,
       kRsgGameUrl,
       true,
       [](const std::string& n) {
         return Value{{"channel", "jix:mobile-thor"}, {"nonce", n}, {"game", "PowerOfThor"}};
       },
       verifyRsg,
       {},
       "rooms:receiveThor|https://rsg-web07.rsg.example|/Web/SlotGame5|{N}"},
      {"room scan",
       "https://thor.example/",
       "https://thor.example/rooms",
       false,
       [](const std::string&) {
         return Value{{"channel", "jix:mobile-rooms"}};
       },
       {},
       {},
       "rooms:receive|https://thor.example|-|{N}"},
      {"slot companion",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly,
       {},
       {},
       "companion:receive|https://atg-game.example|-|{N}"},
      {"an unknown channel goes to the companion, which judges it",
       kAtgFrame,
       kAtgFrame,
       true,
       [](const std::string&) {
         return Value{{"channel", "jix:other"}};
       },
       {},
       {},
       "companion:receive|https://atg-game.example|-|{N}"},
      {"a body that is no object goes to the companion",
       kAtgFrame,
       kAtgFrame,
       true,
       [](const std::string&) {
         return Value::array({1, 2});
       },
       {},
       {},
       "companion:receive|https://atg-game.example|-|{N}"},
      {"a machine-switch event goes to no store",
       kAtgFrame,
       kAtgFrame,
       true,
       [](const std::string&) {
         return Value{{"channel", "jix:confirmed-room-switch"}};
       },
       {},
       {},
       ""},
      {"a port of 443 spelled out is the default port",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly,
       {},
       [](ScriptMessage& m, WebViewId) { m.frame.securityOrigin.port = 443; },
       "companion:receive|https://atg-game.example|-|{N}"},
  };
  for (const auto& row : rows) {
    const auto got = run(row);
    const auto expected = row.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.expected};
    EXPECT_EQ(got, expected) << row.name;
  }
}

TEST_F(ReaderIntakeTest, RefusesMessagesThatFailAGateWithoutTellingAnyone) {
  const Delivery rows[] = {
      {"workspace not ready", kAtgFrame, kAtgFrame, true, readonly,
       [](BrowserSession&, BrowserSessionTestAccess&, WebViewId) {}, [](ScriptMessage&, WebViewId) {}, ""},
      {"another handler name",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly,
       {},
       [](ScriptMessage& m, WebViewId) { m.name = "jixreader"; },
       ""},
      {"the portal while a game window is in front",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly,
       {},
       [](ScriptMessage& m, WebViewId portal) {
         m.webView = portal;
         m.frame.frame.view = portal;
       },
       ""},
      {"a web view the session never made",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly,
       {},
       [](ScriptMessage& m, WebViewId) { m.webView = WebViewId{999}; },
       ""},
      {"a web view without a nonce",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly,
       [](BrowserSession&, BrowserSessionTestAccess& access, WebViewId game) { access.readerNonces().erase(game); },
       {},
       ""},
      {"plain http", kAtgFrame, "http://atg-game.example/egames/seth/?gn=golden-seth", true, readonly, {}, {}, ""},
      {"https on port 8443",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly,
       {},
       [](ScriptMessage& m, WebViewId) { m.frame.securityOrigin.port = 8443; },
       ""},
      {"a body over the size limit",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly,
       {},
       [](ScriptMessage& m, WebViewId) {
         m.body = "{\"channel\":\"" + std::string(ScriptMessage::kMaxBodyBytes, 'x') + "\"}";
       },
       ""},
      {"a body that is not JSON",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly,
       {},
       [](ScriptMessage& m, WebViewId) { m.body = "{\"channel\":"; },
       ""},
      {"visible game from a sub-frame", kT9Root, kT9Root, false, visibleGame(), {}, {}, ""},
      {"visible game from a window the portal did not open", kT9Root, kT9Root, true, visibleGame(), {}, {}, "", false},
      {"live baccarat without a game window",
       kT9Root,
       kDgFrame,
       true,
       presence("DG"),
       [](BrowserSession&, BrowserSessionTestAccess& access, WebViewId) { access.setGameWindow(false); },
       {},
       ""},
      {"live baccarat from a window the portal did not open",
       kT9Root,
       kDgFrame,
       false,
       presence("DG"),
       {},
       {},
       "",
       false},
      {"an H5 claim from a sub-frame", kT9Root, kT9Root, false, presence("T9", true), {}, {}, ""},
      {"the companion channel from an RSG frame",
       kRsgGameUrl,
       kRsgGameUrl,
       true,
       [](const std::string& n) {
         return Value{{"channel", "jix:mobile-readonly"}, {"nonce", n}, {"game", "PowerOfThor"}};
       },
       verifyRsg,
       {},
       ""},
      {"public assets named by game instead of label",
       kRsgGameUrl,
       kRsgGameUrl,
       true,
       [](const std::string& n) {
         return Value{{"channel", "jix:public-assets"}, {"nonce", n}, {"game", "PowerOfThor"}};
       },
       verifyRsg,
       {},
       ""},
      {"an RSG frame whose page names another game",
       "https://rsg-web07.rsg.example/Web/SlotGame5?dir=PowerOfThor2",
       kRsgGameUrl,
       true,
       [this](const std::string& n) { return rsgReport(n); },
       verifyRsg,
       {},
       ""},
      {"an RSG message from a sub-frame",
       kRsgGameUrl,
       kRsgGameUrl,
       false,
       [this](const std::string& n) { return rsgReport(n); },
       verifyRsg,
       {},
       ""},
      {"an RSG message with another nonce",
       kRsgGameUrl,
       kRsgGameUrl,
       true,
       [this](const std::string&) { return rsgReport(std::string(48, 'a')); },
       verifyRsg,
       {},
       ""},
      {"an RSG source not verified yet",
       kRsgGameUrl,
       kRsgGameUrl,
       true,
       [this](const std::string& n) { return rsgReport(n); },
       {},
       {},
       ""},
      {"an RSG source verified for another game",
       kRsgGameUrl,
       kRsgGameUrl,
       true,
       [this](const std::string& n) { return rsgReport(n); },
       [](BrowserSession&, BrowserSessionTestAccess& access, WebViewId game) {
         access.verifiedRsgOrigins()[game] = kRsgOrigin + "|PowerOfThor2";
       },
       {},
       ""},
      {"ATG symbols without an owner",
       kAtgFrame,
       kAtgFrame,
       true,
       [](const std::string& n) {
         return Value{{"channel", "jix:slot-symbols"}, {"game", "golden-seth"}, {"nonce", n}, {"version", "v1.1.5_8"}};
       },
       {},
       {},
       ""},
      {"ATG symbols with an upper-case owner",
       kAtgFrame,
       kAtgFrame,
       true,
       [](const std::string& n) {
         return Value{{"channel", "jix:slot-symbols"},
                      {"game", "golden-seth"},
                      {"nonce", n},
                      {"version", "v1.1.5_8"},
                      {"ownerFrameID", "Abc123"}};
       },
       {},
       {},
       ""},
      {"non-ATG symbols from a sub-frame",
       "https://slot-three.example/",
       "https://slot-three.example/g",
       false,
       [](const std::string& n) {
         return Value{{"channel", "jix:slot-symbols"}, {"game", "sl2602"}, {"nonce", n}, {"version", "v0.0.63"}};
       },
       {},
       {},
       ""},
      {"symbols of another version",
       "https://slot-three.example/",
       "https://slot-three.example/g",
       true,
       [](const std::string& n) {
         return Value{{"channel", "jix:slot-symbols"}, {"game", "sl2602"}, {"nonce", n}, {"version", "v0.0.64"}};
       },
       {},
       {},
       ""},
  };
  for (const auto& row : rows) {
    // The first row stands for a profile that was never prepared.
    if (std::string_view(row.name) == "workspace not ready") {
      makeSession();
      acceptEverything(session());
      const auto game = openGameWindow(row.page);
      const std::string nonce = nonceOf(game);
      deliver(message(frame(game, 4, true, row.frameUrl), row.body(nonce)));
      EXPECT_TRUE(receives(session(), nonce).empty()) << row.name;
      continue;
    }
    EXPECT_TRUE(run(row).empty()) << row.name;
  }
}

TEST_F(ReaderIntakeTest, OnlyAnH5FlagThatIsTrueDropsASubFrameMessage) {
  const auto withH5 = [this](Value h5) {
    return [this, h5](const std::string& nonce) {
      auto body = BaccaratEvents{clock_, nonce}.message("presence", "DG");
      body["h5"] = h5;
      return body;
    };
  };
  EXPECT_EQ(run({"h5 false", kT9Root, kDgFrame, false, withH5(false), {}, {}, ""}),
            std::vector<std::string>{"baccarat:present|https://dg.example|reader-1"});
  // Not a Boolean: the session lets it through, and the store's own decoding refuses it.
  EXPECT_TRUE(run({"h5 as text", kT9Root, kDgFrame, false, withH5("true"), {}, {}, ""}).empty());
}

TEST_F(ReaderIntakeTest, AnUnverifiedRsgSourceIsDroppedUntilItsKeyIsRecorded) {
  const auto body = [this](const std::string& n) { return rsgReport(n); };
  EXPECT_TRUE(run({"unverified", kRsgGameUrl, kRsgGameUrl, true, body, {}, {}, ""}).empty());
  const auto game = *session().activeWebView();
  verifyRsg(session(), access(), game);
  deliver(message(frame(game, 4, true, kRsgGameUrl), body(nonceOf(game))));
  EXPECT_EQ(session().rsgRounds().activeGame(), "PowerOfThor");
  EXPECT_TRUE(session().rsgRounds().lastUpdated());
}

TEST_F(ReaderIntakeTest, AcceptedMessagesRememberTheirFrameNonceAndGame) {
  makeReady();
  acceptEverything(session());
  session().rooms().standIn.game = "PowerOfThor";
  const auto game = openGameWindow(kRsgGameUrl);
  verifyRsg(session(), access(), game);
  const std::string nonce = nonceOf(game);
  const auto rsgFrame = frame(game, 4, true, kRsgGameUrl);

  deliver(message(
      rsgFrame,
      {{"channel", "jix:mobile-thor"}, {"nonce", nonce}, {"game", "PowerOfThor"}, {"checkedAt", 1'700'000'000'500}}));
  EXPECT_EQ(access().roomFrame(), rsgFrame);
  EXPECT_EQ(access().roomNonce(), nonce);
  EXPECT_EQ(session().detectedGame(), "PowerOfThor");
  ASSERT_EQ(session().strategies().standIn.synced.size(), 1U);
  EXPECT_EQ(session().strategies().standIn.synced[0],
            (strategy::JixStrategyContext{strategy::JixStrategyGame::thor1, 1'700'000'000'500}));

  deliver(message(rsgFrame, {{"channel", "jix:public-assets"}, {"nonce", nonce}, {"gameLabel", "PowerOfThor"}}));
  EXPECT_EQ(access().publicAssetFrame(), rsgFrame);
  EXPECT_EQ(session().strategies().standIn.synced.size(), 1U);
}

TEST_F(ReaderIntakeTest, CheckedAtIsTruncatedAndAnythingOutOfRangeCountsAsZero) {
  struct Row {
    const char* name;
    Value checkedAt;  // null: key absent
    std::int64_t expected;
  };
  const Row rows[] = {
      {"integer", 1'700'000'000'123, 1'700'000'000'123},
      {"fraction", 12.9, 12},
      {"negative fraction", -12.9, -12},
      {"largest int64", std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()},
      {"smallest int64", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()},
      {"above int64 as unsigned", std::numeric_limits<std::uint64_t>::max(), 0},
      {"2^63 as double", 9223372036854775808.0, 0},
      {"1e300", 1e300, 0},
      {"-1e300", -1e300, 0},
      {"text", "5", 0},
      {"boolean", true, 0},
      {"absent", nullptr, 0},
  };
  makeReady();
  acceptEverything(session());
  session().companion().standIn.game = "golden-seth";
  const auto game = openGameWindow(kAtgFrame);
  for (const auto& row : rows) {
    session().strategies().standIn.synced.clear();
    Value body = {{"channel", "jix:mobile-readonly"}};
    if (!row.checkedAt.is_null()) body["checkedAt"] = row.checkedAt;
    deliver(message(frame(game, 4, true, kAtgFrame), body));
    ASSERT_EQ(session().strategies().standIn.synced.size(), 1U) << row.name;
    EXPECT_EQ(session().strategies().standIn.synced[0].checkedAt, row.expected) << row.name;
  }
}

TEST_F(ReaderIntakeTest, OnlyStrategyGamesFeedTheRunningPlan) {
  makeReady();
  acceptEverything(session());
  const auto game = openGameWindow(kT9Root);
  deliver(message(frame(game, 4, false, kDgFrame), baccaratEvents(game).message("presence", "DG")));
  EXPECT_EQ(session().detectedGame(), "DG-Baccarat");
  EXPECT_EQ(access().baccaratFrame(), frame(game, 4, false, kDgFrame));
  EXPECT_TRUE(session().strategies().standIn.synced.empty());
}

TEST_F(ReaderIntakeTest, ALeavingTableClearsTheGameOnlyWhenNoBaccaratReaderIsLeft) {
  makeReady();
  acceptEverything(session());
  const auto game = openGameWindow(kT9Root);
  const auto dg = frame(game, 4, false, kDgFrame);
  const auto events = baccaratEvents(game);
  deliver(message(dg, events.message("presence", "DG")));
  ASSERT_EQ(session().detectedGame(), "DG-Baccarat");

  // The T9 client reports its game as shown, straight to the store: the session's game stays DG.
  auto& store = session().baccarat();
  ASSERT_TRUE(store.receiveVisibleIdentity(events.visibleGame(true), kT9Origin, kT9Root, nonceOf(game)));
  deliver(message(dg, events.message("leaving", "DG")));
  EXPECT_FALSE(store.isPresent());
  EXPECT_EQ(session().detectedGame(), "DG-Baccarat");
  EXPECT_FALSE(access().baccaratFrame());

  ASSERT_TRUE(store.receiveVisibleIdentity(events.visibleGame(false), kT9Origin, kT9Root, nonceOf(game)));
  deliver(message(dg, events.message("presence", "DG")));
  session().strategies().standIn.calls.clear();
  deliver(message(dg, events.message("leaving", "DG")));
  EXPECT_FALSE(store.recognized());
  EXPECT_FALSE(session().detectedGame());
  EXPECT_EQ(session().strategies().standIn.calls, std::vector<std::string>{"gameDidClose"});
}

TEST_F(ReaderIntakeTest, ARefusedBaccaratMessageLeavesItsReasonButNothingOfItsBody) {
  platform::CapturingLogSink sink;
  platform::ScopedLogSink scope(sink);
  makeReady();
  const auto game = openGameWindow(kT9Root);
  auto body = baccaratEvents(game).message("presence", "DG");
  body["frameID"] = "secret-frame-7";
  body["nonce"] = std::string(48, 'f');
  deliver(message(frame(game, 4, false, kDgFrame), body));
  EXPECT_FALSE(session().baccarat().isPresent());

  std::vector<std::string> lines;
  for (const auto& record : sink.records()) {
    lines.push_back(record.message);
    EXPECT_EQ(record.message.find("secret-frame-7"), std::string::npos) << record.message;
    EXPECT_EQ(record.message.find(std::string(48, 'f')), std::string::npos) << record.message;
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), "jix:mobile-baccarat refused: wrong-nonce"), lines.end());
}

TEST_F(ReaderIntakeTest, AVisibleGameThatIsNoLongerShownForgetsItsFrame) {
  makeReady();
  acceptEverything(session());
  const auto game = openGameWindow(kT9Root);
  const auto main = frame(game, 1, true, kT9Root);
  deliver(message(main, baccaratEvents(game).visibleGame(true)));
  EXPECT_EQ(access().baccaratVisibleFrame(), main);
  EXPECT_EQ(session().detectedGame(), "T9-Baccarat");

  deliver(message(main, baccaratEvents(game).visibleGame(false)));
  EXPECT_FALSE(session().baccarat().visibleIdentity());
  EXPECT_FALSE(access().baccaratVisibleFrame());
  EXPECT_FALSE(session().detectedGame());
  EXPECT_EQ(session().strategies().standIn.calls.back(), "gameDidClose");
}

TEST_F(ReaderIntakeTest, TheCompanionsGameFrameBecomesTheSlotCommandTarget) {
  makeReady();
  acceptEverything(session());
  auto& companion = session().companion().standIn;
  companion.game = "golden-seth";
  companion.sourceFrame = "owner1";
  const auto game = openGameWindow(kAtgFrame);
  access().slotSymbolOwner() = "owner0";

  const auto other = frame(game, 3, false, "https://atg-game.example/egames/seth/index.html?gn=egyptian-mythology");
  deliver(message(other, {{"channel", "jix:mobile-readonly"}}));
  EXPECT_FALSE(access().slotNavigationFrame());
  // The slot reader moved to another frame: the symbol reader of the old one is let go.
  EXPECT_FALSE(access().slotSymbolOwner());
  EXPECT_EQ(session().slotSymbols().standIn.calls.back(), "resetConnection|-");

  const auto atg = frame(game, 4, false, kAtgFrame);
  deliver(message(atg, {{"channel", "jix:mobile-readonly"}}));
  EXPECT_EQ(access().slotNavigationFrame(), atg);
  EXPECT_EQ(access().slotNavigationFrameID(), "owner1");
  EXPECT_EQ(session().detectedGame(), "golden-seth");
}

TEST_F(ReaderIntakeTest, AnAtgBoardRecordsItsOwnerAndTheRoomTheCompanionVerified) {
  makeReady();
  acceptEverything(session());
  session().slotSymbols().standIn.profiles = {{"golden-seth", "戰神賽特 2", "v1.1.5_8", "ATG"}};
  auto& companion = session().companion().standIn;
  companion.game = "golden-seth";
  companion.sourceFrame = "abc123";
  companion.connected = true;
  companion.current = slots::ReaderCurrent{"1234", false, "idle", false};
  const auto game = openGameWindow(kAtgFrame);
  const std::string nonce = nonceOf(game);
  const auto symbols = [&](const char* kind, const char* state) {
    return Value{{"channel", "jix:slot-symbols"}, {"game", "golden-seth"}, {"nonce", nonce}, {"version", "v1.1.5_8"},
                 {"ownerFrameID", "abc123"},      {"kind", kind},          {"state", state}};
  };

  deliver(message(frame(game, 4, false, kAtgFrame), symbols("quote", "loading")));
  EXPECT_EQ(access().slotSymbolOwner(), "abc123");
  EXPECT_EQ(session().slotSymbols().standIn.verifiedRooms.back(), "1234");
  EXPECT_FALSE(session().detectedGame());

  deliver(message(frame(game, 4, false, kAtgFrame), symbols("board", "settled")));
  EXPECT_EQ(session().detectedGame(), "golden-seth");
  EXPECT_TRUE(session().strategies().standIn.synced.empty());
}

class TableSwitchReadBackTest : public ReaderIntakeTest {
 protected:
  // A game window whose T9 table page holds the connected reader "reader1", showing table 9, and
  // a move to table 9 approved for the reader `approvedFrameID`, 200 ms ago.
  void connectAndApprove(BrowserSessionFeatures features, const std::string& approvedFrameID = "reader1") {
    makeSession(features);
    makeReady();
    game_ = openGameWindow(kT9Table);
    const auto events = baccaratEvents(game_);
    deliver(message(table(), events.message("presence")));
    deliver(message(table(), events.heartbeat(9)));
    ASSERT_TRUE(session().baccarat().connected());
    ASSERT_EQ(session().baccarat().qaSourceFrame(), "reader1");
    beginTableSwitch(game_, approvedFrameID);
    clock_.advanceMs(200);
  }

  [[nodiscard]] platform::web::FrameInfo table() const { return frame(game_, 6, false, kT9Table); }

  // What the reader reports once the page shows `activeTableId`.
  ScriptMessage readBack(Value activeTableId) {
    auto body = baccaratEvents(game_).tableEvent(9, "1002", 101);
    body["activeTableId"] = std::move(activeTableId);
    return message(table(), body);
  }

  [[nodiscard]] bool observed() { return session().baccarat().qaSwitch().earlyObservation(); }

  WebViewId game_;
};

TEST_F(TableSwitchReadBackTest, ATableMessageOfTheApprovedReaderIsTheReadBackOfATableSwitch) {
  connectAndApprove({.t9Video = false, .t9Legacy = true});
  deliver(readBack(9.5));  // no whole table number: the store refuses it already
  EXPECT_FALSE(observed());
  deliver(readBack(9));
  EXPECT_TRUE(observed());
}

TEST_F(TableSwitchReadBackTest, AReadBackOfAnotherReaderThanTheApprovedOneIsNoneEvenWhenTheStoreTakesIt) {
  connectAndApprove({.t9Video = false, .t9Legacy = true}, "reader2");
  deliver(readBack(9));
  EXPECT_TRUE(session().baccarat().qaTableEventAt(9));
  EXPECT_FALSE(observed());
}

TEST_F(TableSwitchReadBackTest, AReadBackNeedsTheLegacyFeature) {
  connectAndApprove({});
  deliver(readBack(9));
  EXPECT_TRUE(session().baccarat().qaTableEventAt(9));
  EXPECT_FALSE(observed());
}

TEST_F(ReaderIntakeTest, AFreshReadingOfTheSwitchingGameReachesTheMachineSwitch) {
  makeReady();
  acceptEverything(session());
  auto& companion = session().companion().standIn;
  companion.game = "golden-seth";
  companion.sourceFrame = "owner1";
  companion.state = "ready";
  companion.lastCheckedAt = 1'700'000'000'000;
  companion.current = slots::ReaderCurrent{"77", true, "idle", std::nullopt};
  companion.pending = slots::ReaderPending{};
  const auto game = openGameWindow(kAtgFrame);
  const auto atg = frame(game, 4, false, kAtgFrame);

  deliver(message(atg, {{"channel", "jix:mobile-readonly"}}));
  EXPECT_TRUE(session().roomSwitch().standIn.observed.empty());

  access().slotNavigationOwner() = game;
  deliver(message(atg, {{"channel", "jix:mobile-readonly"}}));
  ASSERT_EQ(session().roomSwitch().standIn.observed.size(), 1U);
  EXPECT_EQ(session().roomSwitch().standIn.observed[0],
            (radar::JixRoomSwitchContext{kProfileKey, "golden-seth", "v1.1.5_8", "77", "ready", 1'700'000'000'000, true,
                                         true, "idle", std::nullopt}));
  EXPECT_EQ(session().roomSwitch().standIn.calls.back(), "observe|" + std::to_string(clock_.nowMs()));
}

TEST_F(ReaderIntakeTest, AnAcceptedMessageNotifiesOnceAndARefusedOneNotAtAll) {
  makeReady();
  acceptEverything(session());
  session().companion().standIn.game = "golden-seth";
  const auto game = openGameWindow(kAtgFrame);
  int notices = 0;
  auto connection = session().changed.connect([&] { ++notices; });
  auto refused = message(frame(game, 4, true, kAtgFrame), {{"channel", "jix:mobile-readonly"}});
  refused.frame.securityOrigin.scheme = "http";
  deliver(refused);
  EXPECT_EQ(notices, 0);
  deliver(message(frame(game, 4, true, kAtgFrame), {{"channel", "jix:mobile-readonly"}}));
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(session().detectedGame(), "golden-seth");
}

TEST_F(BrowserSessionTest, SlotFrameMatchesOnlyTheAtgGamePageOfThatGame) {
  struct Row {
    const char* name;
    std::string url;
    std::string game;
    bool expected;
  };
  const Row rows[] = {
      {"the game page", kAtgFrame, "golden-seth", true},
      {"the other ATG game", "https://atg-game.example/egames/x?gn=egyptian-mythology", "egyptian-mythology", true},
      {"explicit port 443", "https://atg-game.example:443/egames/x?gn=golden-seth", "golden-seth", true},
      {"two gn items", "https://atg-game.example/egames/x?gn=golden-seth&gn=golden-seth", "golden-seth", false},
      {"gn of another game", "https://atg-game.example/egames/x?gn=egyptian-mythology", "golden-seth", false},
      {"no trailing slash", "https://atg-game.example/egames?gn=golden-seth", "golden-seth", false},
      {"port 8443", "https://atg-game.example:8443/egames/x?gn=golden-seth", "golden-seth", false},
      {"not an ATG game", "https://atg-game.example/egames/x?gn=sl2602", "sl2602", false},
      {"another host", "https://atg-game.example.evil/egames/x?gn=golden-seth", "golden-seth", false},
      {"a user name", "https://u@atg-game.example/egames/x?gn=golden-seth", "golden-seth", false},
      {"no query", "https://atg-game.example/egames/x", "golden-seth", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(session().matchesSlotFrame(frame(WebViewId{1}, 2, false, row.url), row.game), row.expected) << row.name;
  }
}

// A page posting in a loop ------------------------------------------------------------------------

class ReaderFloodTest : public ReaderIntakeTest {
 protected:
  void SetUp() override {
    makeReady();
    acceptEverything(session());
    game_ = openGameWindow(kAtgFrame);
  }

  std::size_t companionReceipts() const {
    return static_cast<std::size_t>(std::count_if(session_->companion().standIn.calls.begin(),
                                                  session_->companion().standIn.calls.end(),
                                                  [](const std::string& call) { return call.starts_with("receive"); }));
  }

  // A companion message of exactly `bytes` bytes of JSON, which the stand-in store takes.
  static ScriptMessage sized(const platform::web::FrameInfo& from, std::size_t bytes) {
    auto m = message(from, {{"channel", "jix:mobile-readonly"}, {"pad", ""}});
    m.body.insert(m.body.size() - 2, bytes - m.body.size(), 'p');
    return m;
  }

  WebViewId game_;
};

TEST_F(ReaderFloodTest, BodyOverTheLargestChannelCapIsRefusedUnparsedOneAtTheCapIsHandedOn) {
  const auto from = frame(game_, 4, true, kAtgFrame);
  deliver(sized(from, ScriptMessage::kMaxBodyBytes + 1));
  EXPECT_EQ(companionReceipts(), 0U);
  deliver(sized(from, ScriptMessage::kMaxBodyBytes));
  EXPECT_EQ(companionReceipts(), 1U);
}

TEST_F(ReaderFloodTest, FrameOverItsBudgetIsDroppedAndTheDropsAreCountedWithoutTheirBodies) {
  platform::CapturingLogSink sink;
  platform::ScopedLogSink scoped(sink);
  const auto flooding = frame(game_, 4, true, kAtgFrame);
  auto secret = message(flooding, {{"channel", "jix:mobile-readonly"}, {"secret", "s3cr3t-body"}});
  for (int index = 0; index < 80; ++index) deliver(secret);
  const auto budget = platform::web::FrameMessageBudget::kReaderLimits.messagesPerSecond;
  EXPECT_EQ(companionReceipts(), budget);
  // Another frame of the same page keeps its own budget.
  deliver(message(frame(game_, 5, false, kAtgFrame), {{"channel", "jix:mobile-readonly"}}));
  EXPECT_EQ(companionReceipts(), budget + 1);

  // A second later the frame is heard again, and the drops are counted in one debug line.
  clock_.advanceMs(1'000);
  deliver(secret);
  EXPECT_EQ(companionReceipts(), budget + 2);
  const auto records = sink.records();
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records.front().level, platform::LogLevel::debug);
  EXPECT_NE(records.front().message.find("dropped 30 messages of frame 4"), std::string::npos)
      << records.front().message;
  EXPECT_EQ(records.front().message.find("s3cr3t"), std::string::npos);
}

}  // namespace
}  // namespace jix::test
