/*
 * Tests how a browser session stops the readers it injected into a game page, and how it refreshes
 * the baccarat, RSG and slot readers in place. Each test seeds frames and store state through
 * access() and the stores, then calls stopRoomReader, activate, refreshGameReader or
 * refreshRsgReader. It then checks the script evaluations the fake engine recorded, the page
 * nonce, the installed user scripts and the stores. Script calls stay pending until answerLast
 * answers them, so the two-step refreshes (a probe, then a guarded replacement) are driven one
 * step at a time. ReaderRefreshTest adds the engine-reading helpers, and three derived fixtures
 * each open a page with one kind of reader.
 */
#include "app/browser_session.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/browser_session_fixture.hpp"

namespace jix::test {
namespace {

using platform::json::Value;
using platform::web::EngineCall;
using platform::web::InjectionTime;
using platform::web::ScriptResult;
using platform::web::WebViewId;

// Slot reader frame URL; SlotRefreshTest also opens it as the game window, and the Stop test puts
// it in frame 5.
const std::string kAtgFrame = "https://atg-game.example/egames/seth/index.html?gn=golden-seth";
const std::string kGodsWarUrl = "https://rsg-web07.rsg.example/Web/SlotGame5?dir=GodsofWarThorVSSeth";

// Expected text for stopping the baccarat readers. Each call is optional-chained, so a missing
// global makes that step a no-op rather than a script error.
const std::string kT9Stop =
    "window.__jixT9WebKitBridgeV1?.stop();window.__jixT9H5ObserverV1?.stop();"
    "window.__jixT9VisibleIdentityV1?.stop()";
// Probe evaluated in the main frame before an RSG replacement. It yields one of three strings, so
// tests answer it with a JSON-quoted value such as "\"ready\"".
const std::string kRsgProbe =
    "(()=>{const r=window.__jixRsgRoundsV1;return !r?'absent':r.readyForRestart?.()===true?'ready':'busy';})()";

// One evaluateScript call flattened for comparison. An empty frame means the main frame, and the
// defaulted == lets whole vectors be compared with EXPECT_EQ.
struct Evaluation {
  std::uint64_t view;
  std::optional<std::uint64_t> frame;
  std::string text;
  friend bool operator==(const Evaluation&, const Evaluation&) = default;
};

// gtest finds this through argument-dependent lookup when an assertion fails. Text is cut to 60
// characters so long injected sources stay readable in the output.
void PrintTo(const Evaluation& e, std::ostream* os) {
  *os << "{" << e.view << ", " << (e.frame ? std::to_string(*e.frame) : "main") << ", " << e.text.substr(0, 60) << "}";
}

class ReaderRefreshTest : public BrowserSessionTest {
 protected:
  // Keeps the engine's recording order, so tests compare both the content and the sequence of
  // evaluations.
  std::vector<Evaluation> evaluations() const {
    std::vector<Evaluation> list;
    for (const auto& call : engine_.callsOf(EngineCall::Kind::evaluateScript)) {
      list.push_back({call.view.value, call.frame, call.text});
    }
    return list;
  }

  // Answers the newest pending script call.
  void answerLast(const ScriptResult& result) {
    // The newest request is back(). An ASSERT failure inside this void helper leaves only the
    // helper; the calling test keeps running.
    const auto pending = engine_.pendingScriptRequests();
    ASSERT_FALSE(pending.empty());
    ASSERT_TRUE(engine_.answer(pending.back(), result));
  }

