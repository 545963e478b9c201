/*
 * Tests the generator of the legacy T9 recovery script: source builds a JavaScript function for a
 * given host, and kCallLine invokes it with six named arguments. The tests pin the call line,
 * check that source is empty without a host, and run a syntax check through node. They then drive
 * the function with scripted page objects and compare each answer with the expected one. Both
 * node-based tests skip when node is not found.
 */
#include "baccarat/store/jix_t9_legacy_qa_recovery_script.hpp"

#include <gtest/gtest.h>

#include "baccarat/store/t9_page_script_node.hpp"

namespace jix::baccarat {
namespace {

constexpr std::string_view kLegacyHost = "legacy.t9.example";
// Lists the same six names, in the same order, that kCallLine passes. The scenarios' attempt
// helper also supplies its values in this order.
constexpr std::string_view kParameters = "nonce,current,allowReload,expiresAt,observedAt,desktopFix";

// The call line starts with a newline, so when it is appended after source the return begins on a
// line of its own.
TEST(JixT9LegacyQARecoveryScript, CallLineIsExact) {
  EXPECT_EQ(JixT9LegacyQARecoveryScript::kCallLine,
            "\nreturn tryJixT9LegacyQARecovery(nonce,current,allowReload,expiresAt,observedAt,desktopFix);");
}

TEST(JixT9LegacyQARecoveryScript, SourceDefinesTheFunctionForTheConfiguredHostOnly) {
  auto source = JixT9LegacyQARecoveryScript::source(test::shippedResources(), kLegacyHost);
  // The script must begin with the function declaration, so source followed by kCallLine first
  // defines the function and then calls it.
  EXPECT_TRUE(source.starts_with("function tryJixT9LegacyQARecovery("));
  EXPECT_NE(source.find("'https://' + 'legacy.t9.example'"), std::string::npos);
  EXPECT_TRUE(JixT9LegacyQARecoveryScript::source(test::shippedResources(), "").empty());
}

// Wraps source and call line into an async program taking kParameters, and requires node to exit
// with status 0; otherwise node's output is shown with the failure.
TEST(JixT9LegacyQARecoveryScript, ProgramIsValidJavaScript) {
  auto node = test::nodePath();
  if (!node) GTEST_SKIP() << "node is not installed";
  auto result = test::checkSyntax(
      *node, test::asyncProgram(kParameters, JixT9LegacyQARecoveryScript::source(test::shippedResources(), kLegacyHost),
                                JixT9LegacyQARecoveryScript::kCallLine));
  EXPECT_EQ(result.exitStatus, 0) << result.output;
}

// A stand-in of a stalled legacy client on table 7 with idle tables 7 and 12, its reload
// controller and the reader's page object. `calls` records each recovery request.
constexpr std::string_view kScenarios = R"JS(
const ORIGIN = 'https://legacy.t9.example';
const PATH = '/VideoBaccarat/index.html';

function recoveryFixture(window) {
  window.NONCE = 'a'.repeat(48);
  window.calls = [];
  window.betSN = {};
  const store = () => ({total: 0, GetTableTotalBetMoney() { return this.total; }});
  const row = (id) => ({TableID: id, GeneralSelfBetData: store(), EventSelfBetData: store(), RoomSelfBetData: store(),
    GeneralTempBetData: store(), EventTempBetData: store(), RoomTempBetData: store()});
  window.rows = {7: row(7), 12: row(12)};
  window.tables = {Keys: [7, 12], GetValueByKey(key) { return window.rows[key]; }};
  const appData = {
    CurGameType: 1, CurTableID: 7, IsOnRoomUI: {GetValue() { return false; }},
    GetBetSN(id) { return window.betSN[id] ?? null; },
    GetGameData(name) { return name === 'Baccarat' && window.tables ? {Tables: window.tables} : null; },
  };
  window.handler = {
    IsConnected: false, LastMessageGap: 40, IsCorGameOpened: true, IsReconnectingNow: false, AppData: appData,
    RequestRecoveryReconnect(reason) { window.calls.push(['reconnect', reason]); return true; },
  };
  window.__gameCompanionT9ObserverV1 = {
    qaHandler(nonce) { return nonce === window.NONCE ? window.handler : null; },
  };
  window.RecoveryReload = {
    IsReloadInFlight: false, NavigationStarted: false,
    Request(reason, flag) { window.calls.push(['reload', reason, flag]); return true; },
  };
  window.AppMain = {CLIENT_VERSION: '3.10392915'};
  window.AppConfig = {IsMobilePlatform: false};
  window.GameType = {Baccarat: 1, Lobby: 0};
  window.AutoBetModule = {Ins: {IsRunning: false}};
  window.SendTool = {Ins: {NotifyListTargetsDic: {GetValueByKey(key) {
    return key === 'ReloadToCurState' ? {Callers: [{StateHelper: {CurGameState: 1}, AppData: appData}]} : null;
  }}}};
  window.document = {visibilityState: 'visible'};
  window.listeners = [];
  window.addEventListener = (type, listener, options) => window.listeners.push({type, listener, options});
  window.removeEventListener = (type, listener) => {
    window.listeners = window.listeners.filter((entry) => entry.type !== type || entry.listener !== listener);
  };
  // nonce, current, allowReload, expiresAt, observedAt, desktopFix
  window.attempt = (overrides = {}) => {
    const value = Object.assign({nonce: window.NONCE, current: 7, allowReload: false, expiresAt: Date.now() + 10000,
      observedAt: Date.now() - 40000, desktopFix: true}, overrides);
    return window.run(value.nonce, value.current, value.allowReload, value.expiresAt, value.observedAt, value.desktopFix);
  };
  window.wait = (ms) => { clock.now += ms; };
  // Puts the frame inside a same-origin desktop shell that lists table 7 as entered.
  window.inDesktopShell = () => {
    const removed = [];
    const posted = [];
    const shell = {
      location: {origin: 'https://legacy.t9.example'},
      GetGameWindowCount() { return 1; },
      GetEnteredTableIDList() { return [7]; },
      RemoveTableID(id) { removed.push(id); },
    };
    window.parent = shell;
    window.top = shell;
    window.webkit = {messageHandlers: {jixReader: {postMessage(body) { posted.push(body); }}}};
    return {removed, posted};
  };
  window.TRACE = {platform: 'desktop', state: 'baccarat', data: 'same', frame: 'top', unload: 'absent', reload: 'absent'};
}

(async () => {
  await scenario('a silent client is asked to reconnect', ORIGIN, PATH, recoveryFixture, async (window) => {
    window.expectEqual(await window.attempt(), {state: 'started', reason: 'reconnect'});
    window.expectEqual(window.calls, [['reconnect', 'JIX reconnect']]);
    window.expectEqual(window.__jixT9RecoveryQALastAttempt, Date.now());
  });

  await scenario('recent traffic leaves a connected client alone', ORIGIN, PATH, recoveryFixture, async (window) => {
    window.handler.IsConnected = true;
    window.handler.LastMessageGap = 11;
    window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'still-connected'});
    window.handler.LastMessageGap = 12;
    window.expectEqual(await window.attempt(), {state: 'started', reason: 'reconnect'});
  });

