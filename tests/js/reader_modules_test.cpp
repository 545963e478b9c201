// The shipped reader modules under node, with their timer driven by hand: what they build from
// states the engine tests never reach (long roads, a spin whose figures do not add up, more
// settled spins than one packet may carry).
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

// The nonce is written into every script as `jixNonce`. The tests then check that posts carry it
// (`allH5`) and that ownership checks accept it, such as the stub `jixOwns` in the reinstall test.
const std::string kNonce = "0123456789abcdef0123456789abcdef0123456789abcdef";

// Loads a shipped reader module by name from the source resources' `Reader` folder. A file that
// cannot be read becomes an empty string, so the page runs without that module and the test's
// assertions fail instead of the test stopping here.
std::string module(const std::string& name) {
  return platform::Resources(build::kSourceResourcesDirectory).read("Reader/" + name + ".js", 1 << 20).value_or("");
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
// shared helpers, the live-baccarat ones included.
std::string withConstants(
    const std::string& text,
    const std::string& catalogue = "[{game:'egyptian-mythology',version:'v3.4.31_3',provider:'ATG'}]",
    const std::string& limits = ReaderBootstrap::limitConstants()) {
  // The order matters: the nonce, the limits and the catalogue are declared before any module
  // runs. The shared helpers (profiles, ledger, observers, live-baccarat events) come before
  // `text`, because the module under test reads all of these as globals when it is evaluated.
  return "const jixNonce='" + kNonce + "';" + limits + "const jixSymbolProfiles=" + catalogue + ";\n" +
         module("slot-profiles") + "\n" + module("slot-ledger") + "\n" + module("observers") + "\n" +
         module("live-baccarat-events") + "\n" + text;
}

// The road has 200 entries: indices 0 to 71 are ties ('T'), and after that odd indices are 'B' and
// even ones 'P'. Table 8 shares the same hand but the open room is table 7. Table 9 has an unknown
// road token and a status other than 107.
TEST(ReaderModulesNode, H5ObserverPostsTheNewestRoadAndResultsOnlyForTheOpenTable) {
  // Each test needs a node binary to run the page sandbox, so without one the test is skipped
  // rather than failed.
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  // Appended to `kFrame`, so the stubbed message handler, timer and encoder are in place before
  // the client object the observer reads is defined.
  const std::string setup = kFrame + R"JS(
const road = Array.from({length: 200}, (_, i) => (i < 72 ? 'T' : i % 2 ? 'B' : 'P'));
const hand = {player: ['S9', 'H13'], banker: ['S2', 'H3'], playerPoint: 9, bankerPoint: 5, winner: 'P'};
window.h5Client = {connection: {online: true, lastMessageAt: Date.now()}, room: {tableId: 7},
  tables: {7: {tableId: 7, roundId: '1001', status: 107, name: '百家樂 7', road, result: hand},
           8: {tableId: 8, roundId: '2001', status: 107, name: 'Baccarat 8', road: ['P'], result: hand},
           9: {tableId: 9, roundId: '3001', status: 101, road: ['X']}}};
)JS";
  // The observer posts while it installs, so the report reads the posts already made. It then
  // calls `tick()` once more, with nothing changed, to count any repeated posts.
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
  // `runInPage` yields nothing when the page could not be run at all. Any thrown script error
  // shows up as an `error` key, which is why the next line dumps the whole result.
  ASSERT_TRUE(run);
  // Checked before the report, because a page that threw has no report worth comparing.
  ASSERT_FALSE(run->contains("error")) << run->dump();
  // The oldest 72 entries (the ties) are the ones left out; table 9's unknown token sends nothing;
  // an unchanged state is not posted again.
  EXPECT_EQ(run->at("report").dump(),
            R"({"allH5":true,"eightHasResult":false,"kinds":["presence","heartbeat"],"repeated":0,)"
            R"("roadHead":["player","banker"],"roadLength":128,"tables":[7,8],"winner":"player"})");
}

// The client stamps its last message with the wall clock of the moment. Across a step of that clock
// and a reader that replaces the one before it in the same document, the heartbeat keeps its pace
// and carries the game's last message by its real age: the silence of a game that stopped talking
// two seconds before the step, then its first message after it.
TEST(ReaderModulesNode, H5ObserverTimesTheClientsLastMessageAcrossAWallClockStepAndAReplacedReader) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  // `clock` is the wall time that `Date.now` returns and the client stamps into `lastMessageAt`.
  // `mono` is the monotonic time that `performance.now` returns. Each post is copied together with
  // the `mono` at which it was made, so heartbeats can be placed on the monotonic axis.
  const std::string setup = kFrame + R"JS(
window.clock = 1700000000000;
window.mono = 5000;
Date.now = () => window.clock;
window.performance = {now: () => window.mono};
window.webkit.messageHandlers.jixReader.postMessage = (body) => window.posts.push({...body, mono: window.mono});
window.h5Client = {connection: {online: true, lastMessageAt: window.clock}, room: {tableId: 7}, tables: {}};
// `seconds` of the page, the reader ticking twice a second; the client hears its server while live.
window.run = (seconds, live) => {
  for (let i = 0; i < seconds * 2; i++) {
    window.clock += 500;
    window.mono += 500;
    if (live) window.h5Client.connection.lastMessageAt = window.clock;
    window.tick();
  }
};
)JS";
  // Three wall-clock steps: back one minute, back one hour, and forward ten minutes. The expected
  // heartbeats are the same for each, because ages are measured on the monotonic clock. Tracing
  // the expected list: heartbeats fall every 2000 monotonic ms from 5000. The client falls silent
  // at mono 9000, so at 11000 the age is 2000, and by 19000 it is 10000. The replaced reader posts
  // again at once at 15000 with the same age, 6000. The first live tick after that brings the age
  // back to 0 at 21000.
  for (const std::int64_t step : {-60'000, -3'600'000, 600'000}) {
    // Labels any failure with the step that produced it, since all three runs share one
    // expectation.
    SCOPED_TRACE(step);
    // The module is wrapped in `installReader` so the report can run it a second time in the same
    // document. The second reader replaces the first between `run(4, false)` and the next `run(4,
    // false)`.
    const auto run =
        runInPage({.script = withConstants("window.installReader = () => {\n" + module("t9-h5-observer") +
                                           "\n};\ninstallReader();"),
                   .href = "https://t9.example/",
                   .setup = setup,
                   .report = "(() => { run(4, true); run(2, false); window.clock += " + std::to_string(step) +
                             "; run(4, false); installReader(); run(4, false); run(2, true);"
                             "return window.posts.filter((p) => p.kind === 'heartbeat')"
                             ".map((p) => [p.mono, p.checkedAt - p.lastMessageAt]); })()"});
    ASSERT_TRUE(run);
    ASSERT_FALSE(run->contains("error")) << run->dump();
    // [monotonic time of the heartbeat, the age of the game's last message it carried]
    EXPECT_EQ(run->at("report").dump(),
              "[[5000,0],[7000,0],[9000,0],[11000,2000],[13000,4000],[15000,6000],[15000,6000],[17000,8000],"
              "[19000,10000],[21000,0]]");
  }
}

