/*
 * Drives reader messages through the fake engine into a ready session and checks which store, if
 * any, took each one, and what the session remembers afterwards. Table-driven tests pair a page, a
 * sending frame, a body, an optional arrangement and an optional tampering of the built message
 * with the single store state they expect; `receives` turns every store's state into comparable
 * strings. Further tests follow accepted messages into the running strategy plan, the baccarat
 * table switch, the slot machine switch and the slot command target. The flood tests check the
 * size cap and the per-frame message budget.
 */
#include "app/browser_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/browser_session_fixture.hpp"
#include "platform/log.hpp"
#include "support/room_switches.hpp"

namespace jix::test {
namespace {

using platform::json::Value;
using platform::web::ScriptMessage;
using platform::web::WebViewId;

// The ATG game page of "golden-seth"; rows use it both as the game window's URL and as the sending
// frame's URL.
const std::string kAtgFrame = "https://atg-game.example/egames/seth/index.html?gn=golden-seth";

// What the stores took, each shown by its own state: the baccarat store a reader source, pinned
// by origin and frame id, or the visible T9 game; the room scout and the asset inventory their
// source; the RSG ledger the game of an accepted report; the symbol store its reader state per game,
// as "slotSymbols:game|frame|state". The companion ledger reports the packet it took
// ("accepted|game|frame") or the reason it logged for a refusal. Every store takes a message only
// with the origin, frame address and nonce its reader posted from.
std::vector<std::string> receives(BrowserSession& session, const platform::CapturingLogSink& log) {
  // An empty result means that no store holds a trace of the message and the companion ledger
  // logged no refusal, so the session dropped it before any store.
  std::vector<std::string> found;
  const auto& baccarat = session.baccarat();
  if (baccarat.visibleIdentity()) found.push_back("baccarat:visibleIdentity");
  if (baccarat.isPresent()) {
    found.push_back("baccarat:present|" + baccarat.sourceOrigin().value_or("-") + "|" +
                    baccarat.qaSourceFrame().value_or("-"));
  }
  const auto& companion = session.companion();
  // A ledger that never accepted a packet has a zero check time, so any positive value marks an
  // accepted packet.
  if (companion.lastCheckedAt() > 0) {
    found.push_back("companion:accepted|" + companion.game().value_or("-") + "|" +
                    companion.sourceFrame().value_or("-"));
  }
  // A refused companion packet shows here as "companion:<reason>", so a refusal row whose message
  // got past the session to the ledger would not come out empty.
  for (const auto& record : log.records()) {
    if (record.category == "companion-intake") found.push_back("companion:" + record.message);
  }
  // The RSG ledger keeps no trace of a refused report; an accepted one names its game.
  if (session.rsgRounds().lastUpdated()) {
    found.push_back("rsgRounds:accepted|" + session.rsgRounds().activeGame().value_or("-"));
  }
  // The room scout and the asset inventory are the real stores: what they took shows in their state.
  if (const auto& rooms = session.rooms(); rooms.sourceFrame()) {
    found.push_back("rooms:" + rooms.game().value_or("-") + "|" + *rooms.sourceFrame() + "|" +
                    rooms.thorOrigin().value_or("-"));
  }
  // Only an accepted report creates an inventory; the reported origin and page path show that it
  // came from the expected frame.
  if (const auto& inventory = session.publicAssets().inventory()) {
    found.push_back("publicAssets:" + inventory->sourceOrigin + "|" + inventory->pagePath);
  }
  // Each game of the symbol catalogue is asked for its current snapshot, so a report filed under
  // the wrong game still shows up, under that game's name.
  for (const auto& profile : session.slotSymbols().profiles()) {
    if (const auto snapshot = session.slotSymbols().current(profile.game)) {
      found.push_back("slotSymbols:" + profile.game + "|" + snapshot->frame + "|" + snapshot->state);
    }
  }
  return found;
}

// One table row: the page the game window opens on, the frame that posts, and what the row expects
// `receives` to return.
struct Delivery {
  const char* name;
  std::string page;  // the game window's URL
  std::string frameUrl;
  // Whether the posting frame is the window's main frame; several gates refuse a message from a
  // sub-frame.
  bool main = true;
  std::function<Value(const std::string& nonce)> body;
  // Runs after the game window is open and before the message is built, with the game view's id,
  // so it can change the session's state for that view.
  std::function<void(BrowserSession&, BrowserSessionTestAccess&, WebViewId game)> arrange = {};
  // Runs on the built message just before delivery and gets the portal's view id, so a row can
  // forge the handler name, sender view, origin or body.
  std::function<void(ScriptMessage&, WebViewId portal)> tamper = {};
  std::string expected;  // the one receive call, or "" for none
  // False leaves the game window unregistered as a child of the portal.
  bool portalChild = true;
};

// Records the game view's origin as verified for PowerOfThor, in the "origin|game" form the
// session keys by; the verifier installed by the fixture never answers, so without this RSG
// messages stay unverified.
void verifyRsg(BrowserSession&, BrowserSessionTestAccess& access, WebViewId game) {
  access.verifiedRsgOrigins()[game] = kRsgOrigin + "|PowerOfThor";
}

// Runs each row against a session of its own and adds body builders for the symbol and baccarat
// channels.
class ReaderIntakeTest : public BrowserSessionTest {
 protected:
  // A slot reader packet the companion ledger takes, under the nonce a row's view has.
  std::function<Value(const std::string& nonce)> readonly() {
    return [this](const std::string& nonce) { return companionPacket(nonce); };
  }

