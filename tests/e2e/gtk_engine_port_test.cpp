// The real engine with our web-process extension: pages on two loopback origins over HTTPS, a
// message from each frame, and script calls aimed at one frame.
#include "gtk/gtk_engine_port.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/web/bridge_protocol.hpp"
#include "support/https_test_server.hpp"
#include "support/temp_dir.hpp"

namespace jix::platform::web {
void PrintTo(const ScriptResult& result, std::ostream* out) {
  *out << (result.succeeded ? "value " + result.json : "error " + result.error);
}
}  // namespace jix::platform::web

namespace jix::gtk {
namespace {

namespace web = platform::web;

constexpr auto kWaitLimit = std::chrono::seconds(45);

// Runs the default main context until `done` holds or the time is up; true when it held.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A short timer wakes the blocking iteration so the deadline is seen even when nothing happens.
  const guint ticker = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(ticker);
  return done();
}

// A tiny HTTPS server on 127.0.0.1:443. Each connection is served on a worker thread of the
// service: one request, one response, then the connection closes.
class LoopbackTlsServer {
 public:
  LoopbackTlsServer(const test::TestCertificate& files, std::map<std::string, std::string> pages)
      : pages_(std::move(pages)) {
    certificate_ = g_tls_certificate_new_from_files(files.certificate.c_str(), files.key.c_str(), nullptr);
  }

  ~LoopbackTlsServer() {
    if (service_ != nullptr) {
      g_socket_service_stop(service_);
      g_socket_listener_close(G_SOCKET_LISTENER(service_));
      g_object_unref(service_);
    }
    if (certificate_ != nullptr) g_object_unref(certificate_);
  }

  // Binds port 443, waiting while another test run still holds it.
  bool start(std::string& failure) {
    if (certificate_ == nullptr) {
      failure = "the test certificate could not be read";
      return false;
    }
    service_ = g_threaded_socket_service_new(4);
    GInetAddress* loopback = g_inet_address_new_from_string("127.0.0.1");
    GSocketAddress* address = g_inet_socket_address_new(loopback, 443);
    g_object_unref(loopback);
    bool bound = false;
    std::string lastError;
    runUntil([&] {
      if (bound) return true;
      GError* error = nullptr;
      bound = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                            G_SOCKET_PROTOCOL_TCP, nullptr, nullptr, &error) != FALSE;
      if (error != nullptr) {
        lastError = error->message;
        g_error_free(error);
      }
      return bound;
    }, std::chrono::seconds(30));
    g_object_unref(address);
    if (!bound) {
      failure = "cannot listen on 127.0.0.1:443: " + lastError;
      return false;
    }
    g_signal_connect(service_, "run", G_CALLBACK(onRun), this);
    g_socket_service_start(service_);
    return true;
  }

 private:
  static gboolean onRun(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    static_cast<LoopbackTlsServer*>(data)->serve(connection);
    return TRUE;
  }