// The DG and MT reader stamps the messages it hears itself and keeps the record to itself: the
// same timing, without a page object. A client without a stamp sends 0, the store's "no message".
TEST(ReaderModulesNode, MessageClockOfAReaderAloneTimesItsStampOnTheMonotonicClock) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  // Only the constants and shared helpers are loaded, and the report calls
  // `jixLiveBaccaratEvents.messageClock(null)` directly. With `null` no `__jixT9H5MessageClockV1`
  // global appears (`named` is true). An unchanged stamp is aged by the monotonic time since it
  // was first seen, whatever `checkedAt` the wall clock gives: 3000, 6000 and 9000 across the
  // set-back and the set-forward clock. A new stamp is aged by its distance from `checkedAt`, here
  // 500. A `null` or `0` stamp sends 0.
  const auto run = runInPage({.script = withConstants(""),
                              .setup = kFrame + "window.mono = 100; window.performance = {now: () => window.mono};",
                              .report = R"JS((() => {
  const at = jixLiveBaccaratEvents.messageClock(null);
  const wall = 1700000000000;
  const ages = [];
  const beat = (stamp, checkedAt) => { const sent = at(stamp, checkedAt); ages.push(sent === 0 ? 0 : checkedAt - sent); };
  beat(wall, wall);                       // heard now
  window.mono += 3000; beat(wall, wall + 3000);
  window.mono += 3000; beat(wall, wall - 60000);   // the clock set back a minute
  window.mono += 3000; beat(wall, wall + 3600000); // then on an hour
  beat(wall - 61000, wall - 61000 + 500);          // a new message on a clock set back again
  beat(null, wall); beat(0, wall);
  return {ages, named: window.__jixT9H5MessageClockV1 === undefined};
})())JS"});
  // Same two guards as above: the page ran, and nothing in it threw.
  ASSERT_TRUE(run);
  ASSERT_FALSE(run->contains("error")) << run->dump();
  // The seven ages match, in order, the seven `beat` calls in the report.
  EXPECT_EQ(run->at("report").dump(), R"({"ages":[0,3000,6000,9000,500,0,0],"named":true})");
}

// `spinOnce` takes `taken` from the balance while the spin reads 'spining' and ticks. It then adds
// `win`, settles the spin under a 24-digit hex id and ticks again. Spin 1 takes 1 and wins 0.5:
// the record reads 10000 before, 9950 after, net -50, all in cents. Spin 2 takes 3 against a stake
// of 1, so the reader asks for review and records nothing. Spins 3 to 24 add 22 records, 23 in
// all. Only the newest 20 are carried, which are indices 5 to 24, shown in hex as '05' and '18'.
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
  // The ATG game page's `gn` item names the catalogue's only entry, so the mobile reader follows
  // `atgClient` under that profile.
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
  // As in the other tests, a missing run or a thrown error stops the test before the report is
  // compared.
  ASSERT_TRUE(run);
  ASSERT_FALSE(run->contains("error")) << run->dump();
  // `pendingCost` is read from the first running post, and `startedAtAgrees` ties that pending
  // spin to the record it became.
  EXPECT_EQ(run->at("report").dump(),
            R"({"doubtedRecords":1,"doubtedState":"review","firstRecord":[10000,9950,-50],"firstState":"ready",)"
            R"("lastCount":23,"lastRecords":20,"lastState":"ready","newest":"18","oldest":"05",)"
            R"("pendingCost":1,"startedAtAgrees":true})");
}

// The companion's third slot game: its page is recognised by the path and game item its adapter
// names, on plain https only, and the reader then follows that client under its own names.
TEST(ReaderModulesNode, SlotReaderReadsTheThirdGameOnlyOnItsOwnGamePage) {
  // Skipped where node is missing, like every test here.
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  struct Case {
    std::string href;
    std::string expected;
  };
  // Only `/h5/slot` or `/h5/` with exactly one `gameCode=sl2602`, on the default https port and
  // with no user part, gives a post. A second `gameCode` item, another code, the ATG `gn` item or
  // path, a deeper path, a port, a user name and plain http each give `null`. The room reads "7"
  // as text although `machineNo` is the number 7.
  const std::vector<Case> cases = {
      {"https://slot-three.example/h5/slot?gameCode=sl2602", R"(["sl2602","v0.0.63","ready","7"])"},
      {"https://slot-three.example/h5/?lang=zh&gameCode=sl2602", R"(["sl2602","v0.0.63","ready","7"])"},
      {"https://slot-three.example/h5/slot?gameCode=sl2602&gameCode=sl2602", "null"},
      {"https://slot-three.example/h5/slot?gameCode=golden-seth", "null"},
      {"https://slot-three.example/h5/slot?gn=sl2602", "null"},
      {"https://slot-three.example/egames/slot?gn=sl2602", "null"},
      {"https://slot-three.example/web/h5/slot?gameCode=sl2602", "null"},
      {"https://slot-three.example:8443/h5/slot?gameCode=sl2602", "null"},
      {"https://u@slot-three.example/h5/slot?gameCode=sl2602", "null"},
      {"http://slot-three.example/h5/slot?gameCode=sl2602", "null"},
  };
  // A client at rest with no round number, enough for the reader to post once when it installs.
  // That first post is all the report reads.
  const std::string setup = kFrame + R"JS(
window.slotApp = {clientVersion: 'v0.0.63', machineNo: 7, credit: 10, betAmount: 1,
  round: {roundNo: '', state: 'idle', winAmount: 0}, freeSpins: {playing: false}};
)JS";
  // Each address gets its own page, so one row's reader state cannot leak into the next row.
  for (const auto& row : cases) {
    const auto run = runInPage({.script = withConstants(module("mobile-reader")),
                                .href = row.href,
                                .setup = setup,
                                .report = "(() => { const p = window.posts[0]; "
                                          "return p ? [p.game, p.version, p.state, p.current.room] : null; })()"});
    // The address is streamed into every failure message, since all rows share one test.
    ASSERT_TRUE(run) << row.href;
    ASSERT_FALSE(run->contains("error")) << row.href << run->dump();
    EXPECT_EQ(run->at("report").dump(), row.expected) << row.href;
  }
}