  // A symbol reader's report that the shipped catalogue's game `game` waits for a board.
  Value symbolPacket(const std::string& nonce, const std::string& game, const std::string& version,
                     const std::optional<std::string>& owner = std::nullopt, const std::string& kind = "board",
                     const std::string& state = "waiting") {
    // Newer than the reader reset the session makes when the game window opens.
    clock_.advanceMs(1);
    // The nonce, frame id "reader1", game and version are the fields by which the symbol store
    // matches a report to its reader and to the catalogue.
    Value body{{"channel", "jix:slot-symbols"},
               {"protocolVersion", 1},
               {"nonce", nonce},
               {"frameID", "reader1"},
               {"game", game},
               {"version", version},
               {"kind", kind},
               {"state", state},
               {"checkedAt", clock_.nowMs()}};
    // Only ATG rows pass an owner; the refusal rows show that an ATG report without one, or with
    // upper-case letters in it, is dropped.
    if (owner) body["ownerFrameID"] = *owner;
    return body;
  }
  std::function<Value(const std::string& nonce)> symbols(const std::string& game, const std::string& version,
                                                         const std::optional<std::string>& owner = std::nullopt) {
    return [this, game, version, owner](const std::string& nonce) { return symbolPacket(nonce, game, version, owner); };
  }

  // Messages the baccarat store accepts from the frame a row names, once they reach it.
  std::function<Value(const std::string& nonce)> visibleGame(bool present = true) {
    // Builds the T9 client's report of whether its game is shown; only a main frame of a window
    // the portal opened gets it through.
    return [this, present](const std::string& nonce) { return BaccaratEvents{clock_, nonce}.visibleGame(present); };
  }
  std::function<Value(const std::string& nonce)> presence(const std::string& provider, bool h5 = false) {
    return [this, provider, h5](const std::string& nonce) {
      auto body = BaccaratEvents{clock_, nonce}.message("presence", provider);
      // Sets the flag only when asked, so the plain presence row carries no "h5" field at all.
      if (h5) body["h5"] = true;
      return body;
    };
  }

  // Delivers one row to a fresh, ready session and answers the receive calls it caused.
  std::vector<std::string> run(const Delivery& row) {
    // A fresh session per row keeps what one row's stores took from showing up in the next row's
    // result.
    makeSession();
    // Without a prepared workspace every message is dropped, which the first refusal row checks
    // apart.
    makeReady();
    const auto game = openGameWindow(row.page, row.portalChild);
    // The nonce is read after the window opens, because the session hands each view its nonce when
    // the view is made.
    const std::string nonce = nonceOf(game);
    if (row.arrange) row.arrange(session(), access(), game);
    // Every row posts from frame 4 of the game view; only the URL and the main-frame flag change.
    auto m = message(frame(game, 4, row.main, row.frameUrl), row.body(nonce));
    if (row.tamper) row.tamper(m, portal_);
    // The sink is installed only for the delivery, so only refusals caused by this row's message
    // are counted.
    platform::CapturingLogSink log;
    const platform::ScopedLogSink scoped(log);
    deliver(m);
    return receives(session(), log);
  }
};

TEST_F(ReaderIntakeTest, EachChannelReachesItsStoreWithOriginFrameAndNonce) {
  // Positional fields in the order: name, page, frame URL, main, body, arrange, tamper, expected,
  // portal child.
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
      {"symbols of an RSG game",
       kRsgGameUrl,
       kRsgGameUrl,
       true,
       symbols("PowerOfThor", "4.0.3"),
       verifyRsg,
       {},
       "slotSymbols:PowerOfThor|reader1|waiting"},
      {"symbols of an ATG game",
       kAtgFrame,
       kAtgFrame,
       true,
       symbols("golden-seth", "v1.1.5_8", "abc123"),
       {},
       {},
       "slotSymbols:golden-seth|reader1|waiting"},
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
       [this](const std::string& n) { return publicAssetReport(n); },
       verifyRsg,
       {},
       "publicAssets:https://rsg-web07.rsg.example|/Web/SlotGame5"},
      {"Thor display",
       kRsgGameUrl,
       kRsgGameUrl,
       true,
       [this](const std::string& n) { return thorReading(n); },
       verifyRsg,
       {},
       "rooms:PowerOfThor|hud1|https://rsg-web07.rsg.example"},
      {"room scan",
       "https://slot-three.example/",
       "https://slot-three.example/rooms",
       false,
       [this](const std::string& n) { return roomScanReport(n); },
       {},
       {},
       "rooms:sl2602|scan1|-"},
      {"slot companion", kAtgFrame, kAtgFrame, true, readonly(), {}, {}, "companion:accepted|golden-seth|reader1"},
      {"an unknown channel goes to no store",
       kAtgFrame,
       kAtgFrame,
       true,
       [this](const std::string& nonce) {
         // A valid companion packet under an unknown channel name: only the channel decides the
         // store.
         auto body = companionPacket(nonce);
         body["channel"] = "jix:other";
         return body;
       },
       {},
       {},
       ""},
      {"a body that is no object goes to no store",
       kAtgFrame,
       kAtgFrame,
       true,
       [](const std::string&) {
         // Valid JSON that is no object carries no channel at all.
         return Value::array({1, 2});
       },
       {},
       {},
       ""},
      {"a machine-switch event goes to no store",
       kAtgFrame,
       kAtgFrame,
       true,
       [](const std::string&) {
         // This channel is named, yet the intake passes it to no store.
         return Value{{"channel", "jix:confirmed-room-switch"}};
       },
       {},
       {},
       ""},
      {"a port of 443 spelled out is the default port",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly(),
       {},
       [](ScriptMessage& m, WebViewId) { m.frame.securityOrigin.port = 443; },
       "companion:accepted|golden-seth|reader1"},
  };
  // Each row expects exactly one entry, so a message that reached two stores fails as surely as
  // one that reached none.
  for (const auto& row : rows) {
    const auto got = run(row);
    const auto expected = row.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.expected};
    EXPECT_EQ(got, expected) << row.name;
  }
}

