#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <filesystem>
#include <string>

// A blocking TLS client of the lab tests: connects to 127.0.0.1, checks the server's certificate
// for a host name against one trusted authority file only, and talks raw HTTP.
namespace jix::test {

class LabClient {
 public:
  LabClient(std::uint16_t port, const std::string& host, const std::filesystem::path& authority) {
    GError* error = nullptr;
    client_ = g_socket_client_new();
    tcp_ = g_socket_client_connect_to_host(client_, "127.0.0.1", port, nullptr, &error);
    trust_ = tcp_ != nullptr ? g_tls_file_database_new(authority.c_str(), &error) : nullptr;
    identity_ = g_network_address_new(host.c_str(), 443);
    tls_ = trust_ != nullptr ? g_tls_client_connection_new(G_IO_STREAM(tcp_), identity_, &error) : nullptr;
    if (tls_ != nullptr) {
      g_socket_set_timeout(g_socket_connection_get_socket(tcp_), 20);
      g_tls_connection_set_database(G_TLS_CONNECTION(tls_), trust_);
      handshaken_ = g_tls_connection_handshake(G_TLS_CONNECTION(tls_), nullptr, &error) != FALSE;
    }
    if (error != nullptr) failure_ = error->message;
    g_clear_error(&error);
  }
  ~LabClient() {
    if (tls_ != nullptr) g_object_unref(tls_);
    g_object_unref(identity_);
    if (trust_ != nullptr) g_object_unref(trust_);
    if (tcp_ != nullptr) g_object_unref(tcp_);
    g_object_unref(client_);
  }
  LabClient(const LabClient&) = delete;
  LabClient& operator=(const LabClient&) = delete;

  [[nodiscard]] bool handshaken() const { return handshaken_; }
  [[nodiscard]] const std::string& failure() const { return failure_; }

  bool send(const std::string& bytes) {
    return handshaken_ && g_output_stream_write_all(g_io_stream_get_output_stream(tls_), bytes.data(), bytes.size(),
                                                    nullptr, nullptr, nullptr);
  }
  // Up to `size` bytes, fewer only when the connection ends first.
  std::string read(std::size_t size) {
    std::string bytes(size, '\0');
    gsize got = 0;
    if (handshaken_) {
      g_input_stream_read_all(g_io_stream_get_input_stream(tls_), bytes.data(), size, &got, nullptr, nullptr);
    }
    bytes.resize(got);
    return bytes;
  }
  // Every byte until the connection ends.
  std::string readToEnd() {
    std::string bytes;
    for (;;) {
      const auto piece = read(4096);
      bytes += piece;
      if (piece.size() < 4096) return bytes;
    }
  }
  // The head of the answer, up to and with its empty line.
  std::string readHead() {
    std::string head;
    while (!head.ends_with("\r\n\r\n")) {
      const auto byte = read(1);
      if (byte.empty()) break;
      head += byte;
    }
    return head;
  }

  // One GET of `target` with this client's host name; the whole answer.
  static std::string get(std::uint16_t port, const std::string& host, const std::filesystem::path& authority,
                         const std::string& target) {
    LabClient client(port, host, authority);
    if (!client.send("GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n")) return "no connection";
    return client.readToEnd();
  }

 private:
  GSocketClient* client_ = nullptr;
  GSocketConnection* tcp_ = nullptr;
  GTlsDatabase* trust_ = nullptr;
  GSocketConnectable* identity_ = nullptr;
  GIOStream* tls_ = nullptr;
  bool handshaken_ = false;
  std::string failure_;
};

}  // namespace jix::test