  void serve(GSocketConnection* connection) {
    g_socket_set_timeout(g_socket_connection_get_socket(connection), 10);
    GIOStream* tls = g_tls_server_connection_new(G_IO_STREAM(connection), certificate_, nullptr);
    if (tls == nullptr) return;
    if (g_tls_connection_handshake(G_TLS_CONNECTION(tls), nullptr, nullptr)) {
      GDataInputStream* input = g_data_input_stream_new(g_io_stream_get_input_stream(tls));
      g_data_input_stream_set_newline_type(input, G_DATA_STREAM_NEWLINE_TYPE_CR_LF);
      g_filter_input_stream_set_close_base_stream(G_FILTER_INPUT_STREAM(input), FALSE);
      gchar* requestLine = g_data_input_stream_read_line(input, nullptr, nullptr, nullptr);
      for (;;) {
        gchar* header = g_data_input_stream_read_line(input, nullptr, nullptr, nullptr);
        const bool end = header == nullptr || header[0] == '\0';
        g_free(header);
        if (end) break;
      }
      std::string path;
      if (requestLine != nullptr) {
        gchar** parts = g_strsplit(requestLine, " ", 3);
        if (parts[0] != nullptr && parts[1] != nullptr) path = parts[1];
        g_strfreev(parts);
      }
      g_free(requestLine);
      const auto page = pages_.find(path);
      const std::string content = page != pages_.end() ? page->second : "not found";
      const std::string response = std::string(page != pages_.end() ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                                   "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                   std::to_string(content.size()) + "\r\nConnection: close\r\n\r\n" + content;
      g_output_stream_write_all(g_io_stream_get_output_stream(tls), response.data(), response.size(), nullptr,
                                nullptr, nullptr);
      g_object_unref(input);
    }
    g_io_stream_close(tls, nullptr, nullptr);
    g_object_unref(tls);
  }

  const std::map<std::string, std::string> pages_;
  GTlsCertificate* certificate_ = nullptr;
  GSocketService* service_ = nullptr;
};

// The main page tries to replace and delete the handler before posting: the post must still
// reach us, from our own handler.
constexpr const char* kMainPage = R"(<!doctype html><html><head><title>main</title></head><body>
<script>
try { window.webkit = {messageHandlers: {jixReader: {postMessage() {}}}}; } catch (e) {}
try { delete window.webkit; } catch (e) {}
window.webkit.messageHandlers.jixReader.postMessage({from: 'main', pageMark: window.pageMark});
</script>
<iframe id="child" src="https://127.0.0.1/frame"></iframe>
</body></html>)";

constexpr const char* kFramePage = R"(<!doctype html><html><body><script>
window.frameValue = 41;
let refusedLarge = false;
try { window.webkit.messageHandlers.jixReader.postMessage('x'.repeat(2 * 1024 * 1024)); } catch (e) { refusedLarge = true; }
window.webkit.messageHandlers.jixReader.postMessage({from: 'frame', refusedLarge});
</script></body></html>)";

class GtkEnginePortTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    const auto certificate = test::TestCertificate::make(directory_.path(), &failure);
    ASSERT_TRUE(certificate) << failure;
    certificateFile_ = certificate->certificate;
    server_ = std::make_unique<LoopbackTlsServer>(
        *certificate, std::map<std::string, std::string>{{"/", kMainPage}, {"/frame", kFramePage}});
    ASSERT_TRUE(server_->start(failure)) << failure;

    port_ = std::make_unique<GtkEnginePort>(std::vector<std::string>{"jix-probe"});
    for (const char* host : {"localhost", "127.0.0.1"}) {
      ASSERT_TRUE(port_->allowTlsCertificateForHost(web::SessionKind::shared, certificateFile_, host));
    }
    port_->setScriptMessageHandler([this](const web::ScriptMessage& message) { messages_.push_back(message); });
    port_->setViewStateHandler([this](web::WebViewId, web::ViewStateField field) { fields_.push_back(field); });
  }

  void TearDown() override {
    if (window_ != nullptr) gtk_window_destroy(GTK_WINDOW(window_));
    port_.reset();
    server_.reset();
  }

  web::WebViewId showWebView(const web::WebViewOptions& options = {}) {
    const auto view = port_->createWebView(options);
    window_ = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
    gtk_window_set_child(GTK_WINDOW(window_), GTK_WIDGET(port_->widget(view)));
    gtk_window_present(GTK_WINDOW(window_));
    return view;
  }

  const web::ScriptMessage* messageFrom(const char* sender) const {
    const std::string marker = std::string("\"from\":\"") + sender + "\"";
    for (const auto& message : messages_) {
      if (message.body.find(marker) != std::string::npos) return &message;
    }
    return nullptr;
  }

  web::ScriptResult evaluate(const web::FrameTarget& target, const std::string& script,
                             const web::ContentWorld& world = web::ContentWorld::page()) {
    std::optional<web::ScriptResult> result;
    port_->evaluateScript(target, world, script, [&](const web::ScriptResult& answer) { result = answer; });
    EXPECT_TRUE(runUntil([&] { return result.has_value(); })) << "no answer to: " << script;
    return result.value_or(web::ScriptResult::failure("no answer"));
  }

  web::ScriptResult call(const web::FrameTarget& target, const std::string& body, const std::string& arguments) {
    std::optional<web::ScriptResult> result;
    port_->callAsyncFunction(target, web::ContentWorld::page(), body, arguments,
                             [&](const web::ScriptResult& answer) { result = answer; });
    EXPECT_TRUE(runUntil([&] { return result.has_value(); })) << "no answer to: " << body;
    return result.value_or(web::ScriptResult::failure("no answer"));
  }

  test::TempDir directory_;
  std::filesystem::path certificateFile_;
  std::unique_ptr<LoopbackTlsServer> server_;
  std::unique_ptr<GtkEnginePort> port_;
  GtkWidget* window_ = nullptr;
  std::vector<web::ScriptMessage> messages_;
  std::vector<web::ViewStateField> fields_;
};