// Each row fails one gate of the session or of its store; an empty `receives` shows that no store
// took it and that the companion ledger logged no refusal.
TEST_F(ReaderIntakeTest, RefusesMessagesThatFailAGateWithoutTellingAnyone) {
  const Delivery rows[] = {
      {"workspace not ready", kAtgFrame, kAtgFrame, true, readonly(),
       [](BrowserSession&, BrowserSessionTestAccess&, WebViewId) {}, [](ScriptMessage&, WebViewId) {}, ""},
      {"another handler name",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly(),
       {},
       [](ScriptMessage& m, WebViewId) { m.name = "jixreader"; },
       ""},
      {"the portal while a game window is in front",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly(),
       {},
       [](ScriptMessage& m, WebViewId portal) {
         // Both the sender's view and the frame's view name the portal; the portal is rejected
         // while a game window is in front.
         m.webView = portal;
         m.frame.frame.view = portal;
       },
       ""},
      {"a web view the session never made",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly(),
       {},
       [](ScriptMessage& m, WebViewId) { m.webView = WebViewId{999}; },
       ""},
      {"a web view without a nonce",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly(),
       [](BrowserSession&, BrowserSessionTestAccess& access, WebViewId game) { access.readerNonces().erase(game); },
       {},
       ""},
      {"plain http", kAtgFrame, "http://atg-game.example/egames/seth/?gn=golden-seth", true, readonly(), {}, {}, ""},
      {"https on port 8443",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly(),
       {},
       [](ScriptMessage& m, WebViewId) { m.frame.securityOrigin.port = 8443; },
       ""},
      {"a body over the size limit",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly(),
       {},
       [](ScriptMessage& m, WebViewId) {
         // The padding alone is as long as the limit, so with the channel wrapper the body is
         // longer than `kMaxBodyBytes`.
         m.body = "{\"channel\":\"" + std::string(ScriptMessage::kMaxBodyBytes, 'x') + "\"}";
       },
       ""},
      {"a body that is not JSON",
       kAtgFrame,
       kAtgFrame,
       true,
       readonly(),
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
         // An RSG frame, verified, posting on the companion channel; the companion ledger takes
         // only ATG game frames.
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
         // The asset report names its game in "gameLabel"; a report that names it in "game" is
         // refused.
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
         // A verification recorded for the right origin but under another game does not count for
         // PowerOfThor.
         access.verifiedRsgOrigins()[game] = kRsgOrigin + "|PowerOfThor2";
       },
       {},
       ""},
      {"ATG symbols without an owner", kAtgFrame, kAtgFrame, true, symbols("golden-seth", "v1.1.5_8"), {}, {}, ""},
      {"ATG symbols with an upper-case owner",
       kAtgFrame,
       kAtgFrame,
       true,
       symbols("golden-seth", "v1.1.5_8", "Abc123"),
       {},
       {},
       ""},
      {"RSG symbols from a sub-frame",
       kRsgGameUrl,
       kRsgGameUrl,
       false,
       symbols("PowerOfThor", "4.0.3"),
       verifyRsg,
       {},
       ""},
      {"symbols of another version",
       kRsgGameUrl,
       kRsgGameUrl,
       true,
       symbols("PowerOfThor", "4.0.4"),
       verifyRsg,
       {},
       ""},
  };
  // All but the first row go through `run`, which makes the session ready first.
  for (const auto& row : rows) {
    // The first row stands for a profile that was never prepared.
    if (std::string_view(row.name) == "workspace not ready") {
      // No `makeReady`: the profile key is left unset and the workspace is never prepared, while
      // the window and its nonce are set up as in every other row.
      makeSession();
      const auto game = openGameWindow(row.page);
      const std::string nonce = nonceOf(game);
      platform::CapturingLogSink log;
      const platform::ScopedLogSink scoped(log);
      deliver(message(frame(game, 4, true, row.frameUrl), row.body(nonce)));
      EXPECT_TRUE(receives(session(), log).empty()) << row.name;
      continue;
    }
    EXPECT_TRUE(run(row).empty()) << row.name;
  }
}

// A sub-frame may post baccarat presence, but one that claims to be an H5 reader is dropped.
TEST_F(ReaderIntakeTest, OnlyAnH5FlagThatIsTrueDropsASubFrameMessage) {
  const auto withH5 = [this](Value h5) {
    return [this, h5](const std::string& nonce) {
      auto body = BaccaratEvents{clock_, nonce}.message("presence", "DG");
      body["h5"] = h5;
      return body;
    };
  };
  // False is let through like a missing flag, and the DG reader is taken from the sub-frame.
  EXPECT_EQ(run({"h5 false", kT9Root, kDgFrame, false, withH5(false), {}, {}, ""}),
            std::vector<std::string>{"baccarat:present|https://dg.example|reader-1"});
  // Not a Boolean: the session lets it through, and the store's own decoding refuses it.
  EXPECT_TRUE(run({"h5 as text", kT9Root, kDgFrame, false, withH5("true"), {}, {}, ""}).empty());
}

