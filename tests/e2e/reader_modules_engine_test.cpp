// The shipped reader modules in the real engine, built by the real bootstrap, against loopback
// pages that imitate the game clients' own state and change it over time. Every assertion is on
// the store the messages feed, never on a raw message. Each fixture page counts the timers and
// listeners the page scripts after it hold, so a reader's stop() can be seen to end them all.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/browser_session.hpp"
#include "app/browser_session_fixture.hpp"
#include "e2e/engine_test_worlds.hpp"
#include "gtk/gtk_engine_port.hpp"
#include "platform/build_config.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "platform/glib_scheduler.hpp"
#include "support/gtk/engine_test_harness.hpp"
#include "support/https_test_server.hpp"
#include "support/temp_dir.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;

// Counts the live intervals, timeouts and listeners of everything that runs after it. The page's
// own dealing runs on the timers kept before the count starts, so only the readers are counted.
constexpr const char* kCounter = R"JS(
const pageTimeout = window.setTimeout.bind(window);
window.live = {intervals: new Set(), listeners: 0};
(() => {
  const setI = window.setInterval.bind(window), clearI = window.clearInterval.bind(window);
  window.setInterval = (f, ms) => { const id = setI(f, ms); window.live.intervals.add(id); return id; };
  window.clearInterval = (id) => { window.live.intervals.delete(id); clearI(id); };
  const add = window.addEventListener.bind(window), remove = window.removeEventListener.bind(window);
  window.addEventListener = (...a) => { window.live.listeners += 1; add(...a); };
  window.removeEventListener = (...a) => { window.live.listeners -= 1; remove(...a); };
})();
)JS";

// The T9 H5 client at the root page: table 7 is open and deals three rounds (a player natural, a
// banker natural, a tie), each through betting, dealing and the published result; table 8 only
// changes its status.
constexpr const char* kH5TablePageTail = R"JS(
const client = {connection: {online: true, lastMessageAt: Date.now()}, room: {tableId: 7, gameType: 'Baccarat'},
  tables: {7: {tableId: 7, roundId: '1000', status: 0, name: 'Baccarat 7', road: [], result: null},
           8: {tableId: 8, roundId: '5000', status: 101, name: 'Baccarat 8', road: ['B'], result: null}}};
window.h5Client = client;
const hands = [
  {player: ['S9', 'H13'], banker: ['S2', 'H3'], playerPoint: 9, bankerPoint: 5, winner: 'P'},
  {player: ['S2', 'H4'], banker: ['S8', 'H10'], playerPoint: 6, bankerPoint: 8, winner: 'B'},
  {player: ['S8', 'H10'], banker: ['D8', 'C13'], playerPoint: 8, bankerPoint: 8, winner: 'T'}];
const steps = [];
hands.forEach((hand, index) => {
  steps.push((t) => { t.roundId = String(1001 + index); t.status = 101; t.result = null; });
  steps.push((t) => { t.status = 106; });
  steps.push((t) => { t.status = 107; t.result = hand; t.road = [...t.road, hand.winner]; });
});
steps.push(() => { client.tables[8].status = 103; window.dealt = true; });
const deal = () => {
  const step = steps.shift();
  if (!step) return;
  step(client.tables[7]);
  client.connection.lastMessageAt = Date.now();
  pageTimeout(deal, 700);
};
pageTimeout(deal, 700);
</script></body></html>)JS";

std::string h5TablePage() {
  return std::string("<!doctype html><html><head><title>h5</title></head><body><script>") + kCounter + kH5TablePageTail;
}

// The ATG slot client in its frame: idle on machine 77, it spins twice, taking the stake when the
// spin starts and paying the win when it settles under a spin id the server dealt.
constexpr const char* kSlotPageTail = R"JS(
const client = {version: 'v3.4.31_3', room: '77', balance: 100, stake: 1, multiplier: 1, auto: false,
  spin: {id: '', status: 'idle', win: 0, freeAwarded: 0}, free: {active: false, remaining: 0}};
window.atgClient = client;
const spins = [{id: 'aaaaaaaaaaaaaaaaaaaaaaaa', win: 0}, {id: 'bbbbbbbbbbbbbbbbbbbbbbbb', win: 2.5}];
const steps = [];
for (const spin of spins) {
  steps.push(() => { client.balance -= client.stake; client.spin = {id: '', status: 'spining', win: 0, freeAwarded: 0}; });
  steps.push(() => { client.balance += spin.win; client.spin = {id: spin.id, status: 'idle', win: spin.win, freeAwarded: 0}; });
}
steps.push(() => { window.spun = true; });
const next = () => {
  const step = steps.shift();
  if (!step) return;
  step();
  pageTimeout(next, 900);
};
pageTimeout(next, 900);
</script></body></html>)JS";

std::string slotPage() {
  return std::string("<!doctype html><html><head><title>slot</title></head><body><script>") + kCounter + kSlotPageTail;
}

// The game page on the portal's host, with the slot game in a frame of the configured ATG origin.
constexpr const char* kGamePage = R"(<!doctype html><html><head><title>game</title></head><body>
<iframe id="slot" src="https://127.0.0.1/egames/slot?gn=egyptian-mythology"></iframe>
</body></html>)";

