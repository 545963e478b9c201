// The built-in T9 page scripts in the real engine, run exactly as the drivers run them, against
// loopback pages that imitate the game clients' own objects: the stage client's room element with
// its view model and multi-table panel, and the legacy client's AppMain, SendTool, handler, reload
// controller and video player. Each page records what the scripts operate, so every row can show
// that no bet was placed and no table was switched twice.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "baccarat/store/jix_t9_legacy_qa_recovery_script.hpp"
#include "baccarat/store/jix_t9_legacy_qa_script.hpp"
#include "baccarat/store/jix_t9_legacy_qa_video_script.hpp"
#include "baccarat/store/jix_t9_stage_script.hpp"
#include "e2e/engine_test_worlds.hpp"
#include "platform/build_config.hpp"
#include "platform/json.hpp"
#include "platform/resources.hpp"
#include "support/gtk/engine_test_harness.hpp"
#include "support/site_fixtures.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;
using platform::json::Value;

// A well-formed nonce of 48 lowercase hex characters. The legacy pages take it from kNonceQuery as
// the nonce their page object answers to, and every argument builder uses it by default.
const std::string kNonce = "0123456789abcdef0123456789abcdef0123456789abcdef";
// Also 48 hex characters, so it passes any shape check but names no handler on the page; the
// recovery row that uses it is answered "handler", not refused as malformed.
const std::string kOtherNonce = "fedcba9876543210fedcba9876543210fedcba9876543210";
// Every switch command carries this one request ID. The "same request twice" rows depend on this:
// the second call repeats the ID and is answered as a duplicate, or blocked, even though its
// expiry is rebuilt.
const std::string kRequestID = "0f0e0d0c-0b0a-4908-8706-050403020100";
// Serves two purposes: the host in the stage page's URL, and the host the stage script's source is
// built for. The two must agree for the script to run on that page.
constexpr const char* kStageHost = "127.0.0.1";
constexpr const char* kLegacyHost = "localhost";
// The legacy navigator, recovery and video rows all load this path with kNonceQuery. The shell
// test loads a sibling page whose frame holds the client.
constexpr const char* kLegacyPath = "/VideoBaccarat/index.html";

// The imitation pages (t9/stage.html, t9/legacy-controls.html, t9/legacy-shell.html): the legacy
// client takes the reader nonce its page object answers to from its query.
const std::string kNonceQuery = "?nonce=" + kNonce;

// The scripts' templates as the source tree has them.
platform::Resources shippedResources() { return platform::Resources(build::kSourceResourcesDirectory); }

// Wall-clock milliseconds since the epoch. Each row's arguments are rebuilt from it just before
// each call, so an expiry is relative to the call. With the default of 8'000, a command built at
// 1'000'000 expires at 1'008'000.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One call of a script on a fresh page load.
struct PageCase {
  // Passed to SCOPED_TRACE, so a failing expectation names its row.
  const char* name;
  // run appends "; true" to it, so a setup whose last statement yields nothing still evaluates to
  // a value.
  std::string setup;  // run in the page before the calls
  // Called once per call with a fresh time. Repeated calls therefore differ only in their times,
  // never in IDs or nonces.
  std::function<Value(std::int64_t now)> arguments;
  // Compared with the answer's "state" field.
  std::string state;
  // Compared with the answer's "reason" field. A field that is missing reads as "", so an empty
  // value here asserts that the answer has no reason.
  std::string reason;        // "" when the answer carries none
  std::string diagnostic{};  // checked when not empty
  std::string effect{};      // a page expression that must hold afterwards; checked when not empty
  // Only the last call's answer is checked and kept in answers_; the earlier answers are dropped.
  int calls = 1;             // the same call this many times; the last answer is checked
  bool hidden = false;       // the window is hidden, so the page is not visible
};

// Asks to move from table 5 to table 9 in round "123". Rows vary the nonce and the expiry. For
// example, 20'000 ms ahead is answered "invalid", 1'000 ms runs out while the panel stays shut,
// and 9'000 ms leaves time to open the panel and search for a tile.
Value switchCommand(std::int64_t now, std::string nonce = kNonce, std::int64_t aheadMs = 8'000) {
  return Value{{"command",
                {{"requestID", kRequestID},
                 {"nonce", std::move(nonce)},
                 {"current", 5},
                 {"target", 9},
                 {"round", "123"},
                 {"expiresAt", now + aheadMs}}}};
}