// A report from an unverified source is dropped, not kept back, so it must be posted again once
// the verification is recorded.
TEST_F(ReaderIntakeTest, AnUnverifiedRsgSourceIsDroppedUntilItsKeyIsRecorded) {
  const auto body = [this](const std::string& n) { return rsgReport(n); };
  EXPECT_TRUE(run({"unverified", kRsgGameUrl, kRsgGameUrl, true, body, {}, {}, ""}).empty());
  // `run` activated the game window last, so the active view is that window.
  const auto game = *session().activeWebView();
  verifyRsg(session(), access(), game);
  // The same report, posted again from the same frame with the view's current nonce.
  deliver(message(frame(game, 4, true, kRsgGameUrl), body(nonceOf(game))));
  EXPECT_EQ(session().rsgRounds().activeGame(), "PowerOfThor");
  EXPECT_TRUE(session().rsgRounds().lastUpdated());
}

// The session keeps the frame and nonce of the room scout's source and the game it detected, and
// hands the strategy store a context built from the reading.
TEST_F(ReaderIntakeTest, AcceptedMessagesRememberTheirFrameNonceAndGame) {
  makeReady();
  const auto game = openGameWindow(kRsgGameUrl);
  verifyRsg(session(), access(), game);
  const std::string nonce = nonceOf(game);
  const auto rsgFrame = frame(game, 4, true, kRsgGameUrl);

  auto reading = thorReading(nonce);
  // A page clock 500 ms ahead of ours: the context takes this checkedAt as its time, which is why
  // the fake clock's 1'700'000'000'000 comes back as ...500.
  reading["checkedAt"] = clock_.nowMs() + 500;
  deliver(message(rsgFrame, reading));
  EXPECT_EQ(access().roomFrame(), rsgFrame);
  EXPECT_EQ(access().roomNonce(), nonce);
  EXPECT_EQ(session().detectedGame(), "PowerOfThor");
  const auto& synced = session().strategies().latest();
  ASSERT_TRUE(synced);
  // The room scout reports PowerOfThor, which the strategy store knows as thor1.
  EXPECT_EQ(synced->game, strategy::JixStrategyGame::thor1);
  EXPECT_EQ(synced->receivedAt, 1'700'000'000'500);
  // The plan reads the game display through the room scout: connected, with the shown stake.
  EXPECT_TRUE(synced->connected);
  EXPECT_EQ(synced->stake, 1.0);

  // The asset report is checked now, not 500 ms ahead, and the context still carries the Thor
  // reading's time afterwards.
  deliver(message(rsgFrame, publicAssetReport(nonce)));
  EXPECT_EQ(access().publicAssetFrame(), rsgFrame);
  ASSERT_TRUE(session().strategies().latest());
  EXPECT_EQ(session().strategies().latest()->receivedAt, 1'700'000'000'500);
}

// Each offset lies 1 ms inside six seconds on either side of the fake clock.
TEST_F(ReaderIntakeTest, AnAcceptedRoundReportTimesTheStrategyContextByItsCheckedAt) {
  // Every store checks a reader's checkedAt itself and takes only a time within seconds of ours;
  // the running plan is then timed by the page's clock, not by ours. Rows in rising order, since
  // the ledger refuses a report older than the last.
  const std::int64_t offsets[] = {-5'999, 0, 5'999};
  makeReady();
  const auto game = openGameWindow(kRsgGameUrl);
  verifyRsg(session(), access(), game);
  const std::string nonce = nonceOf(game);
  const auto rsgFrame = frame(game, 4, true, kRsgGameUrl);
  // Without the Thor reading the room scout names no game, and the round reports would have no
  // strategy game to go with.
  deliver(message(rsgFrame, thorReading(nonce)));  // the room scout now shows the Thor game
  for (const auto offset : offsets) {
    // Clearing the context before each report means `latest` can only have come from this report.
    session().strategies().gameDidClose();  // forgets the last context
    auto body = rsgReport(nonce);
    body["checkedAt"] = clock_.nowMs() + offset;
    deliver(message(rsgFrame, body));
    ASSERT_TRUE(session().strategies().latest()) << offset;
    // The context time is the report's checkedAt, offset included, not the time the report
    // arrived.
    EXPECT_EQ(session().strategies().latest()->receivedAt, clock_.nowMs() + offset) << offset;
  }
}

// A DG reader is detected as a game and its frame is kept, yet DG baccarat gives the strategy
// store no context.
TEST_F(ReaderIntakeTest, OnlyStrategyGamesFeedTheRunningPlan) {
  makeReady();
  const auto game = openGameWindow(kT9Root);
  deliver(message(frame(game, 4, false, kDgFrame), baccaratEvents(game).message("presence", "DG")));
  EXPECT_EQ(session().detectedGame(), "DG-Baccarat");
  EXPECT_EQ(access().baccaratFrame(), frame(game, 4, false, kDgFrame));
  EXPECT_FALSE(session().strategies().latest());
}