  // Sources of the user scripts installed in the view, in the engine's order. Used to check that a
  // refused replacement leaves the old script in place.
  std::vector<std::string> sources(WebViewId view) const {
    std::vector<std::string> list;
    for (const auto& script : engine_.userScripts(view)) list.push_back(script.source);
    return list;
  }
};

// Stop -------------------------------------------------------------------------------------------

TEST_F(ReaderRefreshTest, StopSendsEachStopIntoItsFrameInOrderAndResetsTheStores) {
  makeReady();
  const auto game = openGameWindow(kGodsWarUrl);
  // Every frame and owner slot is filled so the checks after the stop can show that each one is
  // cleared.
  access().slotNavigationFrame() = frame(game, 5, false, kAtgFrame);
  access().slotNavigationFrameID() = "owner1";
  access().slotSymbolOwner() = "owner1";
  access().baccaratFrame() = frame(game, 6, false, kDgFrame);
  access().baccaratVisibleFrame() = frame(game, 1, true, kT9Root);
  access().roomFrame() = frame(game, 7, false, kGodsWarUrl);
  access().roomNonce() = nonceOf(game);
  access().publicAssetFrame() = frame(game, 8, false, kGodsWarUrl);
  access().setDetectedGame("GodsofWarThorVSSeth");
  // A switch under way makes the stop move the switch phase to uncertain; compare the next test,
  // where a finished switch keeps its phase.
  beginTableSwitch(game);
  // The store follows a T9 reader that reported a settled round, and the T9 game is shown.
  auto& store = session().baccarat();
  const auto events = baccaratEvents(game);
  const std::string nonce = nonceOf(game);
  // Presence, heartbeat and a settled table event all arrive under the page's nonce, which gives
  // the store one record to keep across the stop.
  ASSERT_TRUE(store.receive(events.message("presence"), kT9Origin, kT9Table, nonce, platform::web::FrameRef{}));
  ASSERT_TRUE(store.receive(events.heartbeat(), kT9Origin, kT9Table, nonce, platform::web::FrameRef{}));
  ASSERT_TRUE(store.receive(events.tableEvent(7, "1001", 107, bankerWin()), kT9Origin, kT9Table, nonce,
                            platform::web::FrameRef{}));
  // The reader's history is read on the store's writer; the round is taken after it.
  store.flushHistoryWrites();
  ASSERT_TRUE(store.receiveVisibleIdentity(events.visibleGame(true), kT9Origin, kT9Root, nonce));
  ASSERT_EQ(store.records().size(), 1U);
  const auto baccaratSession = store.sessionID();
  // Calls are cleared before the other stores are filled, and the expected list below holds only
  // the stop's evaluations.
  engine_.clearCalls();
  startObservingSeth(session());
  // The symbol store gets its own nonce, separate from the page's, for both the live report and
  // the stale one replayed later.
  const std::string symbolNonce(48, 'a');
  ASSERT_TRUE(feedSymbolStore(symbolReport(symbolNonce), symbolNonce));
  // Captured before the stop and fed again afterwards to show the symbol store refuses a report
  // from before it.
  const auto staleSymbolReport = symbolReport(symbolNonce);
  // The RSG ledger follows a hooked reader of the game.
  ASSERT_TRUE(session().rsgRounds().receive(rsgReport(nonce, "GodsofWarThorVSSeth"), kRsgOrigin,
                                            platform::Url::parse(kGodsWarUrl), nonce));
  fillRoomStores();
  // Recorded so the test can show that a stop, unlike activating another page, leaves the
  // companion connected.
  const auto companionEpoch = session().companion().strategyObservationEpoch();

  session().stopRoomReader();

  const auto v = game.value;
  // Order matters: the main-frame stop comes first, then frames 5 to 8. Frame 5 gets one combined
  // call, while frame 7 gets a separate call for each of its four readers.
  const std::vector<Evaluation> expected = {
      {v, std::nullopt, "window.__jixRsgFeatureQuoteV1?.stop()"},
      {v, 5, "window.__jixConfirmedRoomNavigationV1?.stop();window.__jixSlotSymbolsV1?.stop()"},
      {v, 6, kT9Stop},
      {v, 7, "window.__jixMobileRoomsV1?.stop()"},
      {v, 7, "window.__jixRsgVisibleHudV1?.stop()"},
      {v, 7, "window.__jixRsgRoundsV1?.stop()"},
      {v, 7, "window.__jixSlotSymbolsV1?.stop()"},
      {v, 8, "window.__jixPublicAssetsV1?.stop()"},
  };
  EXPECT_EQ(evaluations(), expected);
  // The switch begun above was still running, so the stop leaves its phase uncertain.
  EXPECT_EQ(session().baccarat().qaSwitch().phase(), baccarat::JixT9StageSwitch::Phase::uncertain);
  // The baccarat reader is let go, its round history kept.
  EXPECT_FALSE(store.isPresent() || store.visibleIdentity() || store.qaSourceFrame());
  EXPECT_TRUE(store.tables().empty());
  // A new session id with the single record still present shows the reader was let go but its
  // history was kept.
  EXPECT_NE(store.sessionID(), baccaratSession);
  EXPECT_EQ(store.records().size(), 1U);
  EXPECT_FALSE(session().rsgRounds().hooked());
  EXPECT_FALSE(session().rsgRounds().lastUpdated());
  EXPECT_FALSE(session().rsgRounds().activeGame());
  // The symbol reader is let go: its report is forgotten and a report from before the stop is stale.
  EXPECT_FALSE(session().slotSymbols().current("golden-seth"));
  EXPECT_FALSE(feedSymbolStore(staleSymbolReport, symbolNonce));
  EXPECT_TRUE(roomStoresAreEmpty());
  EXPECT_EQ(session().strategies().result().headline, kGamePageClosed);
  EXPECT_FALSE(session().detectedGame());
  EXPECT_FALSE(access().slotNavigationFrame() || access().slotNavigationFrameID() || access().slotSymbolOwner());
  EXPECT_FALSE(access().baccaratFrame() || access().baccaratVisibleFrame());
  EXPECT_FALSE(access().roomFrame() || access().roomNonce() || access().publicAssetFrame());
  // The nonce, the user scripts and the slot companion ledger stay.
  EXPECT_EQ(access().readerNonces().count(game), 1U);
  // The stop only evaluates stop calls; the installed user scripts are not removed.
  EXPECT_TRUE(engine_.callsOf(EngineCall::Kind::removeAllUserScripts).empty());
  EXPECT_EQ(session().companion().strategyObservationEpoch(), companionEpoch) << "not disconnected";
}

// With no slot navigation frame set, the symbol stop goes to the main frame, and the T9 stop goes
// to the visible frame 1.
TEST_F(ReaderRefreshTest, StopSendsTheSymbolStopToTheMainFrameAndTheT9StopToTheVisibleFrame) {
  const auto game = openGameWindow("https://game.example/");
  access().slotSymbolOwner() = "owner1";
  access().baccaratVisibleFrame() = frame(game, 1, true, kT9Root);
  // Frames are seeded before makeReady here, the reverse of the first test's order.
  makeReady();
  beginTableSwitch(game);
  // Over: not busy any more, and left alone.
  session().baccarat().updateQaSwitch([&](baccarat::JixT9StageSwitch& tableSwitch) {
    auto later = baccarat::JixT9Moment::now(clock_);
    // 12,000 ms past now is used as the timeout moment, which ends the switch before the stop.
    later.uptimeMs += 12'000;
    tableSwitch.timeout(later);
  });
  const auto& tableSwitch = session().baccarat().qaSwitch();
  const auto phase = tableSwitch.phase();
  engine_.clearCalls();
  session().stopRoomReader();
  const std::vector<Evaluation> expected = {
      {game.value, std::nullopt, "window.__jixSlotSymbolsV1?.stop()"},
      {game.value, 1, kT9Stop},
  };
  EXPECT_EQ(evaluations(), expected);
  // A switch that has already ended keeps its phase through the stop instead of becoming
  // uncertain.
  EXPECT_EQ(tableSwitch.phase(), phase);
}

// No game window is opened, so the frames point at view 1 while no web view is active.
TEST_F(ReaderRefreshTest, StopWithoutAnActiveWebViewStillForgetsEveryFrameAndResetsTheStores) {
  access().roomFrame() = frame(WebViewId{1}, 7, false, kGodsWarUrl);
  access().publicAssetFrame() = frame(WebViewId{1}, 8, false, kGodsWarUrl);
  access().baccaratFrame() = frame(WebViewId{1}, 6, false, kDgFrame);
  auto& store = session().baccarat();
  // Any nonce works here because the store is fed directly, not through a page.
  const std::string nonce(48, 'a');
  const BaccaratEvents events{clock_, nonce};
  ASSERT_TRUE(store.receive(events.message("presence", "DG"), kDgOrigin, kDgFrame, nonce, platform::web::FrameRef{}));
  ASSERT_TRUE(store.receiveVisibleIdentity(events.visibleGame(true), kT9Origin, kT9Root, nonce));
  fillRoomStores();
  session().stopRoomReader();
  // With no active view nothing is evaluated, yet every frame is forgotten and every store is
  // reset.
  EXPECT_TRUE(evaluations().empty());
  EXPECT_FALSE(access().roomFrame() || access().publicAssetFrame() || access().baccaratFrame());
  EXPECT_TRUE(roomStoresAreEmpty());
  EXPECT_FALSE(store.isPresent() || store.visibleIdentity());
}

TEST_F(ReaderRefreshTest, ActivatingAnotherPageStopsTheReadersOfThePageLeft) {
  const auto game = openGameWindow("https://game.example/");
  access().roomFrame() = frame(game, 7, false, "https://thor.example/rooms");
  engine_.clearCalls();
  const auto companionEpoch = session().companion().strategyObservationEpoch();
  session().activate(portal_);
  const auto list = evaluations();
  // Leaving a page sends its stops (four here) into the view that was left, not into the portal.
  ASSERT_EQ(list.size(), 4U);
  for (const auto& evaluation : list) EXPECT_EQ(evaluation.view, game.value);
  // Unlike stopRoomReader, activating another page disconnects the companion, which raises its
  // observation epoch.
  EXPECT_GT(session().companion().strategyObservationEpoch(), companionEpoch) << "disconnected";
  EXPECT_EQ(session().activeWebView(), portal_);
}

// Baccarat refresh -------------------------------------------------------------------------------

class BaccaratRefreshTest : public ReaderRefreshTest {
 protected:
  // A DG presence message from frame 6 of the T9 page makes the session record that frame and
  // detect the DG game. The nonce is saved so tests can check that it is replaced.
  void SetUp() override {
    makeReady();
    game_ = openGameWindow(kT9Root);
    // A DG table reader in a frame of the T9 client's page.
    deliver(message(frame(game_, 6, false, kDgFrame), baccaratEvents(game_).message("presence", "DG")));
    ASSERT_TRUE(session().baccarat().isPresent());
    ASSERT_EQ(access().baccaratFrame(), frame(game_, 6, false, kDgFrame));
    ASSERT_EQ(session().detectedGame(), "DG-Baccarat");
    oldNonce_ = nonceOf(game_);
    engine_.clearCalls();
  }

