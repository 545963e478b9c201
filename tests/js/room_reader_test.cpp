// The room reader under node, with its timers run on a virtual clock: a lobby larger than one page
// of the store's messages, which the engine test's fixture never reaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/page_sandbox.hpp"
#include "browser/reader_bootstrap.hpp"
#include "js/reader_limits.hpp"
#include "platform/build_config.hpp"
#include "platform/resources.hpp"

namespace jix::test {
namespace {

const std::string kNonce = "0123456789abcdef0123456789abcdef0123456789abcdef";

std::string module(const std::string& name) {
  return platform::Resources(build::kSourceResourcesDirectory).read("Reader/" + name + ".js", 1 << 20).value_or("");
}

// A frame whose timeouts wait for `drain()`, which runs them in due order on a virtual clock and
// lets the promises between them settle; posts are kept.
const std::string kFrame = R"JS(
window.posts = [];
window.webkit = {messageHandlers: {jixReader: {postMessage: (body) => window.posts.push(JSON.parse(JSON.stringify(body)))}}};
window.addEventListener = () => {};
window.removeEventListener = () => {};
window.TextEncoder = class { encode(text) { return {length: unescape(encodeURIComponent(text)).length}; } };
let clock = 0, nextId = 1;
const due = new Map();
window.setTimeout = (f, ms) => { const id = nextId++; due.set(id, {at: clock + ms, f}); return id; };
window.clearTimeout = (id) => { due.delete(id); };
window.drain = async (steps) => {
  for (let i = 0; i < steps && due.size > 0; i++) {
    const [id, timer] = [...due.entries()].sort((a, b) => a[1].at - b[1].at)[0];
    due.delete(id);
    clock = timer.at;
    timer.f();
    for (let j = 0; j < 10; j++) await null;
  }
};
)JS";

// 120 rooms over three list pages of 50, 50 and 21, the second page repeating room 1; every detail
// answers. The answer's keys include one that names the player, which the diagnostic leaves out.
const std::string kLobby = R"JS(
const rooms = Array.from({length: 120}, (_, i) => ({roomId: i + 1, todayBet: 100, todayWin: 90}));
const pages = [rooms.slice(0, 50), [rooms[0], ...rooms.slice(50, 99)], rooms.slice(99, 120)];
window.atgClient = {version: 'v3.4.31_3', lobby: {request(method, params) {
  if (method === 'getSlotTables') {
    return Promise.resolve({code: 0, userToken: 'x', data: {total: 120, pages: 3, list: pages[params.page - 1]}});
  }
  return Promise.resolve({code: 0, data: {roomId: params.roomId, todayBet: 100, todayWin: 90, bet: 3000, win: 2900,
    periodLabel: '近30天'}});
}}};
)JS";

TEST(RoomReaderNode, LargeLobbyGoesOutInPagesOfFiftyAndCompletes) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  const std::string script =
      "const jixNonce='" + kNonce + "';" + ReaderBootstrap::limitConstants() +
      "const jixSymbolProfiles=[{game:'egyptian-mythology',version:'v3.4.31_3',provider:'ATG'}];\n" +
      module("observers") + "\n" + module("room-adapters") + "\n" + module("mobile-rooms") +
      "\nawait window.drain(2000);";
  const auto run = runInPage({.script = script,
                              .href = "https://127.0.0.1/egames/slot?gn=egyptian-mythology",
                              .setup = kFrame + kLobby,
                              .report = R"JS((() => {
  const of = (kind) => window.posts.filter((p) => p.kind === kind);
  const scans = of('room-scan');
  const diagnostics = of('reader-diagnostic').map((p) => p.diagnostic);
  return {
    catalogue: of('room-catalogue').map((p) => [p.offset, p.numbers.length, p.done, p.total]),
    rows: of('rooms').map((p) => p.rows.length),
    details: of('room-detail').length,
    verified: of('room-detail').every((p) => p.monthPeriod.kind === 'rolling-days' && p.monthPeriod.days === 30),
    last: [scans.at(-1).state, scans.at(-1).total, scans.at(-1).read, scans.at(-1).failed,
           scans.at(-1).catalogueComplete],
    oneScan: new Set(scans.map((p) => p.id)).size,
    responseKeys: diagnostics.find((d) => d.stage === 'response').responseKeys,
    largest: Math.max(...window.posts.map((p) => JSON.stringify(p).length)),
  };
})())JS",
                              .asyncBody = true});
  ASSERT_TRUE(run);
  ASSERT_FALSE(run->contains("error")) << run->dump();
  const auto& report = run->at("report");
  // Room 1 came twice: 120 distinct rooms, catalogued in pages at offsets 0, 50 and 100, done on
  // the last only; the today figures go out in pages of the same size.
  EXPECT_EQ(report.at("catalogue").dump(), "[[0,50,false,120],[50,50,false,120],[100,20,true,120]]");
  EXPECT_EQ(report.at("rows").dump(), "[50,50,20]");
  EXPECT_EQ(report.at("details"), 120);
  EXPECT_EQ(report.at("verified"), true);
  EXPECT_EQ(report.at("last").dump(), R"(["complete",120,120,0,true])");
  EXPECT_EQ(report.at("oneScan"), 1);
  EXPECT_EQ(report.at("responseKeys").dump(), R"(["code","data"])");
  EXPECT_LT(report.at("largest").get<int>(), 90000);
}