TEST_F(GtkEnginePortTest, MessagesCarryTheirFrameAndCallsReachTheChosenFrame) {
  const auto view = showWebView();
  port_->addUserScript(view, {"window.pageMark = 7;", web::InjectionTime::documentStart,
                              web::InjectedFrames::allFrames, web::ContentWorld::page()});
  port_->loadUrl(view, "https://localhost/");

  ASSERT_TRUE(runUntil([&] { return messageFrom("main") != nullptr && messageFrom("frame") != nullptr; }))
      << "messages from both frames did not arrive; got " << messages_.size();
  const web::ScriptMessage main = *messageFrom("main");
  const web::ScriptMessage frame = *messageFrom("frame");

  // (a) Each message carries the engine's view of its frame.
  EXPECT_EQ(main.name, web::bridge::kReaderHandlerName);
  EXPECT_EQ(main.webView, view);
  EXPECT_TRUE(main.frame.isMainFrame);
  EXPECT_EQ(main.frame.url, "https://localhost/");
  EXPECT_EQ(main.frame.securityOrigin, (web::SecurityOrigin{"https", "localhost", 0}));
  EXPECT_NE(main.body.find("\"pageMark\":7"), std::string::npos) << "document-start user script did not run";

  EXPECT_EQ(frame.webView, view);
  EXPECT_FALSE(frame.frame.isMainFrame);
  EXPECT_EQ(frame.frame.frame.view, view);
  EXPECT_NE(frame.frame.frame.frame, main.frame.frame.frame);
  EXPECT_EQ(frame.frame.url, "https://127.0.0.1/frame");
  EXPECT_EQ(frame.frame.securityOrigin.scheme, "https");
  EXPECT_EQ(frame.frame.securityOrigin.host, "127.0.0.1");
  EXPECT_EQ(frame.frame.securityOrigin.effectivePort(), 443);
  // A body over the limit makes postMessage throw in the page and never reaches us.
  EXPECT_NE(frame.body.find("\"refusedLarge\":true"), std::string::npos) << frame.body;
  for (const auto& message : messages_) EXPECT_LE(message.body.size(), web::ScriptMessage::kMaxBodyBytes);

  ASSERT_TRUE(runUntil([&] {
    const auto state = port_->viewState(view);
    return state && !state->isLoading && state->progress >= 1.0 && state->title == "main";
  })) << "the load state never settled";
  EXPECT_EQ(port_->viewState(view)->url, "https://localhost/");
  EXPECT_FALSE(fields_.empty());

  // (b) Calls go to the frame asked for: the iframe's own globals answer.
  const auto iframe = web::FrameTarget::of(frame.frame.frame);
  EXPECT_EQ(call(iframe, "return command.add + window.frameValue;", R"({"command":{"add":1}})"),
            web::ScriptResult::value("42"));
  EXPECT_EQ(evaluate(iframe, "location.host"), web::ScriptResult::value("\"127.0.0.1\""));
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(view), "document.title"), web::ScriptResult::value("\"main\""));
  EXPECT_EQ(evaluate(web::FrameTarget::of(main.frame.frame), "typeof window.frameValue"),
            web::ScriptResult::value("\"undefined\""));

  // (c) Errors come back as their text, not as "{}".
  EXPECT_EQ(call(iframe, "throw new TypeError('bad table');", "{}"),
            web::ScriptResult::failure("TypeError: bad table"));
  EXPECT_EQ(call(iframe, "await null; return Promise.reject(new Error('late'));", "{}"),
            web::ScriptResult::failure("Error: late"));
  EXPECT_EQ(evaluate(iframe, "throw new RangeError('no');"), web::ScriptResult::failure("RangeError: no"));
  EXPECT_EQ(call(iframe, "return 1;", R"({"a){}//":1})"), web::ScriptResult::failure("bad-request"));

  // A removed frame is gone, even while the page still holds its window: nothing runs in its place.
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(view), "window.kept = document.getElementById('child').contentWindow; document.getElementById('child').remove(); true"),
            web::ScriptResult::value("true"));
  EXPECT_EQ(evaluate(iframe, "1"), web::ScriptResult::failure("frame-gone"));
  EXPECT_EQ(evaluate({view, 0x7fff'ffff'ffffULL}, "1"), web::ScriptResult::failure("frame-gone"));
}