constexpr const char* kPortalPage = "<!doctype html><html><head><title>portal</title></head><body></body></html>";

// The portal and the T9 production client are "localhost", the ATG slot game "127.0.0.1".
platform::SiteConfig readerSites() {
  platform::SiteConfig sites;
  sites.defaultPortalUrl = "https://localhost/portal";
  sites.portalHosts = {"localhost"};
  sites.t9LegacyGameHost = "localhost";
  sites.t9StageHost = "t9-stage.example";
  sites.atgGameOrigin = "https://127.0.0.1";
  sites.thirdSlotGameOrigin = "https://slot-three.example";
  sites.thorSiteOrigin = "https://thor.example";
  sites.rsgGameWebOriginPattern = "^https://rsg-web[0-9]{2}\\.rsg\\.example$";
  sites.radarServiceOrigin = "https://radar.example";
  sites.radarStreamOrigin = "https://radar-stream.example";
  sites.baccaratOrigins = {"https://localhost",      "https://t9-legacy-test.example", "https://t9-h5-test.example",
                           "https://dg.example",     "https://m.dg.example",           "https://cdn.dg.example",
                           "https://mt-one.example", "https://mt-two.example"};
  return sites;
}

class ReaderModulesEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    const auto certificate = TestCertificate::make(directory_.path(), &failure);
    ASSERT_TRUE(certificate) << failure;
    server_ = std::make_unique<LoopbackTlsServer>(
        *certificate,
        std::map<std::string, std::string>{
            {"/portal", kPortalPage}, {"/", h5TablePage()}, {"/game", kGamePage}, {"/egames/slot", slotPage()}});
    ASSERT_TRUE(server_->start(failure)) << failure;
    port_ = std::make_unique<gtk::GtkEnginePort>(kEngineTestWorlds);
    for (const char* host : {"localhost", "127.0.0.1"}) {
      ASSERT_TRUE(port_->allowTlsCertificateForHost(web::SessionKind::shared, certificate->certificate, host));
    }
    platform::BuildInfo build = platform::BuildInfo::compiled();
    build.portalUrl.clear();
    // The shipped modules, as the application reads them.
    build.readerSourcesDirectory.clear();
    const auto data = directory_.path() / "data";
    std::filesystem::create_directories(data);
    session_ = std::make_unique<BrowserSession>(*port_, clock_, scheduler_, platform::AppConfig(build, readerSites()),
                                                resources_, defaults_, profiles_, data.string());
    access_.emplace(*session_);
    profiles_.key = kProfileKey;
    session_->prepareMemberWorkspace();
    ASSERT_TRUE(session_->memberWorkspaceReady());
  }

  void TearDown() override {
    session_.reset();
    for (GtkWidget* window : windows_) gtk_window_destroy(GTK_WINDOW(window));
    port_.reset();
    server_.reset();
  }

  void show(web::WebViewId view) {
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(port_->widget(view)));
    gtk_window_present(GTK_WINDOW(window));
    windows_.push_back(window);
  }

  web::ScriptResult evaluate(const web::FrameTarget& target, const std::string& script) {
    auto result = std::make_shared<std::optional<web::ScriptResult>>();
    port_->evaluateScript(target, web::ContentWorld::page(), script,
                          [result](const web::ScriptResult& answer) { *result = answer; });
    EXPECT_TRUE(runUntil([&] { return result->has_value(); })) << "no answer to: " << script;
    return result->value_or(web::ScriptResult::failure("no answer"));
  }

  // The game window the portal opened at `url`; invalid when either failed.
  web::WebViewId openFromPortal(const std::string& url) {
    session_->open("https://localhost/portal");
    const auto portal = session_->activeWebView();
    if (!portal) return {};
    show(*portal);
    EXPECT_TRUE(runUntil([&] {
      const auto state = port_->viewState(*portal);
      return state && !state->isLoading && state->title == "portal";
    }));
    EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(*portal), "window.open('" + url + "'); true"),
              web::ScriptResult::value("true"));
    if (!runUntil([&] { return session_->hasGameWindow(); })) return {};
    const web::WebViewId game = *session_->activeWebView();
    show(game);
    return game;
  }

  TempDir directory_;
  std::unique_ptr<LoopbackTlsServer> server_;
  platform::Resources resources_{build::kSourceResourcesDirectory};
  platform::SystemClock clock_;
  platform::GlibScheduler scheduler_;
  platform::MemoryDefaults defaults_;
  TestProfileProvider profiles_;
  std::unique_ptr<gtk::GtkEnginePort> port_;
  std::unique_ptr<BrowserSession> session_;
  std::optional<BrowserSessionTestAccess> access_;
  std::vector<GtkWidget*> windows_;
};