// The third game's spin ids are one to 80 decimal digits, as text or as a plain number; a round
// whose number is longer, or not digits, gives no record and asks for review.
TEST(ReaderModulesNode, SlotReaderRecordsTheThirdGamesSpinsOnlyUnderDigitIds) {
  // Skipped without node.
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  // Each `spinOnce` takes one credit, spins, pays `win`, settles under `roundNo` with one free
  // spin won, and returns the state and record count of the last post. Spin 1 loses 0.5 of 1, so
  // `net` is -50 cents.
  const std::string setup = kFrame + R"JS(
window.slotApp = {clientVersion: 'v0.0.63', machineNo: '7', credit: 100, betAmount: 1,
  round: {roundNo: '', state: 'idle', winAmount: 0, freeSpinsWon: 0}, freeSpins: {playing: false, left: 0}};
window.spinOnce = (roundNo, win) => {
  const client = window.slotApp;
  client.credit -= 1; client.round = {roundNo: '', state: 'spinning', winAmount: 0, freeSpinsWon: 0};
  window.tick();
  client.credit += win;
  client.round = {roundNo, state: 'idle', winAmount: win, freeSpinsWon: 1};
  window.tick();
  const last = window.posts[window.posts.length - 1];
  return [last.state, last.records.length];
};
)JS";
  // Traced through the five spins: 80 nines and the number 31 are recorded (1, then 2 records). 81
  // nines and '12ab' each put the reader in review with the count left at 2. '0042' is recorded as
  // text with its leading zeros, making 3.
  const auto run = runInPage({.script = withConstants(module("mobile-reader")),
                              .href = "https://slot-three.example/h5/slot?gameCode=sl2602",
                              .setup = setup,
                              .report = R"JS((() => {
  const results = [window.spinOnce('9'.repeat(80), 0.5), window.spinOnce(31, 0), window.spinOnce('9'.repeat(81), 0),
    window.spinOnce('12ab', 0), window.spinOnce('0042', 2)];
  const records = window.posts[window.posts.length - 1].records;
  return {results, ids: records.map((r) => r.spinId.length > 8 ? r.spinId.length : r.spinId),
    first: [records[0].game, records[0].version, records[0].room, records[0].net, records[0].freeAwarded]};
})())JS"});
  // The run and error guards come before the report is compared.
  ASSERT_TRUE(run);
  ASSERT_FALSE(run->contains("error")) << run->dump();
  // `ids` shows the length for ids longer than 8 characters, so the 80-digit id appears as 80.
  EXPECT_EQ(run->at("report").dump(), R"({"first":["sl2602","v0.0.63","7",-50,1],"ids":[80,"31","0042"],)"
                                      R"("results":[["ready",1],["ready",2],["review",2],["review",2],["ready",3]]})");
}

// The RSG round reader records a paid spin under the serial it first saw and names the final one;
// a spin whose balance moved by more than stake and win is reported for review with its reason and
// never recorded; free games are neither pending nor recorded; and the reader is not ready for a
// restart while free games are left or auto-spin runs.
TEST(ReaderModulesNode, RsgRoundReaderRecordsOnlySpinsThatAddUpAndHoldsTheFirstSerial) {
  // Skipped without node.
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  // `spin` takes the stake, starts a round under `serial`, ticks, renames the serial to `serial +
  // 'x'` while still spinning, ticks again, then pays `win` and settles. S1 takes 1 and pays 2.5,
  // giving before 10000, cost 100, payout 250, after 10150 and net 150 in cents. The record keeps
  // 'S1' and names 'S1x' as the last serial. S2 takes 3 against a `totalBet` of 1, which gives
  // 'balance-mismatch' and leaves the count at 1. F1 is a free game: it leaves the count at 1 and
  // is never 'running'.
  const std::string setup = kFrame + R"JS(
window.rsgSlotClient = {version: '4.0.3', balance: 100, totalBet: 1, autoPlay: false,
  round: {serial: 'A0', state: 'idle', win: 0, isFreeGame: false, freeSpinsLeft: 0}};
window.spin = (serial, taken, win, free) => {
  const client = window.rsgSlotClient;
  client.balance -= taken;
  client.round = {serial, state: 'spinning', win: 0, isFreeGame: free, freeSpinsLeft: 0};
  window.tick();
  client.round = {...client.round, serial: serial + 'x'};
  window.tick();
  client.balance += win;
  client.round = {...client.round, state: 'idle', win};
  window.tick();
};
)JS";
  // The RSG ledger must be loaded before the rounds reader, and the catalogue is swapped for the
  // single RSG entry that the `dir` item names.
  const auto run = runInPage({.script = withConstants(module("rsg-round-ledger") + "\n" + module("mobile-rsg-rounds"),
                                                      "[{game:'PowerOfThor',version:'4.0.3',provider:'RSG'}]"),
                              .href = "https://rsg-web01.rsg.example/Web/SlotGame5?dir=PowerOfThor",
                              .setup = setup,
                              .report = R"JS((() => {
  const last = () => window.posts[window.posts.length - 1];
  window.spin('S1', 1, 2.5, false);
  const pendings = window.posts.filter((p) => p.phase === 'running').map((p) => p.pending.serial);
  const first = last();
  window.spin('S2', 3, 0, false);
  const doubted = last();
  const before = window.posts.length;
  window.spin('F1', 0, 4, true);
  const free = window.posts.slice(before);
  window.rsgSlotClient.round.freeSpinsLeft = 2;
  const busyWithFree = window.__jixRsgRoundsV1.readyForRestart();
  window.rsgSlotClient.round.freeSpinsLeft = 0;
  window.rsgSlotClient.autoPlay = true;
  const busyWithAuto = window.__jixRsgRoundsV1.readyForRestart();
  window.rsgSlotClient.autoPlay = false;
  const r = first.records[0];
  return {pendings: [...new Set(pendings)],
    record: [r.serial, r.lastSerial, r.before, r.cost, r.payout, r.after, r.net],
    firstPhase: first.phase, hooked: first.hooked, doubted: [doubted.phase, doubted.reason, doubted.records.length],
    freePhases: [...new Set(free.map((p) => p.phase))], freeRecords: last().records.length,
    ready: [busyWithFree, busyWithAuto, window.__jixRsgRoundsV1.readyForRestart()]};
})())JS"});
  // The run and error guards come before the report is compared.
  ASSERT_TRUE(run);
  ASSERT_FALSE(run->contains("error")) << run->dump();
  EXPECT_EQ(run->at("report").dump(),
            R"({"doubted":["review","balance-mismatch",1],"firstPhase":"observing","freePhases":["observing"],)"
            R"("freeRecords":1,"hooked":true,"pendings":["S1"],"ready":[false,false,true],)"
            R"("record":["S1","S1x",10000,100,250,10150,150]})");
}

