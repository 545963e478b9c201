// The shipped reader modules in the real engine, built by the real bootstrap, against loopback
// pages that imitate the game clients' own state and change it over time. Every assertion is on
// the store the messages feed, never on a raw message. Each fixture page counts the timers and
// listeners the page scripts after it hold, so a reader's stop() can be seen to end them all.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/session_engine_harness.hpp"
#include "support/site_fixtures.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;

class ReaderModulesEngineTest : public SessionEngineTest {
 protected:
  // The shipped modules, as the application reads them; the portal is not the root page, which
  // is the T9 client's.
  void SetUp() override {
    platform::SiteConfig sites = loopbackSites();
    sites.defaultPortalUrl = "https://localhost/portal";
    startSession(withSiteLibrary({{"/portal", sitePage("portal.html")},
                                  {"/", sitePage("t9/h5-table.html")},
                                  {"/game", sitePage("atg/game.html")},
                                  {"/egames/slot", sitePage("atg/slot.html")}}),
                 sites, "");
  }

  web::WebViewId openFromPortal(const std::string& url) {
    return SessionEngineTest::openFromPortal("https://localhost/portal", "https://localhost/portal", url);
  }
};

// The H5 table client (t9/h5-table.html, its test sequence) deals three rounds on its open table: the table store holds
// the table, the three results as rounds and the road, and knows the game is shown. Stopping the readers ends every
// timer and listener they held; a refresh leaves exactly one reader of each kind running.
TEST_F(ReaderModulesEngineTest, H5TablePageDealingRoundsFeedsTheTableStore) {
  const web::WebViewId game = openFromPortal("https://localhost/?lobby=1&script=test");
  ASSERT_TRUE(game.isValid());
  const auto& store = session_->baccarat();
  const auto main = web::FrameTarget::mainFrame(game);

  ASSERT_TRUE(runUntil([&] { return evaluate(main, "window.dealt === true") == web::ScriptResult::value("true"); },
                       std::chrono::seconds(20)))
      << "the fixture did not finish dealing";
  ASSERT_TRUE(runUntil([&] { return store.records().size() == 3; })) << "the three rounds were not recorded";
  EXPECT_TRUE(store.isPresent());
  EXPECT_TRUE(store.visibleIdentity());
  EXPECT_TRUE(store.sourceIsH5());
  EXPECT_EQ(store.activeTableID(), 7);
  EXPECT_EQ(session_->detectedGame(), "T9-Baccarat");
  std::vector<std::string> rounds;
  for (const auto& round : store.records()) rounds.push_back(round.id() + " " + round.result.winner);
  EXPECT_EQ(rounds, (std::vector<std::string>{"7:1001 player", "7:1002 banker", "7:1003 tie"}));
  const auto* table = store.tables().state(7);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->h5Road, (std::vector<std::string>{"player", "banker", "tie"}));
  EXPECT_EQ(table->table.roundID, "1003");
  ASSERT_TRUE(runUntil([&] {
    const auto* other = store.tables().state(8);
    return other != nullptr && other->table.status == 103;
  })) << "the other table's change was not reported";
  // The reader posts a result only for the table the client shows.
  EXPECT_FALSE(store.tables().state(8)->table.result);

  // A refresh replaces the readers in place: one of each runs afterwards, under a new frame id.
  const auto before = store.qaSourceFrame();
  ASSERT_TRUE(session_->canRefreshGameReader());
  session_->refreshGameReader();
  ASSERT_TRUE(runUntil([&] { return store.qaSourceFrame() && store.qaSourceFrame() != before; }))
      << "the refreshed reader was not heard";
  EXPECT_EQ(evaluate(main, "[window.live.intervals.size, window.live.listeners].join()"),
            web::ScriptResult::value("\"2,1\""));

  // Stopped, the readers hold no timer and no listener, and their page objects are gone.
  EXPECT_EQ(evaluate(main,
                     "window.__jixT9H5ObserverV1.stop(); window.__jixT9VisibleIdentityV1.stop();"
                     "[window.live.intervals.size, window.live.listeners, typeof window.__jixT9H5ObserverV1].join()"),
            web::ScriptResult::value("\"0,0,undefined\""));
}

// The ATG slot client in its frame (atg/slot.html, its "spins" sequence) spins twice on machine 77,
// taking the stake when the spin starts and paying the win when it settles under a spin id the
// server dealt: the companion ledger holds both spins as records with the reader's totals,
// follows the reader's frame, and the reader's page object answers for it.
TEST_F(ReaderModulesEngineTest, SlotFrameSpinningTwiceFeedsTheCompanionLedger) {
  const web::WebViewId game =
      openFromPortal("https://localhost/game?slot=https://127.0.0.1/egames/slot?gn=egyptian-mythology%26script=spins");
  ASSERT_TRUE(game.isValid());
  const auto& companion = session_->companion();
  ASSERT_TRUE(runUntil([&] { return access_->slotNavigationFrame().has_value(); }))
      << "the slot frame's reader was not heard";
  const auto slot = web::FrameTarget::of(access_->slotNavigationFrame()->frame);

  ASSERT_TRUE(runUntil([&] { return evaluate(slot, "window.spun === true") == web::ScriptResult::value("true"); },
                       std::chrono::seconds(20)))
      << "the fixture did not finish spinning";
  ASSERT_TRUE(runUntil([&] { return companion.records().size() == 2 && companion.state() == "ready"; }))
      << "the two spins were not recorded";
  const auto& records = companion.records();
  EXPECT_EQ(records[0].id(), "egyptian-mythology:77:aaaaaaaaaaaaaaaaaaaaaaaa");
  EXPECT_EQ(records[0].before, 10000);
  EXPECT_EQ(records[0].after, 9900);
  EXPECT_EQ(records[1].id(), "egyptian-mythology:77:bbbbbbbbbbbbbbbbbbbbbbbb");
  EXPECT_EQ(records[1].payout, 250);
  EXPECT_EQ(records[1].after, 10050);
  EXPECT_EQ(session_->detectedGame(), "egyptian-mythology");
  ASSERT_TRUE(companion.sourceFrame());
  const std::string frameID = *companion.sourceFrame();
  const std::string nonce = access_->readerNonces().at(game);
  EXPECT_EQ(evaluate(slot, "[window.__jixMobileSlotReaderV1.jixOwns('" + nonce + "', '" + frameID +
                               "'), window.__jixMobileSlotReaderV1.readyForRestart()].join()"),
            web::ScriptResult::value("\"true,true\""));

  EXPECT_EQ(
      evaluate(slot,
               "window.__jixMobileSlotReaderV1.stop(); window.__jixMobileRoomsV1.stop();"
               "window.__jixSlotSymbolsV1.stop();"
               "[window.live.intervals.size, window.live.listeners, typeof window.__jixMobileSlotReaderV1].join()"),
      web::ScriptResult::value("\"0,0,undefined\""));
}

}  // namespace
}  // namespace jix::test
