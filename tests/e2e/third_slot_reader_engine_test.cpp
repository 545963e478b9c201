// The slot companion reader in a frame of the companion's third slot game, in the real engine
// with the real bootstrap: a loopback page imitates that game's client, whose round numbers are
// decimal digits, and the assertions are on the companion ledger the packets feed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/session_engine_harness.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;

constexpr const char* kPortalPage = "<!doctype html><html><head><title>portal</title></head><body></body></html>";

// The third game's client on machine 8: idle, it spins twice on a stake of 2, taking the stake
// when a round starts and paying the win when it settles. The first round number is a long digit
// text, the second a plain number, as the client may hold either.
constexpr const char* kThirdSlotPageTail = R"JS(
const client = {clientVersion: 'v0.0.63', machineNo: 8, credit: 40, betAmount: 2, multiplier: 1, autoSpin: false,
  round: {roundNo: '', state: 'idle', winAmount: 0, freeSpinsWon: 0}, freeSpins: {playing: false, left: 0}};
window.slotApp = client;
const rounds = [{no: '12345678901234567890123456789012345678', win: 0}, {no: 902, win: 7.5}];
const steps = [];
for (const round of rounds) {
  steps.push(() => {
    client.credit -= client.betAmount;
    client.round = {roundNo: '', state: 'spinning', winAmount: 0, freeSpinsWon: 0};
  });
  steps.push(() => {
    client.credit += round.win;
    client.round = {roundNo: round.no, state: 'idle', winAmount: round.win, freeSpinsWon: 0};
  });
}
const next = () => {
  const step = steps.shift();
  window.spun = !step;
  if (step) { step(); pageTimeout(next, 900); }
};
pageTimeout(next, 900);
</script></body></html>)JS";

// The portal on "localhost"; the third game's origin is "127.0.0.1", and the ATG origin another
// host, so that nothing but the third game's page is read there.
class ThirdSlotReaderEngineTest : public SessionEngineTest {
 protected:
  void SetUp() override {
    platform::SiteConfig sites = loopbackSites();
    sites.defaultPortalUrl = "https://localhost/portal";
    sites.atgGameOrigin = "https://atg-game.example";
    sites.thirdSlotGameOrigin = "https://127.0.0.1";
    startSession({{"/portal", kPortalPage},
                  {"/h5/slot", std::string("<!doctype html><html><head><title>third</title></head><body><script>") +
                                   kReaderTimerCounter + kThirdSlotPageTail}},
                 sites, "");
  }
};

// Two spins become two ledger records under their digit round numbers, adding up from the
// credit the page showed; the ledger follows the reader's frame, and stopping the reader ends
// every timer it held.
TEST_F(ThirdSlotReaderEngineTest, TwoSpinsBecomeTwoRecordsWithDigitSpinIds) {
  const web::WebViewId game = openFromPortal("https://localhost/portal", "https://localhost/portal",
                                             "https://127.0.0.1/h5/slot?gameCode=sl2602");
  ASSERT_TRUE(game.isValid());
  const auto main = web::FrameTarget::mainFrame(game);
  ASSERT_TRUE(runUntil([&] { return evaluate(main, "window.spun === true") == web::ScriptResult::value("true"); },
                       std::chrono::seconds(20)))
      << "the fixture did not finish spinning";

  const auto& companion = session_->companion();
  ASSERT_TRUE(runUntil([&] { return companion.records().size() == 2 && companion.state() == "ready"; }))
      << "the two spins were not recorded";
  const auto& records = companion.records();
  EXPECT_EQ(records[0].id(), "sl2602:8:12345678901234567890123456789012345678");
  EXPECT_EQ(records[0].version, "v0.0.63");
  EXPECT_EQ(records[0].before, 4000);
  EXPECT_EQ(records[0].cost, 200);
  EXPECT_EQ(records[0].after, 3800);
  EXPECT_EQ(records[1].id(), "sl2602:8:902");
  EXPECT_EQ(records[1].payout, 750);
  EXPECT_EQ(records[1].after, 4350);
  EXPECT_EQ(session_->detectedGame(), "sl2602");
  ASSERT_TRUE(companion.sourceFrame());
  const std::string nonce = access_->readerNonces().at(game);
  EXPECT_EQ(evaluate(main, "[window.__jixMobileSlotReaderV1.jixOwns('" + nonce + "', '" + *companion.sourceFrame() +
                               "'), window.__jixMobileSlotReaderV1.readyForRestart()].join()"),
            web::ScriptResult::value("\"true,true\""));

  EXPECT_EQ(
      evaluate(main,
               "window.__jixMobileSlotReaderV1.stop();"
               "[window.live.intervals.size, window.live.listeners, typeof window.__jixMobileSlotReaderV1].join()"),
      web::ScriptResult::value("\"0,0,undefined\""));
}

}  // namespace
}  // namespace jix::test