  WebViewId game_;
  std::string oldNonce_;
};

TEST_F(BaccaratRefreshTest, ReplacesBothScriptsUnderANewNonceAndRestartsTheReaderInItsFrame) {
  // The refresh is offered because a table reader is present in a known frame.
  ASSERT_TRUE(session().canRefreshGameReader());
  const auto baccaratSession = session().baccarat().sessionID();
  session().refreshGameReader();

  const std::string nonce = nonceOf(game_);
  EXPECT_NE(nonce, oldNonce_);
  // Two scripts replace the old ones: the first runs at document end, the second at document
  // start, and both embed the new nonce.
  const auto scripts = engine_.userScripts(game_);
  ASSERT_EQ(scripts.size(), 2U);
  EXPECT_EQ(scripts[0].injectionTime, InjectionTime::documentEnd);
  EXPECT_EQ(scripts[1].injectionTime, InjectionTime::documentStart);
  for (const auto& script : scripts) EXPECT_NE(script.source.find(nonce), std::string::npos);
  // The store let the old reader go before the new one starts.
  EXPECT_FALSE(session().baccarat().isPresent());
  EXPECT_NE(session().baccarat().sessionID(), baccaratSession);
  EXPECT_FALSE(access().baccaratFrame());

  const auto list = evaluations();
  ASSERT_EQ(list.size(), 1U);
  EXPECT_EQ(list[0].frame, 6U);
  // The reader restarts in place: the T9 stop and the first new script's source, joined by ";\n",
  // are evaluated in frame 6 as a single call.
  EXPECT_EQ(list[0].text, kT9Stop + ";\n" + scripts[0].source);

  // The store now checks messages against the new nonce: the old reader's are refused.
  const auto dg = frame(game_, 6, false, kDgFrame);
  // A presence message signed with the old nonce is refused, while one under the new nonce is
  // accepted.
  deliver(message(dg, BaccaratEvents{clock_, oldNonce_}.message("presence", "DG")));
  EXPECT_FALSE(session().baccarat().isPresent());
  deliver(message(dg, baccaratEvents(game_).message("presence", "DG")));
  EXPECT_TRUE(session().baccarat().isPresent());

  // A failed answer to the restart evaluation sets the error message shown to the user.
  answerLast(ScriptResult::failure("frame-gone"));
  EXPECT_EQ(session().message(), "輔助更新失敗，請重試。");
}

TEST_F(BaccaratRefreshTest, FallsBackToTheVisibleMainFrameWhenTheTableReaderIsGone) {
  // The table reader is gone while the T9 game is still shown.
  auto& store = session().baccarat();
  // prepareReaderRefresh lets the table reader go; re-sending the visible identity under the old
  // nonce keeps the T9 game shown.
  store.prepareReaderRefresh();
  ASSERT_TRUE(store.receiveVisibleIdentity(baccaratEvents(game_).visibleGame(true), kT9Origin, kT9Root, oldNonce_));
  access().baccaratVisibleFrame() = frame(game_, 1, true, kT9Root);
  session().refreshGameReader();
  ASSERT_EQ(evaluations().size(), 1U);
  // With no table frame, the refresh targets the visible main frame 1.
  EXPECT_EQ(evaluations()[0].frame, 1U);

  // A visible frame whose page is not the visible game page is no target.
  engine_.clearCalls();
  // Only the view's URL changes, so frame 1 no longer belongs to the visible game page. Both the
  // offer and the refresh then back off.
  engine_.setViewState(game_, {"https://t9-legacy.example/lobby", "", 1, false}, platform::web::ViewStateField::url);
  EXPECT_FALSE(session().canRefreshGameReader());
  session().refreshGameReader();
  EXPECT_TRUE(evaluations().empty());
}

TEST_F(BaccaratRefreshTest, NothingIsRefreshedWhileATableSwitchIsUnderWay) {
  beginTableSwitch(game_);
  engine_.clearCalls();
  session().refreshGameReader();
  // A switch under way blocks the refresh completely: no engine calls are made and the nonce stays
  // the same.
  EXPECT_TRUE(engine_.calls().empty());
  EXPECT_EQ(nonceOf(game_), oldNonce_);
}

// RSG refresh ------------------------------------------------------------------------------------

class RsgRefreshTest : public ReaderRefreshTest {
 protected:
  // The RSG page's nonce and user scripts are saved before any refresh so tests can check whether
  // they were replaced.
  void SetUp() override {
    makeReady();
    game_ = openGameWindow(kRsgGameUrl);
    oldNonce_ = nonceOf(game_);
    oldSources_ = sources(game_);
    engine_.clearCalls();
  }

