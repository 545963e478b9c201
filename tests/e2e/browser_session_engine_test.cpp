// The real session over the real engine: a portal page on loopback opens the game window, whose
// slot-game frame runs the reader scripts the session injected; its messages, a call into it and
// a page dialog go the whole way between page and session.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/browser_session.hpp"
#include "app/browser_session_fixture.hpp"
#include "e2e/session_engine_harness.hpp"
#include "gtk/gtk_engine_port.hpp"
#include "platform/build_config.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "platform/glib_scheduler.hpp"
#include "platform/log.hpp"
#include "platform/web/frame_message_budget.hpp"
#include "support/gtk/engine_test_harness.hpp"
#include "support/https_test_server.hpp"
#include "support/temp_dir.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;

const std::string kSlotGame = "egyptian-mythology";
const std::string kSlotFramePath = "/egames/slot?gn=egyptian-mythology";

const std::string kT9DesktopPath = "/VideoBaccarat/index.html?platform=PC&forcePlatform=true";

constexpr const char* kPortalPage = "<!doctype html><html><head><title>portal</title></head><body></body></html>";

// The game page on the portal's host, with the slot game in a frame of the configured ATG origin.
constexpr const char* kGamePage = R"(<!doctype html><html><head><title>game</title></head><body>
<iframe id="slot" src="https://127.0.0.1/egames/slot?gn=egyptian-mythology"></iframe>
</body></html>)";

constexpr const char* kSlotPage = R"(<!doctype html><html><body><script>
window.slotValue = 41;
</script></body></html>)";

// Stands in for the last reader module. Like every reader it knows its nonce only from the
// constants of the wrapper around the modules, which runs only in the configured game origins. In
// the slot game's frame it announces its frame once, with the start of a room scan, and lets the test
// post more packets through it.
constexpr const char* kTestReader = R"(
window.jixTestReader = {
  post(extra) { window.webkit.messageHandlers.jixReader.postMessage({nonce: jixNonce, ...extra}); },
};
if (location.origin === 'https://127.0.0.1') {
  window.jixTestReader.post({channel: 'jix:mobile-rooms', frameID: 'scan1', game: 'egyptian-mythology',
                             version: 'v3.4.31_3', kind: 'room-scan', checkedAt: Date.now(), id: 's1',
                             state: 'scanning', total: 1, read: 0, failed: 0, catalogued: 0,
                             catalogueComplete: false});
}
)";

// Stands in for the T9 table reader. It posts what a real one posts when the table page opens:
// its presence, a heartbeat of the connected client showing table 7, and table 7's state, each
// body built from a plain literal with the nonce the bootstrap gave it.
constexpr const char* kT9TestReader = R"(
if (location.pathname === '/VideoBaccarat/index.html') {
  const handler = window.webkit.messageHandlers.jixReader;
  const now = Date.now();
  handler.postMessage({channel: 'jix:mobile-baccarat', protocolVersion: 1, nonce: jixNonce, frameID: 'reader-1',
                       provider: 'T9', game: 'Baccarat', kind: 'presence', checkedAt: now});
  handler.postMessage({channel: 'jix:mobile-baccarat', protocolVersion: 1, nonce: jixNonce, frameID: 'reader-1',
                       provider: 'T9', game: 'Baccarat', kind: 'heartbeat', checkedAt: now, hooked: true,
                       online: true, lastMessageAt: now, activeTableId: 7});
  handler.postMessage({channel: 'jix:mobile-baccarat', protocolVersion: 1, nonce: jixNonce, frameID: 'reader-1',
                       provider: 'T9', game: 'Baccarat', kind: 'table', checkedAt: now, tableId: 7,
                       activeTableId: 7, roundId: String(now), gameStatus: 101});
}
)";

// A game page whose cross-origin frame holds a frame that loads the T9 table page, mobile form,
// with query items of its own.
constexpr const char* kFramedTablePage = R"(<!doctype html><html><head><title>frames</title></head><body>
<iframe src="https://127.0.0.1/outer"></iframe>
</body></html>)";
constexpr const char* kOuterPage = R"(<!doctype html><html><body>
<iframe src="https://localhost/VideoBaccarat/index_Mobile.html?platform=Mobile&injected=1"></iframe>
</body></html>)";

