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
#include "platform/json.hpp"
#include "support/gtk/engine_test_harness.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;
using platform::json::Value;

const std::string kNonce = "0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kOtherNonce = "fedcba9876543210fedcba9876543210fedcba9876543210";
const std::string kRequestID = "0f0e0d0c-0b0a-4908-8706-050403020100";
constexpr const char* kStageHost = "127.0.0.1";
constexpr const char* kLegacyHost = "localhost";
constexpr const char* kLegacyPath = "/VideoBaccarat/index.html";

// The stage client: the room element carries its view model as `__vue__`; the multi-table panel
// opens a moment after its button is clicked and then shows the tiles the test chose.
constexpr const char* kStagePage = R"HTML(<!doctype html><html><head><title>stage</title></head><body>
<main class="game__room game-view">
  <button class="chip__left--multiview">multi</button>
  <section class="game__multiTable" hidden><button class="game__multiTable--close">close</button></section>
</main>
<script>
(function () {
  'use strict';
  const log = {panelOpens: 0, panelCloses: 0, goRooms: [], bets: 0};
  const root = document.querySelector('main');
  const panel = root.querySelector('.game__multiTable');
  const ws = {nowGameList: {tableId: 5, gameType: 80001}, tableList: [
    {tableId: 5, gameType: 80001, roundId: 900, gameStatus: 1},
    {tableId: 9, gameType: 80001, roundId: 123, gameStatus: 1},
    {tableId: 12, gameType: 80001, roundId: 77, gameStatus: 1}]};
  const game = {$store: {state: {ws: ws}}, gameList: [{tableId: 5, gameType: 80001}], isAuto: false, stopAuto: true,
    totalMoney: 0, betData: [], submitIndex: 0, isCheckOrderNumber: false, orderCheckData: [], remakeChipData: [],
    newPlaceBetData: {}, nowPlaceBetData: {banker: [], player: [], tie: []},
    autoBetDataList: {IsRunning_Auto: false, IsRunning_Follow: false, IsRunning_Multi: false},
    isOpenMultiTableWindow: false};
  root.__vue__ = game;
  const fixture = {log: log, game: game, ws: ws, panelOpens: true, tiles: [{table: 9, switchable: true, icon: true}]};
  window.fixture = fixture;
  function showTiles() {
    for (const wanted of fixture.tiles) {
      const tile = document.createElement('div');
      tile.className = 'game';
      tile.setAttribute('data-table-id', String(wanted.table));
      tile.setAttribute('data-game-type', '80001');
      tile.__vue__ = {isInGameRoomSwitchable: wanted.switchable};
      if (wanted.icon) {
        const icon = document.createElement('span');
        icon.className = 'game__header--goroom';
        icon.addEventListener('click', () => log.goRooms.push(wanted.table));
        tile.appendChild(icon);
      }
      panel.appendChild(tile);
    }
  }
  root.querySelector('.chip__left--multiview').addEventListener('click', () => {
    log.panelOpens += 1;
    if (!fixture.panelOpens) return;
    setTimeout(() => { game.isOpenMultiTableWindow = true; panel.hidden = false; showTiles(); }, 150);
  });
  panel.querySelector('.game__multiTable--close').addEventListener('click', () => {
    log.panelCloses += 1;
    game.isOpenMultiTableWindow = false;
    panel.hidden = true;
    for (const tile of panel.querySelectorAll('.game')) tile.remove();
  });
  // The chips of the page: a click on any of them would be a bet.
  document.addEventListener('click', (event) => { if (event.target.closest('.chip')) log.bets += 1; }, true);
  fixture.ready = true;
})();
</script></body></html>)HTML";