// The page's address names its game only on this frame's own origin, over plain https, on the
// provider's game path with exactly one game item naming a catalogue entry of that provider.
TEST(ReaderModulesNode, SlotProfilesNameTheGameOnlyOfThisFramesOwnGamePage) {
  // Skipped without node.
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
  // The page address stays fixed while `fromUrl` gets each row's URL, so the origin the profile is
  // checked against is always the frame's. `nlohmann::json(...).dump()` turns the URL into a
  // quoted JS string literal.
  for (const auto& row : cases) {
    const auto run = runInPage(
        {.script = withConstants("",
                                 "[{game:'egyptian-mythology',version:'v3.4.31_3',provider:'ATG'},"
                                 "{game:'PowerOfThor',version:'4.0.3',provider:'RSG'},{game:'x',provider:'RSG'}]"),
         .href = "https://rsg.example/Web/SlotGame5?dir=PowerOfThor",
         .setup = kFrame,
         .report = "(() => { const p = window.JixSlotProfiles.fromUrl(" + nlohmann::json(row.url).dump() +
                   "); return p && [p.id, p.version, p.provider, p.origin]; })()"});
    // Unlike the other tests there is no error guard; an error would leave `report` missing and
    // fail the comparison.
    ASSERT_TRUE(run) << row.url;
    EXPECT_EQ(run->at("report").dump(), row.expected) << row.url;
  }
}

// One board id is always reported the same way, as the watcher requires: the board on screen when
// the reader starts is not new, the board after a spin it saw is; a board with a symbol the
// catalogue does not know, or of the wrong size, is no board.
TEST(ReaderModulesNode, SymbolReaderReportsEachBoardOnceTheSameWayAndOnlyWholeBoards) {
  // Skipped without node.
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  // `Date.now` advances by 3 ms on every call, so a board stamped before the post's check time
  // shows `settledInTime` as true. `board(first)` builds 30 cells (6 columns by 5 rows), with
  // `first` in cell 0 and 1 to 3 after it.
  const std::string setup = kFrame + R"JS(
// A clock that moves on at every reading, as the page's does between two statements.
Date.now = (() => { let now = 1700000000000; return () => (now += 3); })();
window.board = (first) => Array.from({length: 30}, (_, i) => (i === 0 ? first : 1 + (i % 3)));
window.atgClient = {version: 'v3.4.31_3', room: 77, spin: {id: 'a'.repeat(24), status: 'idle'},
  reels: window.board(1), free: {active: false}};
)JS";
  // The reader is installed explicitly with 'owner1' as its owner, which shows up as
  // `ownerFrameID`. The three symbols of the catalogue map ids 1 to 3, so a 9 in cell 0 is
  // unknown.
  const auto run =
      runInPage({.script = withConstants(
                     module("slot-symbols") + "\ninstallJixSlotSymbols(jixNonce, jixSymbolProfiles, 'owner1');",
                     "[{game:'egyptian-mythology',version:'v3.4.31_3',provider:'ATG',columns:6,rows:5,"
                     "symbols:[{id:'eye',ids:[1]},{id:'scarab',ids:[2]},{id:'ankh',ids:[3]}]}]"),
                 .href = "https://atg.example/egames/slot?gn=egyptian-mythology",
                 .setup = setup,
                 .report = R"JS((() => {
  const client = window.atgClient;
  const last = () => window.posts[window.posts.length - 1];
  const start = last();
  client.spin = {id: 'b'.repeat(24), status: 'spining'};
  window.tick();
  const spinning = last().state;
  client.spin = {id: 'b'.repeat(24), status: 'idle'};
  client.reels = window.board(2);
  window.tick();
  const settled = last();
  // The client redraws the same spin's board: the reader keeps reporting the board it first saw.
  client.reels = window.board(3);
  window.posts.length = 0;
  window.tick();
  const redrawn = window.posts.length;
  client.spin = {id: 'c'.repeat(24), status: 'idle'};
  client.reels = window.board(9);
  window.tick();
  const unknown = last();
  client.reels = window.board(1).slice(1);
  client.spin = {id: 'd'.repeat(24), status: 'idle'};
  window.tick();
  return {start: [start.state, start.board.isNew, start.board.room, start.ownerFrameID], spinning,
    settled: [settled.board.id.slice(0, 2), settled.board.isNew, settled.board.cells[0], settled.board.freeGame],
    redrawn, unknown: [unknown.state, 'board' in unknown], short: last().state,
    settledInTime: settled.board.at <= settled.checkedAt,
    owns: window.__jixSlotSymbolsV1.jixOwns(jixNonce, 'owner1'),
    frameID: /^[a-z0-9]{1,80}$/.test(window.__jixSlotSymbolsV1.jixFrameID)};
})())JS"});
  // The run and error guards come before the report is compared.
  ASSERT_TRUE(run);
  ASSERT_FALSE(run->contains("error")) << run->dump();
  // A board with an unknown symbol and a 29-cell board both leave the reader 'waiting'. The redraw
  // of spin 'b' is counted after `posts` was emptied, and gives 0 new posts.
  EXPECT_EQ(run->at("report").dump(),
            R"({"frameID":true,"owns":true,"redrawn":0,"settled":["bb",true,2,false],"settledInTime":true,)"
            R"("short":"waiting",)"
            R"("spinning":"spinning","start":["ready",false,"77","owner1"],"unknown":["waiting",false]})");
}

