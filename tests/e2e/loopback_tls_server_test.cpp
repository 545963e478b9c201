// The loopback server the real-engine tests load their pages from. The engine opens connections
// ahead of its requests and keeps an unused one for a later request, which may be the next test's:
// that request must never be answered by a server that is gone.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "support/gtk/engine_test_harness.hpp"
#include "support/temp_dir.hpp"

namespace jix::test {
namespace {

// A client that connects to the server over TLS, trusting the test certificate only, and then
// sends one request when told to. Blocking calls on a thread of its own: the server accepts on
// the main loop, which the test keeps running meanwhile.
class BlockingClient {
 public:
  explicit BlockingClient(std::filesystem::path certificate) : certificate_(std::move(certificate)) {}
  ~BlockingClient() {
    if (thread_.joinable()) thread_.join();
  }

  void start(std::shared_future<void> sendRequest) {
    thread_ = std::thread([this, sendRequest] { run(sendRequest); });
  }

  std::atomic<bool> handshaken{false};
  std::atomic<bool> finished{false};
  std::string failure;   // why the client stopped before sending, when it did
  std::string response;  // every byte read after the request, until the connection ended

 private:
  void run(const std::shared_future<void>& sendRequest) {
    GError* error = nullptr;
    GSocketClient* client = g_socket_client_new();
    GSocketConnection* tcp = g_socket_client_connect_to_host(client, "127.0.0.1", 443, nullptr, &error);
    GTlsDatabase* trust = tcp != nullptr ? g_tls_file_database_new(certificate_.c_str(), &error) : nullptr;
    GSocketConnectable* identity = g_network_address_new("localhost", 443);
    GIOStream* tls = trust != nullptr ? g_tls_client_connection_new(G_IO_STREAM(tcp), identity, &error) : nullptr;
    if (tls != nullptr) {
      g_socket_set_timeout(g_socket_connection_get_socket(tcp), 20);
      g_tls_connection_set_database(G_TLS_CONNECTION(tls), trust);
      if (g_tls_connection_handshake(G_TLS_CONNECTION(tls), nullptr, &error)) {
        handshaken = true;
        sendRequest.wait();
        const std::string request = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
        if (g_output_stream_write_all(g_io_stream_get_output_stream(tls), request.data(), request.size(), nullptr,
                                      nullptr, nullptr)) {
          char buffer[4096];
          for (;;) {
            const gssize read =
                g_input_stream_read(g_io_stream_get_input_stream(tls), buffer, sizeof buffer, nullptr, nullptr);
            if (read <= 0) break;
            response.append(buffer, static_cast<std::size_t>(read));
          }
        }
      }
    }
    if (!handshaken) failure = error != nullptr ? error->message : "no connection";
    if (error != nullptr) g_error_free(error);
    if (tls != nullptr) g_object_unref(tls);
    g_object_unref(identity);
    if (trust != nullptr) g_object_unref(trust);
    if (tcp != nullptr) g_object_unref(tcp);
    g_object_unref(client);
    finished = true;
  }

  const std::filesystem::path certificate_;
  std::thread thread_;
};

TEST(LoopbackTlsServerTest, ConnectionKeptForALaterRequestIsClosedUnansweredWhenTheServerGoes) {
  TempDir directory;
  std::string failure;
  const auto certificate = TestCertificate::make(directory.path(), &failure);
  ASSERT_TRUE(certificate) << failure;
  auto server = std::make_unique<LoopbackTlsServer>(*certificate, std::map<std::string, std::string>{{"/", "page"}});
  ASSERT_TRUE(server->start(failure)) << failure;

  BlockingClient client(certificate->certificate);
  // Declared after the client, so a test that stops early breaks the promise before the client's
  // thread is joined.
  std::promise<void> serverGone;
  client.start(serverGone.get_future().share());
  ASSERT_TRUE(runUntil([&] { return client.handshaken.load() || client.finished.load(); }));
  ASSERT_TRUE(client.handshaken) << client.failure;

  // Like the engine's connection made ahead of a request: accepted and secured, and its request
  // comes only after the server has gone.
  server.reset();
  serverGone.set_value();
  ASSERT_TRUE(runUntil([&] { return client.finished.load(); }));
  EXPECT_EQ(client.response, "");
}

}  // namespace
}  // namespace jix::test
