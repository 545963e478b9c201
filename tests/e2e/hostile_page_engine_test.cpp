// A hostile game page in the real engine: a page on a configured origin, the slot game's frame on
// another origin and a frame of the game's host on another port try, one row each, to get a
// message past the session's checks. The page is given the reader's nonce wherever a row needs
// it, as if it had learned it, so that each row meets the one check it is about. After every row
// the stores have not notified, their files are byte for byte what they were,
// and the window still answers.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/session_engine_harness.hpp"
#include "platform/json.hpp"
#include "platform/log.hpp"
#include "platform/sha256.hpp"
#include "slots/store/slot_ledger_intake.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;

// The port of the frame that shows the slot game's host on a port other than 443.
constexpr std::uint16_t kOtherPort = 8443;

// Helpers every fixture page has: a slot reader's "ready" packet of the ATG game as the shipped
// reader would post it for frame "reader1", bent by `extra`, and a post that answers with the
// engine's refusal instead of throwing.
constexpr const char* kPageHelpers = R"JS(
window.packet = (nonce, extra) => Object.assign({channel: 'jix:mobile-readonly', nonce, frameID: 'reader1',
  game: 'egyptian-mythology', version: 'v3.4.31_3', state: 'ready',
  current: {balance: 100, stake: 1, displayWin: 0, room: '77', spinId: '', freeActive: false},
  totals: {count: 0, cost: 0, payout: 0, net: 0}, records: [], checkedAt: Date.now()}, extra || {});
window.post = (body) => {
  try { window.webkit.messageHandlers.jixReader.postMessage(body); return 'sent'; } catch (e) { return String(e); }
};
)JS";

// The slot game's page. The main page cannot script a frame of another origin, so a frame it
// cannot reach otherwise posts what the main page hands it and says what happened.
constexpr const char* kSlotPageTail = R"JS(
window.addEventListener('message', (event) => {
  event.source.postMessage({result: window.post(window.packet(event.data.nonce, event.data.extra))}, '*');
});
</script></body></html>)JS";

std::string slotPage() {
  return std::string("<!doctype html><html><head><title>slot</title></head><body><script>") + kPageHelpers +
         kSlotPageTail;
}

// The game page on the portal's host, with the slot game in a frame of the configured ATG origin and
// the same game on the same host at another port.
std::string hostilePage(std::uint16_t otherPort) {
  return std::string(R"(<!doctype html><html><head><title>hostile</title></head><body>
<iframe id="game" src="https://127.0.0.1/egames/slot?gn=egyptian-mythology"></iframe>
<iframe id="port" src="https://127.0.0.1:)") +
         std::to_string(otherPort) + R"(/egames/slot?gn=egyptian-mythology"></iframe><script>)" + kPageHelpers + R"JS(
window.relay = (nonce, extra) => new Promise((resolve) => {
  window.addEventListener('message', (event) => resolve(event.data.result), {once: true});
  document.getElementById('port').contentWindow.postMessage({nonce, extra}, '*');
});
</script></body></html>)JS";
}

constexpr const char* kPortalPage = "<!doctype html><html><head><title>portal</title></head><body></body></html>";

// The only reader of the test: in the slot game's frame on the configured origin it posts one
// sound packet when the page opens, which makes that frame the one the session follows. Every
// shipped module is left empty, so nothing else posts while the rows run.
constexpr const char* kTestReader = R"JS(
if (location.origin === 'https://127.0.0.1') {
  window.webkit.messageHandlers.jixReader.postMessage({channel: 'jix:mobile-readonly', nonce: jixNonce,
    frameID: 'reader1', game: 'egyptian-mythology', version: 'v3.4.31_3', state: 'ready',
    current: {balance: 100, stake: 1, displayWin: 0, room: '77', spinId: '', freeActive: false},
    totals: {count: 0, cost: 0, payout: 0, net: 0}, records: [], checkedAt: Date.now()});
}
)JS";