// A page that floods the session, as a hostile page would: bodies of 1 MiB, which the page itself
// may no longer send, then bodies just under the limit, then small bodies, each as fast as it
// can. `LIMIT` is replaced by the body limit.
constexpr const char* kFloodPage = R"(<!doctype html><html><head><title>flood</title></head><body><script>
window.flood = (big, small) => {
  const post = (body) => {
    try { window.webkit.messageHandlers.jixReader.postMessage(body); return true; } catch (e) { return false; }
  };
  const huge = new Array(500000).fill(1);
  let hugeSent = 0;
  for (let index = 0; index < 20; index++) if (post(huge)) hugeSent++;
  const numbers = Math.floor((LIMIT - 64) / 2);
  const large = {channel: 'jix:mobile-readonly', numbers: new Array(numbers).fill(1)};
  let bigSent = 0;
  const started = performance.now();
  for (let index = 0; index < big; index++) if (post(large)) bigSent++;
  let smallSent = 0;
  for (let index = 0; index < small; index++) if (post({channel: 'jix:mobile-readonly', index})) smallSent++;
  return {hugeSent, bigSent, smallSent, bigBytes: JSON.stringify(large).length,
          postingMs: Math.round(performance.now() - started)};
};
</script></body></html>)";

std::string floodPage() {
  std::string page = kFloodPage;
  page.replace(page.find("LIMIT"), 5, std::to_string(web::bridge::kMaxMessageBodyBytes));
  return page;
}

// A symbol reader's report that the game waits for a board, read now by the page's clock; `stage`
// tells the reports apart in the store, and a forged one is dated later, so that the sound one
// sent after it would be refused as older if the forged one had been taken.
std::string symbolPacket(const std::string& nonce, const std::string& stage) {
  return "{channel: 'jix:slot-symbols', protocolVersion: 1, frameID: 'reader1', game: 'egyptian-mythology', "
         "version: 'v3.4.31_3', ownerFrameID: 'owner1', kind: 'board', state: 'waiting', stage: '" +
         stage + "', checkedAt: Date.now() + " + (stage == "sound" ? "0" : "1000") + ", nonce: '" + nonce + "'}";
}

class BrowserSessionEngineTest : public SessionEngineTest {
 protected:
  void SetUp() override {
    // The shipped reader modules, with the test reader last.
    const auto readers = directory_.path() / "Reader";
    std::filesystem::create_directories(readers);
    for (const auto& entry : std::filesystem::directory_iterator(resources_.root() + "/Reader")) {
      std::filesystem::copy_file(entry.path(), readers / entry.path().filename());
    }
    std::ofstream(readers / "mobile-reader.js", std::ios::app) << kTestReader;
    std::ofstream(readers / "t9-observer.js", std::ios::app) << kT9TestReader;
    startSession({{"/", kPortalPage},
                  {"/game", kGamePage},
                  {"/egames/slot", kSlotPage},
                  {"/VideoBaccarat/index.html", "<!doctype html><title>desktop</title>"},
                  {"/VideoBaccarat/index_Mobile.html", "<!doctype html><title>mobile</title>"},
                  {"/game-frames", kFramedTablePage},
                  {"/outer", kOuterPage},
                  {"/flood", floodPage()}},
                 loopbackSites(), readers.string());
  }

  web::ScriptResult call(const web::FrameTarget& target, const std::string& body, const std::string& arguments) {
    auto result = std::make_shared<std::optional<web::ScriptResult>>();
    port_->callAsyncFunction(target, web::ContentWorld::page(), body, arguments,
                             [result](const web::ScriptResult& answer) { *result = answer; });
    EXPECT_TRUE(runUntil([&] { return result->has_value(); })) << "no answer to: " << body;
    return result->value_or(web::ScriptResult::failure("no answer"));
  }

  web::WebViewId openFromPortal(const std::string& url) {
    return SessionEngineTest::openFromPortal("https://localhost/", "https://localhost", url);
  }

  // The game window with the slot game in a frame, its reader heard.
  web::WebViewId openGameWindow() {
    const web::WebViewId game = openFromPortal("https://localhost/game");
    EXPECT_TRUE(runUntil([&] { return access_->roomFrame().has_value(); })) << "the slot frame's reader was not heard";
    return game;
  }

  // The stage of the symbol reader's report the store holds for the slot game, if any.
  std::optional<std::string> symbolStage() const {
    const auto snapshot = session_->slotSymbols().current(kSlotGame);
    return snapshot ? std::optional<std::string>(snapshot->stage) : std::nullopt;
  }
};

