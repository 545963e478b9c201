/*
 * Tests LocalSimulation against a fake engine port and a temporary resource root. Construction
 * must create one local web view named Simulator and never a session web view. It loads the
 * bundled preview page through the jix-resource scheme only when that file exists, and it adds no
 * user scripts. Destroying the simulation removes its view. A last test reads the page shipped in
 * the standard resources and checks its content security policy and that no network API or URL
 * scheme appears in it.
 */
#include "browser/local_simulation.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "support/fakes/fake_engine_port.hpp"
#include "support/temp_dir.hpp"

namespace jix {
namespace {

using platform::web::EngineCall;

TEST(LocalSimulation, LoadsTheBundledPageInALocalWebViewThatEndsWithIt) {
  test::TempDir directory;
  std::filesystem::create_directories(directory.path() / "Simulator" / "scripts");
  std::ofstream(directory.path() / "Simulator" / "scripts" / "slot-simulation-preview.html") << "<!doctype html>";
  platform::web::FakeEnginePort port;
  // Held in an optional so the test can destroy the simulation at a chosen point and then check
  // that its web view is gone.
  std::optional<LocalSimulation> simulation;
  simulation.emplace(port, platform::Resources(directory.path().string()));

  const auto created = port.callsOf(EngineCall::Kind::createLocalWebView);
  ASSERT_EQ(created.size(), 1U);
  EXPECT_EQ(created[0].text, "Simulator");
  EXPECT_EQ(created[0].view, simulation->webView());
  EXPECT_TRUE(port.callsOf(EngineCall::Kind::createWebView).empty()) << "never a session web view";
  const auto loads = port.callsOf(EngineCall::Kind::loadUrl);
  ASSERT_EQ(loads.size(), 1U);
  // The URL mirrors the path written under the temporary resource root above, under the
  // jix-resource scheme.
  EXPECT_EQ(loads[0].text, "jix-resource:///Simulator/scripts/slot-simulation-preview.html");
  EXPECT_TRUE(port.userScripts(simulation->webView()).empty());

  const auto view = simulation->webView();
  simulation.reset();
  EXPECT_FALSE(port.hasWebView(view));
}

TEST(LocalSimulation, WithoutThePageTheWebViewExistsAndLoadsNothing) {
  test::TempDir directory;
  platform::web::FakeEnginePort port;
  // No page file is written here, so the view must still exist while no loadUrl call is made.
  const LocalSimulation simulation(port, platform::Resources(directory.path().string()));
  EXPECT_TRUE(port.hasWebView(simulation.webView()));
  EXPECT_TRUE(port.callsOf(EngineCall::Kind::loadUrl).empty());
}

TEST(LocalSimulation, TheShippedPageIsInTheResources) {
  // The second argument caps the read at 1024 * 1024 bytes.
  const auto page = platform::Resources::standard().read(LocalSimulation::kPage, 1024 * 1024);
  ASSERT_TRUE(page.has_value());
  EXPECT_NE(page->find("<title>三段式模擬</title>"), std::string::npos);
  EXPECT_NE(page->find("範例重播；不當成真實派彩機率。"), std::string::npos);
  // The page makes no network request of any kind.
  EXPECT_NE(page->find("default-src 'none'"), std::string::npos);
  // http: and https: are matched as plain substrings, so any absolute web URL anywhere in the page
  // fails the test, not only a request.
  for (const char* network : {"fetch(", "XMLHttpRequest", "WebSocket", "http:", "https:"}) {
    EXPECT_EQ(page->find(network), std::string::npos) << network;
  }
}

}  // namespace
}  // namespace jix
