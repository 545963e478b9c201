#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace jix::test {

// A self-signed certificate for 127.0.0.1 and localhost, made with the openssl tool. The
// certificate file doubles as the authority file a client under test trusts.
struct TestCertificate {
  std::filesystem::path certificate;
  std::filesystem::path key;

  // Writes both files into `directory`. Returns nullopt and a reason when the tool is missing or
  // fails.
  static std::optional<TestCertificate> make(const std::filesystem::path& directory, std::string* error);
};

// Runs the openssl tool with `arguments` (the tool's name not included), its output dropped. The
// reason it could not run or failed, with the tool's own message; empty when it succeeded.
std::string runOpensslTool(std::vector<std::string> arguments);

// An HTTPS server on the loopback interface, running in the test process. Each connection gets
// one request head read and one answer, chosen by the responder.
class HttpsTestServer {
 public:
  struct Request {
    std::string method;
    std::string target;
    std::string host;                                          // the Host header
    std::vector<std::pair<std::string, std::string>> headers;  // every header, as sent
    std::string body;                                          // up to its Content-Length

    // The value of the first header of that name, compared without regard to ASCII case.
    [[nodiscard]] std::optional<std::string> header(const std::string& name) const;
  };
  // The complete raw answer to write ("HTTP/1.1 204 No Content\r\n..."), or nullopt to keep the
  // connection open without answering until the server stops.
  using Responder = std::function<std::optional<std::string>(const Request&)>;

  // An answer written piece by piece, for streams: each step's bytes go out in a write of their
  // own, followed by a pause of real time, so the client sees them arrive apart. A step repeated
  // writes its bytes that many times back to back before the pause, as fast as the client takes
  // them: a flood of any length costs the server one copy of the bytes.
  struct Step {
    std::string bytes;
    std::chrono::milliseconds pause{0};
    std::uint64_t repeat = 1;
  };
  struct Script {
    std::vector<Step> steps;
    enum class Ending {
      close,  // an orderly end of TLS and of the connection
      hold,   // silence until the client hangs up or the server stops
      reset,  // the connection is torn down without a TLS close
    } ending = Ending::close;
  };
  using ScriptedResponder = std::function<Script(const Request&)>;

  // Listens on 127.0.0.1:`port` (0 for an ephemeral port). Returns nullptr and a reason when the
  // port cannot be bound or TLS cannot be set up.
  static std::unique_ptr<HttpsTestServer> start(const TestCertificate& certificate, std::uint16_t port,
                                                Responder responder, std::string* error);
  static std::unique_ptr<HttpsTestServer> startScripted(const TestCertificate& certificate, std::uint16_t port,
                                                        ScriptedResponder responder, std::string* error);
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  [[nodiscard]] std::uint16_t port() const;
  // The requests read so far, oldest first.
  [[nodiscard]] std::vector<Request> requests() const;
  // The bytes of scripted answers written so far, over every connection.
  [[nodiscard]] std::uint64_t bytesWritten() const;

  // Convenience answers.
  static std::string answer(int status, const std::string& reason, const std::vector<std::string>& headers = {},
                            const std::string& body = "");

 private:
  struct Impl;
  static std::unique_ptr<HttpsTestServer> launch(const TestCertificate& certificate, std::uint16_t port,
                                                 Responder responder, ScriptedResponder scripted, std::string* error);
  explicit HttpsTestServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace jix::test