TEST_F(BrowserSessionEngineTest, FrameMessagesCallsAndDialogsGoBetweenTheGameWindowAndTheSession) {
  const web::WebViewId game = openGameWindow();
  ASSERT_TRUE(game.isValid());
  const std::string nonce = access_->readerNonces().at(game);

  // (1) The reader of the slot frame is heard with that frame's data and origin.
  const web::FrameInfo slotFrame = *access_->roomFrame();
  EXPECT_EQ(slotFrame.frame.view, game);
  EXPECT_FALSE(slotFrame.isMainFrame);
  EXPECT_EQ(slotFrame.url, "https://127.0.0.1" + kSlotFramePath);
  EXPECT_EQ(slotFrame.securityOrigin.host, "127.0.0.1");
  EXPECT_EQ(slotFrame.securityOrigin.effectivePort(), 443);
  EXPECT_EQ(access_->roomNonce(), nonce);
  // The room scout took the scan from that frame: origin, version and nonce all matched.
  EXPECT_EQ(session_->rooms().game(), "egyptian-mythology");
  EXPECT_EQ(session_->rooms().sourceFrame(), "scan1");
  ASSERT_TRUE(runUntil([&] { return pageLoaded(game, "game"); }));
  EXPECT_EQ(session_->address(), "https://localhost/game");

  // (3) A call aimed at the remembered frame is answered by that frame's own page.
  EXPECT_EQ(
      call(web::FrameTarget::of(slotFrame.frame), "return command.add + window.slotValue;", R"({"command":{"add":1}})"),
      web::ScriptResult::value("42"));
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(game), "typeof window.slotValue"),
            web::ScriptResult::value("\"undefined\""));

  // (2) Symbol packets, which the session checks itself: with a wrong nonce from the slot frame,
  // and with the right nonce from the main frame, whose origin is not the slot game's, nothing
  // changes; the sound one from the slot frame arrives after them and is the only one taken.
  const auto slot = web::FrameTarget::of(slotFrame.frame);
  // The slot companion ledger follows the slot reader "owner1" of this frame, whose symbol reader
  // the session then takes.
  EXPECT_EQ(
      evaluate(slot, "jixTestReader.post({channel: 'jix:mobile-readonly', frameID: 'owner1', game: '" + kSlotGame +
                         "', version: 'v3.4.31_3', state: 'ready', current: {balance: 100, stake: 1, displayWin: 0, "
                         "room: '77', spinId: '', freeActive: false}, totals: {count: 0, cost: 0, payout: 0, net: 0}, "
                         "records: [], checkedAt: Date.now()}); true"),
      web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return session_->companion().sourceFrame() == "owner1"; }))
      << "the slot reader's packet was not taken";
  EXPECT_EQ(evaluate(slot, "jixTestReader.post(" + symbolPacket(std::string(48, '0'), "forged") + "); true"),
            web::ScriptResult::value("true"));
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(game), "window.webkit.messageHandlers.jixReader.postMessage(" +
                                                            symbolPacket(nonce, "forged") + "); true"),
            web::ScriptResult::value("true"));
  EXPECT_EQ(evaluate(slot, "jixTestReader.post(" + symbolPacket(nonce, "sound") + "); true"),
            web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return symbolStage().has_value(); })) << "the sound packet was not taken";
  runUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(symbolStage(), "sound");
  EXPECT_EQ(access_->slotSymbolOwner(), "owner1");
  EXPECT_EQ(session_->detectedGame(), kSlotGame);

  // (4) A page's prompt and alert wait in the session's dialog; the answers reach the page.
  const auto main = web::FrameTarget::mainFrame(game);
  EXPECT_EQ(evaluate(main, "setTimeout(() => { window.answer = prompt('name?', 'bob'); }, 0); true"),
            web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return session_->dialog() != nullptr; })) << "the prompt did not reach the session";
  auto dialog = session_->dialog();
  EXPECT_EQ(dialog->kind(), WebDialog::Kind::prompt);
  EXPECT_EQ(dialog->message(), "name?");
  EXPECT_EQ(dialog->initial(), "bob");
  EXPECT_EQ(dialog->origin(), "localhost");
  session_->setDialog(nullptr);
  dialog->respond(true, "alice");
  EXPECT_TRUE(runUntil([&] { return evaluate(main, "window.answer") == web::ScriptResult::value("\"alice\""); }));

  EXPECT_EQ(evaluate(main, "setTimeout(() => { alert('hello'); window.released = true; }, 0); true"),
            web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return session_->dialog() != nullptr; })) << "the alert did not reach the session";
  dialog = session_->dialog();
  EXPECT_EQ(dialog->kind(), WebDialog::Kind::alert);
  EXPECT_EQ(dialog->message(), "hello");
  session_->setDialog(nullptr);
  dialog->respond(true, "");
  EXPECT_TRUE(runUntil([&] { return evaluate(main, "window.released === true") == web::ScriptResult::value("true"); }));
}