// The defaults describe an outage first seen 40 s ago, with reloads not allowed and an expiry 8 s
// ahead. An observation 25'000 ms ago is answered "outage-age". An aheadMs of -1 makes the request
// already expired when it is built.
Value recovery(std::int64_t now, bool allowReload = false, std::int64_t observedAgoMs = 40'000,
               std::string nonce = kNonce, std::int64_t aheadMs = 8'000) {
  return Value{{"nonce", std::move(nonce)},         {"current", 5},
               {"allowReload", allowReload},        {"expiresAt", now + aheadMs},
               {"observedAt", now - observedAgoMs}, {"desktopFix", true}};
}

// The video script's request, with an expiry 5 s ahead. An aheadMs of -1 is answered "context",
// the same reason a hidden page gets.
Value video(std::int64_t now, std::int64_t aheadMs = 5'000) {
  return Value{{"nonce", kNonce}, {"current", 5}, {"expiresAt", now + aheadMs}};
}

// A recovery that finds the connection down.
const std::string kDisconnected = "fixture.handler.IsConnected = false;";
// ...and the game closed.
const std::string kClosed = kDisconnected + " fixture.handler.IsCorGameOpened = false;";

// Starts one engine with one shown view. Every row and test reloads that view, so nothing the
// scripts install carries over from one load to the next.
class T9PageScriptsTest : public EngineTestHarness {
 protected:
  void SetUp() override {
    // The stage page is routed at "/" and the legacy pages at their paths; the host comes from the
    // URL each test loads.
    ASSERT_NO_FATAL_FAILURE(startEngine({{"/", sitePage("t9/stage.html")},
                                         {kLegacyPath, sitePage("t9/legacy-controls.html")},
                                         {"/VideoBaccarat/shell.html", sitePage("t9/legacy-shell.html")}},
                                        kEngineTestWorlds));
    // The view sits in a real window, which lets setVisible hide the page by hiding that window.
    view_ = showWebView();
  }

  // Loads `url` afresh and waits for its fixture.
  void load(const std::string& url) {
    // The counter makes each load's URL unique. Without it, the readiness check could pass on the
    // previous page before the new one replaced it.
    const std::string load = std::to_string(++loads_);
    // Adds the counter with "?" or "&" depending on the URL. A legacy URL already carries
    // "?nonce=…", so the first legacy load becomes "…&load=1".
    port_->loadUrl(view_, url + (url.find('?') == std::string::npos ? "?" : "&") + "load=" + load);
    // Both checks are needed: the load parameter proves this is the new page, and fixture.ready
    // proves its imitation objects are in place.
    const std::string ready = "new URLSearchParams(location.search).get('load') === '" + load +
                              "' && !!window.fixture && window.fixture.ready === true";
    ASSERT_TRUE(runUntil([&] { return evaluate(main(), ready) == web::ScriptResult::value("true"); }))
        << "the fixture page never became ready: " << url;
  }

  void setVisible(bool visible) {
    // The page learns about this only through document.visibilityState, so the next line waits
    // until the page reports the change.
    gtk_widget_set_visible(window_, visible ? TRUE : FALSE);
    const std::string expected = visible ? "\"visible\"" : "\"hidden\"";
    // Compares the raw JSON result, which is why the expected states carry their quotes.
    ASSERT_TRUE(runUntil([&] { return evaluate(main(), "document.visibilityState").json == expected; },
                         std::chrono::seconds(10)))
        << "the page did not become " << expected;
  }

  web::FrameTarget main() const { return web::FrameTarget::mainFrame(view_); }

  // The "!!" turns any truthy value into true. An expression that throws does not produce that
  // value, so it counts as not holding.
  bool holds(const std::string& expression) {
    return evaluate(main(), "!!(" + expression + ")") == web::ScriptResult::value("true");
  }

