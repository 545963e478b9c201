// The shipped slot-side reader modules in the real engine, built by the real bootstrap, against
// loopback pages that imitate the slot game clients and change over time. Every assertion is on a
// store the messages feed: the RSG round ledger, the display and public-asset stores and the
// symbol watcher; and each fixture counts the timers and listeners the readers hold, so the
// session's own stop scripts can be seen to end them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "e2e/session_engine_harness.hpp"
#include "platform/clock.hpp"
#include "support/site_fixtures.hpp"
#include "symbols/store/jix_symbol_rules.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;

// The RSG game on "127.0.0.1", whose origin is the provider's game-web family in this test; the
// portal is on "localhost".
class RsgReaderModulesEngineTest : public SessionEngineTest {
 protected:
  void SetUp() override {
    platform::SiteConfig sites = loopbackSites();
    sites.defaultPortalUrl = "https://localhost/portal";
    sites.atgGameOrigin = "https://atg-game.example";
    sites.rsgGameWebOriginPattern = "^https://127\\.0\\.0\\.1$";
    startSession(withSiteLibrary({{"/portal", sitePage("portal.html")},
                                  {"/Web/SlotGame5", sitePage("rsg/game.html")},
                                  {"/WebUI3/game.js", sitePage("rsg/game.js")},
                                  {"/WebUI3/game.css", sitePage("rsg/game.css")}}),
                 sites, "");
    // The provider's public script is checked by a stand-in that answers when the test says so.
    access_->setRsgBundleVerifier(
        [this](const std::string& origin, const std::string& game, std::function<void(bool)> done) {
          verifications_.push_back(origin + " " + game);
          verified_ = std::move(done);
        });
  }

  std::vector<std::string> verifications_;
  std::function<void(bool)> verified_;
};