  await scenario('a closed game waits 30,000 ms and a permitted reload', ORIGIN, PATH, recoveryFixture, async (window) => {
    window.handler.IsCorGameOpened = false;
    window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'closed-wait'});
    window.expectEqual(await window.attempt({allowReload: true, observedAt: Date.now() - 29999}),
        {state: 'blocked', reason: 'game-not-open', diagnostic: 'outage-age'});
    window.expectEqual(await window.attempt({allowReload: true, observedAt: Date.now() - 30000}),
        {state: 'started', reason: 'reload', trace: window.TRACE});
    window.expectEqual(window.calls, [['reload', 'JIX reconnect', false]]);
  });

  await scenario('each closed outage is tried once and attempts are 30 s apart', ORIGIN, PATH, recoveryFixture,
      async (window) => {
        window.handler.IsCorGameOpened = false;
        const observedAt = Date.now() - 40000;
        await window.attempt({allowReload: true, observedAt: observedAt});
        window.wait(31000);
        window.expectEqual(await window.attempt({allowReload: true, observedAt: observedAt}),
            {state: 'blocked', reason: 'game-not-open', diagnostic: 'duplicate'});
        window.expectEqual(await window.attempt({allowReload: true, observedAt: observedAt + 1}),
            {state: 'started', reason: 'reload', trace: window.TRACE});
        window.handler.IsCorGameOpened = true;
        window.wait(29999);
        window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'throttled'});
        window.wait(1);
        window.expectEqual(await window.attempt(), {state: 'started', reason: 'reconnect'});
      });

  await scenario('a reconnecting client is reloaded only when permitted', ORIGIN, PATH, recoveryFixture, async (window) => {
    window.handler.IsReconnectingNow = true;
    window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'reconnecting'});
    window.expectEqual(await window.attempt({allowReload: true}), {state: 'started', reason: 'reload', trace: window.TRACE});
  });

  await scenario('a reload in flight is not requested again', ORIGIN, PATH, recoveryFixture, async (window) => {
    window.handler.IsCorGameOpened = false;
    window.RecoveryReload.IsReloadInFlight = true;
    window.expectEqual(await window.attempt({allowReload: true}), {state: 'blocked', reason: 'reload-unavailable'});
  });

  await scenario('chips or a pending receipt on any table block', ORIGIN, PATH, recoveryFixture, async (window) => {
    window.rows[12].EventSelfBetData.total = 50;
    window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'chips'});
    window.rows[12].EventSelfBetData.total = 0;
    window.betSN[12] = 'SN-1';
    window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'pending'});
    window.expectEqual(window.calls, []);
  });

  await scenario('missing table data needs the reader\'s idle proof', ORIGIN, PATH, recoveryFixture, async (window) => {
    window.handler.IsCorGameOpened = false;
    window.tables = null;
    const observer = window.__gameCompanionT9ObserverV1;
    window.expectEqual(await window.attempt({allowReload: true}),
        {state: 'blocked', reason: 'game-not-open', diagnostic: 'idle-unavailable'});
    observer.qaIdleProof = () => false;
    observer.qaIdleReason = () => 'no-chips';
    window.expectEqual(await window.attempt({allowReload: true}),
        {state: 'blocked', reason: 'game-not-open', diagnostic: 'idle-no-chips'});
    observer.qaIdleReason = () => { throw new Error('reader gone'); };
    window.expectEqual(await window.attempt({allowReload: true}),
        {state: 'blocked', reason: 'game-not-open', diagnostic: 'idle-error'});
    window.expectEqual(await window.attempt({allowReload: true, desktopFix: false}),
        {state: 'blocked', reason: 'game-not-open', diagnostic: 'tables-missing'});
    observer.qaIdleProof = (nonce, handler, current) => nonce === window.NONCE && handler === window.handler && current === 7;
    window.expectEqual(await window.attempt({allowReload: true}),
        {state: 'started', reason: 'reload', diagnostic: 'idle-proof', trace: window.TRACE});
  });

  await scenario('an open client without table data is refused', ORIGIN, PATH, recoveryFixture, async (window) => {
    window.tables = {Keys: [7], GetValueByKey(key) { return window.rows[key]; }};
    window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'tables', diagnostic: 'tables-shape'});
    window.tables = {Keys: [7, 7], GetValueByKey(key) { return window.rows[key]; }};
    window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'tables', diagnostic: 'tables-id'});
  });

  await scenario('game checks name what is wrong', ORIGIN, PATH, recoveryFixture, async (window) => {
    window.handler.AppData.CurTableID = 12;
    window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'game-state', diagnostic: 'current-table'});
    window.handler.AppData.CurTableID = 7;
    window.AutoBetModule.Ins.IsRunning = true;
    window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'game-state', diagnostic: 'auto-state'});
    window.handler.IsCorGameOpened = 'maybe';
    window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'game-not-open', diagnostic: 'unknown-open'});
  });

  await scenario('expiry, version, visibility and handler come first', ORIGIN, PATH, recoveryFixture, async (window) => {
    window.expectEqual(await window.attempt({expiresAt: Date.now() + 10001}), {state: 'blocked', reason: 'expired'});
    window.expectEqual(await window.attempt({expiresAt: Date.now()}), {state: 'blocked', reason: 'expired'});
    window.expectEqual(await window.attempt({nonce: 'A'.repeat(48)}), {state: 'blocked', reason: 'version'});
    window.expectEqual(await window.attempt({nonce: 'b'.repeat(48)}), {state: 'blocked', reason: 'handler'});
    window.handler.IsConnected = undefined;
    window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'connection-unknown'});
    window.document.visibilityState = 'hidden';
    window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'not-visible'});
    window.AppMain.CLIENT_VERSION = '3.1';
    window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'version'});
  });

  await scenario('a refused or failing client call', ORIGIN, PATH, recoveryFixture, async (window) => {
    window.handler.RequestRecoveryReconnect = () => false;
    window.expectEqual(await window.attempt(), {state: 'blocked', reason: 'reconnect'});
    window.wait(30000);
    window.handler.RequestRecoveryReconnect = () => { throw new Error('client broke'); };
    window.expectEqual(await window.attempt(), {state: 'uncertain'});
  });

  await scenario('a desktop reload clears the shell\'s table list on page-hide', ORIGIN, PATH, recoveryFixture,
      async (window) => {
        const {removed, posted} = window.inDesktopShell();
        window.handler.IsCorGameOpened = false;
        const answer = await window.attempt({allowReload: true});
        window.expectEqual(answer.trace.frame, 'child');
        window.expectEqual(window.listeners.map((entry) => [entry.type, entry.options.capture]), [['pagehide', true]]);
        window.RecoveryReload.IsReloadInFlight = true;
        window.RecoveryReload.NavigationStarted = true;
        window.listeners[0].listener({persisted: false});
        window.expectEqual(removed, [7]);
        window.expectEqual(posted, [{channel: 'jix:t9-reload-cleanup', nonce: window.NONCE, outcome: 'cleared'}]);
        window.expectEqual(window.listeners, []);
      });

  await scenario('the cleanup skips a page kept in the back-forward cache', ORIGIN, PATH, recoveryFixture,
      async (window) => {
        const {removed, posted} = window.inDesktopShell();
        window.handler.IsCorGameOpened = false;
        await window.attempt({allowReload: true});
        window.RecoveryReload.IsReloadInFlight = true;
        window.RecoveryReload.NavigationStarted = true;
        window.listeners[0].listener({persisted: true});
        window.expectEqual(removed, []);
        window.expectEqual(posted[0].outcome, 'skipped');
      });

  if (!process.exitCode) console.log('passed ' + passed);
})();
)JS";