// Between spins the symbol reader sends each catalogue symbol's picture once, at most one a
// second, scaled to the watcher's size; a picture not yet loaded waits, one too small to send is
// given up after three tries, and nothing is sent while the reels spin. The two-mode game's
// pictures are those of the play mode shown.
TEST(ReaderModulesNode, SymbolReaderSendsEachPictureOnceBetweenSpins) {
  // Skipped without node.
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  // Each created canvas records what is drawn into it. Its data URL ends in its width, padded to
  // four characters with 'A', so a posted picture shows the size it was scaled to. eye is 320x200
  // and ready. scarab has no width yet. ankh is 4x40, and it never appears among the sent
  // pictures. `later` advances the wall clock by one second, applies a change, then ticks.
  const std::string setup = kFrame + R"JS(
window.clock = 1700000000000;
Date.now = () => window.clock;
window.drawn = [];
window.document = {createElement: () => ({width: 0, height: 0,
  getContext() { return {drawImage: (image, x, y, w, h) => window.drawn.push([image.name, w, h])}; },
  toDataURL() { return 'data:image/png;base64,iVBORw0K' + String(this.width).padStart(4, 'A'); }})};
window.board = Array.from({length: 30}, (_, i) => 1 + (i % 3));
const art = {eye: {name: 'eye', naturalWidth: 320, naturalHeight: 200}, scarab: {name: 'scarab', naturalWidth: 0},
  ankh: {name: 'ankh', width: 4, height: 40}};
window.atgClient = {version: 'v3.4.31_3', room: 77, spin: {id: 'a'.repeat(24), status: 'idle'}, reels: window.board,
  free: {active: false}, symbolArt: art};
window.rsgSlotClient = {version: '4.1.4', playMode: 'seth', round: {serial: 'R1', state: 'idle'}, reels: window.board,
  symbolArt: {thor: {eye: {name: 'thor-eye', width: 50, height: 50}}, seth: {eye: {name: 'seth-eye', width: 60, height: 60}}}};
window.later = (change) => { window.clock += 1000; change(); window.tick(); };
window.arts = () => window.posts.filter((p) => p.kind === 'art').map((p) => [p.symbol, p.variant, p.png, p.ownerFrameID]);
)JS";
  // Each symbol names its picture by `frame`; the pictures are looked up by these names in the
  // client's `symbolArt`.
  const std::string symbols =
      "symbols:[{id:'eye',ids:[1],frame:'eye'},{id:'scarab',ids:[2],frame:'scarab'},"
      "{id:'ankh',ids:[3],frame:'ankh'}]";
  // Traced: the eye picture is sent at install and scaled to 160x100. A tick in the same second
  // adds none. scarab loads while the reels spin and waits. It goes out after they stop, at 90x90,
  // not enlarged.
  const auto atg = runInPage(
      {.script = withConstants(
           module("slot-symbols") + "\ninstallJixSlotSymbols(jixNonce, jixSymbolProfiles, 'owner1');",
           "[{game:'egyptian-mythology',version:'v3.4.31_3',provider:'ATG',columns:6,rows:5," + symbols + "}]"),
       .href = "https://atg.example/egames/slot?gn=egyptian-mythology",
       .setup = setup,
       .report = R"JS((() => {
  const client = window.atgClient;
  const first = window.arts().length;
  window.tick();
  const sameSecond = window.arts().length;
  window.later(() => { client.spin = {id: 'b'.repeat(24), status: 'spining'}; });
  window.later(() => { art.scarab.naturalWidth = 90; art.scarab.naturalHeight = 90; });
  const whileSpinning = window.arts().length;
  window.later(() => { client.spin = {id: 'b'.repeat(24), status: 'idle'}; });
  for (let i = 0; i < 5; i++) window.later(() => {});
  return {first, sameSecond, whileSpinning, arts: window.arts(), drawn: window.drawn};
})())JS"});
  // The run and error guards come before the report is compared.
  ASSERT_TRUE(atg);
  ASSERT_FALSE(atg->contains("error")) << atg->dump();
  EXPECT_EQ(atg->at("report").dump(),
            R"({"arts":[["eye","main","iVBORw0KA160","owner1"],["scarab","main","iVBORw0KAA90","owner1"]],)"
            R"("drawn":[["eye",160,100],["scarab",90,90]],"first":1,"sameSecond":1,"whileSpinning":1})");

  // The module runs without the explicit install call, and its posts carry a `null` owner. The
  // play mode 'seth' is shown first, then 'thor' a second later, so each mode's eye picture is
  // sent once under its own variant: 60 for seth, then 50 for thor.
  const auto rsg = runInPage({.script = withConstants(module("slot-symbols"),
                                                      "[{game:'GodsofWarThorVSSeth',version:'4.1.4',provider:'RSG',"
                                                      "columns:6,rows:5," +
                                                          symbols + "}]"),
                              .href = "https://rsg-web01.rsg.example/Web/SlotGame5?dir=GodsofWarThorVSSeth",
                              .setup = setup,
                              .report = "(() => { window.later(() => { window.rsgSlotClient.playMode = 'thor'; }); "
                                        "window.later(() => {}); return window.arts(); })()"});
  ASSERT_TRUE(rsg);
  ASSERT_FALSE(rsg->contains("error")) << rsg->dump();
  EXPECT_EQ(rsg->at("report").dump(), R"([["eye","seth","iVBORw0KAA60",null],["eye","thor","iVBORw0KAA50",null]])");
}

