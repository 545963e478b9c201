// The imitation server of the engine tests and the lab, and the lab's certificate authority,
// driven by a real TLS client over the loopback interface.
#include "support/imitation_server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lab/lab_client.hpp"
#include "support/lab_certificate_authority.hpp"
#include "support/temp_dir.hpp"

namespace jix::test {
namespace {

// Creates the parent folders first, and writes in binary mode so the file holds exactly text.
void writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// One authority and server certificate for the suite, and a small site folder with a file
// outside it that a route may try to reach.
class ImitationServerTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite: it makes the temporary folder, asks the authority for a
  // certificate naming a wildcard, a host name and an IPv4 address, and lays out the site folder
  // the routes point into.
  static void SetUpTestSuite() {
    directory_ = new TempDir();
    std::string error;
    auto made = LabCertificateAuthority::make(directory_->path(), {"*.lab.test", "localhost", "127.0.0.1"}, &error);
    // On failure authority_ stays null and the error is kept, so each test skips with the reason
    // instead of failing.
    if (made) authority_ = new LabCertificateAuthority(*made);
    certificateError_ = error;
    const auto sites = directory_->path() / "sites";
    writeText(sites / "portal.html", "<p>portal</p>");
    writeText(sites / "t9/table.html", "<p>table</p>");
    writeText(sites / "t9/state.json", "{}");
    writeText(sites / "lib/shoe.js", "var shoe;");
    writeText(sites / "lib/look.css", "p{}");
    writeText(directory_->path() / "outside/secret.txt", "secret");
    // A link inside the site folder whose target lies outside it, used by the case of a link
    // leading out.
    std::filesystem::create_symlink("../outside/secret.txt", sites / "escape.html");
  }
  static void TearDownTestSuite() {
    delete authority_;
    authority_ = nullptr;
    delete directory_;
    directory_ = nullptr;
  }
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the test body, so no test reaches a null authority.
    if (!authority_) GTEST_SKIP() << "no lab certificates: " << certificateError_;
  }

  static std::filesystem::path sites() { return directory_->path() / "sites"; }

  // Four routes: one host at /, every host at /, one host at /state, and every host at /h5/table.
  // Their files are checked against sites() as they are read.
  static ImitationRoutes routes() {
    std::string error;
    auto routes = ImitationRoutes::read(R"({"routes": [
        {"host": "portal.lab.test", "path": "/", "file": "portal.html"},
        {"host": "*", "path": "/", "file": "t9/table.html"},
        {"host": "t9.lab.test", "path": "/state", "file": "t9/state.json"},
        {"host": "*", "path": "/h5/table", "file": "t9/table.html"}]})",
                                        sites(), &error);
    EXPECT_TRUE(routes) << error;
    // When the read fails, the failed expectation is already recorded, and an empty route set lets
    // the test go on and fail on its requests.
    return routes.value_or(ImitationRoutes{});
  }

  // The default argument is evaluated at each call, so every test gets freshly read routes.
  void startServer(ImitationRoutes served = routes()) {
    ImitationServer::Settings settings;
    settings.certificate = authority_->certificate;
    settings.key = authority_->key;
    // Port 0 lets the system choose a free port, and clients ask server_->port() for the one in
    // use.
    settings.port = 0;
    settings.directory = sites();
    settings.routes = std::move(served);
    server_ = std::make_unique<ImitationServer>(std::move(settings));
    std::string failure;
    ASSERT_TRUE(server_->start(failure)) << failure;
  }

  // Each call opens a new TLS connection that uses host both as the name to check and as the Host
  // header. It returns the raw answer, head and body.
  std::string get(const std::string& host, const std::string& target) {
    return LabClient::get(server_->port(), host, authority_->authority, target);
  }

  // Each test gets its own server, and destroying it stops the server, which one test does early.
  std::unique_ptr<ImitationServer> server_;
  static inline TempDir* directory_ = nullptr;
  static inline LabCertificateAuthority* authority_ = nullptr;
  static inline std::string certificateError_;
};

