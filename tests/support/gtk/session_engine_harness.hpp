#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "platform/web/web_types.hpp"
#include "support/https_test_server.hpp"

namespace jix::platform::web {
// Prints a script's answer in a failed expectation.
void PrintTo(const ScriptResult& result, std::ostream* out);
}  // namespace jix::platform::web

// What the tests of the real web engine share: running the main loop until something happens,
// and HTTPS pages served from the loopback interface on port 443, where the engine looks for a
// page whose URL names no port.
namespace jix::test {

inline constexpr std::chrono::seconds kEngineWaitLimit{45};

// Runs the default main context until `done` holds or the time is up; true when it held.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kEngineWaitLimit);

// A tiny HTTPS server on 127.0.0.1:443. Each connection is served on a worker thread of the
// service: one request, one response, then the connection closes. Pages are found by the
// request's whole target, query included.
class LoopbackTlsServer {
 public:
  LoopbackTlsServer(const TestCertificate& files, std::map<std::string, std::string> pages);
  ~LoopbackTlsServer();
  LoopbackTlsServer(const LoopbackTlsServer&) = delete;
  LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;

  // Binds port 443, waiting while another test run still holds it.
  bool start(std::string& failure);

 private:
  static gboolean onRun(GThreadedSocketService* service, GSocketConnection* connection, GObject* source,
                        gpointer data);
  void serve(GSocketConnection* connection);

  const std::map<std::string, std::string> pages_;
  GTlsCertificate* certificate_ = nullptr;
  GSocketService* service_ = nullptr;
};

}  // namespace jix::test