// The session's symbol reinstall script runs the shipped module alone, without the other modules'
// helpers and with only its own reader's limits: it installs a reader owned by the slot reader,
// replacing the old one, and the new reader reports the board on screen under its owner.
TEST(ReaderModulesNode, SymbolReinstallScriptInstallsTheShippedReaderAlone) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  // The refresh script is built from the shipped resources, as the session builds it, not from
  // `withConstants`.
  const platform::Resources shipped(build::kSourceResourcesDirectory);
  platform::SiteConfig sites;
  sites.atgGameOrigin = "https://atg.example";
  // `ReaderBootstrap::symbolRefreshSource` returns nothing when it cannot build the script, which
  // the next assertion checks.
  const auto script = ReaderBootstrap::symbolRefreshSource(ReaderBootstrapConfig{shipped, "", sites, false}, kNonce,
                                                           "owner1", "egyptian-mythology");
  ASSERT_TRUE(script);
  // The stub slot reader's `jixOwns` accepts only this nonce with 'owner1'. The stub old symbol
  // reader marks `oldStopped` when stopped. The client shows a free game in room '8', with cells 1
  // to 12 repeating.
  const std::string setup = kFrame + R"JS(
window.__jixMobileSlotReaderV1 = {jixOwns: (n, o) => n === ')JS" +
                            kNonce + R"JS(' && o === 'owner1'};
window.__jixSlotSymbolsV1 = {jixOwns: () => true, stop() { window.oldStopped = true; }};
window.atgClient = {version: 'v3.4.31_3', room: '8', spin: {id: 'c'.repeat(24), status: 'idle'}, free: {active: true},
  reels: Array.from({length: 30}, (_, i) => 1 + (i % 12))};
)JS";
  // The refresh script runs as the page's whole script; its own return value arrives as `result`,
  // beside the report.
  const auto run = runInPage({.script = *script,
                              .href = "https://atg.example/egames/slot?gn=egyptian-mythology",
                              .setup = setup,
                              .report = R"JS((() => {
  const post = window.posts[window.posts.length - 1];
  return {old: window.oldStopped === true, owns: window.__jixSlotSymbolsV1.jixOwns(')JS" +
                                        kNonce +
                                        R"JS(', 'owner1'),
    post: [post.kind, post.state, post.ownerFrameID, post.frameID === window.__jixSlotSymbolsV1.jixFrameID,
      post.board.freeGame, post.board.room]};
})())JS"});
  ASSERT_TRUE(run);
  ASSERT_FALSE(run->contains("error")) << run->dump();
  // `result` must be an object before its `state` is read, so a script that returned nothing fails
  // here with the whole dump.
  ASSERT_TRUE(run->at("result").is_object()) << run->dump();
  EXPECT_EQ(run->at("result").at("state"), "installed");
  EXPECT_EQ(run->at("report").dump(), R"({"old":true,"owns":true,"post":["board","ready","owner1",true,true,"8"]})");
}

// The purchase panel's two prices in cents with the chosen one; a panel without a choice awaits
// one; a panel that is not shown, or that cannot be read whole, is hidden and carries no prices.
TEST(ReaderModulesNode, FeatureQuoteReaderReportsWholePanelsOnly) {
  // Skipped without node.
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  struct Case {
    std::string name;
    std::string panel;
    std::string expected;
  };
  // Prices become cents, so 50.1 gives 5010 and 120 gives 12000. With no option selected, the
  // state is 'awaitingSelection' and there is no `selectedFeature`. A hidden panel, two options of
  // one feature, or an option without a price each give only 'hidden'.
  const std::vector<Case> cases = {
      {"chosen", "{visible:true,options:[{type:'free',price:50.1,selected:true},{type:'super',price:120}]}",
       R"({"quote":{"mode":"seth","options":[{"displayedPriceCents":5010,"feature":"free","selected":true},)"
       R"({"displayedPriceCents":12000,"feature":"super","selected":false}],"selectedFeature":"free"},)"
       R"("state":"ready"})"},
      {"none chosen", "{visible:true,options:[{type:'free',price:50},{type:'super',price:120}]}",
       R"({"quote":{"mode":"seth","options":[{"displayedPriceCents":5000,"feature":"free","selected":false},)"
       R"({"displayedPriceCents":12000,"feature":"super","selected":false}]},"state":"awaitingSelection"})"},
      {"not shown", "{visible:false,options:[{type:'free',price:50},{type:'super',price:120}]}",
       R"({"state":"hidden"})"},
      {"two of one feature", "{visible:true,options:[{type:'free',price:50},{type:'free',price:120}]}",
       R"({"state":"hidden"})"},
      {"no price", "{visible:true,options:[{type:'free'},{type:'super',price:120}]}", R"({"state":"hidden"})"},
  };
  for (const auto& row : cases) {
    // The panel is spliced into a fresh client for each row, in play mode 'seth', which is the
    // `mode` the quotes carry.
    const std::string setup =
        kFrame + "window.rsgSlotClient={version:'4.1.4',playMode:'seth',buyFeaturePanel:" + row.panel + "};";
    const auto run =
        runInPage({.script = withConstants(module("rsg-feature-quote"),
                                           "[{game:'GodsofWarThorVSSeth',version:'4.1.4',provider:'RSG'}]"),
                   .href = "https://rsg-web01.rsg.example/Web/SlotGame5?dir=GodsofWarThorVSSeth",
                   .setup = setup,
                   .report = "(() => { const p = window.posts[0]; return {state: p.state, quote: p.quote, "
                             "kind: p.kind, game: p.game}; })()"});
    ASSERT_TRUE(run) << row.name;
    ASSERT_FALSE(run->contains("error")) << row.name << run->dump();
    // The report is taken as a copy, so `kind` and `game` can be checked and erased before the
    // rest is compared.
    auto report = run->at("report");
    EXPECT_EQ(report["kind"], "quote") << row.name;
    EXPECT_EQ(report["game"], "GodsofWarThorVSSeth") << row.name;
    report.erase("kind");
    report.erase("game");
    // A hidden panel's quote comes back as `null`; erasing it lets those rows compare as
    // `{"state":"hidden"}` alone.
    if (report["quote"].is_null()) report.erase("quote");
    EXPECT_EQ(report.dump(), row.expected) << row.name;
  }
}

