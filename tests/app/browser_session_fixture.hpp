#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/browser_session.hpp"
#include "app/browser_session_test_access.hpp"
#include "baccarat/store/jix_t9_stage_approval.hpp"
#include "platform/build_config.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "support/baccarat_events.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/fake_engine_port.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/faulty_system_calls.hpp"
#include "support/temp_dir.hpp"

namespace jix {

namespace test {

class TestProfileProvider final : public ProfileProvider {
 public:
  [[nodiscard]] std::optional<std::string> profileKey() const override { return key; }
  void choose(std::optional<std::string> next) {
    key = std::move(next);
    changed.emit();
  }
  std::optional<std::string> key;
};

inline const std::string kProfileKey = "0123456789abcdef01234567";
// What the strategy store shows for a running plan once the session reports the game page closed.
inline const std::string kGamePageClosed = "等待開啟戰神賽特";

// Starts a plan on a slot game, so that the routing of the session to the strategy store shows in
// the store's published result.
inline void startObservingSeth(BrowserSession& session) {
  session.strategies().start(strategy::JixStrategyGame::seth1, strategy::JixStrategyKind::observe30, {});
}
inline const std::string kPortalUrl = "https://portal.example/";
inline const std::string kAtgHost = "atg-game.example";
inline const std::string kRsgOrigin = "https://rsg-web07.rsg.example";
inline const std::string kRsgGameUrl = "https://rsg-web07.rsg.example/Web/SlotGame5?dir=PowerOfThor";
// Pages of the shipped baccarat origins that the baccarat store takes readers from: the T9 client's
// root page (where it reports the visible game), its table page, and a DG table page.
inline const std::string kT9Origin = "https://t9-legacy.example";
inline const std::string kT9Root = "https://t9-legacy.example/";
inline const std::string kT9Table = "https://t9-legacy.example/VideoBaccarat/index.html";
inline const std::string kDgOrigin = "https://dg.example";
inline const std::string kDgFrame = "https://dg.example/ddnewpc/index.html";

// A session over a fake engine, with the shipped resources and site configuration.
class BrowserSessionTest : public ::testing::Test {
 protected:
  BrowserSessionTest() {
    std::string error;
    auto config = platform::AppConfig::load(resources_, &error);
    EXPECT_TRUE(config) << error;
    config_.emplace(*config);
    makeSession();
  }

  void makeSession(BrowserSessionFeatures features = {}) {
    session_.reset();
    session_ = std::make_unique<BrowserSession>(engine_, clock_, scheduler_, *config_, resources_, defaults_, profiles_,
                                                data_.path().string(), radarCredentials_, features, disk_);
    access_.emplace(*session_);
    // No test reaches the network: an RSG source verification stays unanswered unless a test
    // answers it itself.
    access_->setRsgBundleVerifier([](const std::string&, const std::string&, std::function<void(bool)>) {});
  }

  BrowserSession& session() { return *session_; }
  BrowserSessionTestAccess& access() { return *access_; }

  void makeReady() {
    profiles_.key = kProfileKey;
    session().prepareMemberWorkspace();
    // The ledgers and the table store read the profile on their writers; the tests start from
    // the loaded ledgers and history.
    session().companion().flushSaves();
    session().rsgRounds().flushSaves();
    session().baccarat().flushHistoryWrites();
  }

  // A portal page and, opened from it, the game window at `gameUrl`, which is active.
  platform::web::WebViewId openGameWindow(const std::string& gameUrl, bool portalChild = true) {
    portal_ = session().makeWebView();
    engine_.setViewState(portal_, {kPortalUrl, "", 1.0, false}, platform::web::ViewStateField::url);
    access().setPortal(portal_);
    session().activate(portal_);
    const auto game = session().makeWebView();
    engine_.setViewState(game, {gameUrl, "", 1.0, false}, platform::web::ViewStateField::url);
    access().setGameWindow(true);
    if (portalChild) access().addPortalChild(game);
    session().activate(game);
    return game;
  }

  std::string nonceOf(platform::web::WebViewId view) { return access().readerNonces().at(view); }