// Runs every scenario against source plus kCallLine. A disconnected, visible, idle client is asked
// once to reconnect with reason JIX reconnect, and the attempt time is stored in
// __jixT9RecoveryQALastAttempt. A connected client is left alone unless LastMessageGap is at least
// 12. A closed game is reloaded only with allowReload and an outage observed at least 30,000 ms
// earlier; 29,999 ms gives outage-age. The same observedAt a second time gives duplicate, and a
// started attempt makes the next one throttled for 30,000 ms.
TEST(JixT9LegacyQARecoveryScript, AnswersAsTheDriversExpectFromAStandInClient) {
  // The scenarios need a JavaScript runtime, so a missing node skips the test rather than failing
  // it.
  auto node = test::nodePath();
  if (!node) GTEST_SKIP() << "node is not installed";
  // Expected refusals include an expiresAt 10,001 ms ahead or already reached, and an upper-case
  // nonce or a CLIENT_VERSION of 3.1, both reported as version. An unknown nonce gives handler.
  // IsConnected undefined and a hidden document are refused too. So are chips or a bet serial on
  // any table, even one that is not current, a CurTableID other than current, a running auto-bet
  // and a non-boolean IsCorGameOpened. A table list with one id or a repeated id, a reload already
  // in flight, and a reconnecting client without allowReload are also refused.
  auto program = JixT9LegacyQARecoveryScript::source(test::shippedResources(), kLegacyHost) +
                 std::string(JixT9LegacyQARecoveryScript::kCallLine);
  // With table data missing on a closed game, a reload needs the reader's qaIdleProof to return
  // true for this nonce, handler and current table. Otherwise the answer carries qaIdleReason,
  // idle-error if that throws, or tables-missing when desktopFix is off. In a desktop shell the
  // reload adds one capturing pagehide listener. Fired with the reload navigating, it removes
  // table 7 from the shell, posts cleared and unregisters itself, but posts skipped for a
  // back-forward cached page. A refused reconnect is blocked and a throwing one is uncertain.
  test::expectAllScenariosPassed(test::runScenarios(*node, kParameters, program, kScenarios), kScenarios);
}

}  // namespace
}  // namespace jix::baccarat
