// The shipped T9 legacy reader (observer and bridge) in the real engine, built by the real
// bootstrap, against a loopback imitation of the legacy table client (t9/legacy-table.html in its
// test sequence: tables 5, shown, and 9; table 5 deals two rounds; `loseTables()` makes the table
// data go missing, as in an outage, and `pend()` leaves a bet receipt on table 5). Assertions are
// on the table store and on the observer's answers to the session's T9 page scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/session_engine_harness.hpp"
#include "support/site_fixtures.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;

class T9LegacyReaderEngineTest : public SessionEngineTest {
 protected:
  void SetUp() override {
    platform::SiteConfig sites = loopbackSites();
    sites.defaultPortalUrl = "https://localhost/portal";
    startSession(withSiteLibrary({{"/portal", sitePage("portal.html")},
                                  {"/VideoBaccarat/index.html", sitePage("t9/legacy-table.html")}}),
                 sites, "");
  }
};

TEST_F(T9LegacyReaderEngineTest, LegacyClientFeedsTheTableStoreAndProvesAnIdleOutage) {
  const web::WebViewId game = openFromPortal("https://localhost/portal", "https://localhost/portal",
                                             "https://localhost/VideoBaccarat/index.html?script=test");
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