// A "leaving" message clears the detected game only if no visible T9 game is left either.
TEST_F(ReaderIntakeTest, ALeavingTableClearsTheGameOnlyWhenNoBaccaratReaderIsLeft) {
  makeReady();
  const auto game = openGameWindow(kT9Root);
  const auto dg = frame(game, 4, false, kDgFrame);
  const auto events = baccaratEvents(game);
  deliver(message(dg, events.message("presence", "DG")));
  ASSERT_EQ(session().detectedGame(), "DG-Baccarat");

  // The T9 client reports its game as shown, straight to the store: the session's game stays DG.
  auto& store = session().baccarat();
  // Handed straight to the store, this report goes past the session, so the session's detected
  // game is not moved to T9.
  ASSERT_TRUE(store.receiveVisibleIdentity(events.visibleGame(true), kT9Origin, kT9Root, nonceOf(game)));
  deliver(message(dg, events.message("leaving", "DG")));
  EXPECT_FALSE(store.isPresent());
  EXPECT_EQ(session().detectedGame(), "DG-Baccarat");
  // The live reader's frame is forgotten on leaving even while the detected game stays.
  EXPECT_FALSE(access().baccaratFrame());

  // Now the T9 game is no longer shown, so after the next leaving no baccarat reader remains.
  ASSERT_TRUE(store.receiveVisibleIdentity(events.visibleGame(false), kT9Origin, kT9Root, nonceOf(game)));
  deliver(message(dg, events.message("presence", "DG")));
  // A running plan is what lets the closed game page show in the strategy result.
  startObservingSeth(session());
  deliver(message(dg, events.message("leaving", "DG")));
  EXPECT_FALSE(store.recognized());
  EXPECT_FALSE(session().detectedGame());
  EXPECT_EQ(session().strategies().result().headline, kGamePageClosed);
}

// The message is refused for its nonce; the test checks that the refusal logs a reason while the
// frame id and nonce from the body appear in no log line.
TEST_F(ReaderIntakeTest, ARefusedBaccaratMessageLeavesItsReasonButNothingOfItsBody) {
  platform::CapturingLogSink sink;
  platform::ScopedLogSink scope(sink);
  makeReady();
  const auto game = openGameWindow(kT9Root);
  auto body = baccaratEvents(game).message("presence", "DG");
  // A frame id and nonce that must not leak into the log.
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
  // The expected line is the channel, "refused:" and the reason.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "jix:mobile-baccarat refused: wrong-nonce"), lines.end());
}

// A report six seconds ahead of our clock is refused as clock skew, and its owner frame id is not
// recorded.
TEST_F(ReaderIntakeTest, ARefusedSymbolPacketLeavesItsReasonAndNoOwner) {
  platform::CapturingLogSink sink;
  platform::ScopedLogSink scope(sink);
  makeReady();
  const auto game = openGameWindow(kAtgFrame);
  auto body = symbolPacket(nonceOf(game), "golden-seth", "v1.1.5_8", "abc123");
  // Exactly 6'000 ms ahead is outside the allowed window, while 5'999 is inside it in the
  // round-report test above.
  body["checkedAt"] = clock_.nowMs() + 6'000;
  deliver(message(frame(game, 4, true, kAtgFrame), body));
  EXPECT_FALSE(session().slotSymbols().current("golden-seth"));
  EXPECT_FALSE(access().slotSymbolOwner());

  std::vector<std::string> lines;
  for (const auto& record : sink.records()) {
    lines.push_back(record.message);
    EXPECT_EQ(record.message.find(nonceOf(game)), std::string::npos) << record.message;
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), "jix:slot-symbols refused: clock-skew"), lines.end());
}

// A visible T9 game followed by its own report that the game is no longer shown clears the frame,
// the detected game and the plan's input.
TEST_F(ReaderIntakeTest, AVisibleGameThatIsNoLongerShownForgetsItsFrame) {
  makeReady();
  const auto game = openGameWindow(kT9Root);
  // Frame 1 is the main frame of the T9 root page, the only place a visible-game report is taken
  // from.
  const auto main = frame(game, 1, true, kT9Root);
  deliver(message(main, baccaratEvents(game).visibleGame(true)));
  EXPECT_EQ(access().baccaratVisibleFrame(), main);
  EXPECT_EQ(session().detectedGame(), "T9-Baccarat");
  startObservingSeth(session());

  deliver(message(main, baccaratEvents(game).visibleGame(false)));
  EXPECT_FALSE(session().baccarat().visibleIdentity());
  EXPECT_FALSE(access().baccaratVisibleFrame());
  EXPECT_FALSE(session().detectedGame());
  EXPECT_EQ(session().strategies().result().headline, kGamePageClosed);
}

// A companion packet moves the slot command target to its frame only when that frame is the ATG
// game page of the game the packet reports.
TEST_F(ReaderIntakeTest, TheCompanionsGameFrameBecomesTheSlotCommandTarget) {
  makeReady();
  const auto game = openGameWindow(kAtgFrame);
  // Owner and symbol snapshot are set beforehand so the test can see both cleared once the slot
  // reader shows up in another frame.
  access().slotSymbolOwner() = "owner0";
  ASSERT_TRUE(session().slotSymbols().receive(symbolPacket(nonceOf(game), "golden-seth", "v1.1.5_8"),
                                              "https://atg-game.example", platform::Url::parse(kAtgFrame),
                                              nonceOf(game), std::nullopt, std::nullopt));

  // The ledger takes the reader "owner1" from any frame of the ATG site, but only the game page of
  // the game it reports is the target of slot commands.
  const auto other = frame(game, 3, false, "https://atg-game.example/egames/seth/index.html?gn=egyptian-mythology");
  deliver(message(other, companionPacket(nonceOf(game), "owner1")));
  EXPECT_EQ(session().companion().sourceFrame(), "owner1");
  EXPECT_FALSE(access().slotNavigationFrame());
  // The slot reader moved to another frame: the symbol reader of the old one is let go.
  EXPECT_FALSE(access().slotSymbolOwner());
  EXPECT_FALSE(session().slotSymbols().current("golden-seth"));

  // Half a second later, so the second packet's checkedAt is later than the first's.
  clock_.advanceMs(500);
  const auto atg = frame(game, 4, false, kAtgFrame);
  deliver(message(atg, companionPacket(nonceOf(game), "owner1")));
  // This frame is the "golden-seth" game page, so it becomes the target, under the packet's frame
  // id.
  EXPECT_EQ(access().slotNavigationFrame(), atg);
  EXPECT_EQ(access().slotNavigationFrameID(), "owner1");
  EXPECT_EQ(session().detectedGame(), "golden-seth");
}

