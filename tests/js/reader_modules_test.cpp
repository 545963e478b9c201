// The shipped reader modules under node, with their timer driven by hand: what they build from
// states the engine tests never reach (long roads, a spin whose figures do not add up, more
// settled spins than one packet may carry).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browser/page_sandbox.hpp"
#include "platform/build_config.hpp"

namespace jix::test {
namespace {

const std::string kNonce = "0123456789abcdef0123456789abcdef0123456789abcdef";

std::string module(const std::string& name) {
  std::ifstream file(std::string(build::kSourceResourcesDirectory) + "/Reader/" + name + ".js");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A main frame whose only timer the test runs by hand (`tick()`) and whose posts it keeps.
const std::string kFrame = R"JS(
window.top = window;
location.pathname = new URL(location.href).pathname;
window.posts = [];
window.webkit = {messageHandlers: {jixReader: {postMessage: (body) => window.posts.push(JSON.parse(JSON.stringify(body)))}}};
window.addEventListener = () => {};
window.removeEventListener = () => {};
window.setInterval = (f) => { window.tick = f; return 1; };
window.clearInterval = () => { window.tick = null; };
window.TextEncoder = class { encode(text) { return {length: unescape(encodeURIComponent(text)).length}; } };
)JS";

// The module as the main script runs it: after the wrapper's constants, the slot profiles and the
// shared helpers.
std::string withConstants(
    const std::string& text,
    const std::string& catalogue = "[{game:'egyptian-mythology',version:'v3.4.31_3',provider:'ATG'}]") {
  return "const jixNonce='" + kNonce + "';const jixSymbolProfiles=" + catalogue + ";\n" + module("slot-profiles") +
         "\n" + module("slot-ledger") + "\n" + module("observers") + "\n" + text;
}

TEST(ReaderModulesNode, H5ObserverPostsTheNewestRoadAndResultsOnlyForTheOpenTable) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  const std::string setup = kFrame + R"JS(
const road = Array.from({length: 200}, (_, i) => (i < 72 ? 'T' : i % 2 ? 'B' : 'P'));
const hand = {player: ['S9', 'H13'], banker: ['S2', 'H3'], playerPoint: 9, bankerPoint: 5, winner: 'P'};
window.h5Client = {connection: {online: true, lastMessageAt: Date.now()}, room: {tableId: 7},
  tables: {7: {tableId: 7, roundId: '1001', status: 107, name: '百家樂 7', road, result: hand},
           8: {tableId: 8, roundId: '2001', status: 107, name: 'Baccarat 8', road: ['P'], result: hand},
           9: {tableId: 9, roundId: '3001', status: 101, road: ['X']}}};
)JS";
  const auto run = runInPage({.script = withConstants(module("t9-h5-observer")),
                              .href = "https://t9.example/?x=1",
                              .setup = setup,
                              .report = R"JS((() => {
  const tables = window.posts.filter((p) => p.kind === 'table');
  const seven = tables.find((p) => p.tableId === 7), eight = tables.find((p) => p.tableId === 8);
  const before = window.posts.length;
  window.tick();
  return {kinds: window.posts.slice(0, 2).map((p) => p.kind), tables: tables.map((p) => p.tableId),
    roadLength: seven.road.length, roadHead: seven.road.slice(0, 2), winner: seven.result.winner,
    eightHasResult: 'result' in eight, repeated: window.posts.length - before,
    allH5: window.posts.every((p) => p.h5 === true && p.nonce === jixNonce)};
})())JS"});
  ASSERT_TRUE(run);
  ASSERT_FALSE(run->contains("error")) << run->dump();
  // The oldest 72 entries (the ties) are the ones left out; table 9's unknown token sends nothing;
  // an unchanged state is not posted again.
  EXPECT_EQ(run->at("report").dump(),
            R"({"allH5":true,"eightHasResult":false,"kinds":["presence","heartbeat"],"repeated":0,)"
            R"("roadHead":["player","banker"],"roadLength":128,"tables":[7,8],"winner":"player"})");
}

TEST(ReaderModulesNode, SlotReaderRecordsOnlySpinsThatAddUpAndCarriesTheNewestTwenty) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  const std::string setup = kFrame + R"JS(
window.atgClient = {version: 'v3.4.31_3', room: '77', balance: 100, stake: 1, multiplier: 1, auto: false,
  spin: {id: '', status: 'idle', win: 0, freeAwarded: 0}, free: {active: false, remaining: 0}};