TEST_F(GtkEnginePortTest, IsolatedWorldSharesTheDomButNotThePageGlobals) {
  const auto view = showWebView();
  port_->addUserScript(view, {"window.isolatedMark = 'isolated';", web::InjectionTime::documentEnd,
                              web::InjectedFrames::mainFrameOnly, web::ContentWorld::isolated("jix-probe")});
  port_->loadUrl(view, "https://localhost/");
  ASSERT_TRUE(runUntil([&] { return messageFrom("frame") != nullptr; }));
  const auto main = web::FrameTarget::mainFrame(view);
  EXPECT_EQ(evaluate(main, "typeof window.isolatedMark"), web::ScriptResult::value("\"undefined\""));
  EXPECT_EQ(evaluate(main, "window.isolatedMark + ':' + document.title", web::ContentWorld::isolated("jix-probe")),
            web::ScriptResult::value("\"isolated:main\""));
  // A world the port was not told about when it was made cannot be reached.
  EXPECT_EQ(evaluate(main, "1", web::ContentWorld::isolated("undeclared")), web::ScriptResult::failure("bad-request"));
}

TEST_F(GtkEnginePortTest, EphemeralWebViewLoadsWithItsOwnSessionTrustAndSendsItsUserAgent) {
  const auto view = showWebView({web::SessionKind::ephemeral, false});
  for (const char* host : {"localhost", "127.0.0.1"}) {
    ASSERT_TRUE(port_->allowTlsCertificateForHost(web::SessionKind::ephemeral, certificateFile_, host));
  }
  port_->setCustomUserAgent(view, "JixEngineTest/1.0");
  port_->loadUrl(view, "https://localhost/");
  ASSERT_TRUE(runUntil([&] { return messageFrom("frame") != nullptr; })) << "the ephemeral session refused the page";
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(view), "navigator.userAgent"),
            web::ScriptResult::value("\"JixEngineTest/1.0\""));
}

TEST_F(GtkEnginePortTest, PendingCallOfADestroyedWebViewAnswersViewGone) {
  const auto view = showWebView();
  port_->loadUrl(view, "https://localhost/");
  ASSERT_TRUE(runUntil([&] { return messageFrom("main") != nullptr; }));
  gtk_window_set_child(GTK_WINDOW(window_), nullptr);

  std::optional<web::ScriptResult> result;
  port_->callAsyncFunction(web::FrameTarget::mainFrame(view), web::ContentWorld::page(),
                           "await new Promise(() => {});", "{}",
                           [&](const web::ScriptResult& answer) { result = answer; });
  port_->destroyWebView(view);
  EXPECT_FALSE(result.has_value()) << "answered inside destroyWebView";
  ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, web::ScriptResult::failure("view-gone"));
  EXPECT_FALSE(port_->hasWebView(view));
}

TEST_F(GtkEnginePortTest, ClearingWebsiteDataReportsCompletion) {
  std::optional<std::optional<std::string>> outcome;
  port_->clearWebsiteData(web::SessionKind::shared, [&](const auto& error) { outcome = error; });
  ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, std::nullopt);
}

}  // namespace
}  // namespace jix::gtk