  // Marks the game's origin as verified. The key is the origin plus "|PowerOfThor", the same form
  // the failed-origin map uses.
  void verify() { access().verifiedRsgOrigins()[game_] = kRsgOrigin + "|PowerOfThor"; }

  WebViewId game_;
  std::string oldNonce_;
  std::vector<std::string> oldSources_;
};

TEST_F(RsgRefreshTest, AnUnverifiedGameOnlyStartsTheVerification) {
  // A failed verification is recorded for this view, so the refresh only clears that entry and
  // makes no engine call.
  access().failedRsgOrigins()[game_] = kRsgOrigin + "|PowerOfThor";
  ASSERT_TRUE(session().canRefreshGameReader());
  session().refreshGameReader();
  EXPECT_TRUE(engine_.calls().empty());
  EXPECT_FALSE(access().failedRsgOrigins().contains(game_));
}

TEST_F(RsgRefreshTest, AReadyPageGetsANewReaderAndTheRoomStoresStartOver) {
  verify();
  const auto epoch = session().rsgRounds().observationEpoch();
  session().refreshGameReader();
  ASSERT_EQ(evaluations().size(), 1U);
  // The first step is only the probe, evaluated in the main frame.
  EXPECT_EQ(evaluations()[0], (Evaluation{game_.value, std::nullopt, kRsgProbe}));
  session().refreshGameReader();  // in flight: no second probe
  EXPECT_EQ(evaluations().size(), 1U);

  // A "ready" answer installs one new document-end script under a new nonce. It also lets the
  // ledger's reader go, then evaluates a guarded replacement.
  answerLast(ScriptResult::value("\"ready\""));
  const std::string nonce = nonceOf(game_);
  EXPECT_NE(nonce, oldNonce_);
  EXPECT_GT(session().rsgRounds().observationEpoch(), epoch) << "the ledger let its reader go";
  const auto scripts = engine_.userScripts(game_);
  ASSERT_EQ(scripts.size(), 1U);
  EXPECT_EQ(scripts[0].injectionTime, InjectionTime::documentEnd);
  ASSERT_EQ(evaluations().size(), 2U);
  // The replacement checks readyForRestart again inside the page and returns false if it has
  // changed. Otherwise it stops five readers, runs the new source and returns true.
  EXPECT_EQ(evaluations()[1].text,
            "(()=>{if(window.__jixRsgRoundsV1?.readyForRestart?.()!==true)return false;"
            "window.__jixRsgVisibleHudV1?.stop();window.__jixRsgRoundsV1?.stop();window.__jixPublicAssetsV1?.stop();"
            "window.__jixSlotSymbolsV1?.stop();window.__jixRsgFeatureQuoteV1?.stop();\n" +
                scripts[0].source + ";return true;})()");

  // State is seeded between the two steps so the test can show that a true answer clears it.
  access().roomFrame() = frame(game_, 7, true, kRsgGameUrl);
  session().setMessage("x");
  fillRoomStores();
  ASSERT_TRUE(feedSymbolStore(symbolReport(nonce), nonce));
  // A true answer clears the message, the room frame, the room stores and the symbol report, and
  // the new nonce stays.
  answerLast(ScriptResult::value("true"));
  EXPECT_FALSE(session().message());
  EXPECT_FALSE(access().roomFrame());
  EXPECT_TRUE(roomStoresAreEmpty());
  EXPECT_FALSE(session().slotSymbols().current("golden-seth"));
  EXPECT_EQ(nonceOf(game_), nonce);

  session().refreshGameReader();  // no longer in flight
  // Once the replacement has been answered, a new refresh probes again, so there are three
  // evaluations.
  EXPECT_EQ(evaluations().size(), 3U);
}

TEST_F(RsgRefreshTest, APageThatRefusesTheReplacementKeepsItsOldNonceAndScript) {
  verify();
  session().refreshRsgReader();
  // For "absent" the guard instead requires that no rounds reader exists yet.
  answerLast(ScriptResult::value("\"absent\""));
  ASSERT_EQ(evaluations().size(), 2U);
  EXPECT_TRUE(evaluations()[1].text.starts_with("(()=>{if(window.__jixRsgRoundsV1)return false;"));
  answerLast(ScriptResult::value("false"));
  EXPECT_EQ(nonceOf(game_), oldNonce_);
  // A false answer restores the old nonce and leaves the last of the original scripts as the only
  // user script.
  EXPECT_EQ(sources(game_), std::vector<std::string>{oldSources_.back()});
  EXPECT_EQ(session().message(), "遊戲狀態已變更，請等本輪與免費局結束後再試。");
}

TEST_F(RsgRefreshTest, APageThatIsNotIdleIsLeftAlone) {
  verify();
  // A report in phase "review" holds a spin of the game for review.
  ASSERT_TRUE(session().rsgRounds().receive(rsgReport(oldNonce_, "PowerOfThor", "review"), kRsgOrigin,
                                            platform::Url::parse(kRsgGameUrl), oldNonce_));
  ASSERT_EQ(session().rsgRounds().reviewGame(), "PowerOfThor");
  session().refreshRsgReader();
  // Even an "absent" probe answer is refused while a spin is held for review, and the hold stays.
  answerLast(ScriptResult::value("\"absent\""));
  EXPECT_EQ(session().message(), "請先停止自動轉，等本輪與免費局結束後再更新輔助。");
  EXPECT_EQ(nonceOf(game_), oldNonce_);
  EXPECT_EQ(session().rsgRounds().reviewGame(), "PowerOfThor") << "the held spin stays held";
}

TEST_F(RsgRefreshTest, AHeldSpinIsSavedBeforeTheReaderIsReplaced) {
  verify();
  ASSERT_TRUE(session().rsgRounds().receive(rsgReport(oldNonce_, "PowerOfThor", "review"), kRsgOrigin,
                                            platform::Url::parse(kRsgGameUrl), oldNonce_));
  session().rsgRounds().flushSaves();
  ASSERT_EQ(session().rsgRounds().reviewGame(), "PowerOfThor");
  session().refreshRsgReader();
  // With a held spin, "ready" starts a save first. The message shows saving, and the replacement
  // waits for the save to finish.
  answerLast(ScriptResult::value("\"ready\""));
  EXPECT_EQ(session().message(), "儲存中…");
  EXPECT_EQ(nonceOf(game_), oldNonce_) << "nothing is replaced before the spin is saved";
  EXPECT_EQ(evaluations().size(), 1U);

  // Finishing the save releases the spin, clears the message, and only then installs the new nonce
  // and evaluates the replacement.
  session().rsgRounds().flushSaves();
  EXPECT_FALSE(session().message());
  EXPECT_FALSE(session().rsgRounds().reviewGame());
  EXPECT_NE(nonceOf(game_), oldNonce_);
  EXPECT_EQ(evaluations().size(), 2U);
}

// The session ends while a held spin is on its way into the journal, on a disk slower than the
// end: the end either sees the save through, or gives up waiting and leaves it to the ledger's own
// end, which comes after much of the session is gone. Either way the refresh's answer arrives
// with the session ending, and must touch neither the session nor the page; the spin still
// reaches the journal.
class RsgRefreshAtTheEndTest : public RsgRefreshTest, public testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(RsgRefreshAtTheEndTest, TheAnswerThatArrivesReplacesNoReaderAndTheSpinIsKept) {
  verify();
  ASSERT_TRUE(session().rsgRounds().receive(rsgReport(oldNonce_, "PowerOfThor", "review"), kRsgOrigin,
                                            platform::Url::parse(kRsgGameUrl), oldNonce_));
  session().rsgRounds().flushSaves();
  session().refreshRsgReader();
  // The 50 ms fsync delay keeps the save pending while the session is destroyed.
  disk_.fsyncDelayMs = 50;
  answerLast(ScriptResult::value("\"ready\""));
  ASSERT_EQ(session().message(), "儲存中…");
  engine_.clearCalls();