  // A display reading of the Power-of-Thor game frame at kRsgGameUrl, ready with its values.
  platform::json::Value thorReading(const std::string& nonce, const std::string& frameID = "hud1") const {
    return {{"channel", "jix:mobile-thor"},
            {"adapterVersion", 2},
            {"nonce", nonce},
            {"frameID", frameID},
            {"game", "PowerOfThor"},
            {"gameVersion", "4.0.3"},
            {"state", "ready"},
            {"current", {{"balance", 100}, {"stake", 1}, {"displayWin", 0}}},
            {"readerReady", true},
            {"settlementVerified", false},
            {"roomHistoryAvailable", false},
            {"checkedAt", clock_.nowMs()}};
  }
  // A public-asset report of the game frame at kRsgGameUrl.
  platform::json::Value publicAssetReport(const std::string& nonce) const {
    return {{"channel", "jix:public-assets"},
            {"protocolVersion", 1},
            {"nonce", nonce},
            {"frameID", "assets1"},
            {"checkedAt", clock_.nowMs()},
            {"pagePath", "/Web/SlotGame5"},
            {"gameLabel", "PowerOfThor"},
            {"assets", {{{"kind", "script"}, {"origin", kRsgOrigin}, {"path", "/Web/main.js"}}}}};
  }
  // A progress report of the room scanner "scan1" of the third slot game, read now.
  platform::json::Value roomScanReport(const std::string& nonce) const {
    return {{"channel", "jix:mobile-rooms"},
            {"nonce", nonce},
            {"frameID", "scan1"},
            {"game", "sl2602"},
            {"version", "v0.0.63"},
            {"kind", "room-scan"},
            {"checkedAt", clock_.nowMs()},
            {"id", "s1"},
            {"state", "scanning"},
            {"total", 3},
            {"read", 0},
            {"failed", 0},
            {"catalogued", 0},
            {"catalogueComplete", false}};
  }
  // Gives the room scout and the public-asset inventory content, so that a test sees them reset.
  void fillRoomStores() {
    const std::string nonce(48, 'e');
    EXPECT_TRUE(session().rooms().receiveThor(thorReading(nonce), kRsgOrigin, nonce, kRsgGameUrl));
    EXPECT_TRUE(session().publicAssets().receive(publicAssetReport(nonce), kRsgOrigin,
                                                 platform::Url::parse(kRsgGameUrl), nonce));
  }
  [[nodiscard]] bool roomStoresAreEmpty() {
    return !session().rooms().game() && !session().rooms().thorHUD() && !session().publicAssets().inventory();
  }
  // A board report of the symbol reader `frameID` of the shipped catalogue's ATG game "golden-seth",
  // read now: one that waits when `board` is null, else a settled board with that id and the
  // given first cell (the other cells show the game's second symbol).
  platform::json::Value symbolReport(const std::string& nonce, const std::string& frameID = "reader1",
                                     const std::optional<std::string>& board = std::nullopt, int firstCell = 1) {
    // The store takes only reports newer than the last reset of its reader, which the session
    // makes whenever a page changes; a report read 1 ms later is newer than any such reset.
    clock_.advanceMs(1);
    platform::json::Value body{{"channel", "jix:slot-symbols"},
                               {"protocolVersion", 1},
                               {"nonce", nonce},
                               {"frameID", frameID},
                               {"game", "golden-seth"},
                               {"version", "v1.1.5_8"},
                               {"kind", "board"},
                               {"state", board ? "ready" : "waiting"},
                               {"checkedAt", clock_.nowMs()}};
    if (board) {
      std::vector<int> cells(30, 2);
      cells[0] = firstCell;
      body["board"] = {{"id", *board}, {"at", clock_.nowMs()}, {"cells", cells}, {"isNew", true}};
    }
    return body;
  }
  // Hands `report` to the symbol store as the session would from the ATG game frame.
  bool feedSymbolStore(const platform::json::Value& report, const std::string& nonce) {
    return session()
        .slotSymbols()
        .receive(report, "https://atg-game.example",
                 platform::Url::parse("https://atg-game.example/egames/seth/index.html?gn=golden-seth"), nonce,
                 std::nullopt, std::nullopt)
        .accepted();
  }
  // A complete report of the RSG round reader of `game`, checked now, which the ledger accepts
  // from that game's frame under `nonce`.
  platform::json::Value rsgReport(const std::string& nonce, const std::string& game = "PowerOfThor",
                                  const std::string& phase = "observing") {
    const auto& profile = slots::RsgSourcePolicy::profiles().at(game);
    return {{"channel", "jix:rsg-rounds"},
            {"protocolVersion", 1},
            {"nonce", nonce},
            {"frameID", "frame1"},
            {"game", game},
            {"version", profile.version},
            {"hooked", true},
            {"roomHistoryAvailable", false},
            {"phase", phase},
            {"records", platform::json::Value::array()},
            {"checkedAt", clock_.nowMs()}};
  }