window.spinOnce = (index, win, taken) => {
  const client = window.atgClient;
  client.balance -= taken; client.spin = {id: '', status: 'spining', win: 0, freeAwarded: 0};
  window.tick();
  client.balance += win;
  client.spin = {id: index.toString(16).padStart(24, '0'), status: 'idle', win, freeAwarded: 0};
  window.tick();
};
)JS";
  const auto run = runInPage({.script = withConstants(module("mobile-reader")),
                              .href = "https://atg.example/egames/slot?gn=egyptian-mythology",
                              .setup = setup,
                              .report = R"JS((() => {
  const running = () => window.posts.filter((p) => p.state === 'running');
  window.spinOnce(1, 0.5, 1);
  const pending = running()[0].pending;
  const first = window.posts[window.posts.length - 1];
  // The balance drops by more than the stake: the figures do not add up.
  window.spinOnce(2, 0, 3);
  const doubted = window.posts[window.posts.length - 1];
  for (let index = 3; index <= 24; index++) window.spinOnce(index, 0, 1);
  const last = window.posts[window.posts.length - 1];
  return {startedAtAgrees: pending.startedAt === first.records[0].startedAt, pendingCost: pending.cost,
    firstState: first.state, firstRecord: [first.records[0].before, first.records[0].after, first.records[0].net],
    doubtedState: doubted.state, doubtedRecords: doubted.records.length, lastState: last.state,
    lastRecords: last.records.length, lastCount: last.totals.count, newest: last.records[19].spinId.slice(-2),
    oldest: last.records[0].spinId.slice(-2)};
})())JS"});
  ASSERT_TRUE(run);
  ASSERT_FALSE(run->contains("error")) << run->dump();
  EXPECT_EQ(run->at("report").dump(),
            R"({"doubtedRecords":1,"doubtedState":"review","firstRecord":[10000,9950,-50],"firstState":"ready",)"
            R"("lastCount":23,"lastRecords":20,"lastState":"ready","newest":"18","oldest":"05",)"
            R"("pendingCost":1,"startedAtAgrees":true})");
}

// The page's address names its game only on this frame's own origin, over plain https, on the
// provider's game path with exactly one game item naming a catalogue entry of that provider.
TEST(ReaderModulesNode, SlotProfilesNameTheGameOnlyOfThisFramesOwnGamePage) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  struct Case {
    std::string url;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"https://rsg.example/Web/SlotGame5?dir=PowerOfThor", R"(["PowerOfThor","4.0.3","RSG","https://rsg.example"])"},
      {"https://rsg.example/egames/x?gn=egyptian-mythology",
       R"(["egyptian-mythology","v3.4.31_3","ATG","https://rsg.example"])"},
      {"https://other.example/Web/SlotGame5?dir=PowerOfThor", "null"},
      {"https://rsg.example:8443/Web/SlotGame5?dir=PowerOfThor", "null"},
      {"https://user@rsg.example/Web/SlotGame5?dir=PowerOfThor", "null"},
      {"https://rsg.example/Web/SlotGame5?dir=PowerOfThor&dir=PowerOfThor", "null"},
      {"https://rsg.example/Web/SlotGame5?dir=egyptian-mythology", "null"},
      {"https://rsg.example/Web/SlotGame5/?dir=PowerOfThor", "null"},
      {"https://rsg.example/egames/x?gn=golden-seth", "null"},
      {"not a url", "null"},
  };
  for (const auto& row : cases) {
    const auto run = runInPage(
        {.script = withConstants("",
                                 "[{game:'egyptian-mythology',version:'v3.4.31_3',provider:'ATG'},"
                                 "{game:'PowerOfThor',version:'4.0.3',provider:'RSG'},{game:'x',provider:'RSG'}]"),
         .href = "https://rsg.example/Web/SlotGame5?dir=PowerOfThor",
         .setup = kFrame,
         .report = "(() => { const p = window.JixSlotProfiles.fromUrl(" + nlohmann::json(row.url).dump() +
                   "); return p && [p.id, p.version, p.provider, p.origin]; })()"});
    ASSERT_TRUE(run) << row.url;
    EXPECT_EQ(run->at("report").dump(), row.expected) << row.url;
  }
}

// The session's stop scripts call the readers one after another, so a stop must not throw even
// where the page broke clearInterval, and a tick that still comes must read and post nothing.
TEST(ReaderModulesNode, StopNeverThrowsAndLeavesNothingPostingWhereThePageBrokeClearInterval) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  struct Case {
    std::string module;
    std::string page;
    std::string href;
  };
  const std::string h5 =
      "window.h5Client={connection:{online:true,lastMessageAt:1},room:{tableId:7,gameType:'Baccarat'},"
      "tables:{7:{tableId:7,roundId:'1',status:101,road:[]}}};";
  const std::vector<Case> cases = {
      {"t9-h5-observer", "__jixT9H5ObserverV1", "https://t9.example/"},
      {"t9-visible-identity", "__jixT9VisibleIdentityV1", "https://t9.example/"},
      {"mobile-reader", "__jixMobileSlotReaderV1", "https://atg.example/egames/slot?gn=egyptian-mythology"},
  };
  for (const auto& row : cases) {
    const std::string setup = kFrame + h5 +
                              "window.atgClient={version:'v3.4.31_3',room:'77',balance:10,stake:1,"
                              "spin:{id:'',status:'idle',win:0},free:{active:false}};"
                              "window.clearInterval=()=>{throw new Error('broken');};";
    const auto run = runInPage({.script = withConstants(module(row.module)),
                                .href = row.href,
                                .setup = setup,
                                .report = "(() => { const tick = window.tick; const posted = window.posts.length;"
                                          "window." +
                                          row.page +
                                          ".stop(); window.atgClient.balance = 5;"
                                          "window.h5Client.tables[7].status = 103; window.h5Client.room.gameType = 'x';"
                                          "tick(); return [posted > 0, window.posts.length === posted, "
                                          "window." +
                                          row.page + " === undefined]; })()"});
    ASSERT_TRUE(run) << row.module;
    EXPECT_EQ(run->dump(), R"({"report":[true,true,true],"result":null})") << row.module;
  }
}

}  // namespace
}  // namespace jix::test