// The RSG game client (rsg/game.html, its "spins" sequence) waits for the test's `window.go`, then
// spins twice on a stake of 2: a loss, then a win of 5 whose board shows four scatters (symbol 10);
// the display follows the balance, and the round serial changes as the spin cascades.
// Nothing reaches a store before the game's public script is verified. After it, the two spins
// become two ledger records that add up, the display's values reach the room
// scout store, the page's public files reach the asset inventory, and the winning board raises
// the symbol alert the rule asks for. The session's RSG stop script then ends every reader.
TEST_F(RsgReaderModulesEngineTest, VerifiedRsgGameFeedsTheRoundLedgerDisplayAssetsAndSymbolAlerts) {
  symbols::JixSymbolSettings rule;
  rule.enabled = true;
  rule.conditions = {{"scatter", 4}};
  ASSERT_TRUE(session_->slotSymbols().set(rule, "PowerOfThor", clock_.nowMs()));

  const web::WebViewId game =
      SessionEngineTest::openFromPortal("https://localhost/portal", "https://localhost/portal",
                                        "https://127.0.0.1/Web/SlotGame5?dir=PowerOfThor&script=spins");
  ASSERT_TRUE(game.isValid());
  const auto main = web::FrameTarget::mainFrame(game);
  ASSERT_TRUE(runUntil([&] { return verifications_.size() == 1 && verified_; })) << "no verification was asked";
  EXPECT_EQ(verifications_.front(), "https://127.0.0.1 PowerOfThor");
  // The readers post while the verification runs; none of it is read.
  ASSERT_TRUE(runUntil([&] {
    return evaluate(main, "window.gameScriptLoaded === true && typeof window.__jixRsgRoundsV1") ==
           web::ScriptResult::value("\"object\"");
  }));
  EXPECT_EQ(session_->rsgRounds().phase(), "waiting");
  EXPECT_FALSE(session_->publicAssets().inventory());
  EXPECT_FALSE(session_->rooms().thorHUD());

  verified_(true);
  ASSERT_EQ(evaluate(main, "window.go = true"), web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return evaluate(main, "window.spun === true") == web::ScriptResult::value("true"); },
                       std::chrono::seconds(20)))
      << "the fixture did not finish spinning";

  const auto& ledger = session_->rsgRounds();
  ASSERT_TRUE(runUntil([&] { return ledger.records().size() == 2 && ledger.phase() == "observing"; }))
      << "the two spins were not recorded";
  EXPECT_TRUE(ledger.hooked());
  std::vector<std::string> records;
  for (const auto& record : ledger.records()) {
    records.push_back(record.id() + " " + record.lastSerial.value_or("-") + " " + std::to_string(record.before) + " " +
                      std::to_string(record.cost) + " " + std::to_string(record.payout) + " " +
                      std::to_string(record.after));
  }
  EXPECT_EQ(records, (std::vector<std::string>{"PowerOfThor:R-101 R-101b 50000 200 0 49800",
                                               "PowerOfThor:R-102 R-102b 49800 200 500 50100"}));
  EXPECT_EQ(session_->detectedGame(), "PowerOfThor");

  const auto& rooms = session_->rooms();
  ASSERT_TRUE(runUntil([&] { return rooms.thorHUD() && rooms.thorHUD()->balance == 501; }))
      << "the display was not reported";
  EXPECT_EQ(rooms.thorHUD()->stake, 2);
  EXPECT_EQ(rooms.thorHUD()->displayWin, 5);
  EXPECT_TRUE(rooms.thorConnected());

  // The asset list is repeated every few seconds, so one posted before the verification is not lost.
  const auto& assets = session_->publicAssets().inventory();
  ASSERT_TRUE(runUntil([&] { return assets.has_value(); }, std::chrono::seconds(10))) << "no asset list was taken";
  EXPECT_EQ(assets->gameLabel, "PowerOfThor");
  EXPECT_EQ(assets->pagePath, "/Web/SlotGame5");
  std::vector<std::string> files;
  for (const auto& asset : assets->assets) files.push_back(asset.kind + " " + asset.origin + asset.path);
  std::sort(files.begin(), files.end());
  // The script was asked for with a query, which the inventory leaves out.
  EXPECT_EQ(files, (std::vector<std::string>{"script https://127.0.0.1/WebUI3/game.js",
                                             "style https://127.0.0.1/WebUI3/game.css"}));

  const auto& symbols = session_->slotSymbols();
  ASSERT_TRUE(runUntil([&] { return symbols.alerts("PowerOfThor").size() == 1; })) << "the board raised no alert";
  EXPECT_EQ(symbols.alerts("PowerOfThor").front().id, "r-102b");

  EXPECT_EQ(evaluate(main, "window.__jixRsgRoundsV1.readyForRestart()"), web::ScriptResult::value("true"));
  EXPECT_EQ(evaluate(main,
                     "window.__jixRsgVisibleHudV1?.stop();window.__jixRsgRoundsV1?.stop();"
                     "window.__jixPublicAssetsV1?.stop();window.__jixSlotSymbolsV1?.stop();"
                     "window.__jixRsgFeatureQuoteV1?.stop();\n"
                     "[window.live.intervals.size, window.live.listeners, typeof window.__jixRsgRoundsV1].join()"),
            web::ScriptResult::value("\"0,0,undefined\""));
}

// The fixed Power-of-Thor site (thor/site.html, its test sequence), here on "localhost": its game
// page shows the display only after a while, and it loads one public script.
class ThorSiteReaderModulesEngineTest : public SessionEngineTest {
 protected:
  void SetUp() override {
    platform::SiteConfig sites = loopbackSites();
    sites.defaultPortalUrl = "https://localhost/portal";
    sites.thorSiteOrigin = "https://localhost";
    startSession(withSiteLibrary({{"/portal", sitePage("portal.html")},
                                  {"/Web/SlotGame1", sitePage("thor/site.html")},
                                  {"/game/thor.js", sitePage("thor/thor.js")}}),
                 sites, "");
  }
};

