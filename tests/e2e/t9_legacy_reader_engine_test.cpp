// The shipped T9 legacy reader (observer and bridge) in the real engine, built by the real
// bootstrap, against a loopback imitation of the legacy table client. Assertions are on the table
// store and on the observer's answers to the session's T9 page scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/session_engine_harness.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;

// The legacy client on tables 5 (shown) and 9: table 5 deals two rounds; `loseTables()` makes the
// client's table data go missing, as in an outage, and `pend()` leaves a bet receipt on table 5.
constexpr const char* kLegacyPage = R"(<!doctype html><html><head><title>legacy</title></head><body><script>
window.live = {intervals: new Set()};
const setI = window.setInterval.bind(window), clearI = window.clearInterval.bind(window);
window.setInterval = (f, ms) => { const id = setI(f, ms); window.live.intervals.add(id); return id; };
window.clearInterval = (id) => { window.live.intervals.delete(id); clearI(id); };
const value = (v) => ({v, GetValue() { return this.v; }});
const table = (id, round) => {
  const row = {TableID: id, TableName: 'Table ' + id, RoundID: value(round), CurState: value(101), RoadData: value([]),
    ResultData: value(null), MinBet: 10, MaxBet: 5000};
  for (const name of ['GeneralSelfBetData', 'EventSelfBetData', 'RoomSelfBetData', 'GeneralTempBetData',
    'EventTempBetData', 'RoomTempBetData']) row[name] = {GetTableTotalBetMoney: () => 0};
  return row;
};
const rows = {5: table(5, '1000'), 9: table(9, '5000')};
let tables = {Keys: [5, 9], GetValueByKey: (key) => rows[key]};
const receipts = {};
const appData = {CurGameType: 3, CurTableID: 5, IsOnRoomUI: value(false), LastErrorCode: 0, Balance: value(1234.5),
  ChipUnit: 10,
  GetBetSN: (id) => (id in receipts ? receipts[id] : null),
  GetGameData: (name) => (name === 'Baccarat' && tables ? {Tables: tables} : null)};
window.GameType = {Baccarat: 3};
window.GameNetHandler = {Ins: {IsConnected: true, IsInTable: true, LastMessageGap: 1, AppData: appData}};
const hands = [
  {PlayerCards: ['S9', 'H13'], BankerCards: ['S2', 'H3'], PlayerPoint: 9, BankerPoint: 5, Winner: 'P'},
  {PlayerCards: ['S2', 'H4'], BankerCards: ['S8', 'H10'], PlayerPoint: 6, BankerPoint: 8, Winner: 'B'}];
const steps = [];
hands.forEach((hand, index) => {
  steps.push(() => { rows[5].RoundID.v = String(1001 + index); rows[5].CurState.v = 101; rows[5].ResultData.v = null; });
  steps.push(() => { rows[5].CurState.v = 107; rows[5].ResultData.v = hand;
    rows[5].RoadData.v = [...rows[5].RoadData.v, hand.Winner]; });
});
steps.push(() => { window.dealt = true; });
const next = () => { const step = steps.shift(); if (step) { step(); setTimeout(next, 700); } };
setTimeout(next, 700);
window.loseTables = () => { tables = null; window.GameNetHandler.Ins.IsConnected = false; };
window.pend = () => { receipts[5] = 'SN-1'; };
</script></body></html>)";

constexpr const char* kPortalPage = "<!doctype html><html><head><title>portal</title></head><body></body></html>";

class T9LegacyReaderEngineTest : public SessionEngineTest {
 protected:
  void SetUp() override {
    platform::SiteConfig sites = loopbackSites();
    sites.defaultPortalUrl = "https://localhost/portal";
    startSession({{"/portal", kPortalPage}, {"/VideoBaccarat/index.html", kLegacyPage}}, sites, "");
  }
};

TEST_F(T9LegacyReaderEngineTest, LegacyClientFeedsTheTableStoreAndProvesAnIdleOutage) {
  const web::WebViewId game = openFromPortal("https://localhost/portal", "https://localhost/portal",
                                             "https://localhost/VideoBaccarat/index.html");
  ASSERT_TRUE(game.isValid());
  const auto& store = session_->baccarat();
  ASSERT_TRUE(runUntil([&] { return store.records().size() == 2; }, std::chrono::seconds(20)))
      << "the two rounds were not recorded";
  std::vector<std::string> rounds;
  for (const auto& round : store.records()) rounds.push_back(round.id() + " " + round.result.winner);
  EXPECT_EQ(rounds, (std::vector<std::string>{"5:1001 player", "5:1002 banker"}));
  EXPECT_FALSE(store.sourceIsH5());
  EXPECT_EQ(store.activeTableID(), 5);
  ASSERT_NE(store.tables().state(9), nullptr);
  EXPECT_EQ(session_->detectedGame(), "T9-Baccarat");
  // The balance at the shown table, settled, with the table's limits and the chip unit.
  ASSERT_TRUE(runUntil([&] { return store.wallet().has_value(); })) << "no balance was taken";
  EXPECT_EQ(store.wallet()->tableID, 5);
  EXPECT_EQ(store.wallet()->balanceCents, 123450);
  EXPECT_EQ(store.wallet()->minimumCents, 1000);
  EXPECT_EQ(store.wallet()->maximumCents, 500000);
  EXPECT_EQ(store.wallet()->chipCents, 1000);
  EXPECT_TRUE(store.wallet()->settled);

  const auto main = web::FrameTarget::mainFrame(game);
  const std::string nonce = access_->readerNonces().at(game);
  const std::string observer = "window.__gameCompanionT9ObserverV1";
  const std::string handler = "window.GameNetHandler.Ins";
  EXPECT_EQ(evaluate(main, "[" + observer + ".qaHandler('" + nonce + "') === " + handler + ", " + observer +
                               ".qaHandler('" + std::string(48, 'a') + "'), " + observer + ".qaVisibleTable('" + nonce +
                               "', " + handler + ")].join()"),
            web::ScriptResult::value("\"true,,5\""));

  // The table data goes missing: with readings before and after the outage began that show no
  // receipt, chips or error, the observer proves the table idle; a receipt seen later breaks it.
  const std::string reason = observer + ".qaIdleReason('" + nonce + "', " + handler + ", 5, window.outageAt)";
  evaluate(main, "window.outageAt = Date.now(); window.loseTables(); true");
  ASSERT_TRUE(runUntil([&] { return evaluate(main, reason) == web::ScriptResult::value("null"); }))
      << "the outage was never proved idle";
  EXPECT_EQ(evaluate(main, observer + ".qaIdleReason('" + nonce + "', " + handler + ", 9, window.outageAt)"),
            web::ScriptResult::value("\"identity\""));
  evaluate(main, "window.pend(); true");
  ASSERT_TRUE(runUntil([&] { return evaluate(main, reason) == web::ScriptResult::value("\"pending\""); }))
      << "a pending receipt did not break the proof";

  // The session's T9 stop ends the reading.
  EXPECT_EQ(evaluate(main,
                     "window.__jixT9WebKitBridgeV1.stop(); [window.live.intervals.size, "
                     "typeof window.__jixT9WebKitBridgeV1].join()"),
            web::ScriptResult::value("\"0,undefined\""));
}

}  // namespace
}  // namespace jix::test