TEST_F(BrowserSessionEngineTest, GameWindowThatClosesItselfReturnsToThePortal) {
  const web::WebViewId game = openGameWindow();
  ASSERT_TRUE(game.isValid());
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(game), "window.close(); true"), web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return !session_->hasGameWindow(); })) << "the closing window was not let go";
  EXPECT_EQ(session_->activeWebView(), portal_);
  EXPECT_FALSE(port_->hasWebView(game));
  EXPECT_EQ(session_->address(), "https://localhost");
  // The portal may open the next game window.
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(portal_), "window.open('https://localhost/game'); true"),
            web::ScriptResult::value("true"));
  EXPECT_TRUE(runUntil([&] { return session_->hasGameWindow(); }));
}

TEST_F(BrowserSessionEngineTest, T9TablePageOpensAsTheDesktopPageAndRefusedNavigationsReportNoLoadFailure) {
  session_->open("https://localhost/");
  ASSERT_TRUE(session_->activeWebView());
  portal_ = *session_->activeWebView();
  show(portal_);
  ASSERT_TRUE(runUntil([&] { return pageLoaded(portal_, "portal"); }));
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(portal_),
                     "window.open('https://localhost/VideoBaccarat/index_Mobile.html?platform=Mobile'); true"),
            web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return session_->hasGameWindow(); }));
  const web::WebViewId game = *session_->activeWebView();
  show(game);
  ASSERT_TRUE(runUntil([&] { return pageLoaded(game, "desktop"); })) << "the desktop table page did not load";
  EXPECT_EQ(port_->viewState(game)->url, "https://localhost" + kT9DesktopPath);
  EXPECT_EQ(session_->address(), "https://localhost/VideoBaccarat/index.html");
  EXPECT_FALSE(session_->message()) << *session_->message();

  // A page's own move to plain HTTP is refused, and the refusal is no failed load.
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(game), "location.href = 'http://localhost/'; true"),
            web::ScriptResult::value("true"));
  runUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_FALSE(session_->message()) << *session_->message();
  EXPECT_EQ(port_->viewState(game)->url, "https://localhost" + kT9DesktopPath);
}

// The table window the portal opens runs the reader scripts the session made for that window,
// with that window's own nonce: the real bootstrap's reader feeds the real table store.
TEST_F(BrowserSessionEngineTest, TableWindowOpenedFromThePortalFeedsTheTableStoreThroughItsOwnReader) {
  const web::WebViewId game = openFromPortal("https://localhost/VideoBaccarat/index.html");
  ASSERT_TRUE(game.isValid());
  EXPECT_NE(access_->readerNonces().at(game), access_->readerNonces().at(portal_));

  const auto& store = session_->baccarat();
  const auto showsTable = [&] {
    return store.isPresent() && store.tables().count(7) == 1 && store.activeTableID() == 7;
  };
  ASSERT_TRUE(runUntil(showsTable)) << "the table window's reader was not taken by the table store";
  EXPECT_EQ(store.sourceOrigin(), "https://localhost");
  ASSERT_TRUE(access_->baccaratFrame());
  EXPECT_EQ(access_->baccaratFrame()->frame.view, game);
  EXPECT_TRUE(access_->baccaratFrame()->isMainFrame);
  EXPECT_EQ(session_->detectedGame(), "T9-Baccarat");

  // The page reloaded: the readers are stopped, and the new document's reader is taken again.
  const std::string before = store.sessionID();
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(game), "location.reload(); true"), web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return store.sessionID() != before && showsTable(); }))
      << "the reloaded table page's reader was not taken";
}

// A frame inside a cross-origin frame loads the T9 table page with query items of its own: it
// stays in its frame, and the game window goes on showing its own page.
TEST_F(BrowserSessionEngineTest, TablePageInANestedFrameNeverBecomesALoadOfTheGameWindow) {
  const web::WebViewId game = openFromPortal("https://localhost/game-frames");
  ASSERT_TRUE(game.isValid());
  ASSERT_TRUE(runUntil([&] {
    const auto state = port_->viewState(game);
    return state && !state->isLoading && !state->title.empty();
  })) << "the game window loaded nothing";
  // The nested frame's load is part of the page's; a rewrite would have started by now.
  EXPECT_FALSE(runUntil([&] { return port_->viewState(game)->url != "https://localhost/game-frames"; },
                        std::chrono::milliseconds(1500)))
      << "the game window was sent to " << port_->viewState(game)->url;
  EXPECT_EQ(port_->viewState(game)->title, "frames");
}

