// The slot companion reader in a frame of the companion's third slot game, in the real engine
// with the real bootstrap: a loopback page imitates that game's client, whose round numbers are
// decimal digits, and the assertions are on the companion ledger the packets feed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/session_engine_harness.hpp"
#include "support/site_fixtures.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;

// The portal on "localhost"; the third game's origin is "127.0.0.1", and the ATG origin another
// host, so that nothing but the third game's page is read there.
class ThirdSlotReaderEngineTest : public SessionEngineTest {
 protected:
  void SetUp() override {
    platform::SiteConfig sites = loopbackSites();
    sites.defaultPortalUrl = "https://localhost/portal";
    sites.atgGameOrigin = "https://atg-game.example";
    sites.thirdSlotGameOrigin = "https://127.0.0.1";
    startSession(withSiteLibrary({{"/portal", sitePage("portal.html")}, {"/h5/slot", sitePage("third/game.html")}}),
                 sites, "");
  }
};

// The third game's client (third/game.html, its test sequence) on machine 8 spins twice on a stake
// of 2, taking the stake when a round starts and paying the win when it settles; the first round
// number is a long digit text, the second a plain number, as the client may hold either.
// The two spins become two ledger records under their digit round numbers, adding up from the
// credit the page showed; the ledger follows the reader's frame, and stopping the reader ends
// every timer it held.
TEST_F(ThirdSlotReaderEngineTest, TwoSpinsBecomeTwoRecordsWithDigitSpinIds) {
  const web::WebViewId game = openFromPortal("https://localhost/portal", "https://localhost/portal",
                                             "https://127.0.0.1/h5/slot?gameCode=sl2602&script=test");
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