// The room reader holds the room numbers it reads, the pages it walks and the figures of its
// diagnostic to the limits its wrapper declares, not to copies of its own: with one lowered, the
// scan or the diagnostic follows it, at the limit's edge.
TEST(RoomReaderNode, ScanAndDiagnosticFollowTheLimitsTheirWrapperDeclares) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  // The lobby refuses the list with a status code of its own.
  const std::string refusing = kLobby + R"JS(
const answer = window.atgClient.lobby.request;
window.atgClient.lobby.request = function (method, params) {
  return method === 'getSlotTables' ? Promise.resolve({code: 1234}) : answer(method, params);
};
)JS";
  struct Case {
    std::string name;
    std::string limit;
    std::string value;
    std::string lobby;
    std::string expected;  // [senderArity, statusCode, listCount, rowKeys, rooms scanned]
  };
  const std::vector<Case> cases = {
      {"as declared", "", "", kLobby, R"([2,0,50,["roomId","todayBet","todayWin"],120])"},
      {"request arity", "jixMaxDiagnosticSenderArity", "1", kLobby, R"([1,0,50,["roomId","todayBet","todayWin"],120])"},
      {"list count", "jixMaxDiagnosticListCount", "7", kLobby, R"([2,0,7,["roomId","todayBet","todayWin"],120])"},
      {"key name at its length", "jixMaxDiagnosticKeyChars", "6", kLobby, R"([2,0,50,["roomId"],120])"},
      // A page count above the limit is no page count: only the first page is read.
      {"list pages", "jixMaxRoomListPages", "2", kLobby, R"([2,0,50,["roomId","todayBet","todayWin"],50])"},
      {"room number digits", "jixRoomNumberDigits", "2", kLobby, R"([2,0,50,["roomId","todayBet","todayWin"],99])"},
      {"status code as declared", "", "", refusing, "[2,1234,null,null,0]"},
      {"status code at its limit", "jixMaxDiagnosticStatusCode", "1234", refusing, "[2,1234,null,null,0]"},
      {"status code over its limit", "jixMaxDiagnosticStatusCode", "1233", refusing, "[2,null,null,null,0]"},
  };
  for (const auto& row : cases) {
    const auto limits = limitsWith(row.limit, row.value);
    ASSERT_FALSE(limits.empty()) << row.name;
    const std::string script =
        "const jixNonce='" + kNonce + "';" + limits +
        "const jixSymbolProfiles=[{game:'egyptian-mythology',version:'v3.4.31_3',provider:'ATG'}];\n" +
        module("observers") + "\n" + module("room-adapters") + "\n" + module("mobile-rooms") +
        "\nawait window.drain(2000);";
    const auto run = runInPage({.script = script,
                                .href = "https://127.0.0.1/egames/slot?gn=egyptian-mythology",
                                .setup = kFrame + row.lobby,
                                .report = R"JS((() => {
  const diagnostics = window.posts.filter((p) => p.kind === 'reader-diagnostic').map((p) => p.diagnostic);
  const ready = diagnostics.find((d) => d.stage === 'ready');
  const list = diagnostics.find((d) => d.method === 'getSlotTables');
  const scans = window.posts.filter((p) => p.kind === 'room-scan');
  return [ready.senderArity, list.statusCode ?? null, list.listCount ?? null, list.rowKeys ?? null,
    scans.at(-1).total];
})())JS",
                                .asyncBody = true});
    ASSERT_TRUE(run) << row.name;
    ASSERT_FALSE(run->contains("error")) << row.name << run->dump();
    EXPECT_EQ(run->at("report").dump(), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace jix::test