// On the fixed site the display reader says only whether it found the display: the room scout
// store follows it first as not ready, then as ready, with no values; the page's public script
// reaches the asset inventory without a game label; stopping both readers ends their timers.
TEST_F(ThorSiteReaderModulesEngineTest, ThorSitePageFeedsTheDisplayAndAssetStores) {
  const web::WebViewId game = SessionEngineTest::openFromPortal("https://localhost/portal", "https://localhost/portal",
                                                                "https://localhost/Web/SlotGame1?script=test");
  ASSERT_TRUE(game.isValid());
  const auto main = web::FrameTarget::mainFrame(game);
  const auto& rooms = session_->rooms();
  ASSERT_TRUE(runUntil([&] { return rooms.game() == "PowerOfThor"; })) << "the site's reader was not heard";
  EXPECT_EQ(rooms.thorOrigin(), "https://localhost");
  EXPECT_FALSE(rooms.thorConnected());
  ASSERT_TRUE(runUntil([&] { return rooms.thorConnected(); })) << "the shown display was not reported";
  EXPECT_FALSE(rooms.thorHUD());

  const auto& assets = session_->publicAssets().inventory();
  ASSERT_TRUE(runUntil([&] { return assets.has_value(); })) << "no asset list was taken";
  EXPECT_EQ(assets->pagePath, "/Web/SlotGame1");
  EXPECT_FALSE(assets->gameLabel);
  ASSERT_EQ(assets->assets.size(), 1U);
  EXPECT_EQ(assets->assets.front().path, "/game/thor.js");

  EXPECT_EQ(evaluate(main,
                     "window.__jixMobileThorV1.stop();window.__jixPublicAssetsV1?.stop();"
                     "[window.live.intervals.size, window.live.listeners, typeof window.__jixMobileThorV1].join()"),
            web::ScriptResult::value("\"0,0,undefined\""));
}

// The ATG slot client in its frame on machine 77 (atg/slot.html, its "symbols" sequence): once the
// test says so it spins once, and the settled board shows four scatters (symbol 12).
class AtgSymbolReaderEngineTest : public SessionEngineTest {
 protected:
  void SetUp() override {
    platform::SiteConfig sites = loopbackSites();
    sites.defaultPortalUrl = "https://localhost/portal";
    startSession(withSiteLibrary({{"/portal", sitePage("portal.html")},
                                  {"/game", sitePage("atg/game.html")},
                                  {"/egames/slot", sitePage("atg/slot.html")}}),
                 sites, "");
  }
};

// In an ATG game frame the companion reader installs the symbol reader as its own: the watcher
// takes its boards because they name the frame the companion ledger follows, and the board the
// spin settles on raises the alert the rule asks for.
TEST_F(AtgSymbolReaderEngineTest, SymbolReaderOwnedByTheSlotReaderRaisesTheAlertOfTheRule) {
  symbols::JixSymbolSettings rule;
  rule.enabled = true;
  rule.conditions = {{"scatter", 4}};
  ASSERT_TRUE(session_->slotSymbols().set(rule, "egyptian-mythology", clock_.nowMs()));
  const web::WebViewId game = SessionEngineTest::openFromPortal(
      "https://localhost/portal", "https://localhost/portal",
      "https://localhost/game?slot=https://127.0.0.1/egames/slot?gn=egyptian-mythology%26script=symbols");
  ASSERT_TRUE(game.isValid());
  ASSERT_TRUE(runUntil([&] { return access_->slotNavigationFrame().has_value(); }))
      << "the slot frame's reader was not heard";
  const auto slot = web::FrameTarget::of(access_->slotNavigationFrame()->frame);
  const auto& symbols = session_->slotSymbols();
  ASSERT_TRUE(runUntil([&] {
    const auto current = symbols.current("egyptian-mythology");
    return current && current->state == "ready";
  })) << "the board on screen was not reported";
  // The board on screen before the reader came is no new result: it raises nothing.
  EXPECT_TRUE(symbols.alerts("egyptian-mythology").empty());
  EXPECT_EQ(access_->slotSymbolOwner(), session_->companion().sourceFrame());

  ASSERT_EQ(evaluate(slot, "window.go = true"), web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return symbols.alerts("egyptian-mythology").size() == 1; }, std::chrono::seconds(10)))
      << "the settled board raised no alert";
  const auto alert = symbols.alerts("egyptian-mythology").front();
  EXPECT_EQ(alert.id, std::string(24, 'b'));
  EXPECT_EQ(alert.board.room, "77");
  EXPECT_TRUE(alert.board.isNew);
}

}  // namespace
}  // namespace jix::test
