#include "baccarat/store/jix_t9_stage_script.hpp"

#include <gtest/gtest.h>

#include "baccarat/store/t9_page_script_node.hpp"

namespace jix::baccarat {
namespace {

constexpr std::string_view kStageHost = "stage.t9.example";

// The leading newline puts the call on its own line after the installer source. The installer
// receives the command's nonce, and if installing fails the answer is blocked before execute is
// ever reached.
TEST(JixT9StageScript, CallLineIsExact) {
  EXPECT_EQ(JixT9StageScript::kCallLine,
            "\nif (!installJixT9StageQANavigator(command.nonce)) return {state:'blocked'}; return await "
            "window.__jixT9StageQANavigatorV2.execute(command);");
}

// source writes the host into the STAGE_ORIGIN line and leaves no @T9_HOST@ placeholder behind.
// For a host it refuses, such as Stage.example, it returns an empty string.
TEST(JixT9StageScript, SourceDefinesTheInstallerForTheConfiguredHostOnly) {
  auto source = JixT9StageScript::source(test::shippedResources(), kStageHost);
  EXPECT_TRUE(source.starts_with("function installJixT9StageQANavigator(nonce) {"));
  EXPECT_NE(source.find("const STAGE_ORIGIN = 'https://' + 'stage.t9.example';"), std::string::npos);
  EXPECT_EQ(source.find("@T9_HOST@"), std::string::npos);
  EXPECT_TRUE(JixT9StageScript::source(test::shippedResources(), "Stage.example").empty());
}

TEST(JixT9StageScript, ProgramIsValidJavaScript) {
  auto node = test::nodePath();
  if (!node) GTEST_SKIP() << "node is not installed";
  // Source and call line are wrapped in an async program whose parameter is command, which lets
  // the call line's return and await parse; node's output is printed if the syntax check fails.
  auto result = test::checkSyntax(
      *node, test::asyncProgram("command", JixT9StageScript::source(test::shippedResources(), kStageHost),
                                JixT9StageScript::kCallLine));
  EXPECT_EQ(result.exitStatus, 0) << result.output;
}

// A stand-in of the stage client's room: its view model, socket state, multi-table panel and
// the target's tile. `clicks` records every control the script operated.
constexpr std::string_view kScenarios = R"JS(
const ORIGIN = 'https://stage.t9.example';

function stageFixture(window) {
  window.NONCE = 'a'.repeat(48);
  window.makeStage = function (options = {}) {
    const clicks = [];
    const ws = {
      nowGameList: [{tableId: 7, gameType: 80001}],
      tableList: [
        {tableId: 7, gameType: 80001, roundId: '100', gameStatus: 101},
        {tableId: 12, gameType: 80001, roundId: '123456789', gameStatus: options.targetStatus ?? 101},
      ],
    };
    const game = {
      $store: {state: {ws: ws}},
      gameList: [{tableId: 7, gameType: 80001}],
      isAuto: false, stopAuto: true, totalMoney: 0, betData: [], submitIndex: 0, isCheckOrderNumber: false,
      orderCheckData: [], remakeChipData: [], newPlaceBetData: {},
      nowPlaceBetData: options.nowPlaceBetData ?? {banker: [], player: [], tie: []},
      autoBetDataList: {IsRunning_Auto: false, IsRunning_Follow: false, IsRunning_Multi: false},
      isOpenMultiTableWindow: options.panelOpen === true,
    };
    const icon = {click() { clicks.push('goroom'); }};
    const tile = {
      __vue__: {isInGameRoomSwitchable: true},
      getAttribute(name) { return {'data-table-id': '12', 'data-game-type': '80001'}[name]; },
      querySelector(selector) { return selector === '.game__header--goroom' ? icon : null; },
    };
    const panelButton = {click() {
      clicks.push('panel');
      game.isOpenMultiTableWindow = true;
      if (options.onPanelOpen) options.onPanelOpen(game, ws);
    }};
    const closeButton = {click() { clicks.push('close'); game.isOpenMultiTableWindow = false; }};
    const root = {
      __vue__: game,
      querySelector(selector) {
        if (selector === '.chip__left--multiview') return panelButton;
        if (selector === '.game__multiTable--close') return closeButton;
        return null;
      },
      querySelectorAll() { return game.isOpenMultiTableWindow && !options.tileMissing ? [tile] : []; },
    };
    window.document = {querySelectorAll(selector) { return selector === 'main.game__room.game-view' ? [root] : []; }};
    return {game: game, ws: ws, clicks: clicks};
  };
  window.command = function (overrides = {}) {
    return Object.assign({requestID: '0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0', nonce: window.NONCE, current: 7,
      target: 12, round: '123456789', expiresAt: Date.now() + 8000}, overrides);
  };
}

(async () => {
  await scenario('opens the panel and clicks the target once', ORIGIN, '/', stageFixture, async (window) => {
    const stage = window.makeStage();
    window.expectEqual(await window.run(window.command()), {state: 'sent'});
    window.expectEqual(stage.clicks, ['panel', 'goroom']);
  });

  await scenario('a reused request id is refused without touching the page', ORIGIN, '/', stageFixture, async (window) => {
    const stage = window.makeStage();
    await window.run(window.command());
    window.expectEqual(await window.run(window.command()), {state: 'blocked', reason: 'duplicate'});
    window.expectEqual(await window.run(window.command({requestID: 'NOT-A-UUID'})), {state: 'blocked', reason: 'duplicate'});
    window.expectEqual(stage.clicks, ['panel', 'goroom']);
  });

  await scenario('expiry may lie 10,000 ms ahead but not 10,001', ORIGIN, '/', stageFixture, async (window) => {
    const stage = window.makeStage();
    window.expectEqual(await window.run(window.command({expiresAt: Date.now() + 10001})), {state: 'blocked', reason: 'invalid'});
    window.expectEqual(await window.run(window.command({requestID: '11111111-2222-3333-4444-555555555555',
      expiresAt: Date.now() + 10000})), {state: 'sent'});
    window.expectEqual(stage.clicks, ['panel', 'goroom']);
  });

  await scenario('field rules refuse the command as invalid', ORIGIN, '/', stageFixture, async (window) => {
    window.makeStage();
    const rows = [{target: 7}, {current: 0}, {round: '1234567890123456789'}, {target: 12.5}, {expiresAt: Date.now()}];
    let index = 0;
    for (const row of rows) {
      index += 1;
      const id = '00000000-0000-0000-0000-00000000000' + index;
      window.expectEqual(await window.run(window.command(Object.assign({requestID: id}, row))),
          {state: 'blocked', reason: 'invalid'}, JSON.stringify(row));
    }
  });

  await scenario('a panel that was already open is refused and left open', ORIGIN, '/', stageFixture, async (window) => {
    const stage = window.makeStage({panelOpen: true});
    window.expectEqual(await window.run(window.command()), {state: 'blocked', reason: 'panel-open'});
    window.expectEqual(stage.clicks, []);
    window.expectEqual(stage.game.isOpenMultiTableWindow, true);
  });

  await scenario('a panel the script opened is closed when the target never shows', ORIGIN, '/', stageFixture, async (window) => {
    const stage = window.makeStage({tileMissing: true});
    const started = Date.now();
    window.expectEqual(await window.run(window.command()), {state: 'blocked', reason: 'not-visible'});
    window.expectEqual(stage.clicks, ['panel', 'close']);
    window.expectEqual(Date.now() - started, 3000);
  });

  await scenario('a panel the script opened is closed when the gate fails', ORIGIN, '/', stageFixture, async (window) => {
    const stage = window.makeStage({onPanelOpen: (game, ws) => { ws.nowGameList = [{tableId: 9, gameType: 80001}]; }});
    window.expectEqual(await window.run(window.command()), {state: 'blocked', reason: 'current-changed'});
    window.expectEqual(stage.clicks, ['panel', 'close']);
  });

  await scenario('a closed target table is a changed target', ORIGIN, '/', stageFixture, async (window) => {
    const stage = window.makeStage({targetStatus: 105});
    window.expectEqual(await window.run(window.command()), {state: 'blocked', reason: 'target-changed'});
    window.expectEqual(await window.run(window.command({requestID: '11111111-2222-3333-4444-555555555555',
      round: '999'})), {state: 'blocked', reason: 'target-changed'});
    window.expectEqual(stage.clicks, []);
  });

  await scenario('zero written with decimals is an empty bet panel', ORIGIN, '/', stageFixture, async (window) => {
    const zero = {banker: [{Amount: 0, amountMoney: '0.00'}], player: [], tie: []};
    window.makeStage({nowPlaceBetData: zero});
    window.expectEqual(await window.run(window.command()), {state: 'sent'});
  });

  await scenario('any amount on the bet panel is busy', ORIGIN, '/', stageFixture, async (window) => {
    const stage = window.makeStage({nowPlaceBetData: {banker: [{Amount: 0, amountMoney: '10'}], player: [], tie: []}});
    window.expectEqual(await window.run(window.command()), {state: 'blocked', reason: 'busy'});
    stage.game.nowPlaceBetData = {banker: [], player: [], tie: []};
    stage.game.isAuto = true;
    window.expectEqual(await window.run(window.command({requestID: '11111111-2222-3333-4444-555555555555'})),
        {state: 'blocked', reason: 'busy'});
    window.expectEqual(stage.clicks, []);
  });

  await scenario('an exception inside the execution is uncertain', ORIGIN, '/', stageFixture, async (window) => {
    const stage = window.makeStage();
    Object.defineProperty(stage.game, 'betData', {get() { throw new Error('client changed'); }});
    window.expectEqual(await window.run(window.command()), {state: 'uncertain'});
  });

  await scenario('a navigator stays bound to its first nonce', ORIGIN, '/', stageFixture, async (window) => {
    const stage = window.makeStage();
    window.expectEqual(await window.run(window.command()), {state: 'sent'});
    window.expectEqual(await window.run(window.command({requestID: '11111111-2222-3333-4444-555555555555',
      nonce: 'b'.repeat(48)})), {state: 'blocked'});
    window.expectEqual(stage.clicks, ['panel', 'goroom']);
  });

  await scenario('another path is unsupported', ORIGIN, '/lobby', stageFixture, async (window) => {
    const stage = window.makeStage();
    window.expectEqual(await window.run(window.command()), {state: 'blocked'});
    window.expectEqual(window.__jixT9StageQANavigatorV2, undefined);
    window.expectEqual(stage.clicks, []);
  });

  await scenario('another origin is unsupported', 'https://stage.t9.example.evil', '/', stageFixture, async (window) => {
    window.makeStage();
    window.expectEqual(await window.run(window.command()), {state: 'blocked'});
  });

  if (!process.exitCode) console.log('passed ' + passed);
})();
)JS";

// Runs every scenario of kScenarios against installer plus call line. One valid command opens the
// multi-table panel, clicks the target tile's goroom icon once and answers sent. After that run, a
// command reusing the id, or one carrying NOT-A-UUID, answers blocked duplicate and clicks
// nothing. An expiry 10,000 ms ahead is accepted but 10,001 is invalid. A target equal to current,
// current 0, a 19-digit round, a fractional target, and an expiry equal to now are each invalid.
TEST(JixT9StageScript, AnswersAsTheDriversExpectFromAStandInClient) {
  auto node = test::nodePath();
  if (!node) GTEST_SKIP() << "node is not installed";
  // The panel scenarios cover three cases. A panel that was already open is refused as panel-open
  // and left open. A panel the script opened itself is closed again when the target tile never
  // appears, after exactly 3,000 ms of the scenario's clock. It is also closed when the current
  // table changes as the panel opens. A target whose gameStatus is 105, or whose round differs,
  // answers target-changed without any click.
  auto program =
      JixT9StageScript::source(test::shippedResources(), kStageHost) + std::string(JixT9StageScript::kCallLine);
  // The remaining scenarios check the client's state. Amounts written as zero with decimals count
  // as an empty bet panel, while any other amount or isAuto answers busy. An exception while
  // reading the client answers uncertain, and a navigator keeps its first nonce, answering blocked
  // to another. A path other than / answers blocked and leaves the navigator uninstalled, and an
  // origin that only begins with the stage origin answers blocked.
  test::expectAllScenariosPassed(test::runScenarios(*node, "command", program, kScenarios), kScenarios);
}

}  // namespace
}  // namespace jix::baccarat