  // Messages of a baccarat reader in `view`, under the nonce that view has now.
  BaccaratEvents baccaratEvents(platform::web::WebViewId view, const std::string& frameID = "reader1") {
    return {clock_, nonceOf(view), frameID};
  }

  // A slot reader packet of "golden-seth" on machine 77 that the companion ledger accepts from the
  // ATG game frame under `nonce`: read now by the reader frame `frameID`.
  platform::json::Value companionPacket(const std::string& nonce, const std::string& frameID = "reader1",
                                        const std::string& state = "ready") {
    return {{"channel", "jix:mobile-readonly"},
            {"nonce", nonce},
            {"frameID", frameID},
            {"game", "golden-seth"},
            {"version", "v1.1.5_8"},
            {"state", state},
            {"current",
             {{"balance", 100.0},
              {"stake", 1.0},
              {"displayWin", 0.0},
              {"room", "77"},
              {"spinId", ""},
              {"freeActive", false},
              {"spinStatus", "idle"},
              {"autoActive", false}}},
            {"totals", {{"count", 0}, {"cost", 0.0}, {"payout", 0.0}, {"net", 0.0}}},
            {"records", platform::json::Value::array()},
            {"checkedAt", clock_.nowMs()}};
  }

  // Starts a T9 table move from table 5 to table 9 approved now for the reader `frameID` of `view`.
  void beginTableSwitch(platform::web::WebViewId view, const std::string& frameID = "reader1") {
    baccarat::JixT9StageApproval approval;
    approval.id = "0f0e0d0c-0b0a-4908-8706-050403020100";
    approval.current = 5;
    approval.target = 9;
    approval.round = "123";
    approval.approvedAt = clock_.nowMs();
    approval.context = {kProfileKey, std::to_string(view.value), nonceOf(view), session().baccarat().sessionID(),
                        frameID};
    bool begun = false;
    const auto now = baccarat::JixT9Moment::now(clock_);
    session().baccarat().updateQaSwitch(
        [&](baccarat::JixT9StageSwitch& tableSwitch) { begun = tableSwitch.begin(approval, now); });
    ASSERT_TRUE(begun);
  }

  static platform::web::FrameInfo frame(platform::web::WebViewId view, std::uint64_t id, bool isMain,
                                        const std::string& url) {
    platform::web::FrameInfo info;
    info.frame = {view, id};
    info.isMainFrame = isMain;
    info.url = url;
    info.securityOrigin = platform::web::SecurityOrigin::fromUrl(url).value_or(platform::web::SecurityOrigin{});
    return info;
  }

  static platform::web::ScriptMessage message(const platform::web::FrameInfo& from, const platform::json::Value& body) {
    return {"jixReader", from.frame.view, from, body.dump()};
  }

  // The first baccarat message of a source has that origin's history read on the table store's
  // writer, and what the store takes after it waits for the read: the next step sees it taken.
  void deliver(const platform::web::ScriptMessage& m) {
    ASSERT_TRUE(engine_.deliver(m));
    if (session_) session().baccarat().flushHistoryWrites();
  }

  std::vector<std::string> evaluatedScripts() const {
    std::vector<std::string> scripts;
    for (const auto& call : engine_.callsOf(platform::web::EngineCall::Kind::evaluateScript)) {
      scripts.push_back(call.text);
    }
    return scripts;
  }

  platform::FakeClock clock_;
  platform::ManualScheduler scheduler_{clock_};
  platform::web::FakeEnginePort engine_;
  platform::MemoryDefaults defaults_;
  TestProfileProvider profiles_;
  platform::Resources resources_{build::kSourceResourcesDirectory};
  // The application's data folder; the baccarat store keeps each profile's files under it.
  TempDir data_;
  // The stores' road to disk, which a test may slow down or fail.
  FaultyCalls disk_;
  // Tests never reach the user's keyring.
  radar::MemoryRadarCredentialVault radarCredentials_;
  std::optional<platform::AppConfig> config_;
  std::unique_ptr<BrowserSession> session_;
  std::optional<BrowserSessionTestAccess> access_;
  platform::web::WebViewId portal_;
};

}  // namespace test
}  // namespace jix