// An ATG board names its reader owner and the room it shows; the session pairs the board with the
// room the companion ledger verified, and only a change of that room makes a board alert as a room
// entry.
TEST_F(ReaderIntakeTest, AnAtgBoardRecordsItsOwnerAndTheRoomTheCompanionVerified) {
  makeReady();
  symbols::JixSymbolSettings rule;
  rule.enabled = true;
  rule.conditions = {{"eye", 3}};
  // Enables an alert on three eyes for "golden-seth", so that a board matching it can alert.
  ASSERT_TRUE(session().slotSymbols().set(rule, "golden-seth", std::nullopt));
  const auto game = openGameWindow(kAtgFrame);
  const std::string nonce = nonceOf(game);
  // The companion ledger follows the reader "abc123", which shows machine `room`.
  const auto companionReads = [&](const std::string& room) {
    auto reading = companionPacket(nonce, "abc123");
    reading["current"]["room"] = room;
    deliver(message(frame(game, 4, false, kAtgFrame), reading));
  };
  companionReads("1234");
  ASSERT_TRUE(session().companion().connected());
  // Cleared so the test can see the board set the detected game again.
  access().setDetectedGame(std::nullopt);
  session().strategies().gameDidClose();  // forgets the last context
  // A board already on screen (not new) with three eyes, in the room the companion reads.
  const auto board = [&](const std::string& id, const std::string& room) {
    auto body = symbolPacket(nonce, "golden-seth", "v1.1.5_8", "abc123", "board", "ready");
    std::vector<int> cells(30, 2);
    // The first three cells show symbol 1, the rest symbol 2, which the comment above calls three
    // eyes.
    cells[0] = cells[1] = cells[2] = 1;
    body["board"] = {{"id", id}, {"at", clock_.nowMs()}, {"cells", cells}, {"isNew", false}, {"room", room}};
    return body;
  };

  deliver(message(frame(game, 4, false, kAtgFrame), board("b1", "1234")));
  EXPECT_EQ(access().slotSymbolOwner(), "abc123");
  EXPECT_EQ(session().detectedGame(), "golden-seth");
  EXPECT_TRUE(session().slotSymbols().alerts("golden-seth").empty());  // the first verified room is no entry
  // The board feeds no strategy context, because no plan was started here.
  EXPECT_FALSE(session().strategies().latest());

  // The companion verified a move to another machine: its first board alerts as a room entry.
  clock_.advanceMs(100);
  // The companion ledger now reads machine 1235, and the next board reports the same room.
  companionReads("1235");
  deliver(message(frame(game, 4, false, kAtgFrame), board("b2", "1235")));
  const auto alerts = session().slotSymbols().alerts("golden-seth");
  ASSERT_EQ(alerts.size(), 1U);
  EXPECT_EQ(alerts[0].detail, "進房盤面 · 眼睛 3/3");
}

// A T9 table page in frame 6 of the game window, whose reader is connected and which has a table
// move approved for it, so a table message can count as the read-back of that move.
class TableSwitchReadBackTest : public ReaderIntakeTest {
 protected:
  // A game window whose T9 table page holds the connected reader "reader1", showing table 9, and
  // a move to table 9 approved for the reader `approvedFrameID`, 200 ms ago.
  void connectAndApprove(BrowserSessionFeatures features, const std::string& approvedFrameID = "reader1") {
    makeSession(features);
    makeReady();
    game_ = openGameWindow(kT9Table);
    const auto events = baccaratEvents(game_);
    // Presence, then a heartbeat showing table 9, make the store connect the reader "reader1".
    deliver(message(table(), events.message("presence")));
    deliver(message(table(), events.heartbeat(9)));
    ASSERT_TRUE(session().baccarat().connected());
    ASSERT_EQ(session().baccarat().qaSourceFrame(), "reader1");
    // The approval is bound to the view, its nonce, the store's session id and the given reader
    // frame id.
    beginTableSwitch(game_, approvedFrameID);
    clock_.advanceMs(200);
  }

  [[nodiscard]] platform::web::FrameInfo table() const { return frame(game_, 6, false, kT9Table); }

  // What the reader reports once the page shows `activeTableId`.
  ScriptMessage readBack(Value activeTableId) {
    // A table message for table 9; only its "activeTableId" differs between the tests.
    auto body = baccaratEvents(game_).tableEvent(9, "1002", 101);
    body["activeTableId"] = std::move(activeTableId);
    return message(table(), body);
  }

  // True once the store has seen the page show the move's target table.
  [[nodiscard]] bool observed() { return session().baccarat().qaSwitch().earlyObservation(); }

  WebViewId game_;
};

TEST_F(TableSwitchReadBackTest, ATableMessageOfTheApprovedReaderIsTheReadBackOfATableSwitch) {
  connectAndApprove({.t9Video = false, .t9Legacy = true});
  // The store refuses a table number with a fraction, so nothing is observed.
  deliver(readBack(9.5));  // no whole table number: the store refuses it already
  EXPECT_FALSE(observed());
  deliver(readBack(9));
  EXPECT_TRUE(observed());
}

// The store takes the message, but the approval names reader2, so it is not counted as the
// read-back.
TEST_F(TableSwitchReadBackTest, AReadBackOfAnotherReaderThanTheApprovedOneIsNoneEvenWhenTheStoreTakesIt) {
  connectAndApprove({.t9Video = false, .t9Legacy = true}, "reader2");
  deliver(readBack(9));
  EXPECT_TRUE(session().baccarat().qaTableEventAt(9));
  EXPECT_FALSE(observed());
}

