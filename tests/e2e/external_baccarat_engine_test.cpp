// The shipped external-baccarat reader in the real engine: installed by the early script before
// the DG table client makes its socket, it hears the client's own server messages and feeds the
// table store; a refresh replaces it under a new nonce on the same socket.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/session_engine_harness.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;

// The DG table client: its socket never reaches a server here, so the page hands the client's
// messages to the socket itself, as the server would. It joins table 3 and deals two rounds;
// `dealThird()` reconnects and deals a third. Message listeners on sockets are counted.
constexpr const char* kDGPage = R"(<!doctype html><html><head><title>dg</title></head><body><script>
window.live = {socketListeners: 0};
const addListener = EventTarget.prototype.addEventListener, removeListener = EventTarget.prototype.removeEventListener;
EventTarget.prototype.addEventListener = function(...a) {
  if (this instanceof WebSocket && a[0] === 'message') window.live.socketListeners += 1;
  return addListener.apply(this, a);
};
EventTarget.prototype.removeEventListener = function(...a) {
  if (this instanceof WebSocket && a[0] === 'message') window.live.socketListeners -= 1;
  return removeListener.apply(this, a);
};
const connect = () => {
  const socket = new WebSocket('wss://127.0.0.1/game-socket');
  socket.onerror = () => {};
  return socket;
};
let socket = connect();
const send = (message) => socket.dispatchEvent(new MessageEvent('message', {data: JSON.stringify(message)}));
let road = '';
const round = (n, winner, player, banker, points) => [
  () => send({cmd: 'tableInfo', tableId: 3, roundNo: '202612140001R' + n, state: 1, road, tableName: 'DG 3'}),
  () => { road += winner; send({cmd: 'tableInfo', tableId: 3, roundNo: '202612140001R' + n, state: 4, road,
      tableName: 'DG 3', result: {player, banker, playerPoint: points[0], bankerPoint: points[1], winner}}); }];
const play = (steps) => {
  const next = () => { const step = steps.shift(); if (step) { step(); setTimeout(next, 400); } };
  setTimeout(next, 400);
};
play([() => send({cmd: 'joinTable', tableId: 3, minBet: 10, maxBet: 2000, chipUnit: 10}),
  () => send({cmd: 'userBalance', balance: 500}),
  () => send({cmd: 'betAccepted', tableId: 3}),
  ...round(1, 'P', [[1, 9], [2, 13]], [[1, 2], [2, 3]], [9, 5]),
  () => send({cmd: 'userBalance', balance: 480}),
  ...round(2, 'B', [[1, 2], [2, 4]], [[1, 8], [2, 10]], [6, 8])]);
// The client reconnects, as after a dropped connection, and deals a third round on the new socket.
window.dealThird = () => {
  socket = connect();
  play(round(3, 'T', [[1, 8], [2, 10]], [[4, 8], [3, 13]], [8, 8]));
};
</script></body></html>)";

constexpr const char* kGamePage = R"(<!doctype html><html><head><title>game</title></head><body>
<iframe id="dg" src="https://127.0.0.1/ddnewpc/index.html"></iframe>
</body></html>)";

constexpr const char* kPortalPage = "<!doctype html><html><head><title>portal</title></head><body></body></html>";

class ExternalBaccaratEngineTest : public SessionEngineTest {
 protected:
  void SetUp() override {
    platform::SiteConfig sites = loopbackSites();
    sites.defaultPortalUrl = "https://localhost/portal";
    sites.baccaratOrigins.dgMain = "https://127.0.0.1";
    startSession({{"/portal", kPortalPage}, {"/game", kGamePage}, {"/ddnewpc/index.html", kDGPage}}, sites, "");
  }
};

std::vector<std::string> rounds(const baccarat::BaccaratStore& store) {
  std::vector<std::string> ids;
  for (const auto& round : store.records()) ids.push_back(round.id() + " " + round.result.winner);
  return ids;
}

TEST_F(ExternalBaccaratEngineTest, TableClientMessagesFeedTheTableStoreAcrossARefresh) {
  const web::WebViewId game =
      openFromPortal("https://localhost/portal", "https://localhost/portal", "https://localhost/game");
  ASSERT_TRUE(game.isValid());
  const auto& store = session_->baccarat();
  ASSERT_TRUE(runUntil([&] { return store.records().size() == 2; }, std::chrono::seconds(20)))
      << "the two rounds were not recorded";
  EXPECT_EQ(rounds(store), (std::vector<std::string>{"3:202612140001R1 player", "3:202612140001R2 banker"}));
  EXPECT_TRUE(store.isPresent());
  EXPECT_FALSE(store.sourceIsH5());
  EXPECT_EQ(store.activeTableID(), 3);
  EXPECT_EQ(session_->detectedGame(), "DG-Baccarat");
  // The bet on round 1 was settled by the balance the server sent after it.
  ASSERT_TRUE(runUntil([&] { return store.wallet() && store.wallet()->balanceCents == 48000; }))
      << "the settled balance was not taken";
  EXPECT_TRUE(store.wallet()->settled);
  EXPECT_EQ(store.wallet()->tableID, 3);
  EXPECT_EQ(store.wallet()->maximumCents, 200000);
  EXPECT_EQ(store.wallet()->chipCents, 1000);
  EXPECT_EQ(store.wallet()->provider, "DG");

  // The refresh runs the new main script in the table frame: the reader there speaks at once under
  // the new nonce, with the table the client joined, and hears the sockets the page makes later.
  ASSERT_TRUE(access_->baccaratFrame()) << "the table frame was not kept";
  const auto target = web::FrameTarget::of(access_->baccaratFrame()->frame);
  const auto before = store.qaSourceFrame();
  ASSERT_TRUE(session_->canRefreshGameReader());
  session_->refreshGameReader();
  ASSERT_TRUE(runUntil([&] { return store.qaSourceFrame() && store.qaSourceFrame() != before; }))
      << "the refreshed reader was not heard";
  ASSERT_TRUE(runUntil([&] { return store.activeTableID() == 3; })) << "the joined table was not carried over";
  EXPECT_EQ(evaluate(target, "window.dealThird(); window.live.socketListeners"), web::ScriptResult::value("1"));
  ASSERT_TRUE(runUntil([&] { return store.records().size() == 3; }, std::chrono::seconds(10)))
      << "the round after the refresh was not recorded";
  EXPECT_EQ(rounds(store).back(), "3:202612140001R3 tie");

  // Stopped, the reader takes its listener off the page's socket.
  EXPECT_EQ(
      evaluate(target, "window[Symbol.for('jix.externalBaccarat.hook')].reader.stop(); window.live.socketListeners"),
      web::ScriptResult::value("0"));
}

}  // namespace
}  // namespace jix::test