// The readers cut their messages to the limits their wrapper declares, not to copies of their own:
// with one limit lowered, the reader's message follows it.
TEST(ReaderModulesNode, ReadersFollowTheLimitsTheirWrapperDeclares) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  struct Case {
    std::string name;
    std::string limit;
    std::string value;
    std::string script;
    std::string href;
    std::string setup;
    std::string report;
    std::string expected;
    // The ATG catalogue is used unless a row names its own, as the picture and board rows do.
    std::string catalogue = "[{game:'egyptian-mythology',version:'v3.4.31_3',provider:'ATG'}]";
  };
  const std::string atgPage = "https://atg.example/egames/slot?gn=egyptian-mythology";
  const std::string slotClient = R"JS(
window.atgClient = {version: 'v3.4.31_3', room: '77', balance: 100, stake: 1, multiplier: 1, auto: false,
  spin: {id: '', status: 'idle', win: 0, freeAwarded: 0}, free: {active: false, remaining: 0}};
window.spinOnce = (index) => {
  const client = window.atgClient;
  client.balance -= 1; client.spin = {id: '', status: 'spining', win: 0, freeAwarded: 0};
  window.tick();
  client.spin = {id: index.toString(16).padStart(24, '0'), status: 'idle', win: 0, freeAwarded: 0};
  window.tick();
};
)JS";
  // Four script entries under `/WebUI3/`; with the asset limit set to 2, only 'a' and 'b' are
  // kept.
  const std::string assets = R"JS(
window.performance = {getEntriesByType: () => ['a', 'b', 'c', 'd'].map((name) =>
  ({initiatorType: 'script', name: `https://cdn.rsg.example/WebUI3/${name}.js`}))};
window.document = {querySelectorAll: () => []};
)JS";
  // One eye picture of 320x200. With the side limit at 40 it is drawn at 40x25, keeping the 8:5
  // ratio.
  const std::string art = R"JS(
window.drawn = [];
window.document = {createElement: () => ({width: 0, height: 0,
  getContext() { return {drawImage: (image, x, y, w, h) => window.drawn.push([w, h])}; },
  toDataURL() { return 'data:image/png;base64,iVBORw0K'; }})};
window.atgClient = {version: 'v3.4.31_3', room: 77, spin: {id: 'a'.repeat(24), status: 'idle'},
  reels: Array.from({length: 30}, () => 1), free: {active: false},
  symbolArt: {eye: {naturalWidth: 320, naturalHeight: 200}}};
)JS";
  const std::string artCatalogue =
      "[{game:'egyptian-mythology',version:'v3.4.31_3',provider:'ATG',columns:6,rows:5,"
      "symbols:[{id:'eye',ids:[1],frame:'eye'}]}]";
  const std::string rsgPage = "https://rsg-web01.rsg.example/Web/SlotGame5?dir=Thor5";
  // Two files whose paths have 11 and 13 characters after the leading slash.
  const std::string shortAndLongPaths = R"JS(
window.performance = {getEntriesByType: () => ['a', 'abc'].map((name) =>
  ({initiatorType: 'script', name: `https://cdn.rsg.example/WebUI3/${name}.js`}))};
window.document = {querySelectorAll: () => []};
)JS";
  // Reads the game label, or `null` when there is none, and the paths of the first post's assets.
  const std::string firstAssetPost = "[window.posts[0].gameLabel ?? null, window.posts[0].assets.map((a) => a.path)]";
  // Installed with a `null` owner, since these rows test only the board's fields.
  const std::string symbols = module("slot-symbols") + "\ninstallJixSlotSymbols(jixNonce, jixSymbolProfiles, null);";
  // The first post that carries a board gives its id, cut to the board-id limit, and its room, or
  // `null` when the room has more digits than the limit allows.
  const std::string firstBoard =
      "(() => { const p = window.posts.find((p) => p.board); "
      "return [p.board.id, p.board.room ?? null]; })()";
  // Each row lowers one limit just to its edge. Examples: '/WebUI3/a.js' is 12 characters and
  // kept, '/WebUI3/abc.js' is 14 and dropped. 'Thor5' fits a 5-character label but not a
  // 4-character one. The 24-character spin id is cut to 10 as a board id. Room '77' fits two
  // digits, 777 does not, and room 77 fails a one-digit limit.
  const std::vector<Case> cases = {
      {"records per slot packet", "jixMaxSlotPacketRecords", "3", module("mobile-reader"), atgPage, slotClient,
       "(() => { for (let i = 1; i <= 5; i++) window.spinOnce(i); "
       "return window.posts[window.posts.length - 1].records.length; })()",
       "3"},
      {"public assets", "jixMaxPublicAssets", "2", module("mobile-public-assets"),
       "https://rsg-web01.rsg.example/Web/SlotGame5?dir=PowerOfThor", assets,
       "window.posts[0].assets.map((a) => a.path)", R"(["/WebUI3/a.js","/WebUI3/b.js"])"},
      {"symbol picture side", "jixMaxSymbolArtSide", "40",
       module("slot-symbols") + "\ninstallJixSlotSymbols(jixNonce, jixSymbolProfiles, null);", atgPage, art,
       "window.drawn", "[[40,25]]", artCatalogue},
      // The lengths inside the readers' patterns, each at its edge.
      {"digit spin id", "jixMaxDigitSpinIdChars", "4", "", atgPage, "",
       "[jixSlotLedger.spinText('sl2602', '1234'), jixSlotLedger.spinText('sl2602', '12345')]", R"(["1234",""])"},
      {"slot machine number", "jixRoomNumberDigits", "2", "", atgPage, "",
       "[jixSlotLedger.roomText('77'), jixSlotLedger.roomText(777)]", R"(["77",null])"},
      {"RSG serial", "jixMaxRsgSerialChars", "4", module("rsg-round-ledger"), atgPage, "",
       "[jixRsgRoundLedger.serialText('ab_1'), jixRsgRoundLedger.serialText(12345)]", R"(["ab_1",null])"},
      {"asset path", "jixMaxAssetPathChars", "12", module("mobile-public-assets"), rsgPage, shortAndLongPaths,
       firstAssetPost, R"(["Thor5",["/WebUI3/a.js"]])"},
      {"game label at its length", "jixMaxGameLabelChars", "5", module("mobile-public-assets"), rsgPage,
       shortAndLongPaths, firstAssetPost, R"(["Thor5",["/WebUI3/a.js","/WebUI3/abc.js"]])"},
      {"game label over its length", "jixMaxGameLabelChars", "4", module("mobile-public-assets"), rsgPage,
       shortAndLongPaths, firstAssetPost, R"([null,["/WebUI3/a.js","/WebUI3/abc.js"]])"},
      {"symbol board id", "jixMaxSymbolBoardIdChars", "10", symbols, atgPage, art, firstBoard, R"(["aaaaaaaaaa","77"])",
       artCatalogue},
      {"symbol machine number", "jixRoomNumberDigits", "1", symbols, atgPage, art, firstBoard,
       R"(["aaaaaaaaaaaaaaaaaaaaaaaa",null])", artCatalogue},
  };
  // Each row gets a new page, so the lowered limit applies to that row alone.
  for (const auto& row : cases) {
    const auto limits = limitsWith(row.limit, row.value);
    // `limitsWith` returns an empty string when no limit has the row's name, so a misspelled name
    // fails here instead of running with the unchanged limits.
    ASSERT_FALSE(limits.empty()) << row.name;
    const auto run = runInPage({.script = withConstants(row.script, row.catalogue, limits),
                                .href = row.href,
                                .setup = kFrame + row.setup,
                                .report = row.report});
    // The row name is streamed into each failure, since all rows share one loop.
    ASSERT_TRUE(run) << row.name;
    ASSERT_FALSE(run->contains("error")) << row.name << run->dump();
    EXPECT_EQ(run->at("report").dump(), row.expected) << row.name;
  }
}