// Default features leave `t9Legacy` unset; the store still takes the table message, but no
// observation is made.
TEST_F(TableSwitchReadBackTest, AReadBackNeedsTheLegacyFeature) {
  connectAndApprove({});
  deliver(readBack(9));
  EXPECT_TRUE(session().baccarat().qaTableEventAt(9));
  EXPECT_FALSE(observed());
}

// A machine switch whose outcome is uncertain is completed by a fresh ready reading of the target
// machine, but only from the view that owns slot navigation.
TEST_F(ReaderIntakeTest, AFreshReadingOfTheSwitchingGameReachesTheMachineSwitch) {
  makeReady();
  const auto game = openGameWindow(kAtgFrame);
  const auto atg = frame(game, 4, false, kAtgFrame);
  // A free game running on machine 77, the reader not saying whether auto-spin is on.
  const std::int64_t started = clock_.nowMs();
  const auto reading = [&] {
    auto body = companionPacket(nonceOf(game), "owner1", "running");
    body["current"]["freeActive"] = true;
    body["current"]["freeRemaining"] = 3;
    // The reader leaves out whether auto-spin is on, which the expected context below reflects.
    body["current"].erase("autoActive");
    body["pending"] = {{"cost", 1.0},          {"freeAwarded", 0}, {"displayWin", 0.0},
                       {"needsReview", false}, {"room", "77"},     {"startedAt", started}};
    return body;
  };

  // A switch to machine 77 whose outcome is not known yet.
  auto& roomSwitch = session().roomSwitch();
  const radar::JixRoomSwitchApproval toSeventySeven = RoomSwitches::approval(clock_.nowMs(), "77");
  // Waits for a fresh reading of machine 77, resumes, then the transport fails, which leaves the
  // outcome unknown.
  ASSERT_TRUE(roomSwitch.awaitFresh(toSeventySeven, RoomSwitches::readyContext(kProfileKey, clock_.nowMs(), "12"),
                                    clock_.nowMs()));
  ASSERT_TRUE(roomSwitch.resume(RoomSwitches::readyContext(kProfileKey, clock_.nowMs(), "12"), clock_.nowMs()));
  roomSwitch.transportFailed(toSeventySeven.id);

  // A ready reading of the target machine from a web view that does not own the switch proves nothing…
  deliver(message(atg, companionPacket(nonceOf(game), "owner1")));
  // The reading is of machine 77 and ready, but it came from a view that does not own slot
  // navigation.
  EXPECT_EQ(roomSwitch.phase(), radar::JixRoomSwitchStore::Phase::uncertain);

  // …from the owner it is the read-back that completes the switch.
  access().slotNavigationOwner() = game;
  // A later reading than the one already taken.
  clock_.advanceMs(500);
  deliver(message(atg, companionPacket(nonceOf(game), "owner1")));
  EXPECT_EQ(roomSwitch.phase(), radar::JixRoomSwitchStore::Phase::completed);
  // The store's detail text once the machine number was read back.
  EXPECT_EQ(roomSwitch.detail(), "已讀回遊戲機台號碼，換機完成。");

  // The switch reads the game's state from the companion's reading as it is.
  clock_.advanceMs(500);
  const auto checkedAt = clock_.nowMs();
  // The running free game, read after the switch completed, gives the switch's context its state.
  deliver(message(atg, reading()));
  EXPECT_EQ(access().roomSwitchContext(),
            (radar::JixRoomSwitchContext{kProfileKey, "golden-seth", "v1.1.5_8", "77", "running", checkedAt, true, true,
                                         "idle", std::nullopt}));
}

// The first packet anchors the plan; a spin settled after it in the next packet becomes the plan's
// one round.
TEST_F(ReaderIntakeTest, AnAcceptedCompanionPacketGivesTheRunningPlanItsRecords) {
  makeReady();
  const auto game = openGameWindow(kAtgFrame);
  const auto atg = frame(game, 4, false, kAtgFrame);
  ASSERT_TRUE(session().strategies().start(strategy::JixStrategyGame::seth2, strategy::JixStrategyKind::observe30, {}));
  deliver(message(atg, companionPacket(nonceOf(game))));  // the plan is anchored on machine 77

  // A spin played after the anchor settles in the next packet.
  slots::ReaderRecord spin;
  spin.game = "golden-seth";
  spin.version = "v1.1.5_8";
  spin.room = "77";
  spin.spinId = std::string(24, 'a');
  // 10'000 - 100 + 250 gives 10'150 after the spin, and 250 - 100 a net of 150, which the result
  // reports as 150 net cents.
  spin.before = 10'000;
  spin.cost = 100;
  spin.payout = 250;
  spin.after = spin.before - spin.cost + spin.payout;
  spin.net = spin.payout - spin.cost;
  // Started 200 ms and settled 800 ms after the anchor packet; the next packet is checked 1'000 ms
  // after it, past both.
  spin.startedAt = clock_.nowMs() + 200;
  spin.settledAt = clock_.nowMs() + 800;
  clock_.advanceMs(1'000);
  auto body = companionPacket(nonceOf(game));
  body["records"].push_back(spin.toJson());
  deliver(message(atg, body));

  ASSERT_EQ(session().companion().records().size(), 1U);
  const auto& synced = session().strategies().latest();
  ASSERT_TRUE(synced);
  ASSERT_EQ(synced->rounds.size(), 1U);
  // A round id joins the game, the machine and the spin id.
  EXPECT_EQ(synced->rounds[0].id, "golden-seth:77:" + spin.spinId);
  EXPECT_EQ(synced->rounds[0].payout, 250);
  const auto& result = session().strategies().result();
  EXPECT_EQ(result.phase, strategy::JixStrategyResult::Phase::watching);
  EXPECT_EQ(result.rounds, 1);
  EXPECT_EQ(result.netCents, 150);
}

// The session notifies listeners once for an accepted message and not at all for one it refuses.
TEST_F(ReaderIntakeTest, AnAcceptedMessageNotifiesOnceAndARefusedOneNotAtAll) {
  makeReady();
  const auto game = openGameWindow(kAtgFrame);
  int notices = 0;
  auto connection = session().changed.connect([&] { ++notices; });
  auto refused = message(frame(game, 4, true, kAtgFrame), companionPacket(nonceOf(game)));
  // An http origin fails the session's scheme gate before any store sees the message.
  refused.frame.securityOrigin.scheme = "http";
  deliver(refused);
  EXPECT_EQ(notices, 0);
  deliver(message(frame(game, 4, true, kAtgFrame), companionPacket(nonceOf(game))));
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(session().detectedGame(), "golden-seth");
}

// Matches need the ATG host on the default port with no user name, a path below "/egames/",
// exactly one "gn" item naming the given game, and a game the ATG catalogue knows.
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
    // Only the URL and the game vary; the view, frame id and sub-frame flag are the same in every
    // row.
    EXPECT_EQ(session().matchesSlotFrame(frame(WebViewId{1}, 2, false, row.url), row.game), row.expected) << row.name;
  }
}