// The legacy client of version 3.10392915 with two idle tables, 5 (shown) and 9, and the T9
// reader's page object that hands the scripts the client's handler for the reader's nonce.
constexpr const char* kLegacyPageTemplate = R"HTML(<!doctype html><html><head><title>legacy</title></head><body>
<video id="live" width="640" height="360" muted></video>
<script>
(function () {
  'use strict';
  const NONCE = '@NONCE@';
  const log = {sends: [], reconnects: [], reloads: [], touches: [], clicks: 0};
  const value = (v) => ({GetValue: () => v});
  const idle = () => ({GetTableTotalBetMoney: () => 0});
  function table(id, round) {
    const row = {TableID: id, IsBChainTable: false, IsLive2ndTable: false, BindRoomID: -1, RoundID: value(round),
      CurState: value(101)};
    for (const name of ['GeneralSelfBetData', 'EventSelfBetData', 'RoomSelfBetData', 'GeneralTempBetData',
      'EventTempBetData', 'RoomTempBetData']) row[name] = idle();
    return row;
  }
  const rows = {5: table(5, '900'), 9: table(9, '123')};
  const receipts = {};
  const fixture = {log: log, rows: rows, receipts: receipts, tables: {Keys: [5, 9], GetValueByKey: (key) => rows[key]},
    visibleTable: 5, idleProof: false, idleReason: 'no-state', reconnectAnswer: () => true, reloadAnswer: () => true,
    touchPlay: () => {}};
  const appData = {CurGameType: 3, CurTableID: 5, IsOnRoomUI: value(false),
    GetBetSN: (id) => (Object.prototype.hasOwnProperty.call(receipts, id) ? receipts[id] : null),
    GetGameData: (name) => (name === 'Baccarat' && fixture.tables ? {Tables: fixture.tables} : null)};
  fixture.handler = {IsConnected: true, IsInTable: true, AppData: appData, IsReconnectingNow: false, LastMessageGap: 20,
    IsCorGameOpened: true,
    RequestRecoveryReconnect(reason) { log.reconnects.push(reason); return fixture.reconnectAnswer(); }};
  window.fixture = fixture;
  window.AppMain = {CLIENT_VERSION: '3.10392915'};
  window.GameType = {Baccarat: 3, Lobby: 1};
  window.AutoBetModule = {Ins: {IsRunning: false}};
  window.AppConfig = {IsMobilePlatform: false};
  window.SendTool = {
    SendData(...args) { log.sends.push(args); },
    Ins: {NotifyListTargetsDic: {GetValueByKey: (key) => (key === 'ReloadToCurState' ?
      {Callers: [{ReloadToCurState() {}, StateHelper: {CurGameState: 3}, AppData: appData}]} : undefined)}},
  };
  window.RecoveryReload = {IsReloadInFlight: false, NavigationStarted: false,
    Request(reason, flag) { log.reloads.push([reason, flag]); return fixture.reloadAnswer(); }};
  window.IngameVideoPlayer = {Instance: {IsClicked: false,
    CallJsFunction(name) { log.touches.push(name); fixture.touchPlay(); return Promise.resolve(); },
    OnClickEvent() { log.clicks += 1; }}};
  // Lets the video element play as a decoder would show it to scripts: running, with a picture,
  // its time moving with the clock.
  fixture.playVideo = () => {
    const video = document.getElementById('live');
    const start = performance.now();
    Object.defineProperty(video, 'paused', {get: () => false});
    Object.defineProperty(video, 'readyState', {get: () => 4});
    Object.defineProperty(video, 'videoWidth', {get: () => 640});
    Object.defineProperty(video, 'currentTime', {get: () => (performance.now() - start) / 1000});
  };
  window.__gameCompanionT9ObserverV1 = {
    qaHandler: (nonce) => (nonce === NONCE ? fixture.handler : null),
    qaVisibleTable: (nonce, handler) => (nonce === NONCE && handler === fixture.handler ? fixture.visibleTable : null),
    qaIdleProof: () => fixture.idleProof,
    qaIdleReason: () => fixture.idleReason,
  };
  fixture.ready = true;
  // Tells the test which frame the client runs in.
  window.webkit.messageHandlers.jixReader.postMessage({from: 'legacy-fixture', framed: window.top !== window,
    load: location.search});
})();
</script></body></html>)HTML";

// The client's desktop shell: it keeps the list of entered tables and shows the client in a frame.
constexpr const char* kShellPage = R"HTML(<!doctype html><html><head><title>shell</title></head><body>
<script>
window.entered = [5];
window.removed = [];
window.GetGameWindowCount = () => 1;
window.GetEnteredTableIDList = () => window.entered.slice();
window.RemoveTableID = (id) => { window.removed.push(id); window.entered = window.entered.filter((x) => x !== id); };
</script>
<iframe id="game" src="/VideoBaccarat/index.html?framed=1" width="760" height="500"></iframe>
</body></html>)HTML";

std::string legacyPage() {
  std::string page = kLegacyPageTemplate;
  page.replace(page.find("@NONCE@"), 7, kNonce);
  return page;
}

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One call of a script on a fresh page load.
struct PageCase {
  const char* name;
  std::string setup;  // run in the page before the calls
  std::function<Value(std::int64_t now)> arguments;
  std::string state;
  std::string reason;        // "" when the answer carries none
  std::string diagnostic{};  // checked when not empty
  std::string effect{};      // a page expression that must hold afterwards; checked when not empty
  int calls = 1;             // the same call this many times; the last answer is checked
  bool hidden = false;       // the window is hidden, so the page is not visible
};

Value switchCommand(std::int64_t now, std::string nonce = kNonce, std::int64_t aheadMs = 8'000) {
  return Value{{"command",
                {{"requestID", kRequestID},
                 {"nonce", std::move(nonce)},
                 {"current", 5},
                 {"target", 9},
                 {"round", "123"},
                 {"expiresAt", now + aheadMs}}}};
}