TEST_F(ImitationServerTest, RoutesByHostThenEveryHostThenTheSharedScripts) {
  startServer();
  struct Case {
    const char* name;
    const char* host;
    const char* target;
    const char* status;
    const char* type;  // empty for a refusal
    const char* body;
  };
  // A row with an empty type checks only the status and body. A type is matched as the start of
  // the header value, so text/html also matches text/html; charset=utf-8.
  const Case cases[] = {
      {"its own host", "portal.lab.test", "/", "200 OK", "text/html; charset=utf-8", "<p>portal</p>"},
      {"query ignored", "portal.lab.test", "/?slot=https%3A%2F%2Fx&script=test", "200 OK", "text/html", "portal"},
      {"every host", "dg.lab.test", "/", "200 OK", "text/html", "<p>table</p>"},
      {"type by the file", "t9.lab.test", "/state", "200 OK", "application/json", "{}"},
      {"a route of another host", "dg.lab.test", "/state", "404 Not Found", "", "not found"},
      {"shared script", "dg.lab.test", "/lib/shoe.js", "200 OK", "text/javascript", "var shoe;"},
      {"shared style", "portal.lab.test", "/lib/look.css?v=2", "200 OK", "text/css", "p{}"},
      {"missing script", "dg.lab.test", "/lib/none.js", "404 Not Found", "", "not found"},
      {"climbing out of lib", "dg.lab.test", "/lib/../portal.html", "404 Not Found", "", "not found"},
      {"encoded climb", "dg.lab.test", "/lib/%2e%2e/portal.html", "404 Not Found", "", "not found"},
      {"a folder of lib", "dg.lab.test", "/lib/", "404 Not Found", "", "not found"},
      {"no route", "dg.lab.test", "/nothing", "404 Not Found", "", "not found"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto answer = get(row.host, row.target);
    EXPECT_TRUE(answer.starts_with(std::string("HTTP/1.1 ") + row.status + "\r\n")) << answer;
    if (*row.type != '\0') {
      EXPECT_NE(answer.find(std::string("Content-Type: ") + row.type), std::string::npos);
    }
    EXPECT_NE(answer.find(row.body), std::string::npos) << answer;
  }
}

// contentTypeOf is static, so no server is started. The extension of the last path segment decides
// the type, in upper or lower case, and a path without one is served as HTML. Text types carry a
// charset and images do not.
TEST_F(ImitationServerTest, ContentTypesFollowTheExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  const Case cases[] = {{"/", "text/html; charset=utf-8"},
                        {"/a/page.html", "text/html; charset=utf-8"},
                        {"/lib/x.js", "text/javascript; charset=utf-8"},
                        {"/data.JSON", "application/json; charset=utf-8"},
                        {"/look.css", "text/css; charset=utf-8"},
                        {"/card.png", "image/png"},
                        {"/suit.svg", "image/svg+xml"},
                        {"/archive.bin", "application/octet-stream"},
                        {"/v1.2/table", "text/html; charset=utf-8"}};
  for (const auto& row : cases) EXPECT_EQ(ImitationServer::contentTypeOf(row.path), row.type) << row.path;
}

// Each route file names one bad file, and read itself must refuse it with a non-empty error before
// any server runs. A route that climbs back into the folder is refused as well.
TEST_F(ImitationServerTest, RoutesNamingAFileOutsideTheSiteFolderAreRefusedWhenRead) {
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"absolute", (directory_->path() / "outside/secret.txt").string()},
      {"climbing", "../outside/secret.txt"},
      {"climbing from inside", "t9/../../outside/secret.txt"},
      {"climbing back in", "t9/../portal.html"},
      {"a link leading out", "escape.html"},
      {"missing", "none.html"},
      {"a folder", "t9"},
      {"empty", ""},
  };
  for (const auto& row : cases) {
    std::string error;
    const auto routes = ImitationRoutes::read(
        R"({"routes": [{"host": "portal.lab.test", "path": "/", "file": ")" + row.file + R"("}]})", sites(), &error);
    EXPECT_FALSE(routes) << row.name;
    EXPECT_NE(error, "") << row.name;
  }
  std::string error;
  // A host in mixed case and a radar section with service and stream hosts are accepted.
  EXPECT_TRUE(ImitationRoutes::read(R"({"routes": [{"host": "Portal.lab.test", "path": "/", "file": "t9/table.html"}],
                                       "radar": {"service": "radar.lab.test", "stream": "radar-stream.lab.test"}})",
                                    sites(), &error))
      << error;
  // These are refused: a host with a space, a path with a query, an unknown key in a route, a
  // radar service with a path, and a document without routes.
  for (const char* bad :
       {R"({"routes": [{"host": "a b", "path": "/", "file": "portal.html"}]})",
        R"({"routes": [{"host": "x.lab.test", "path": "/?q", "file": "portal.html"}]})",
        R"({"routes": [{"host": "x.lab.test", "path": "/", "file": "portal.html", "type": "x"}]})",
        R"({"routes": [], "radar": {"service": "radar.lab.test/x", "stream": "s.lab.test"}})", R"({"pages": []})"}) {
    EXPECT_FALSE(ImitationRoutes::read(bad, sites(), &error)) << bad;
  }
}