// The hostile-page flood, measured in the real engine: the main loop's longest stall while one
// frame posts as fast as it can. Figures are printed, not asserted: speed targets belong to the
// benchmark programs.
TEST_F(BrowserSessionEngineTest, FloodFromOneFrameIsRefusedInThePageOrDroppedBeforeParsing) {
  const web::WebViewId game = openFromPortal("https://localhost/flood");
  ASSERT_TRUE(game.isValid());
  ASSERT_TRUE(runUntil([&] { return pageLoaded(game, "flood"); }));
  runUntil([] { return false; }, std::chrono::milliseconds(500));

  // Every body that reaches the slot companion ledger is judged there; none of these is a packet,
  // so each leaves one refusal line.
  platform::CapturingLogSink log;
  const platform::ScopedLogSink scoped(log);
  const auto receipts = [&] {
    const auto records = log.records();
    return std::count_if(records.begin(), records.end(),
                         [](const platform::LogRecord& record) { return record.category == "companion-intake"; });
  };
  const auto heardBefore = receipts();
  // Every turn of the main loop is timed by a source that asks to run every millisecond.
  struct Watch {
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    std::vector<double> stallsMs;
  } watch;
  const guint ticker = g_timeout_add_full(
      G_PRIORITY_HIGH, 1,
      [](gpointer data) -> gboolean {
        auto* watching = static_cast<Watch*>(data);
        const auto now = std::chrono::steady_clock::now();
        watching->stallsMs.push_back(std::chrono::duration<double, std::milli>(now - watching->last).count());
        watching->last = now;
        return G_SOURCE_CONTINUE;
      },
      &watch, nullptr);
  constexpr int kBigBodies = 20;
  constexpr int kSmallBodies = 20'000;
  const auto started = std::chrono::steady_clock::now();
  const auto answer =
      call(web::FrameTarget::mainFrame(game), "return window.flood(big, small);",
           "{\"big\":" + std::to_string(kBigBodies) + ",\"small\":" + std::to_string(kSmallBodies) + "}");
  // The UI is done once the last body has been taken or dropped: let the queue drain.
  runUntil([] { return false; }, std::chrono::milliseconds(1000));
  const auto elapsed = std::chrono::steady_clock::now() - started;
  g_source_remove(ticker);

  ASSERT_TRUE(answer.succeeded) << answer.error;
  const auto report = nlohmann::json::parse(answer.json);
  // The page can no longer send a 1 MiB body at all; everything under the limit leaves the page.
  EXPECT_EQ(report.at("hugeSent"), 0);
  EXPECT_EQ(report.at("bigSent"), kBigBodies);
  EXPECT_EQ(report.at("smallSent"), kSmallBodies);
  EXPECT_LE(report.at("bigBytes").get<std::size_t>(), web::ScriptMessage::kMaxBodyBytes);
  const long handled = receipts() - heardBefore;
  const double seconds = std::chrono::duration<double>(elapsed).count();
  // Only the frame's budget reaches a store: its burst, and its refill while the flood lasted.
  const auto budget = platform::web::FrameMessageBudget::kReaderLimits.messagesPerSecond;
  EXPECT_GT(handled, 0);
  EXPECT_LE(handled, static_cast<long>(budget + budget * seconds + 1));
  std::sort(watch.stallsMs.rbegin(), watch.stallsMs.rend());
  watch.stallsMs.resize(std::min<std::size_t>(watch.stallsMs.size(), 5));
  std::cout << "flood: 20 bodies of 1 MiB refused in the page; " << kBigBodies << " bodies of " << report.at("bigBytes")
            << " bytes and " << kSmallBodies << " small ones posted in " << report.at("postingMs") << " ms; " << handled
            << " handled, " << (kBigBodies + kSmallBodies - handled) << " dropped unparsed, over " << seconds
            << " s; longest main-loop stalls (ms):";
  for (const double stall : watch.stallsMs) std::cout << " " << stall;
  std::cout << "\n";
  RecordProperty("longestStallMs", std::to_string(watch.stallsMs.empty() ? 0.0 : watch.stallsMs.front()));
  RecordProperty("handled", std::to_string(handled));
}

}  // namespace
}  // namespace jix::test
