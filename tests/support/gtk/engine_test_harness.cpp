#include "support/gtk/engine_test_harness.hpp"

#include <memory>
#include <optional>
#include <utility>

namespace jix::platform::web {
void PrintTo(const ScriptResult& result, std::ostream* out) {
  *out << (result.succeeded ? "value " + result.json : "error " + result.error);
}
}  // namespace jix::platform::web

namespace jix::test {

namespace web = platform::web;

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A short timer wakes the blocking iteration so the deadline is seen even when nothing happens.
  const guint ticker = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(ticker);
  return done();
}

LoopbackTlsServer::Site::Site(const TestCertificate& files, std::map<std::string, std::string> pages)
    : pages(std::move(pages)),
      certificate(g_tls_certificate_new_from_files(files.certificate.c_str(), files.key.c_str(), nullptr)),
      cancellable(g_cancellable_new()) {}

LoopbackTlsServer::Site::~Site() {
  if (certificate != nullptr) g_object_unref(certificate);
  g_object_unref(cancellable);
}

LoopbackTlsServer::LoopbackTlsServer(const TestCertificate& files, std::map<std::string, std::string> pages)
    : site_(std::make_shared<Site>(files, std::move(pages))) {}

LoopbackTlsServer::~LoopbackTlsServer() {
  if (service_ == nullptr) return;
  g_cancellable_cancel(site_->cancellable);
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  // A connection the service accepted but has not run yet is dropped unanswered; one that is
  // running keeps the handler's site until it returns.
  if (runHandler_ != 0) g_signal_handler_disconnect(service_, runHandler_);
  g_object_unref(service_);
  // Cancelled, the running ones close at once; the limit only keeps a broken run from hanging.
  std::unique_lock lock(site_->mutex);
  site_->closed.wait_for(lock, std::chrono::seconds(10), [this] { return site_->serving == 0; });
}

bool LoopbackTlsServer::start(std::string& failure) {
  if (site_->certificate == nullptr) {
    failure = "the test certificate could not be read";
    return false;
  }
  service_ = g_threaded_socket_service_new(4);
  GInetAddress* loopback = g_inet_address_new_from_string("127.0.0.1");
  GSocketAddress* address = g_inet_socket_address_new(loopback, 443);
  g_object_unref(loopback);
  bool bound = false;
  std::string lastError;
  runUntil(
      [&] {
        if (bound) return true;
        GError* error = nullptr;
        bound = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                              G_SOCKET_PROTOCOL_TCP, nullptr, nullptr, &error) != FALSE;
        if (error != nullptr) {
          lastError = error->message;
          g_error_free(error);
        }
        return bound;
      },
      std::chrono::seconds(30));
  g_object_unref(address);
  if (!bound) {
    failure = "cannot listen on 127.0.0.1:443: " + lastError;
    return false;
  }
  // The handler's own reference to the site goes with the handler: when it is disconnected and
  // no worker thread is running it any more.
  runHandler_ = g_signal_connect_data(
      service_, "run", G_CALLBACK(onRun), new std::shared_ptr<Site>(site_),
      [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Site>*>(data); }, GConnectFlags{});
  g_socket_service_start(service_);
  return true;
}

gboolean LoopbackTlsServer::onRun(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  (*static_cast<std::shared_ptr<Site>*>(data))->run(connection);
  return TRUE;
}

void LoopbackTlsServer::Site::run(GSocketConnection* connection) {
  {
    const std::lock_guard lock(mutex);
    ++serving;
  }
  serve(connection);
  {
    const std::lock_guard lock(mutex);
    --serving;
  }
  closed.notify_all();
}

void LoopbackTlsServer::Site::serve(GSocketConnection* connection) const {
  g_socket_set_timeout(g_socket_connection_get_socket(connection), 10);
  GIOStream* tls = g_tls_server_connection_new(G_IO_STREAM(connection), certificate, nullptr);
  if (tls == nullptr) {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return;
  }
  if (g_tls_connection_handshake(G_TLS_CONNECTION(tls), cancellable, nullptr)) {
    GDataInputStream* input = g_data_input_stream_new(g_io_stream_get_input_stream(tls));
    g_data_input_stream_set_newline_type(input, G_DATA_STREAM_NEWLINE_TYPE_CR_LF);
    g_filter_input_stream_set_close_base_stream(G_FILTER_INPUT_STREAM(input), FALSE);
    gchar* requestLine = g_data_input_stream_read_line(input, nullptr, cancellable, nullptr);
    for (;;) {
      gchar* header = g_data_input_stream_read_line(input, nullptr, cancellable, nullptr);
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
    path = path.substr(0, path.find('?'));
    const auto page = pages.find(path);
    const std::string content = page != pages.end() ? page->second : "not found";
    const std::string response =
        std::string(page != pages.end() ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
        "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(content.size()) +
        "\r\nConnection: close\r\n\r\n" + content;
    g_output_stream_write_all(g_io_stream_get_output_stream(tls), response.data(), response.size(), nullptr,
                              cancellable, nullptr);
    g_object_unref(input);
  }
  g_io_stream_close(tls, nullptr, nullptr);
  g_object_unref(tls);
}

void EngineTestHarness::startEngine(std::map<std::string, std::string> pages, std::vector<std::string> isolatedWorlds) {
  std::string failure;
  const auto certificate = TestCertificate::make(directory_.path(), &failure);
  ASSERT_TRUE(certificate) << failure;
  certificateFile_ = certificate->certificate;
  server_ = std::make_unique<LoopbackTlsServer>(*certificate, std::move(pages));
  ASSERT_TRUE(server_->start(failure)) << failure;

  port_ = std::make_unique<gtk::GtkEnginePort>(std::move(isolatedWorlds));
  for (const char* host : {"localhost", "127.0.0.1"}) {
    ASSERT_TRUE(port_->allowTlsCertificateForHost(web::SessionKind::shared, certificateFile_, host));
  }
  port_->setScriptMessageHandler([this](const web::ScriptMessage& message) { messages_.push_back(message); });
  port_->setViewStateHandler([this](web::WebViewId, web::ViewStateField field) { fields_.push_back(field); });
}

void EngineTestHarness::TearDown() {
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
  return result->value_or(web::ScriptResult::failure("no answer"));
}

web::ScriptResult EngineTestHarness::call(const web::FrameTarget& target, const std::string& body,
                                          const std::string& arguments) {
  auto result = std::make_shared<std::optional<web::ScriptResult>>();
  port_->callAsyncFunction(target, web::ContentWorld::page(), body, arguments,
                           [result](const web::ScriptResult& answer) { *result = answer; });
  EXPECT_TRUE(runUntil([&] { return result->has_value(); })) << "no answer to: " << body.substr(0, 200);
  return result->value_or(web::ScriptResult::failure("no answer"));
}

}  // namespace jix::test