  // Runs every row on its own page load and checks its answer, its effect and `invariant`.
  void run(const std::vector<PageCase>& cases, const std::string& url, const std::string& program,
           const std::string& invariant) {
    // Each row gets a fresh page load. The only thing shared between rows is answers_.
    for (const auto& row : cases) {
      SCOPED_TRACE(row.name);
      ASSERT_NO_FATAL_FAILURE(load(url));
      // The page is hidden before setup and before the calls, so the script sees a hidden page
      // from its first call.
      if (row.hidden) {
        ASSERT_NO_FATAL_FAILURE(setVisible(false));
      }
      if (!row.setup.empty()) {
        ASSERT_TRUE(evaluate(main(), row.setup + "; true").succeeded) << row.setup;
      }
      web::ScriptResult result;
      // The repeated calls run back to back on the same page. This lets the second call see
      // whatever the first one recorded.
      for (int i = 0; i < row.calls; ++i) {
        result = call(main(), program, row.arguments(nowMs()).dump());
      }
      // A script that throws fails here. The "uncertain" rows expect a normal answer even though
      // the client objects throw.
      ASSERT_TRUE(result.succeeded) << result.error;
      // The answer must be a JSON object; an absent field reads as "".
      const auto answer = Value::parse(result.json);
      ASSERT_TRUE(answer.is_object()) << result.json;
      EXPECT_EQ(answer.value("state", ""), row.state) << result.json;
      EXPECT_EQ(answer.value("reason", ""), row.reason) << result.json;
      if (!row.diagnostic.empty()) {
        EXPECT_EQ(answer.value("diagnostic", ""), row.diagnostic) << result.json;
      }
      if (!row.effect.empty()) {
        EXPECT_TRUE(holds(row.effect)) << row.effect;
      }
      // The shared invariant is checked on every row, including blocked ones.
      EXPECT_TRUE(holds(invariant)) << invariant;
      // The recovery test reads these answers after run returns to check the reload traces.
      answers_.push_back(answer);
      if (row.hidden) {
        // Makes the window visible again so the next row starts from a visible page.
        ASSERT_NO_FATAL_FAILURE(setVisible(true));
      }
    }
  }

  web::WebViewId view_;
  int loads_ = 0;
  std::vector<Value> answers_;
};