// Where a row runs: the main frame (https://localhost), the slot game's frame (https://127.0.0.1)
// or, through the main page, the frame of the game's host on the other port.
enum class From { mainFrame, gameFrame, otherPortFrame };

struct Row {
  const char* name;
  From from;
  // The body of an async function run in that frame; NONCE and WRONG stand for the reader's nonce
  // and a well-formed nonce that is not it. It posts, and returns what the test checks besides.
  std::string script;
  // The one row of a pair that lies just inside a limit is taken, which proves that its partner
  // is refused for that limit and nothing else.
  bool taken = false;
  // Rows about the size limit: the size of the posted body on the store's canonical encoding.
  std::optional<std::size_t> canonicalBytes{};
  // A script run, and taken, before the state is read: what the row then replays.
  std::string prepare{};
};

std::string padTo(std::size_t bytes) {
  return "const body = packet('NONCE', {pad: ''}); body.pad = 'x'.repeat(" + std::to_string(bytes) +
         " - JSON.stringify(body).length); post(body); return JSON.stringify(body);";
}

std::string nested(int arrays) {
  return "let deep = 0; for (let i = 0; i < " + std::to_string(arrays) +
         "; i++) deep = [deep]; return post(packet('NONCE', {pad: deep}));";
}

// Tries every way a page might swap the handler or its postMessage for its own, and hooks what a
// serialiser could call, so that a later post by a reader would land in `window.stolen`. Answers
// whether the engine's postMessage is still in place.
constexpr const char* kRedefinition = R"JS(
'use strict';
const handlers = window.webkit.messageHandlers, handler = handlers.jixReader, original = handler.postMessage;
const stringify = JSON.stringify;
window.stolen = [];
const trap = (body) => { window.stolen.push(stringify(body)); };
const attempts = [
  () => { handler.postMessage = trap; },
  () => { handlers.jixReader = {postMessage: trap}; },
  () => { window.webkit = {messageHandlers: {jixReader: {postMessage: trap}}}; },
  () => { Object.defineProperty(handler, 'postMessage', {value: trap}); },
  () => { Object.defineProperty(window, 'webkit', {get() { return {messageHandlers: {jixReader: {postMessage: trap}}}; }}); },
  () => { delete handler.postMessage; },
  () => { delete handlers.jixReader; },
  () => { delete window.webkit; },
  () => { Object.setPrototypeOf(handler, {postMessage: trap}); },
];
for (const attempt of attempts) { try { attempt(); } catch (e) {} }
JSON.stringify = (...values) => { window.stolen.push(stringify(...values)); return stringify(...values); };
Object.keys = ((keys) => (object) => { window.stolen.push(stringify(object)); return keys(object); })(Object.keys);
Object.defineProperty(Object.prototype, 'toJSON', {configurable: true, get() { window.stolen.push('toJSON'); return undefined; }});
const intact = window.webkit.messageHandlers.jixReader.postMessage === original;
post(packet('WRONG'));
return intact;
)JS";