// Upgrades one connection to a WebSocket and holds it open, then checks that page requests on
// other connections are still answered and that a close frame is echoed.
TEST_F(ImitationServerTest, AHeldWebSocketDoesNotKeepOtherRequestsWaitingAndItsCloseIsAnswered) {
  startServer();
  LabClient socket(server_->port(), "dg.lab.test", authority_->authority);
  ASSERT_TRUE(socket.handshaken()) << socket.failure();
  ASSERT_TRUE(
      socket.send("GET /ws?table=1 HTTP/1.1\r\nHost: dg.lab.test\r\nUpgrade: websocket\r\n"
                  "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                  "Sec-WebSocket-Version: 13\r\n\r\n"));
  const auto head = socket.readHead();
  EXPECT_TRUE(head.starts_with("HTTP/1.1 101 ")) << head;
  // The accept header must carry the value the handshake derives from the key sent above.
  EXPECT_NE(head.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos) << head;
  // A masked text frame "hi", which the server reads and drops.
  ASSERT_TRUE(socket.send(std::string("\x81\x82\x01\x02\x03\x04", 6) + std::string{'h' ^ 1, 'i' ^ 2}));

  // Several pages at once, as the engine asks for them, while the socket stays open.
  std::vector<std::string> answers(6);
  std::vector<std::thread> loads;
  // answers is sized before any thread starts, so each thread writes only its own element and no
  // element moves. All threads are joined before the checks.
  for (auto& answer : answers) loads.emplace_back([&] { answer = get("dg.lab.test", "/h5/table"); });
  for (auto& load : loads) load.join();
  for (const auto& answer : answers) EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK")) << answer;

  // A masked close with status 1000 is answered with the same status, then the server hangs up.
  ASSERT_TRUE(socket.send(std::string("\x88\x82\x00\x00\x00\x00\x03\xe8", 8)));
  // The server's close frame carries no mask, so it is four bytes: the header, the length and the
  // two status bytes. readToEnd returns only once the server closes.
  EXPECT_EQ(socket.readToEnd(), std::string("\x88\x02\x03\xe8", 4));
}

// This upgrade request has neither a Connection header nor a version header and must still get
// 101.
TEST_F(ImitationServerTest, StoppingTheServerEndsAHeldWebSocket) {
  startServer();
  LabClient socket(server_->port(), "dg.lab.test", authority_->authority);
  ASSERT_TRUE(
      socket.send("GET /ws HTTP/1.1\r\nHost: dg.lab.test\r\nUpgrade: websocket\r\n"
                  "Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAA==\r\n\r\n"));
  ASSERT_TRUE(socket.readHead().starts_with("HTTP/1.1 101 "));
  // Destroying the server while the socket is held must close the connection without sending any
  // frame, so the client reads nothing.
  server_.reset();
  EXPECT_EQ(socket.readToEnd(), "");
}

TEST_F(ImitationServerTest, TheServerCertificateIsTrustedThroughTheAuthorityForItsNamesOnly) {
  startServer();
  struct Case {
    const char* host;
    bool trusted;
  };
  // The wildcard covers one label only, so a name two levels down, the bare domain and a name in
  // another domain all fail the handshake.
  const Case cases[] = {{"portal.lab.test", true}, {"rsg-web01.lab.test", true}, {"localhost", true},
                        {"lab.test", false},       {"a.rsg.lab.test", false},    {"portal.lab.example", false}};
  for (const auto& row : cases) {
    LabClient client(server_->port(), row.host, authority_->authority);
    EXPECT_EQ(client.handshaken(), row.trusted) << row.host << ": " << client.failure();
  }
  // Only the three files stay: the authority's key is gone once it has signed.
  std::vector<std::string> names;
  // is_regular_file skips the sites and outside folders the suite made.
  for (const auto& entry : std::filesystem::directory_iterator(directory_->path())) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ca.pem", "server.key", "server.pem"}));
}

// Each row pairs a good name with one the authority must refuse: a comma or a newline that would
// carry extra text into the certificate, a second or partial wildcard, an empty name, and a
// leading hyphen.
TEST_F(ImitationServerTest, TheAuthorityRefusesNamesThatWouldAddToTheCertificate) {
  TempDir directory;
  for (const char* host : {"a.lab.test,DNS:evil.example", "a.lab.test\nbasicConstraints=CA:TRUE", "*.*.lab.test",
                           "a*.lab.test", "", "-lab.test"}) {
    std::string error;
    EXPECT_FALSE(LabCertificateAuthority::make(directory.path(), {"localhost", host}, &error)) << host;
    EXPECT_NE(error, "") << host;
  }
  // Refused names leave no authority file in the folder.
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "ca.pem"));
}

}  // namespace
}  // namespace jix::test
