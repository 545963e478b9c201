#include "baccarat/store/jix_t9_legacy_qa_script.hpp"

#include <gtest/gtest.h>

#include "baccarat/store/t9_page_script_node.hpp"

namespace jix::baccarat {
namespace {

constexpr std::string_view kLegacyHost = "legacy.t9.example";

TEST(JixT9LegacyQAScript, CallLineIsExact) {
  EXPECT_EQ(JixT9LegacyQAScript::kCallLine,
            "\nif (!installJixT9LegacyQANavigator(command.nonce)) return {state:'blocked'}; return await "
            "window.__jixT9LegacyQANavigatorV1.execute(command);");
}

TEST(JixT9LegacyQAScript, SourceDefinesTheInstallerForTheConfiguredHostOnly) {
  auto source = JixT9LegacyQAScript::source(test::shippedResources(), kLegacyHost);
  EXPECT_TRUE(source.starts_with("function installJixT9LegacyQANavigator(nonce) {"));
  EXPECT_NE(source.find("const LEGACY_ORIGIN = 'https://' + 'legacy.t9.example';"), std::string::npos);
  EXPECT_TRUE(JixT9LegacyQAScript::source(test::shippedResources(), "legacy.t9.example'+alert(1)+'").empty());
}

TEST(JixT9LegacyQAScript, ProgramIsValidJavaScript) {
  auto node = test::nodePath();
  if (!node) GTEST_SKIP() << "node is not installed";
  auto result = test::checkSyntax(
      *node, test::asyncProgram("command", JixT9LegacyQAScript::source(test::shippedResources(), kLegacyHost),
                                JixT9LegacyQAScript::kCallLine));
  EXPECT_EQ(result.exitStatus, 0) << result.output;
}

// A stand-in of the legacy client: three baccarat tables (7 shown, 12 the target, 15 another),
// the reader's page object and the client's send tool, which records what it is asked to send.
constexpr std::string_view kScenarios = R"JS(
const ORIGIN = 'https://legacy.t9.example';
const PATH = '/VideoBaccarat/index.html';

function legacyFixture(window) {
  window.NONCE = 'a'.repeat(48);
  window.sent = [];
  window.betSN = {};
  const store = () => ({total: 0, GetTableTotalBetMoney() { return this.total; }});
  const row = (id, state) => ({
    TableID: id, IsBChainTable: false, IsLive2ndTable: false, BindRoomID: -1,
    round: id === 12 ? '123456789' : '1', state: state,
    RoundID: {GetValue() { return this.owner.round; }}, CurState: {GetValue() { return this.owner.state; }},
    GeneralSelfBetData: store(), EventSelfBetData: store(), RoomSelfBetData: store(),
    GeneralTempBetData: store(), EventTempBetData: store(), RoomTempBetData: store(),
  });
  window.rows = {7: row(7, 101), 12: row(12, 101), 15: row(15, 104)};
  for (const key of Object.keys(window.rows)) {
    window.rows[key].RoundID.owner = window.rows[key];
    window.rows[key].CurState.owner = window.rows[key];
  }
  const tables = {Keys: [7, 12, 15], GetValueByKey(key) { return window.rows[key]; }};
  const appData = {
    CurGameType: 1, CurTableID: 7, IsOnRoomUI: {GetValue() { return false; }},
    GetBetSN(id) { return window.betSN[id] ?? null; },
    GetGameData(name) { return name === 'Baccarat' ? {Tables: tables} : null; },
  };
  window.handler = {IsConnected: true, IsInTable: true, AppData: appData};
  window.__gameCompanionT9ObserverV1 = {
    qaHandler(nonce) { return nonce === window.NONCE ? window.handler : null; },
    qaVisibleTable() { return 7; },
  };
  window.AppMain = {CLIENT_VERSION: '3.10392915'};
  window.GameType = {Baccarat: 1, Lobby: 0};
  window.AutoBetModule = {Ins: {IsRunning: false}};
  window.SendTool = {SendData(...args) { window.sent.push(args); }};
  window.document = {visibilityState: 'visible'};
  let counter = 0;
  window.command = function (overrides = {}) {
    counter += 1;
    const id = '00000000-0000-0000-0000-' + String(counter).padStart(12, '0');
    return Object.assign({requestID: id, nonce: window.NONCE, current: 7, target: 12, round: '123456789',
      expiresAt: Date.now() + 8000}, overrides);
  };
}

(async () => {
  await scenario('sends the client\'s own JoinTable event once', ORIGIN, PATH, legacyFixture, async (window) => {
    window.expectEqual(await window.run(window.command()), {state: 'sent'});
    window.expectEqual(window.sent, [['JoinTable', 1, 12, -1]]);
  });

  await scenario('a reused request id is refused without touching the page', ORIGIN, PATH, legacyFixture, async (window) => {
    const command = window.command();
    await window.run(command);
    window.expectEqual(await window.run(command), {state: 'blocked'});
    window.expectEqual(window.sent.length, 1);
  });

  await scenario('expiry may lie 10,000 ms ahead but not 10,001', ORIGIN, PATH, legacyFixture, async (window) => {
    window.expectEqual(await window.run(window.command({expiresAt: Date.now() + 10001})), {state: 'blocked'});
    window.expectEqual(await window.run(window.command({expiresAt: Date.now() + 10000})), {state: 'sent'});
  });

  await scenario('a draft chip on any table blocks', ORIGIN, PATH, legacyFixture, async (window) => {
    window.rows[15].RoomTempBetData.total = 100;
    window.expectEqual(await window.run(window.command()), {state: 'blocked'});
    window.expectEqual(window.sent, []);
  });

  await scenario('a pending receipt on any table blocks', ORIGIN, PATH, legacyFixture, async (window) => {
    window.betSN[15] = 'SN-1';
    window.expectEqual(await window.run(window.command()), {state: 'blocked'});
    window.expectEqual(window.sent, []);
  });

  await scenario('the target must be an ordinary table in the approved round', ORIGIN, PATH, legacyFixture, async (window) => {
    window.rows[12].round = '999';
    window.expectEqual(await window.run(window.command()), {state: 'blocked'});
    window.rows[12].round = '123456789';
    window.rows[12].BindRoomID = 3;
    window.expectEqual(await window.run(window.command()), {state: 'blocked'});
    window.rows[12].BindRoomID = -1;
    window.rows[12].state = 105;
    window.expectEqual(await window.run(window.command()), {state: 'blocked'});
    window.rows[12].state = 0;
    window.expectEqual(await window.run(window.command()), {state: 'sent'});
  });

  await scenario('the page must show the approved current table', ORIGIN, PATH, legacyFixture, async (window) => {
    window.__gameCompanionT9ObserverV1.qaVisibleTable = () => 15;
    window.expectEqual(await window.run(window.command()), {state: 'blocked'});
    window.expectEqual(window.sent, []);
  });

  await scenario('a page accepts at most 512 commands', ORIGIN, PATH, legacyFixture, async (window) => {
    window.document.visibilityState = 'hidden';
    for (let index = 0; index < 512; index += 1) await window.run(window.command());
    window.document.visibilityState = 'visible';
    window.expectEqual(await window.run(window.command()), {state: 'blocked'});
    window.expectEqual(window.sent, []);
  });

  await scenario('an exception inside the execution is uncertain', ORIGIN, PATH, legacyFixture, async (window) => {
    window.SendTool.SendData = () => { throw new Error('socket closed'); };
    window.expectEqual(await window.run(window.command()), {state: 'uncertain'});
  });

  await scenario('another client version refuses installation', ORIGIN, PATH, legacyFixture, async (window) => {
    window.AppMain.CLIENT_VERSION = '3.10392916';
    window.expectEqual(await window.run(window.command()), {state: 'blocked'});
    window.expectEqual(window.__jixT9LegacyQANavigatorV1, undefined);
  });

  await scenario('the mobile table path is supported', ORIGIN, '//VideoBaccarat/index_Mobile.html', legacyFixture,
      async (window) => {
        window.expectEqual(await window.run(window.command()), {state: 'sent'});
      });

  if (!process.exitCode) console.log('passed ' + passed);
})();
)JS";

TEST(JixT9LegacyQAScript, AnswersAsTheDriversExpectFromAStandInClient) {
  auto node = test::nodePath();
  if (!node) GTEST_SKIP() << "node is not installed";
  auto program =
      JixT9LegacyQAScript::source(test::shippedResources(), kLegacyHost) + std::string(JixT9LegacyQAScript::kCallLine);
  test::expectAllScenariosPassed(test::runScenarios(*node, "command", program, kScenarios), kScenarios);
}

}  // namespace
}  // namespace jix::baccarat