TEST_F(T9PageScriptsTest, StageNavigatorOperatesOnlyTheClientsOwnPanelAndAnswersEveryState) {
  const auto command = [](std::int64_t now) { return switchCommand(now); };
  // One opening of the multi-table panel, for rows that get as far as searching the panel.
  const std::string opened = "fixture.log.panelOpens === 1";
  // Neither the panel nor any room was touched.
  const std::string untouched = "fixture.log.panelOpens === 0 && fixture.log.goRooms.length === 0";
  const std::vector<PageCase> cases{
      {"sent", "", command, "sent", "", "",
       "fixture.log.goRooms.length === 1 && fixture.log.goRooms[0] === 9 && fixture.log.panelCloses === 0"},
      {"a bet panel of zero amounts written with decimals is empty",
       "fixture.game.nowPlaceBetData = {banker: [{Amount: 0, amountMoney: '0.00'}], player: [], tie: []}", command,
       "sent", "", "", "fixture.log.goRooms.length === 1"},
      {"installation refused for a malformed nonce", "",
       [](std::int64_t now) { return switchCommand(now, "NOT-A-NONCE"); }, "blocked", "", "", untouched},
      {"the same request twice", "", command, "blocked", "duplicate", "", "fixture.log.goRooms.length === 1", 2},
      {"expiry too far ahead", "", [](std::int64_t now) { return switchCommand(now, kNonce, 20'000); }, "blocked",
       "invalid", "", untouched},
      {"another table shown", "fixture.game.gameList = [{tableId: 7, gameType: 80001}]", command, "blocked",
       "current-changed", "", untouched},
      {"a chip on the bet panel",
       "fixture.game.nowPlaceBetData = {banker: [{Amount: 0, amountMoney: '5'}], player: [], tie: []}", command,
       "blocked", "busy", "", untouched},
      {"automatic betting", "fixture.game.autoBetDataList.IsRunning_Follow = true", command, "blocked", "busy", "",
       untouched},
      {"target table closed", "fixture.ws.tableList[1].gameStatus = 105", command, "blocked", "target-changed", "",
       untouched},
      {"panel already open", "fixture.game.isOpenMultiTableWindow = true", command, "blocked", "panel-open", "",
       untouched + " && fixture.log.panelCloses === 0"},
      {"no panel button", "document.querySelector('.chip__left--multiview').remove()", command, "blocked",
       "unsupported", "", untouched},
      {"target tile not switchable", "fixture.tiles = [{table: 9, switchable: false, icon: true}]", command, "blocked",
       "unsupported", "", opened + " && fixture.log.panelCloses === 1 && fixture.log.goRooms.length === 0"},
      {"panel never opens before the expiry", "fixture.panelOpens = false",
       [](std::int64_t now) { return switchCommand(now, kNonce, 1'000); }, "blocked", "expired", "",
       opened + " && fixture.log.panelCloses === 0 && fixture.log.goRooms.length === 0"},
      {"target tile never appears", "fixture.tiles = [{table: 12, switchable: true, icon: true}]",
       [](std::int64_t now) { return switchCommand(now, kNonce, 9'000); }, "blocked", "not-visible", "",
       opened + " && fixture.log.panelCloses === 1 && fixture.log.goRooms.length === 0"},
      {"the client throws", "Object.defineProperty(fixture.game, 'totalMoney', {get() { throw new Error('broken'); }})",
       command, "uncertain", "", "", untouched},
  };
  // The program is the built script followed by its call line; call passes each row's arguments to
  // it. Whatever a row expects, no bet may be logged and at most one room switch may happen.
  run(cases, std::string("https://") + kStageHost + "/",
      baccarat::JixT9StageScript::source(shippedResources(), kStageHost) +
          std::string(baccarat::JixT9StageScript::kCallLine),
      "fixture.log.bets === 0 && fixture.log.goRooms.length <= 1");
}

// No bet: the legacy client is only ever sent one JoinTable, and nothing else.
const std::string kLegacyInvariant =
    "fixture.log.sends.length <= 1 && fixture.log.sends.every((s) => s[0] === 'JoinTable') && "
    "fixture.log.reconnects.length + fixture.log.reloads.length <= 1";

// Here the blocked rows carry no reason, so the expected reason is "" for each of them.
TEST_F(T9PageScriptsTest, LegacyNavigatorSendsTheClientsOwnJoinTableOnce) {
  const auto command = [](std::int64_t now) { return switchCommand(now); };
  // No message of any kind reached SendTool.
  const std::string nothingSent = "fixture.log.sends.length === 0";
  const std::vector<PageCase> cases{
      {"sent", "", command, "sent", "", "",
       "JSON.stringify(fixture.log.sends) === JSON.stringify([['JoinTable', 3, 9, -1]])"},
      {"the same request twice", "", command, "blocked", "", "", "fixture.log.sends.length === 1", 2},
      {"another client version", "window.AppMain.CLIENT_VERSION = '3.10392914'", command, "blocked", "", "",
       nothingSent},
      {"a draft chip on another table", "fixture.rows[9].RoomTempBetData = {GetTableTotalBetMoney: () => 50}", command,
       "blocked", "", "", nothingSent},
      {"a pending receipt", "fixture.receipts[5] = 'R1'", command, "blocked", "", "", nothingSent},
      {"another table visible", "fixture.visibleTable = 9", command, "blocked", "", "", nothingSent},
      {"the client throws", "window.SendTool.SendData = () => { throw new Error('socket'); }", command, "uncertain", "",
       "", nothingSent},
  };
  // The same nonce appears in the page's query and in the command, so the script can find the page
  // object it answers to.
  run(cases, std::string("https://") + kLegacyHost + kLegacyPath + kNonceQuery,
      baccarat::JixT9LegacyQAScript::source(shippedResources(), kLegacyHost) +
          std::string(baccarat::JixT9LegacyQAScript::kCallLine),
      kLegacyInvariant);
}

TEST_F(T9PageScriptsTest, RecoveryAsksTheClientToReconnectOrReloadAndAnswersEveryReason) {
  // Without allowReload, a closed game can only wait ("closed-wait").
  const auto reconnect = [](std::int64_t now) { return recovery(now); };
  const auto reload = [](std::int64_t now) { return recovery(now, true); };
  const std::string nothing = "fixture.log.reconnects.length === 0 && fixture.log.reloads.length === 0";
  // The client's own reconnect was asked for once, with that label.
  const std::string reconnected = "JSON.stringify(fixture.log.reconnects) === '[\"JIX reconnect\"]'";
  // The reload controller was asked once, with the same label and false.
  const std::string reloaded = "JSON.stringify(fixture.log.reloads) === '[[\"JIX reconnect\",false]]'";
  // Only the "started" rows and those that expect a reconnect or reload attempt show an effect;
  // every other row must leave both logs empty.
  const std::vector<PageCase> cases{
      {"expired", kDisconnected, [](std::int64_t now) { return recovery(now, false, 40'000, kNonce, -1); }, "blocked",
       "expired", "", nothing},
      {"another client version", kDisconnected + " window.AppMain.CLIENT_VERSION = '3.0'", reconnect, "blocked",
       "version", "", nothing},
      {"page hidden", kDisconnected, reconnect, "blocked", "not-visible", "", nothing, 1, true},
      {"no handler for the nonce", kDisconnected,
       [](std::int64_t now) { return recovery(now, false, 40'000, kOtherNonce); }, "blocked", "handler", "", nothing},
      {"connection state unknown", "fixture.handler.IsConnected = 1", reconnect, "blocked", "connection-unknown", "",
       nothing},
      {"recent traffic", "fixture.handler.LastMessageGap = 11", reconnect, "blocked", "still-connected", "", nothing},
      {"open state unknown", kDisconnected + " fixture.handler.IsCorGameOpened = null", reconnect, "blocked",
       "game-not-open", "unknown-open", nothing},
      {"closed without reload", kClosed, reconnect, "blocked", "closed-wait", "", nothing},
      {"closed too recently", kClosed, [](std::int64_t now) { return recovery(now, true, 25'000); }, "blocked",
       "game-not-open", "outage-age", nothing},
      {"reconnect state unknown", kDisconnected + " fixture.handler.IsReconnectingNow = 'no'", reconnect, "blocked",
       "game-state", "", nothing},
      {"already reconnecting", kDisconnected + " fixture.handler.IsReconnectingNow = true", reconnect, "blocked",
       "reconnecting", "", nothing},
      {"reload in flight", kClosed + " window.RecoveryReload.IsReloadInFlight = true", reload, "blocked",
       "reload-unavailable", "", nothing},
      {"on the room screen", kDisconnected + " fixture.handler.AppData.IsOnRoomUI = {GetValue: () => true}", reconnect,
       "blocked", "game-state", "room-ui", nothing},
      {"one table only", kDisconnected + " fixture.tables.Keys = [5]", reconnect, "blocked", "tables", "tables-shape",
       nothing},
      {"a pending receipt", kDisconnected + " fixture.receipts[9] = 'R2'", reconnect, "blocked", "pending", "",
       nothing},
      {"chips on a table", kDisconnected + " fixture.rows[9].EventSelfBetData = {GetTableTotalBetMoney: () => 20}",
       reconnect, "blocked", "chips", "", nothing},
      {"reconnect", kDisconnected, reconnect, "started", "reconnect", "", reconnected},
      {"reconnect refused by the client", kDisconnected + " fixture.reconnectAnswer = () => false", reconnect,
       "blocked", "reconnect", "", reconnected},
      {"a second attempt within thirty seconds", kDisconnected, reconnect, "blocked", "throttled", "", reconnected, 2},
      {"closed game reload", kClosed, reload, "started", "reload", "", reloaded},
      {"reconnecting client reload", kDisconnected + " fixture.handler.IsReconnectingNow = true", reload, "started",
       "reload", "", reloaded},
      // One outage: the same observation time in both calls.
      {"the same closed outage twice", kClosed,
       [observedAt = nowMs() - 40'000](std::int64_t now) { return recovery(now, true, now - observedAt); }, "blocked",
       "game-not-open", "duplicate", reloaded, 2},
      {"closed with the reader's idle proof", kClosed + " fixture.tables = undefined; fixture.idleProof = true", reload,
       "started", "reload", "idle-proof", reloaded},
      {"closed without the reader's idle proof",
       kClosed + " fixture.tables = undefined; fixture.idleReason = 'no-chips'", reload, "blocked", "game-not-open",
       "idle-no-chips", nothing},
      {"the client throws",
       kDisconnected + " fixture.handler.RequestRecoveryReconnect = () => { throw new Error('socket'); }", reconnect,
       "uncertain", "", "", nothing},
  };
  // Recovery may never send a table message. Combined with kLegacyInvariant, this allows at most
  // one reconnect or reload.
  run(cases, std::string("https://") + kLegacyHost + kLegacyPath + kNonceQuery,
      baccarat::JixT9LegacyQARecoveryScript::source(shippedResources(), kLegacyHost) +
          std::string(baccarat::JixT9LegacyQARecoveryScript::kCallLine),
      kLegacyInvariant + " && fixture.log.sends.length === 0");

  // A reload reports how the client is set up, in fixed words only.
  const Value trace{{"platform", "desktop"}, {"state", "baccarat"}, {"data", "same"},
                    {"frame", "top"},        {"unload", "absent"},  {"reload", "absent"}};
  // Three rows end in a reload: the closed game, the reconnecting client, and the closed game with
  // the idle proof. The duplicate row keeps only its second, blocked answer.
  std::size_t reloads = 0;
  for (const auto& answer : answers_) {
    // Only answers whose reason is "reload" carry a trace to check.
    if (answer.value("reason", "") != "reload") continue;
    ++reloads;
    // A top-level desktop page reports the same fixed trace every time.
    EXPECT_EQ(answer.value("trace", Value()), trace) << answer.dump();
  }
  EXPECT_EQ(reloads, 3U);
}

// "started" is expected only when the picture is seen to advance after the touch. A touch whose
// picture never moves is answered "video-unverified".
TEST_F(T9PageScriptsTest, VideoRestartTouchesTheClientsPlayerAndWaitsForThePictureToMove) {
  const auto restart = [](std::int64_t now) { return video(now); };
  // The player was neither touched nor clicked.
  const std::string untouched = "fixture.log.touches.length === 0 && fixture.log.clicks === 0";
  const std::vector<PageCase> cases{
      {"video advancing", "fixture.touchPlay = fixture.playVideo", restart, "started", "video-advancing", "",
       "fixture.log.touches.length === 1 && fixture.log.touches[0] === 'TouchPlay' && fixture.log.clicks === 1"},
      {"player already open", "window.IngameVideoPlayer.Instance.IsClicked = true", restart, "already", "already-open",
       "", untouched},
      {"expired", "", [](std::int64_t now) { return video(now, -1); }, "blocked", "context", "", untouched},
      {"page hidden", "", restart, "blocked", "context", "", untouched, 1, true},
      {"client reconnecting", "fixture.handler.IsReconnectingNow = true", restart, "blocked", "game-state", "",
       untouched},
      {"no player", "delete window.IngameVideoPlayer", restart, "blocked", "video-unavailable", "",
       "fixture.log.touches.length === 0"},
      {"picture never moves", "", restart, "blocked", "video-unverified", "",
       "fixture.log.touches.length === 1 && fixture.log.clicks === 0"},
      {"the player throws", "window.IngameVideoPlayer.Instance.CallJsFunction = () => { throw new Error('decoder'); }",
       restart, "uncertain", "video-error", "", "fixture.log.clicks === 0"},
  };
  // The video script may touch the player but send nothing.
  run(cases, std::string("https://") + kLegacyHost + kLegacyPath + kNonceQuery,
      baccarat::JixT9LegacyQAVideoScript::source(shippedResources(), kLegacyHost) +
          std::string(baccarat::JixT9LegacyQAVideoScript::kCallLine),
      kLegacyInvariant + " && fixture.log.sends.length === 0");
}

// The desktop shell forgets a table only in an unload callback that a reload of the client's frame
// never runs; the recovery does it for the shell when the reload really happens, and only then.
TEST_F(T9PageScriptsTest, ReloadOfAFramedDesktopClientClearsItsTableFromTheShellOnlyWhenStillSafe) {
  // outcome is the reported cleanup outcome. removed is the JSON text expected for the shell's
  // window.removed.
  struct Case {
    const char* name;
    std::string shellSetup;
    std::string outcome;
    std::string removed;
  };
  // With another table also entered in the shell, the cleanup is skipped and nothing is removed.
  const std::vector<Case> cases{
      {"cleared", "", "cleared", "[5]"},
      {"another table entered too", "window.entered = [5, 9]", "skipped", "[]"},
  };
  // The client's own reload controller: it marks the reload and then reloads the frame.
  const std::string reloading =
      kClosed +
      " fixture.reloadAnswer = () => { window.RecoveryReload.IsReloadInFlight = true;"
      " window.RecoveryReload.NavigationStarted = true; setTimeout(() => location.reload(), 0);"
      " return true; };";
  // The recovery script is called directly in the client's frame, not through run.
  const std::string program = baccarat::JixT9LegacyQARecoveryScript::source(shippedResources(), kLegacyHost) +
                              std::string(baccarat::JixT9LegacyQARecoveryScript::kCallLine);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Cleared so that messageFrom and the later scans see only messages from this row's shell.
    messages_.clear();
    // No load counter is used. Readiness comes from the framed client's message, which can only be
    // this load's because messages_ was emptied.
    port_->loadUrl(view_, std::string("https://") + kLegacyHost + "/VideoBaccarat/shell.html" + kNonceQuery);
    ASSERT_TRUE(runUntil([&] { return messageFrom("legacy-fixture") != nullptr; }));
    const auto client = web::FrameTarget::of(messageFrom("legacy-fixture")->frame.frame);
    // Proves that the client runs in a child frame, which is the setup this test is about.
    ASSERT_NE(messageFrom("legacy-fixture")->body.find("\"framed\":true"), std::string::npos);
    if (!row.shellSetup.empty()) {
      // Shell setup runs in the top frame, where the shell keeps its entered tables.
      ASSERT_TRUE(evaluate(main(), row.shellSetup + "; true").succeeded);
    }
    // Installs the client's reload answer. The reload runs on a zero timeout, so the call below
    // still returns its answer before the frame goes away.
    ASSERT_TRUE(evaluate(client, reloading + " true").succeeded);

    // A closed game with reloads allowed, observed 40 s ago, matching the "closed game reload"
    // row.
    const auto result = call(client, program, recovery(nowMs(), true).dump());
    ASSERT_TRUE(result.succeeded) << result.error;
    const auto answer = Value::parse(result.json);
    EXPECT_EQ(answer.value("state", ""), "started") << result.json;
    EXPECT_EQ(answer.value("reason", ""), "reload") << result.json;
    EXPECT_EQ(answer["trace"].value("frame", ""), "child") << result.json;
    EXPECT_EQ(answer["trace"].value("platform", ""), "desktop") << result.json;

    // Finds the cleanup report among the posted messages, or returns null while none has arrived.
    const auto report = [&]() -> const web::ScriptMessage* {
      for (const auto& message : messages_) {
        if (message.body.find("jix:t9-reload-cleanup") != std::string::npos) return &message;
      }
      return nullptr;
    };
    // The report comes only after the reload has happened, so the wait can be long.
    ASSERT_TRUE(runUntil([&] { return report() != nullptr; }, std::chrono::seconds(10)));
    const auto body = Value::parse(report()->body);
    // The whole body is compared, so the report may carry nothing beyond channel, nonce and
    // outcome.
    EXPECT_EQ(body, (Value{{"channel", "jix:t9-reload-cleanup"}, {"nonce", kNonce}, {"outcome", row.outcome}}));
    // Table 5 is removed from the shell only in the "cleared" row.
    EXPECT_EQ(evaluate(main(), "JSON.stringify(window.removed)"), web::ScriptResult::value(Value(row.removed).dump()));
    // The reloaded client announces itself as the first one did. Heard here, its message cannot
    // be taken for the client of the next row's shell.
    const auto clients = [&] {
      // One announcement before the reload and one after it add up to two.
      return std::count_if(messages_.begin(), messages_.end(), [](const web::ScriptMessage& message) {
        return message.body.find("\"from\":\"legacy-fixture\"") != std::string::npos;
      });
    };
    ASSERT_TRUE(runUntil([&] { return clients() == 2; }, std::chrono::seconds(10))) << "the client did not reload";
  }
}

}  // namespace
}  // namespace jix::test
