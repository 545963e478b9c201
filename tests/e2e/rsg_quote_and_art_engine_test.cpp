// The two-mode RSG game's page in the real engine with the real bootstrap: the feature-price
// reader's prices and the symbol reader's pictures reach the symbol watcher. A loopback page
// imitates the game client, its purchase panel and its loaded symbol pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/session_engine_harness.hpp"
#include "support/site_fixtures.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;

constexpr const char* kGame = "GodsofWarThorVSSeth";

// The sites of the test: the portal on "localhost", the RSG game-web family just "127.0.0.1".
platform::SiteConfig gameWebSites() {
  platform::SiteConfig sites = loopbackSites();
  sites.defaultPortalUrl = "https://localhost/portal";
  sites.atgGameOrigin = "https://atg-game.example";
  sites.rsgGameWebOriginPattern = "^https://127\\.0\\.0\\.1$";
  return sites;
}

// The client (rsg/game.html, its "quote" sequence) in the thor mode with a settled board on screen
// and its purchase panel closed. The picture of the eye symbol is a canvas the page drew; the test
// opens, chooses on and closes the panel through the page's functions.
class RsgQuoteAndArtEngineTest : public SessionEngineTest {
 protected:
  void SetUp() override {
    startSession(withSiteLibrary({{"/portal", sitePage("portal.html")},
                                  {"/Web/SlotGame5", sitePage("rsg/game.html")},
                                  {"/WebUI3/game.js", sitePage("rsg/game.js")},
                                  {"/WebUI3/game.css", sitePage("rsg/game.css")}}),
                 gameWebSites(), "");
    // The provider's public script is checked by a stand-in that answers when the test says so.
    access_->setRsgBundleVerifier([this](const std::string&, const std::string&, std::function<void(bool)> done) {
      verified_ = std::move(done);
    });
  }

  // The game window, with the page's readers heard and the provider's script verified; with
  // `afterArt`, only once the symbol reader has sent a picture, which the browser drops while it
  // checks the source.
  web::FrameTarget openVerifiedGame(bool afterArt = false) {
    const web::WebViewId game = SessionEngineTest::openFromPortal(
        "https://localhost/portal", "https://localhost/portal",
        std::string("https://127.0.0.1/Web/SlotGame5?dir=") + kGame + "&script=quote");
    EXPECT_TRUE(game.isValid());
    const auto main = web::FrameTarget::mainFrame(game);
    EXPECT_TRUE(runUntil([&] { return static_cast<bool>(verified_); })) << "no verification was asked";
    if (afterArt) {
      EXPECT_TRUE(runUntil([&] { return evaluate(main, "window.artPosts >= 1") == web::ScriptResult::value("true"); },
                           std::chrono::seconds(10)))
          << "no picture was sent";
    }
    if (verified_) verified_(true);
    return main;
  }

  std::function<void(bool)> verified_;
};

// The panel's prices reach the watcher as the panel shows them: both prices awaiting a choice,
// then the chosen one, then nothing once the panel closes; the game is detected from them.
TEST_F(RsgQuoteAndArtEngineTest, PurchasePanelPricesReachTheSymbolWatcher) {
  const auto main = openVerifiedGame();
  const auto& symbols = session_->slotSymbols();
  ASSERT_EQ(evaluate(main, "window.showPanel()"), web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return symbols.featureQuote(kGame).has_value(); }, std::chrono::seconds(10)))
      << "the shown prices were not taken";
  auto quote = *symbols.featureQuote(kGame);
  EXPECT_EQ(quote.mode, "thor");
  EXPECT_FALSE(quote.selectedFeature);
  ASSERT_EQ(quote.options.size(), 2U);
  EXPECT_EQ(quote.options[0].feature, "free");
  EXPECT_EQ(quote.options[0].displayedPriceCents, 5010);
  EXPECT_EQ(quote.options[1].feature, "super");
  EXPECT_EQ(quote.options[1].displayedPriceCents, 12000);
  EXPECT_EQ(session_->detectedGame(), kGame);

  ASSERT_EQ(evaluate(main, "window.chooseSuper()"), web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] {
    const auto chosen = symbols.featureQuote(kGame);
    return chosen && chosen->selectedFeature == "super";
  })) << "the chosen feature was not taken";
  EXPECT_TRUE(symbols.featureQuote(kGame)->options[1].selected);

  ASSERT_EQ(evaluate(main, "window.hidePanel()"), web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return !symbols.featureQuote(kGame).has_value(); })) << "the closed panel's prices stayed";

  EXPECT_EQ(
      evaluate(main,
               "window.__jixRsgVisibleHudV1?.stop();window.__jixRsgRoundsV1?.stop();"
               "window.__jixPublicAssetsV1?.stop();window.__jixSlotSymbolsV1?.stop();"
               "window.__jixRsgFeatureQuoteV1.stop();\n"
               "[window.live.intervals.size, window.live.listeners, typeof window.__jixRsgFeatureQuoteV1].join()"),
      web::ScriptResult::value("\"0,0,undefined\""));
}

// The picture the game drew for a catalogue symbol becomes that symbol's icon in the mode shown,
// a PNG file under the watcher's directory, even when the reader first sent it while the game's
// source was still being checked.
TEST_F(RsgQuoteAndArtEngineTest, SymbolPictureBecomesTheSymbolsIcon) {
  openVerifiedGame(/*afterArt=*/true);
  const auto& symbols = session_->slotSymbols();
  ASSERT_TRUE(symbols.directory());
  ASSERT_TRUE(runUntil([&] { return symbols.artRevision() == 1; }, std::chrono::seconds(10))) << "no picture was taken";
  const auto icon = std::filesystem::path(*symbols.directory()) / "icons" / kGame / "thor" / "eye.png";
  std::ifstream file(icon, std::ios::binary);
  ASSERT_TRUE(file) << icon;
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace
}  // namespace jix::test