// A page posting in a loop ------------------------------------------------------------------------

class ReaderFloodTest : public ReaderIntakeTest {
 protected:
  // One ready session and ATG game window serve the whole flood test; the log sink stays installed
  // until the fixture is torn down.
  void SetUp() override {
    makeReady();
    game_ = openGameWindow(kAtgFrame);
    // The ledger signals only acceptances; its refusals are counted from its log lines.
    accepted_ = session().companion().changed.connect([this] { ++acceptedCount_; });
    scoped_.emplace(log_);
  }

  // The messages that reached the companion ledger: those it took and those it refused.
  std::size_t companionReceipts() const {
    const auto records = log_.records();
    // A message counts as received whether the ledger accepted or refused it, so a body dropped
    // before the ledger counts for neither.
    return acceptedCount_ + static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [](const auto& r) {
             return r.category == "companion-intake";
           }));
  }

  // A companion message of exactly `bytes` bytes of JSON; the ledger refuses one that large.
  static ScriptMessage sized(const platform::web::FrameInfo& from, std::size_t bytes) {
    // The body ends in `""}`; padding inserted two bytes before its end lands between the quotes
    // of "pad".
    auto m = message(from, {{"channel", "jix:mobile-readonly"}, {"pad", ""}});
    // Fills the body up to exactly `bytes`; for example, a 40-byte body asked to be 100 bytes gets
    // 60 'p's.
    m.body.insert(m.body.size() - 2, bytes - m.body.size(), 'p');
    return m;
  }

  WebViewId game_;
  std::size_t acceptedCount_ = 0;
  platform::Connection accepted_;
  platform::CapturingLogSink log_;
  std::optional<platform::ScopedLogSink> scoped_;
};

TEST_F(ReaderFloodTest, BodyOverTheLargestChannelCapIsRefusedUnparsedOneAtTheCapIsHandedOn) {
  const auto from = frame(game_, 4, true, kAtgFrame);
  // One byte over the cap is dropped unparsed, so the ledger neither accepts it nor logs a
  // refusal.
  deliver(sized(from, ScriptMessage::kMaxBodyBytes + 1));
  EXPECT_EQ(companionReceipts(), 0U);
  // At the cap the body is handed on, and the ledger's refusal is the one receipt.
  deliver(sized(from, ScriptMessage::kMaxBodyBytes));
  EXPECT_EQ(companionReceipts(), 1U);
}

TEST_F(ReaderFloodTest, FrameOverItsBudgetIsDroppedAndTheDropsAreCountedWithoutTheirBodies) {
  platform::CapturingLogSink sink;
  platform::ScopedLogSink scoped(sink);
  const auto flooding = frame(game_, 4, true, kAtgFrame);
  auto body = companionPacket(nonceOf(game_));
  body["secret"] = "s3cr3t-body";
  auto secret = message(flooding, body);
  // All 80 posts come from frame 4 within the same second of the fake clock.
  for (int index = 0; index < 80; ++index) deliver(secret);
  const auto budget = platform::web::FrameMessageBudget::kReaderLimits.messagesPerSecond;
  EXPECT_EQ(companionReceipts(), budget);
  // Another frame of the same page keeps its own budget.
  deliver(message(frame(game_, 5, false, kAtgFrame), companionPacket(nonceOf(game_))));
  EXPECT_EQ(companionReceipts(), budget + 1);

  // A second later the frame is heard again, and the drops are counted in one debug line.
  clock_.advanceMs(1'000);
  deliver(secret);
  EXPECT_EQ(companionReceipts(), budget + 2);
  const auto records = sink.records();
  // The sink caught only the summary of the drops: accepted packets logged nothing, and the
  // dropped ones were logged in no line of their own.
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records.front().level, platform::LogLevel::debug);
  // With 80 posts and 30 dropped, the reader budget works out to 50 messages per second.
  EXPECT_NE(records.front().message.find("dropped 30 messages of frame 4"), std::string::npos)
      << records.front().message;
  EXPECT_EQ(records.front().message.find("s3cr3t"), std::string::npos);
}

}  // namespace
}  // namespace jix::test