// The H5 table client deals three rounds on its open table: the table store holds the table, the
// three results as rounds and the road, and knows the game is shown. Stopping the readers ends
// every timer and listener they held; a refresh leaves exactly one reader of each kind running.
TEST_F(ReaderModulesEngineTest, H5TablePageDealingRoundsFeedsTheTableStore) {
  const web::WebViewId game = openFromPortal("https://localhost/?lobby=1");
  ASSERT_TRUE(game.isValid());
  const auto& store = session_->baccarat();
  const auto main = web::FrameTarget::mainFrame(game);

  ASSERT_TRUE(runUntil([&] { return evaluate(main, "window.dealt === true") == web::ScriptResult::value("true"); },
                       std::chrono::seconds(20)))
      << "the fixture did not finish dealing";
  ASSERT_TRUE(runUntil([&] { return store.records().size() == 3; })) << "the three rounds were not recorded";
  EXPECT_TRUE(store.isPresent());
  EXPECT_TRUE(store.visibleIdentity());
  EXPECT_TRUE(store.sourceIsH5());
  EXPECT_EQ(store.activeTableID(), 7);
  EXPECT_EQ(session_->detectedGame(), "T9-Baccarat");
  std::vector<std::string> rounds;
  for (const auto& round : store.records()) rounds.push_back(round.id() + " " + round.result.winner);
  EXPECT_EQ(rounds, (std::vector<std::string>{"7:1001 player", "7:1002 banker", "7:1003 tie"}));
  const auto* table = store.tables().state(7);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->h5Road, (std::vector<std::string>{"player", "banker", "tie"}));
  EXPECT_EQ(table->table.roundID, "1003");
  ASSERT_TRUE(runUntil([&] {
    const auto* other = store.tables().state(8);
    return other != nullptr && other->table.status == 103;
  })) << "the other table's change was not reported";
  // The reader posts a result only for the table the client shows.
  EXPECT_FALSE(store.tables().state(8)->table.result);

  // A refresh replaces the readers in place: one of each runs afterwards, under a new frame id.
  const auto before = store.qaSourceFrame();
  ASSERT_TRUE(session_->canRefreshGameReader());
  session_->refreshGameReader();
  ASSERT_TRUE(runUntil([&] { return store.qaSourceFrame() && store.qaSourceFrame() != before; }))
      << "the refreshed reader was not heard";
  EXPECT_EQ(evaluate(main, "[window.live.intervals.size, window.live.listeners].join()"),
            web::ScriptResult::value("\"2,1\""));

  // Stopped, the readers hold no timer and no listener, and their page objects are gone.
  EXPECT_EQ(evaluate(main,
                     "window.__jixT9H5ObserverV1.stop(); window.__jixT9VisibleIdentityV1.stop();"
                     "[window.live.intervals.size, window.live.listeners, typeof window.__jixT9H5ObserverV1].join()"),
            web::ScriptResult::value("\"0,0,undefined\""));
}

// The slot client spins twice: the companion ledger holds both spins as records with the
// reader's totals, follows the reader's frame, and the reader's page object answers for it.
TEST_F(ReaderModulesEngineTest, SlotFrameSpinningTwiceFeedsTheCompanionLedger) {
  const web::WebViewId game = openFromPortal("https://localhost/game");
  ASSERT_TRUE(game.isValid());
  const auto& companion = session_->companion();
  ASSERT_TRUE(runUntil([&] { return access_->slotNavigationFrame().has_value(); }))
      << "the slot frame's reader was not heard";
  const auto slot = web::FrameTarget::of(access_->slotNavigationFrame()->frame);

  ASSERT_TRUE(runUntil([&] { return evaluate(slot, "window.spun === true") == web::ScriptResult::value("true"); },
                       std::chrono::seconds(20)))
      << "the fixture did not finish spinning";
  ASSERT_TRUE(runUntil([&] { return companion.records().size() == 2 && companion.state() == "ready"; }))
      << "the two spins were not recorded";
  const auto& records = companion.records();
  EXPECT_EQ(records[0].id(), "egyptian-mythology:77:aaaaaaaaaaaaaaaaaaaaaaaa");
  EXPECT_EQ(records[0].before, 10000);
  EXPECT_EQ(records[0].after, 9900);
  EXPECT_EQ(records[1].id(), "egyptian-mythology:77:bbbbbbbbbbbbbbbbbbbbbbbb");
  EXPECT_EQ(records[1].payout, 250);
  EXPECT_EQ(records[1].after, 10050);
  EXPECT_EQ(session_->detectedGame(), "egyptian-mythology");
  ASSERT_TRUE(companion.sourceFrame());
  const std::string frameID = *companion.sourceFrame();
  const std::string nonce = access_->readerNonces().at(game);
  EXPECT_EQ(evaluate(slot, "[window.__jixMobileSlotReaderV1.jixOwns('" + nonce + "', '" + frameID +
                               "'), window.__jixMobileSlotReaderV1.readyForRestart()].join()"),
            web::ScriptResult::value("\"true,true\""));

  EXPECT_EQ(
      evaluate(slot,
               "window.__jixMobileSlotReaderV1.stop();"
               "[window.live.intervals.size, window.live.listeners, typeof window.__jixMobileSlotReaderV1].join()"),
      web::ScriptResult::value("\"0,0,undefined\""));
}

}  // namespace
}  // namespace jix::test