  // A bound of 0 ms makes the session's end give up waiting; kStoreWriteBound makes it wait for
  // the save to finish.
  access().setEndWriteBound(GetParam());
  session_.reset();
  EXPECT_TRUE(engine_.calls().empty()) << "nothing was sent to the page or changed in its scripts";

  disk_.fsyncDelayMs = 0;
  const slots::RsgSourcePolicy policy({config_->sites().rsgGameWebOriginPattern, config_->sites().rsgResourceHostLabel,
                                       config_->sites().rsgBundleDigests});
  // A fresh ledger on the same data directory reads the member's saved state back.
  slots::RsgRoundStore ledger(policy, clock_, scheduler_, data_.path().string());
  ledger.switchMember(kProfileKey, std::nullopt);
  ledger.flushSaves();
  EXPECT_FALSE(ledger.reviewGame());
  // The spin is no longer held but sits in the unresolved list, so it did reach the journal.
  EXPECT_EQ(ledger.unresolvedCount(), 1u);
}

// Names the two cases by bound: 0 ms gives up, any other value sees the save through.
INSTANTIATE_TEST_SUITE_P(Bounds, RsgRefreshAtTheEndTest,
                         testing::Values(std::chrono::milliseconds(0), BrowserSession::kStoreWriteBound),
                         [](const auto& info) { return info.param.count() == 0 ? "GivesUp" : "SeesTheSaveThrough"; });

TEST_F(RsgRefreshTest, AJournalThatCannotBeSavedStopsTheReplacement) {
  verify();
  // A held spin with a full journal cannot be moved out of the way.
  std::string unresolved;
  // Builds 10,000 unresolved entries that are written straight into the member's state file.
  for (int i = 0; i < 10'000; ++i) {
    unresolved += std::string(i ? "," : "") +
                  R"({"game":"PowerOfThor","version":"4.0.3","freeGame":false,"review":true,"observedAt":5})";
  }
  std::ofstream(data_.path() / "members" / kProfileKey / "rsg-state-v1.json")
      << R"({"schema":1,"records":[],"pending":{"game":"PowerOfThor","version":"4.0.3","freeGame":false,)"
      << R"("review":true,"observedAt":5},"unresolved":[)" << unresolved << "]}";
  // switchMember loads that file, so the ledger starts with the pending review spin and the large
  // unresolved list.
  session().rsgRounds().switchMember(kProfileKey, std::nullopt);
  session().rsgRounds().flushSaves();
  ASSERT_EQ(session().rsgRounds().reviewGame(), "PowerOfThor");
  ASSERT_FALSE(session().rsgRounds().saveFailed());
  session().refreshRsgReader();
  answerLast(ScriptResult::value("\"ready\""));
  // Moving the held spin fails at refresh time, so the nonce stays and no replacement is
  // evaluated.
  EXPECT_EQ(session().message(), "未完成的紀錄無法保存，請檢查裝置空間後重試。");
  EXPECT_EQ(nonceOf(game_), oldNonce_);
  EXPECT_EQ(evaluations().size(), 1U);
}

TEST_F(RsgRefreshTest, AnAnswerForAPageNoLongerInViewChangesNothing) {
  verify();
  session().refreshRsgReader();
  // The view changes before the probe is answered.
  session().activate(portal_);
  const auto epoch = session().rsgRounds().observationEpoch();
  answerLast(ScriptResult::value("\"ready\""));
  EXPECT_EQ(nonceOf(game_), oldNonce_);
  // An answer for a view that is no longer active is ignored: the nonce is kept and the ledger's
  // epoch is unchanged.
  EXPECT_EQ(session().rsgRounds().observationEpoch(), epoch) << "the ledger was not asked";
}

// Slot refresh -----------------------------------------------------------------------------------

class SlotRefreshTest : public ReaderRefreshTest {
 protected:
  // A review reading from frame 5 latches the companion. Advancing 3,999 ms leaves the reading 1
  // ms short of 4 s old.
  void SetUp() override {
    makeReady();
    game_ = openGameWindow(kAtgFrame);
    // The companion ledger holds a round of golden-seth for review, read by "owner1" on the idle
    // machine 12 almost 4 seconds ago.
    deliver(message(frame(game_, 5, false, kAtgFrame), reading()));
    ASSERT_TRUE(session().companion().reviewLatched());
    clock_.advanceMs(3'999);
    access().setDetectedGame("golden-seth");
    access().slotNavigationFrame() = frame(game_, 5, false, kAtgFrame);
    access().slotNavigationFrameID() = "owner1";
    oldNonce_ = nonceOf(game_);
    engine_.clearCalls();
  }

  // A reading of the slot reader "owner1" in the review state, read now (or `ahead` ms later by
  // the reader's clock).
  platform::json::Value reading(const std::string& state = "review", std::int64_t ahead = 0) {
    // checkedAt is taken from the test clock plus `ahead`, so tests control both the age of the
    // reading and the reader's clock skew.
    auto body = companionPacket(nonceOf(game_), "owner1", state);
    body["current"]["room"] = "12";
    body["checkedAt"] = clock_.nowMs() + ahead;
    return body;
  }
  WebViewId game_;
  std::string oldNonce_;
};

TEST_F(SlotRefreshTest, IsOfferedOnlyForAnIdleGameUnderReviewWithAFreshReading) {
  EXPECT_TRUE(session().canRefreshGameReader());
  // From 3,999 ms to 4,000 ms old the offer ends, so a reading must be younger than 4 s.
  clock_.advanceMs(1);  // the reading is 4 s old
  EXPECT_FALSE(session().canRefreshGameReader());
  const auto slot = frame(game_, 5, false, kAtgFrame);
  // A checkedAt 1 ms in the future is not taken as fresh; one more millisecond makes its age 0 and
  // the offer returns.
  deliver(message(slot, reading("review", 1)));  // the reader's clock runs 1 ms ahead
  EXPECT_FALSE(session().canRefreshGameReader());
  clock_.advanceMs(1);
  EXPECT_TRUE(session().canRefreshGameReader());
  auto unknownAuto = reading();
  // Without the autoActive field the game's idle state is unknown, and the refresh is not offered.
  unknownAuto["current"].erase("autoActive");
  deliver(message(slot, unknownAuto));
  EXPECT_FALSE(session().canRefreshGameReader());
}

TEST_F(SlotRefreshTest, APageThatRefusesTheReplacementGoesOnWithItsOldReader) {
  session().refreshGameReader();
  ASSERT_EQ(evaluations().size(), 1U);
  EXPECT_EQ(evaluations()[0],
            (Evaluation{game_.value, 5, "window.__jixMobileSlotReaderV1?.readyForRestart?.()===true"}));
  answerLast(ScriptResult::value("true"));
  // True takes a new nonce, forgets the slot frame and moves the held round to the unresolved
  // list, all before the page confirms.
  EXPECT_NE(nonceOf(game_), oldNonce_);
  EXPECT_FALSE(access().slotNavigationFrame());
  // The held round went to the unresolved list before the reader was replaced.
  EXPECT_EQ(session().companion().unresolvedCount(), 1U);
  EXPECT_FALSE(session().companion().reviewLatched());
  ASSERT_EQ(evaluations().size(), 2U);
  EXPECT_TRUE(evaluations()[1].text.starts_with("(()=>{if(window.__jixMobileSlotReaderV1?.readyForRestart"));
  EXPECT_TRUE(evaluations()[1].text.ends_with(";return true;})()"));

  // False rolls back the nonce, the frame, the frame id and the single user script, and sets the
  // message.
  answerLast(ScriptResult::value("false"));
  EXPECT_EQ(nonceOf(game_), oldNonce_);
  EXPECT_EQ(access().slotNavigationFrame(), frame(game_, 5, false, kAtgFrame));
  EXPECT_EQ(access().slotNavigationFrameID(), "owner1");
  EXPECT_EQ(engine_.userScripts(game_).size(), 1U);
  EXPECT_EQ(session().message(), "遊戲狀態已變更，請等本輪及免費局結束後再試。");

  // The old reader's messages are taken under its nonce again.
  clock_.advanceMs(100);
  auto old = reading("ready");
  old["nonce"] = oldNonce_;
  deliver(message(frame(game_, 5, false, kAtgFrame), old));
  // The old reader's later reading is accepted under its old nonce, which lastCheckedAt confirms.
  EXPECT_EQ(session().companion().lastCheckedAt(), clock_.nowMs());
}

TEST_F(SlotRefreshTest, AGameThatIsStillMovingIsNotReplaced) {
  session().refreshGameReader();
  // A false probe means the game is still moving. Only the message changes, and no replacement is
  // evaluated.
  answerLast(ScriptResult::value("false"));
  EXPECT_EQ(session().message(), "遊戲尚未停穩，請先停止自動轉並等本輪結束。");
  EXPECT_EQ(nonceOf(game_), oldNonce_);
  EXPECT_EQ(evaluations().size(), 1U);
}

TEST_F(SlotRefreshTest, ASymbolReaderInConflictIsReinstalledInTheSlotReadersFrame) {
  // The held round is let go and the reader reads the machine cleanly again.
  ASSERT_TRUE(session().companion().prepareReaderRefresh());
  deliver(message(frame(game_, 5, false, kAtgFrame), reading("ready")));
  ASSERT_EQ(session().companion().state(), "ready");
  ASSERT_TRUE(session().companion().connected());
  // The symbol reader reported two different boards under one id.
  ASSERT_TRUE(feedSymbolStore(symbolReport(oldNonce_, "owner1", "spin-1"), oldNonce_));
  // The same spin id with a different board raises the conflict.
  ASSERT_TRUE(feedSymbolStore(symbolReport(oldNonce_, "owner1", "spin-1", 3), oldNonce_));
  ASSERT_TRUE(session().slotSymbols().hasBoardConflict("golden-seth"));
  access().slotSymbolOwner() = "owner1";
  ASSERT_TRUE(session().canRefreshGameReader());

  clock_.advanceMs(10);
  session().refreshGameReader();
  ASSERT_EQ(evaluations().size(), 1U);
  EXPECT_EQ(evaluations()[0].frame, 5U);
  // The pending reinstall blocks a second one until it is answered.
  EXPECT_FALSE(session().canRefreshGameReader());  // one at a time
  session().setMessage("x");
  // An "installed" answer names the new frame id. That clears the conflict and the message, and
  // makes owner2 the only accepted symbol owner.
  answerLast(ScriptResult::value(R"({"state":"installed","frameID":"owner2"})"));
  EXPECT_FALSE(session().slotSymbols().hasBoardConflict("golden-seth"));
  EXPECT_FALSE(session().message());
  // From now on the symbol store takes boards only from the reader installed in the slot frame.
  clock_.advanceMs(10);
  // Reports from the old owner are now refused, even under the same nonce.
  EXPECT_FALSE(feedSymbolStore(symbolReport(oldNonce_, "owner1"), oldNonce_));
  EXPECT_TRUE(feedSymbolStore(symbolReport(oldNonce_, "owner2"), oldNonce_));

  ASSERT_TRUE(feedSymbolStore(symbolReport(oldNonce_, "owner2", "spin-1", 4), oldNonce_));
  session().refreshGameReader();
  // A "wrong-owner" answer leaves the symbol reader disconnected and sets the message asking the
  // user to try later.
  answerLast(ScriptResult::value(R"({"state":"wrong-owner"})"));
  EXPECT_EQ(session().message(), "圖案讀取尚未重新連接，請稍後再試。");
}

}  // namespace
}  // namespace jix::test
