#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "platform/http_client.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/https_test_server.hpp"
#include "support/temp_dir.hpp"

namespace jix::test {

// A test of code that talks HTTPS to an in-process server on the loopback interface: one test
// certificate per suite, and an HTTP client per test that trusts it. Skips when no certificate
// can be made on this machine.
class LoopbackHttpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory_ = new TempDir();
    auto made = TestCertificate::make(directory_->path(), &certificateError_);
    if (made) certificate_ = new TestCertificate(*made);
  }
  static void TearDownTestSuite() {
    delete certificate_;
    certificate_ = nullptr;
    delete directory_;
    directory_ = nullptr;
  }
  void SetUp() override {
    if (!certificate_) GTEST_SKIP() << "no test certificate: " << certificateError_;
    client_ = std::make_unique<platform::HttpClient>(scheduler_,
                                                     platform::HttpClient::Options{certificate_->certificate.string()});
  }

  std::unique_ptr<HttpsTestServer> serve(std::uint16_t port, HttpsTestServer::Responder responder,
                                         std::string* error = nullptr) {
    return HttpsTestServer::start(*certificate_, port, std::move(responder), error);
  }

  platform::FakeClock clock_;
  platform::ManualScheduler scheduler_{clock_};
  std::unique_ptr<platform::HttpClient> client_;
  static inline TempDir* directory_ = nullptr;
  static inline TestCertificate* certificate_ = nullptr;
  static inline std::string certificateError_;
};

}  // namespace jix::test