// The session's stop scripts call the readers one after another, so a stop must not throw even
// where the page broke clearInterval, and a tick that still comes must read and post nothing.
TEST(ReaderModulesNode, StopNeverThrowsAndLeavesNothingPostingWhereThePageBrokeClearInterval) {
  // Skipped without node.
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  struct Case {
    std::vector<std::string> modules;
    std::string page;
    std::string href;
    std::string catalogue = "[{game:'egyptian-mythology',version:'v3.4.31_3',provider:'ATG'}]";
  };
  // The RSG rows share this catalogue entry, which the `dir` item of `rsgPage` names.
  const std::string rsg =
      "[{game:'GodsofWarThorVSSeth',version:'4.1.4',provider:'RSG',columns:6,rows:5,"
      "symbols:[{id:'eye',ids:[1]}]}]";
  const std::string rsgPage = "https://rsg-web01.rsg.example/Web/SlotGame5?dir=GodsofWarThorVSSeth";
  // An H5 client with one open table, for the rows whose modules read `h5Client`.
  const std::string h5 =
      "window.h5Client={connection:{online:true,lastMessageAt:1},room:{tableId:7,gameType:'Baccarat'},"
      "tables:{7:{tableId:7,roundId:'1',status:101,road:[]}}};";
  const std::vector<Case> cases = {
      {{"t9-h5-observer"}, "__jixT9H5ObserverV1", "https://t9.example/"},
      {{"t9-visible-identity"}, "__jixT9VisibleIdentityV1", "https://t9.example/"},
      {{"mobile-reader"}, "__jixMobileSlotReaderV1", "https://atg.example/egames/slot?gn=egyptian-mythology"},
      {{"mobile-reader"}, "__jixAtgReadonly", "https://atg.example/egames/slot?gn=egyptian-mythology"},
      {{"slot-symbols"}, "__jixSlotSymbolsV1", rsgPage, rsg},
      {{"rsg-round-ledger", "mobile-rsg-rounds"}, "__jixRsgRoundsV1", rsgPage, rsg},
      {{"mobile-rsg-hud"}, "__jixRsgVisibleHudV1", rsgPage, rsg},
      {{"rsg-feature-quote"}, "__jixRsgFeatureQuoteV1", rsgPage, rsg},
      {{"mobile-public-assets"}, "__jixPublicAssetsV1", rsgPage, rsg},
      {{"mobile-thor"}, "__jixMobileThorV1", "https://thor.example/Web/SlotGame1"},
  };
  for (const auto& row : cases) {
    // Every client any row's modules might read is defined in one page, and `clearInterval`
    // throws. The report keeps its own copy of `tick` from before `stop()`. It then changes
    // balances, hides the HUD, moves the table's status and the room's game type, so a tick that
    // still read would have something new to post.
    const std::string setup = kFrame + h5 +
                              "window.atgClient={version:'v3.4.31_3',room:'77',balance:10,stake:1,"
                              "spin:{id:'',status:'idle',win:0},free:{active:false}};"
                              "window.rsgSlotClient={version:'4.1.4',balance:10,totalBet:1,playMode:'thor',"
                              "round:{serial:'A1',state:'idle',win:0},hud:{balance:10,totalBet:1,win:0},"
                              "buyFeaturePanel:{visible:false}};window.thorSiteClient={hud:{balance:1}};"
                              "window.performance={now:()=>0,getEntriesByType:()=>[]};"
                              "window.document={querySelectorAll:()=>[]};"
                              "window.clearInterval=()=>{throw new Error('broken');};";
    std::string text;
    // Modules load in the listed order, so the RSG ledger comes before the rounds reader that
    // needs it.
    for (const auto& name : row.modules) text += module(name) + "\n";
    // The report expects that the reader had posted before `stop()`, that the leftover tick adds
    // no post, and that the reader's global is gone afterwards.
    const auto run = runInPage({.script = withConstants(text, row.catalogue),
                                .href = row.href,
                                .setup = setup,
                                .report = "(() => { const tick = window.tick; const posted = window.posts.length;"
                                          "window." +
                                          row.page +
                                          ".stop(); window.atgClient.balance = 5; window.rsgSlotClient.balance = 6;"
                                          "window.rsgSlotClient.hud.balance = 6; window.thorSiteClient.hud = null;"
                                          "window.h5Client.tables[7].status = 103; window.h5Client.room.gameType = 'x';"
                                          "tick(); return [posted > 0, window.posts.length === posted, "
                                          "window." +
                                          row.page + " === undefined]; })()"});
    // The global's name is streamed into each failure, since two rows share the 'mobile-reader'
    // module.
    ASSERT_TRUE(run) << row.page;
    ASSERT_FALSE(run->contains("error")) << row.page << run->dump();
    EXPECT_EQ(run->at("report").dump(), "[true,true,true]") << row.page;
  }
}

}  // namespace
}  // namespace jix::test
