#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/browser_session.hpp"
#include "app/browser_session_fixture.hpp"
#include "e2e/engine_test_worlds.hpp"
#include "gtk/gtk_engine_port.hpp"
#include "platform/build_config.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "platform/glib_scheduler.hpp"
#include "support/gtk/engine_test_harness.hpp"
#include "support/https_test_server.hpp"
#include "support/temp_dir.hpp"

namespace jix::test {

// Hosts of the test: the portal and the T9 table client (the production T9 origin of the baccarat
// store) are "localhost", the ATG slot game "127.0.0.1".
inline platform::SiteConfig loopbackSites() {
  platform::SiteConfig sites;
  sites.defaultPortalUrl = "https://localhost/";
  sites.portalHosts = {"localhost"};
  sites.t9LegacyGameHost = "localhost";
  sites.t9StageHost = "t9-stage.example";
  sites.atgGameOrigin = "https://127.0.0.1";
  sites.thirdSlotGameOrigin = "https://slot-three.example";
  sites.thorSiteOrigin = "https://thor.example";
  sites.rsgGameWebOriginPattern = "^https://rsg-web[0-9]{2}\\.rsg\\.example$";
  sites.radarServiceOrigin = "https://radar.example";
  sites.radarStreamOrigin = "https://radar-stream.example";
  sites.baccaratOrigins = {"https://localhost",      "https://t9-legacy-test.example", "https://t9-h5-test.example",
                           "https://dg.example",     "https://m.dg.example",           "https://cdn.dg.example",
                           "https://mt-one.example", "https://mt-two.example"};
  return sites;
}

// The real session over the real engine, its pages served on loopback HTTPS for the hosts
// "localhost" and "127.0.0.1", with a member workspace ready.
class SessionEngineTest : public testing::Test {
 protected:
  // Serves `pages` and starts the session with `sites`. The reader modules come from
  // `readerDirectory`, or from the shipped resources when it is empty.
  void startSession(std::map<std::string, std::string> pages, const platform::SiteConfig& sites,
                    const std::string& readerDirectory) {
    std::string failure;
    const auto certificate = TestCertificate::make(directory_.path(), &failure);
    ASSERT_TRUE(certificate) << failure;
    server_ = std::make_unique<LoopbackTlsServer>(*certificate, std::move(pages));
    ASSERT_TRUE(server_->start(failure)) << failure;
    port_ = std::make_unique<gtk::GtkEnginePort>(websiteDataFoldersIn(directory_.path()), kEngineTestWorlds);
    for (const char* host : {"localhost", "127.0.0.1"}) {
      ASSERT_TRUE(
          port_->allowTlsCertificateForHost(platform::web::SessionKind::shared, certificate->certificate, host));
    }
    platform::BuildInfo build = platform::BuildInfo::compiled();
    build.portalUrl.clear();
    build.readerSourcesDirectory = readerDirectory;
    // The application's data folder, where the baccarat store keeps each profile's files.
    const auto data = directory_.path() / "data";
    std::filesystem::create_directories(data);
    session_ = std::make_unique<BrowserSession>(*port_, clock_, scheduler_, platform::AppConfig(build, sites),
                                                resources_, defaults_, profiles_, data.string(), radarCredentials_);
    access_.emplace(*session_);
    profiles_.key = kProfileKey;
    session_->prepareMemberWorkspace();
    ASSERT_TRUE(session_->memberWorkspaceReady());
  }

  void TearDown() override {
    session_.reset();
    for (GtkWidget* window : windows_) gtk_window_destroy(GTK_WINDOW(window));
    port_.reset();
    server_.reset();
  }

  void show(platform::web::WebViewId view) {
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(port_->widget(view)));
    gtk_window_present(GTK_WINDOW(window));
    windows_.push_back(window);
  }

  bool pageLoaded(platform::web::WebViewId view, const std::string& title) const {
    const auto state = port_->viewState(view);
    return state && !state->isLoading && state->title == title;
  }

  // The answers are shared, so one that comes after the wait gave up writes nowhere it should not.
  platform::web::ScriptResult evaluate(const platform::web::FrameTarget& target, const std::string& script) {
    auto result = std::make_shared<std::optional<platform::web::ScriptResult>>();
    port_->evaluateScript(target, platform::web::ContentWorld::page(), script,
                          [result](const platform::web::ScriptResult& answer) { *result = answer; });
    EXPECT_TRUE(runUntil([&] { return result->has_value(); })) << "no answer to: " << script;
    return result->value_or(platform::web::ScriptResult::failure("no answer"));
  }

  // The portal at `portalUrl`, loaded and showing `portalAddress`, and the game window its page
  // opened at `url`; invalid when either failed.
  platform::web::WebViewId openFromPortal(const std::string& portalUrl, const std::string& portalAddress,
                                          const std::string& url) {
    session_->open(portalUrl);
    const auto portal = session_->activeWebView();
    EXPECT_TRUE(portal);
    if (!portal) return {};
    portal_ = *portal;
    show(portal_);
    EXPECT_TRUE(runUntil([&] { return pageLoaded(portal_, "portal"); })) << "the portal did not load";
    EXPECT_EQ(session_->address(), portalAddress);

    EXPECT_EQ(evaluate(platform::web::FrameTarget::mainFrame(portal_), "window.open('" + url + "'); true"),
              platform::web::ScriptResult::value("true"));
    if (!runUntil([&] { return session_->hasGameWindow(); })) {
      ADD_FAILURE() << "the portal's window was not made";
      return {};
    }
    const platform::web::WebViewId game = *session_->activeWebView();
    EXPECT_NE(game, portal_);
    show(game);
    return game;
  }

  TempDir directory_;
  std::unique_ptr<LoopbackTlsServer> server_;
  platform::Resources resources_{build::kSourceResourcesDirectory};
  platform::SystemClock clock_;
  platform::GlibScheduler scheduler_;
  platform::MemoryDefaults defaults_;
  TestProfileProvider profiles_;
  // Tests never reach the user's keyring.
  radar::MemoryRadarCredentialVault radarCredentials_;
  std::unique_ptr<gtk::GtkEnginePort> port_;
  std::unique_ptr<BrowserSession> session_;
  std::optional<BrowserSessionTestAccess> access_;
  std::vector<GtkWidget*> windows_;
  platform::web::WebViewId portal_;
};

}  // namespace jix::test