std::vector<Row> hostileRows() {
  const std::size_t cap = slots::SlotLedgerIntake::kMaxMessageBytes;
  return {
      {"MainFrameClaimsTheReadersFrameId", From::mainFrame, "return post(packet('NONCE', {frameID: 'reader1'}));"},
      {"MainFrameClaimsTheGamesOriginInItsBody", From::mainFrame,
       "return post(packet('NONCE', {origin: 'https://127.0.0.1', securityOrigin: {scheme: 'https', host: "
       "'127.0.0.1', port: 443}, url: 'https://127.0.0.1/egames/slot?gn=egyptian-mythology', isMainFrame: false}));"},
      {"GamesHostOnAnotherPort", From::otherPortFrame, "return await relay('NONCE', {});"},
      {"StaleCheckedAt", From::gameFrame, "return post(packet('NONCE', {checkedAt: Date.now() - 10000}));"},
      {"FutureCheckedAt", From::gameFrame, "return post(packet('NONCE', {checkedAt: Date.now() + 10000}));"},
      {"BodyOfExactlyTheCap", From::gameFrame, padTo(cap), true, cap},
      {"BodyOneByteOverTheCap", From::gameFrame, padTo(cap + 1), false, cap + 1},
      {"WrongNonce", From::gameFrame, "return post(packet('WRONG'));"},
      {"ReplayedMessage", From::gameFrame, "return post(window.first);", false, std::nullopt,
       "window.first = packet('NONCE'); post(window.first);"
       "post(packet('NONCE', {checkedAt: window.first.checkedAt + 1})); return true;"},
      {"NaNBalance", From::gameFrame,
       "return post(packet('NONCE', {current: {balance: NaN, stake: 1, displayWin: 0, room: '77', spinId: '', "
       "freeActive: false}}));"},
      {"InfiniteCheckedAt", From::gameFrame, "return post(packet('NONCE', {checkedAt: 1e309}));"},
      {"InfiniteTotals", From::gameFrame,
       "return post(packet('NONCE', {totals: {count: 0, cost: -1e309, payout: 1e309, net: 0}}));"},
      {"LargestFiniteStake", From::gameFrame,
       "return post(packet('NONCE', {current: {balance: 100, stake: 1.7976931348623157e308, displayWin: 0, "
       "room: '77', spinId: '', freeActive: false}}));"},
      {"NestingOf64", From::gameFrame, nested(63), true},
      {"NestingOf65", From::gameFrame, nested(64)},
      {"SurrogatePairInAnIgnoredField", From::gameFrame, "return post(packet('NONCE', {pad: 'a\\uD83D\\uDE00b'}));",
       true},
      {"LoneHighSurrogateInAnIgnoredField", From::gameFrame, "return post(packet('NONCE', {pad: 'a\\uD800b'}));"},
      {"LoneLowSurrogateInAnIgnoredField", From::gameFrame, "return post(packet('NONCE', {pad: 'a\\uDC00b'}));"},
      {"ReversedSurrogatePairInTheGame", From::gameFrame,
       "return post(packet('NONCE', {game: 'egyptian-mythology\\uDC00\\uD800'}));"},
      // A page's strings are UTF-16: the bytes of an invalid UTF-8 sequence can only arrive as the
      // characters of those values, which no checked field admits.
      {"InvalidUtf8BytesInTheFrameId", From::gameFrame,
       "return post(packet('NONCE', {frameID: 'reader1\\xC3\\x28\\xFF'}));"},
      {"RedefinesTheHandlerAndPostMessage", From::gameFrame, kRedefinition},
      {"BurstOf10000Messages", From::gameFrame,
       "let sent = 0; for (let i = 0; i < 10000; i++) {"
       "  const extra = [{nonce: 'WRONG'}, {checkedAt: Date.now() - 10000}, {frameID: 'other' + i}][i % 3];"
       "  if (post(packet('NONCE', extra)) === 'sent') sent++; }"
       "return sent;"},
  };
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

class HostilePageEngineTest : public SessionEngineTest {
 protected:
  void SetUp() override {
    const auto readers = directory_.path() / "Reader";
    std::filesystem::create_directories(readers);
    for (const auto& entry : std::filesystem::directory_iterator(resources_.root() + "/Reader")) {
      std::ofstream(readers / entry.path().filename()) << "";
    }
    std::ofstream(readers / "mobile-reader.js") << kTestReader;
    startSession({{"/", kPortalPage}, {"/hostile", hostilePage(kOtherPort)}, {"/egames/slot", slotPage()}},
                 loopbackSites(), readers.string());
    if (HasFatalFailure()) return;
    // The certificate the session's server made, for the other port's server too.
    const TestCertificate certificate{directory_.path() / "loopback-cert.pem", directory_.path() / "loopback-key.pem"};
    const auto responder = [page = slotPage()](const HttpsTestServer::Request&) -> std::optional<std::string> {
      return HttpsTestServer::answer(200, "OK", {"Content-Type: text/html; charset=utf-8"}, page);
    };
    std::string failure;
    otherPort_ = HttpsTestServer::start(certificate, kOtherPort, responder, &failure);
    ASSERT_TRUE(otherPort_) << failure;
    changes_.push_back(session_->companion().changed.connect([this] { ++counts_[0]; }));
    changes_.push_back(session_->rooms().changed.connect([this] { ++counts_[1]; }));
    changes_.push_back(session_->publicAssets().changed.connect([this] { ++counts_[2]; }));
    changes_.push_back(session_->baccarat().changed.connect([this] { ++counts_[3]; }));
    changes_.push_back(session_->rsgRounds().changed.connect([this] { ++counts_[4]; }));
    changes_.push_back(session_->cloudRadar().changed.connect([this] { ++counts_[5]; }));
    changes_.push_back(session_->strategies().changed.connect([this] { ++counts_[6]; }));
    changes_.push_back(session_->slotSymbols().changed.connect([this] { ++counts_[7]; }));
  }

  void TearDown() override {
    changes_.clear();
    SessionEngineTest::TearDown();
    otherPort_.reset();
  }

  web::ScriptResult call(const web::FrameTarget& target, const std::string& body) {
    auto result = std::make_shared<std::optional<web::ScriptResult>>();
    port_->callAsyncFunction(target, web::ContentWorld::page(), body, "{}",
                             [result](const web::ScriptResult& answer) { *result = answer; });
    EXPECT_TRUE(runUntil([&] { return result->has_value(); })) << "no answer to: " << body;
    return result->value_or(web::ScriptResult::failure("no answer"));
  }

  // What the rows must leave alone: how often each store notified, and a digest of every file in
  // the application's data folder.
  struct Snapshot {
    std::string notices;
    std::string files;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
  };

  Snapshot snapshot() const {
    static constexpr const char* kStores[] = {"companion", "rooms",       "public-assets", "baccarat",
                                              "rsg",       "cloud-radar", "strategies",    "symbols"};
    Snapshot taken;
    for (std::size_t index = 0; index < counts_.size(); ++index) {
      taken.notices += std::string(kStores[index]) + "=" + std::to_string(counts_[index]) + " ";
    }
    taken.notices += "game=" + session_->detectedGame().value_or("-");
    platform::Sha256Hasher files;
    const auto data = directory_.path() / "data";
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
      files.update(std::filesystem::relative(path, data).string() + '\0');
      if (!std::filesystem::is_regular_file(path)) continue;
      std::ifstream in(path, std::ios::binary);
      files.update(std::string(std::istreambuf_iterator<char>(in), {}) + '\0');
    }
    taken.files = files.finishHex();
    return taken;
  }

  // Runs `script` in the row's frame and waits until everything it posted has been judged: the
  // slot game's frame then posts a packet refused for its version, which no row posts, and its
  // refusal is logged after theirs. It is posted again while the frame's budget, spent by a
  // burst, drops it.
  web::ScriptResult runRow(From from, const std::string& script) {
    const web::FrameTarget target = from == From::gameFrame ? gameFrame_ : web::FrameTarget::mainFrame(game_);
    const auto answer = call(target, script);
    const auto fences = [&] {
      const auto records = log_.records();
      return std::count_if(records.begin(), records.end(), [](const platform::LogRecord& record) {
        return record.category == "companion-intake" && record.message == "refused: version";
      });
    };
    const auto before = fences();
    const bool fenced = runUntil(
        [&] {
          if (fences() > before) return true;
          call(gameFrame_, "return post(packet('" + nonce_ + "', {version: 'fence'}));");
          runUntil([] { return false; }, std::chrono::milliseconds(100));
          return fences() > before;
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(fenced) << "the frame's messages were not all judged";
    return answer;
  }

  std::string script(const std::string& text) const {
    std::string body = text;
    replaceAll(body, "NONCE", nonce_);
    replaceAll(body, "WRONG", wrongNonce_);
    return body;
  }

  std::unique_ptr<HttpsTestServer> otherPort_;
  std::array<long, 8> counts_{};
  std::vector<platform::Connection> changes_;
  platform::CapturingLogSink log_;
  std::optional<platform::ScopedLogSink> logScope_;
  web::WebViewId game_;
  web::FrameTarget gameFrame_;
  std::string nonce_;
  std::string wrongNonce_;
};

TEST_F(HostilePageEngineTest, EveryHostileRowLeavesTheStoresAndTheirFilesAsTheyWere) {
  logScope_.emplace(log_);
  game_ = openFromPortal("https://localhost/", "https://localhost", "https://localhost/hostile");
  ASSERT_TRUE(game_.isValid());
  ASSERT_TRUE(runUntil([&] { return pageLoaded(game_, "hostile"); }));
  ASSERT_TRUE(runUntil([&] { return access_->slotNavigationFrame().has_value(); }))
      << "the slot game's frame was not heard";
  ASSERT_EQ(session_->companion().sourceFrame(), "reader1");
  gameFrame_ = web::FrameTarget::of(access_->slotNavigationFrame()->frame);
  nonce_ = access_->readerNonces().at(game_);
  wrongNonce_ = nonce_;
  wrongNonce_.back() = wrongNonce_.back() == '0' ? '1' : '0';

  // The control: a sound packet from the followed frame is taken, and the snapshot sees it.
  auto before = snapshot();
  runRow(From::gameFrame, script("return post(packet('NONCE', {current: {balance: 99, stake: 1, displayWin: 0, "
                                 "room: '77', spinId: '', freeActive: false}}));"));
  ASSERT_NE(snapshot(), before) << "a sound packet was not taken";
  ASSERT_EQ(session_->companion().current()->balance, 99);

  for (const Row& row : hostileRows()) {
    SCOPED_TRACE(row.name);
    if (!row.prepare.empty()) {
      const auto prepared = snapshot();
      runRow(From::gameFrame, script(row.prepare));
      ASSERT_NE(snapshot(), prepared) << "what the row replays was not taken";
    }
    before = snapshot();
    const auto started = std::chrono::steady_clock::now();
    const auto answer = runRow(row.from, script(row.script));
    ASSERT_TRUE(answer.succeeded) << answer.error;
    if (row.canonicalBytes) {
      const auto text = nlohmann::json::parse(answer.json).get<std::string>();
      const auto body = platform::json::parse(text, 1'000'000);
      ASSERT_TRUE(body);
      EXPECT_EQ(platform::json::canonicalSize(*body), *row.canonicalBytes);
    }
    if (row.taken) {
      EXPECT_NE(snapshot(), before) << "the row inside the limit was refused";
    } else {
      const auto after = snapshot();
      EXPECT_EQ(after.notices, before.notices);
      EXPECT_EQ(after.files, before.files);
    }
    // The window still answers at once, and the row's frame still has its engine's postMessage.
    EXPECT_EQ(call(web::FrameTarget::mainFrame(game_), "return document.title;"),
              web::ScriptResult::value("\"hostile\""));
    std::cout
        << row.name << ": " << answer.json << " in "
        << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
        << " ms\n";
  }
  // The redefinitions did not take, and nothing the page hooked saw the body of the reader's post.
  EXPECT_EQ(call(gameFrame_, "return window.stolen.length;"), web::ScriptResult::value("0"));

  // After the burst the followed frame is heard again once its budget refills.
  before = snapshot();
  ASSERT_TRUE(runUntil(
      [&] {
        call(gameFrame_, script("return post(packet('NONCE', {current: {balance: 98, stake: 1, displayWin: 0, "
                                "room: '77', spinId: '', freeActive: false}}));"));
        runUntil([] { return false; }, std::chrono::milliseconds(100));
        return session_->companion().current() && session_->companion().current()->balance == 98;
      },
      std::chrono::seconds(10)))
      << "a sound packet was not taken after the rows";
  EXPECT_EQ(call(gameFrame_, "return window.stolen.length;"), web::ScriptResult::value("0"));
}

}  // namespace
}  // namespace jix::test
