#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gtk/gtk_engine_port.hpp"
#include "platform/web/web_types.hpp"
#include "support/https_test_server.hpp"
#include "support/imitation_server.hpp"
#include "support/temp_dir.hpp"

namespace jix::platform::web {
// Shows a script answer as its value or its error in test failures.
void PrintTo(const ScriptResult& result, std::ostream* out);
}  // namespace jix::platform::web

// What the real-engine tests share: the main loop, a loopback HTTPS server that the engine trusts,
// and one real engine port with a window to show a web view in.
namespace jix::test {

inline constexpr auto kEngineWaitLimit = std::chrono::seconds(45);

// The shared session's folders of a port made for a test, inside the test's own `directory`.
gtk::GtkEnginePort::WebsiteDataFolders websiteDataFoldersIn(const std::filesystem::path& directory);

// Runs the default main context until `done` holds or the time is up; true when it held.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kEngineWaitLimit);

// The imitation server on 127.0.0.1:443 serving fixed pages by path on every host (the query is
// ignored), plus the shared page scripts under `/lib/` and a held WebSocket on any path. The
// engine keeps a connection it opened ahead of a request for its next request to the same host,
// which may be the next test's: destroying the server closes every connection it accepted, so
// that no request reaches a server that is gone.
class LoopbackTlsServer {
 public:
  LoopbackTlsServer(const TestCertificate& files, std::map<std::string, std::string> pages);
  LoopbackTlsServer(const LoopbackTlsServer&) = delete;
  LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;

  // Binds port 443, which only a test process in a network of its own may count on (CTest starts
  // the engine tests through jix_private_network).
  bool start(std::string& failure);

 private:
  ImitationServer server_;
};

// A fixture with the server (serving `pages()` on https://localhost and https://127.0.0.1), an
// engine port that trusts its certificate, and every message pages post.
class EngineTestHarness : public testing::Test {
 protected:
  // Starts the server with `pages` and makes the port; call from SetUp and assert no failure.
  void startEngine(std::map<std::string, std::string> pages, std::vector<std::string> isolatedWorlds = {});
  void TearDown() override;

  // A new web view shown in a window of its own.
  platform::web::WebViewId showWebView(const platform::web::WebViewOptions& options = {});

  // The first message whose body holds "from":"<sender>".
  [[nodiscard]] const platform::web::ScriptMessage* messageFrom(const char* sender) const;

  platform::web::ScriptResult evaluate(const platform::web::FrameTarget& target, const std::string& script,
                                       const platform::web::ContentWorld& world = platform::web::ContentWorld::page());
  platform::web::ScriptResult call(const platform::web::FrameTarget& target, const std::string& body,
                                   const std::string& arguments);

  TempDir directory_;
  std::filesystem::path certificateFile_;
  std::unique_ptr<LoopbackTlsServer> server_;
  std::unique_ptr<gtk::GtkEnginePort> port_;
  GtkWidget* window_ = nullptr;
  std::vector<platform::web::ScriptMessage> messages_;
  std::vector<platform::web::ViewStateField> fields_;
};

}  // namespace jix::test
