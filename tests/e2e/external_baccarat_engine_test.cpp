// The shipped external-baccarat reader in the real engine: installed by the early script before
// the DG table client makes its socket, it hears the client's own server messages and feeds the
// table store; a refresh replaces it under a new nonce on the same socket.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/session_engine_harness.hpp"
#include "support/site_fixtures.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;

// The game page (dg/game.html) framing the DG table client (dg/table.html) of the DG origin in its
// test sequence: it joins table 3 and deals two rounds; `dealThird()` reconnects and deals a third.
constexpr const char* kGameUrl =
    "https://localhost/game?table=https%3A%2F%2F127.0.0.1%2Fddnewpc%2Findex.html%3Fscript%3Dtest";

class ExternalBaccaratEngineTest : public SessionEngineTest {
 protected:
  void SetUp() override {
    platform::SiteConfig sites = loopbackSites();
    sites.defaultPortalUrl = "https://localhost/portal";
    sites.baccaratOrigins.dgMain = "https://127.0.0.1";
    startSession(withSiteLibrary({{"/portal", sitePage("portal.html")},
                                  {"/game", sitePage("dg/game.html")},
                                  {"/ddnewpc/index.html", sitePage("dg/table.html")}}),
                 sites, "");
  }
};

std::vector<std::string> rounds(const baccarat::BaccaratStore& store) {
  std::vector<std::string> ids;
  for (const auto& round : store.records()) ids.push_back(round.id() + " " + round.result.winner);
  return ids;
}

TEST_F(ExternalBaccaratEngineTest, TableClientMessagesFeedTheTableStoreAcrossARefresh) {
  const web::WebViewId game = openFromPortal("https://localhost/portal", "https://localhost/portal", kGameUrl);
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
