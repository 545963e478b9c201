/*
 * Support for tests against the real GTK engine port. runUntil pumps the default GLib main context
 * until a condition holds or a deadline passes, and LoopbackTlsServer serves the given pages with
 * a test certificate. EngineTestHarness starts that server, then the port set to trust the
 * certificate for both loopback host names, and records every script message and view-state field.
 * evaluate and call block through runUntil until their answer arrives, failing the test if it
 * never does.
 */
#include "support/gtk/engine_test_harness.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "support/site_fixtures.hpp"

namespace jix::platform::web {
// gtest finds PrintTo by argument-dependent lookup, so it must sit in the namespace of
// ScriptResult.
void PrintTo(const ScriptResult& result, std::ostream* out) {
  *out << (result.succeeded ? "value " + result.json : "error " + result.error);
}
}  // namespace jix::platform::web

namespace jix::test {

namespace web = platform::web;

gtk::GtkEnginePort::WebsiteDataFolders websiteDataFoldersIn(const std::filesystem::path& directory) {
  return {directory / "website-data", directory / "website-cache"};
}

// Returns done() once more after the loop, so a condition met just at the deadline still counts.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A short timer wakes the blocking iteration so the deadline is seen even when nothing happens.
  const guint ticker = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  // The ticker is removed so it does not keep firing after the wait.
  g_source_remove(ticker);
  return done();
}

namespace {

ImitationServer::Settings loopbackSettings(const TestCertificate& files, std::map<std::string, std::string> pages) {
  ImitationServer::Settings settings;
  settings.certificate = files.certificate;
  settings.key = files.key;
  settings.directory = siteFixturesDirectory();
  for (auto& [path, content] : pages) {
    // Each page is routed for every host at its path, with its content given inline.
    settings.routes.routes.push_back(
        ImitationRoute{std::string(ImitationRoute::kEveryHost), path, std::nullopt, std::move(content)});
  }
  return settings;
}

}  // namespace

LoopbackTlsServer::LoopbackTlsServer(const TestCertificate& files, std::map<std::string, std::string> pages)
    : server_(loopbackSettings(files, std::move(pages))) {}

bool LoopbackTlsServer::start(std::string& failure) { return server_.start(failure); }

void EngineTestHarness::startEngine(std::map<std::string, std::string> pages, std::vector<std::string> isolatedWorlds) {
  std::string failure;
  const auto certificate = TestCertificate::make(directory_.path(), &failure);
  // An ASSERT in a void function returns at once, so the port is never made when the certificate
  // or server fails.
  ASSERT_TRUE(certificate) << failure;
  certificateFile_ = certificate->certificate;
  server_ = std::make_unique<LoopbackTlsServer>(*certificate, std::move(pages));
  ASSERT_TRUE(server_->start(failure)) << failure;

  port_ = std::make_unique<gtk::GtkEnginePort>(websiteDataFoldersIn(directory_.path()), std::move(isolatedWorlds));
  // Pages may be loaded from either loopback name, so the certificate is trusted for both.
  for (const char* host : {"localhost", "127.0.0.1"}) {
    ASSERT_TRUE(port_->allowTlsCertificateForHost(web::SessionKind::shared, certificateFile_, host));
  }
  port_->setScriptMessageHandler([this](const web::ScriptMessage& message) { messages_.push_back(message); });
  port_->setViewStateHandler([this](web::WebViewId, web::ViewStateField field) { fields_.push_back(field); });
}

void EngineTestHarness::TearDown() {
  // The window goes first, then the port, then the server.
  if (window_ != nullptr) gtk_window_destroy(GTK_WINDOW(window_));
  window_ = nullptr;
  port_.reset();
  server_.reset();
}

web::WebViewId EngineTestHarness::showWebView(const web::WebViewOptions& options) {
  const auto view = port_->createWebView(options);
  window_ = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
  gtk_window_set_child(GTK_WINDOW(window_), GTK_WIDGET(port_->widget(view)));
  gtk_window_present(GTK_WINDOW(window_));
  return view;
}

const web::ScriptMessage* EngineTestHarness::messageFrom(const char* sender) const {
  // Matches the text "from":"<sender>" in the body; the first such message wins, and null means
  // none. The pointer is into messages_ and is invalidated when more messages arrive.
  const std::string marker = std::string("\"from\":\"") + sender + "\"";
  for (const auto& message : messages_) {
    if (message.body.find(marker) != std::string::npos) return &message;
  }
  return nullptr;
}

web::ScriptResult EngineTestHarness::evaluate(const web::FrameTarget& target, const std::string& script,
                                              const web::ContentWorld& world) {
  // Shared, so an answer that comes after the wait gave up writes nowhere it should not.
  auto result = std::make_shared<std::optional<web::ScriptResult>>();
  port_->evaluateScript(target, world, script, [result](const web::ScriptResult& answer) { *result = answer; });
  EXPECT_TRUE(runUntil([&] { return result->has_value(); })) << "no answer to: " << script;
  // On timeout the test is marked failed and a "no answer" failure is returned; the shared result
  // lets a late answer write somewhere still alive.
  return result->value_or(web::ScriptResult::failure("no answer"));
}

web::ScriptResult EngineTestHarness::call(const web::FrameTarget& target, const std::string& body,
                                          const std::string& arguments) {
  auto result = std::make_shared<std::optional<web::ScriptResult>>();
  port_->callAsyncFunction(target, web::ContentWorld::page(), body, arguments,
                           [result](const web::ScriptResult& answer) { *result = answer; });
  // Only the first 200 characters of the body go into the failure message.
  EXPECT_TRUE(runUntil([&] { return result->has_value(); })) << "no answer to: " << body.substr(0, 200);
  return result->value_or(web::ScriptResult::failure("no answer"));
}

}  // namespace jix::test