Value recovery(std::int64_t now, bool allowReload = false, std::int64_t observedAgoMs = 40'000,
               std::string nonce = kNonce, std::int64_t aheadMs = 8'000) {
  return Value{{"nonce", std::move(nonce)},         {"current", 5},
               {"allowReload", allowReload},        {"expiresAt", now + aheadMs},
               {"observedAt", now - observedAgoMs}, {"desktopFix", true}};
}

Value video(std::int64_t now, std::int64_t aheadMs = 5'000) {
  return Value{{"nonce", kNonce}, {"current", 5}, {"expiresAt", now + aheadMs}};
}

// A recovery that finds the connection down.
const std::string kDisconnected = "fixture.handler.IsConnected = false;";
// ...and the game closed.
const std::string kClosed = kDisconnected + " fixture.handler.IsCorGameOpened = false;";

class T9PageScriptsTest : public EngineTestHarness {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(
        startEngine({{"/", kStagePage}, {kLegacyPath, legacyPage()}, {"/VideoBaccarat/shell.html", kShellPage}},
                    kEngineTestWorlds));
    view_ = showWebView();
  }

  // Loads `url` afresh and waits for its fixture.
  void load(const std::string& url) {
    const std::string query = "?load=" + std::to_string(++loads_);
    port_->loadUrl(view_, url + query);
    const std::string ready =
        "location.search === '" + query + "' && !!window.fixture && window.fixture.ready === true";
    ASSERT_TRUE(runUntil([&] { return evaluate(main(), ready) == web::ScriptResult::value("true"); }))
        << "the fixture page never became ready: " << url;
  }

  void setVisible(bool visible) {
    gtk_widget_set_visible(window_, visible ? TRUE : FALSE);
    const std::string expected = visible ? "\"visible\"" : "\"hidden\"";
    ASSERT_TRUE(runUntil([&] { return evaluate(main(), "document.visibilityState").json == expected; },
                         std::chrono::seconds(10)))
        << "the page did not become " << expected;
  }

  web::FrameTarget main() const { return web::FrameTarget::mainFrame(view_); }

  bool holds(const std::string& expression) {
    return evaluate(main(), "!!(" + expression + ")") == web::ScriptResult::value("true");
  }

  // Runs every row on its own page load and checks its answer, its effect and `invariant`.
  void run(const std::vector<PageCase>& cases, const std::string& url, const std::string& program,
           const std::string& invariant) {
    for (const auto& row : cases) {
      SCOPED_TRACE(row.name);
      ASSERT_NO_FATAL_FAILURE(load(url));
      if (row.hidden) {
        ASSERT_NO_FATAL_FAILURE(setVisible(false));
      }
      if (!row.setup.empty()) {
        ASSERT_TRUE(evaluate(main(), row.setup + "; true").succeeded) << row.setup;
      }
      web::ScriptResult result;
      for (int i = 0; i < row.calls; ++i) {
        result = call(main(), program, row.arguments(nowMs()).dump());
      }
      ASSERT_TRUE(result.succeeded) << result.error;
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
      EXPECT_TRUE(holds(invariant)) << invariant;
      answers_.push_back(answer);
      if (row.hidden) {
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
  const std::string opened = "fixture.log.panelOpens === 1";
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
  run(cases, std::string("https://") + kStageHost + "/",
      baccarat::JixT9StageScript::source(kStageHost) + std::string(baccarat::JixT9StageScript::kCallLine),
      "fixture.log.bets === 0 && fixture.log.goRooms.length <= 1");
}

// No bet: the legacy client is only ever sent one JoinTable, and nothing else.
const std::string kLegacyInvariant =
    "fixture.log.sends.length <= 1 && fixture.log.sends.every((s) => s[0] === 'JoinTable') && "
    "fixture.log.reconnects.length + fixture.log.reloads.length <= 1";

TEST_F(T9PageScriptsTest, LegacyNavigatorSendsTheClientsOwnJoinTableOnce) {
  const auto command = [](std::int64_t now) { return switchCommand(now); };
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
  run(cases, std::string("https://") + kLegacyHost + kLegacyPath,
      baccarat::JixT9LegacyQAScript::source(kLegacyHost) + std::string(baccarat::JixT9LegacyQAScript::kCallLine),
      kLegacyInvariant);
}

TEST_F(T9PageScriptsTest, RecoveryAsksTheClientToReconnectOrReloadAndAnswersEveryReason) {
  const auto reconnect = [](std::int64_t now) { return recovery(now); };
  const auto reload = [](std::int64_t now) { return recovery(now, true); };
  const std::string nothing = "fixture.log.reconnects.length === 0 && fixture.log.reloads.length === 0";
  const std::string reconnected = "JSON.stringify(fixture.log.reconnects) === '[\"JIX reconnect\"]'";
  const std::string reloaded = "JSON.stringify(fixture.log.reloads) === '[[\"JIX reconnect\",false]]'";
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
  run(cases, std::string("https://") + kLegacyHost + kLegacyPath,
      baccarat::JixT9LegacyQARecoveryScript::source(kLegacyHost) +
          std::string(baccarat::JixT9LegacyQARecoveryScript::kCallLine),
      kLegacyInvariant + " && fixture.log.sends.length === 0");

  // A reload reports how the client is set up, in fixed words only.
  const Value trace{{"platform", "desktop"}, {"state", "baccarat"}, {"data", "same"},
                    {"frame", "top"},        {"unload", "absent"},  {"reload", "absent"}};
  std::size_t reloads = 0;
  for (const auto& answer : answers_) {
    if (answer.value("reason", "") != "reload") continue;
    ++reloads;
    EXPECT_EQ(answer.value("trace", Value()), trace) << answer.dump();
  }
  EXPECT_EQ(reloads, 3U);
}

TEST_F(T9PageScriptsTest, VideoRestartTouchesTheClientsPlayerAndWaitsForThePictureToMove) {
  const auto restart = [](std::int64_t now) { return video(now); };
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
  run(cases, std::string("https://") + kLegacyHost + kLegacyPath,
      baccarat::JixT9LegacyQAVideoScript::source(kLegacyHost) +
          std::string(baccarat::JixT9LegacyQAVideoScript::kCallLine),
      kLegacyInvariant + " && fixture.log.sends.length === 0");
}

// The desktop shell forgets a table only in an unload callback that a reload of the client's frame
// never runs; the recovery does it for the shell when the reload really happens, and only then.
TEST_F(T9PageScriptsTest, ReloadOfAFramedDesktopClientClearsItsTableFromTheShellOnlyWhenStillSafe) {
  struct Case {
    const char* name;
    std::string shellSetup;
    std::string outcome;
    std::string removed;
  };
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
  const std::string program = baccarat::JixT9LegacyQARecoveryScript::source(kLegacyHost) +
                              std::string(baccarat::JixT9LegacyQARecoveryScript::kCallLine);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    messages_.clear();
    port_->loadUrl(view_, std::string("https://") + kLegacyHost + "/VideoBaccarat/shell.html");
    ASSERT_TRUE(runUntil([&] { return messageFrom("legacy-fixture") != nullptr; }));
    const auto client = web::FrameTarget::of(messageFrom("legacy-fixture")->frame.frame);
    ASSERT_NE(messageFrom("legacy-fixture")->body.find("\"framed\":true"), std::string::npos);
    if (!row.shellSetup.empty()) {
      ASSERT_TRUE(evaluate(main(), row.shellSetup + "; true").succeeded);
    }
    ASSERT_TRUE(evaluate(client, reloading + " true").succeeded);

    const auto result = call(client, program, recovery(nowMs(), true).dump());
    ASSERT_TRUE(result.succeeded) << result.error;
    const auto answer = Value::parse(result.json);
    EXPECT_EQ(answer.value("state", ""), "started") << result.json;
    EXPECT_EQ(answer.value("reason", ""), "reload") << result.json;
    EXPECT_EQ(answer["trace"].value("frame", ""), "child") << result.json;
    EXPECT_EQ(answer["trace"].value("platform", ""), "desktop") << result.json;

    const auto report = [&]() -> const web::ScriptMessage* {
      for (const auto& message : messages_) {
        if (message.body.find("jix:t9-reload-cleanup") != std::string::npos) return &message;
      }
      return nullptr;
    };
    ASSERT_TRUE(runUntil([&] { return report() != nullptr; }, std::chrono::seconds(10)));
    const auto body = Value::parse(report()->body);
    EXPECT_EQ(body, (Value{{"channel", "jix:t9-reload-cleanup"}, {"nonce", kNonce}, {"outcome", row.outcome}}));
    EXPECT_EQ(evaluate(main(), "JSON.stringify(window.removed)"), web::ScriptResult::value(Value(row.removed).dump()));
    // The reloaded client announces itself as the first one did. Heard here, its message cannot
    // be taken for the client of the next row's shell.
    const auto clients = [&] {
      return std::count_if(messages_.begin(), messages_.end(), [](const web::ScriptMessage& message) {
        return message.body.find("\"from\":\"legacy-fixture\"") != std::string::npos;
      });
    };
    ASSERT_TRUE(runUntil([&] { return clients() == 2; }, std::chrono::seconds(10))) << "the client did not reload";
  }
}

}  // namespace
}  // namespace jix::test
