/*
 * Tests BrowserSession through a fixture that provides a test web engine, a clock, a scheduler, a
 * defaults store, a profile chooser and a temporary data folder, and reads back the session's
 * state after each step. The tests drive the session by making and activating web views, pushing
 * view state through engine_, choosing profiles and calling prepareMemberWorkspace, and then
 * inspect the stores the session owns. Some tests set private browser state through access()
 * rather than replaying page events. Most store checks need makeReady or prepareMemberWorkspace
 * first, and a test that rebuilds the session calls makeSession before it reads the session again.
 */
#include "app/browser_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/browser_session_fixture.hpp"
#include "platform/log.hpp"
#include "platform/read_turns.hpp"
#include "platform/web/reader_protocol.hpp"
#include "support/room_switches.hpp"

namespace jix::test {
namespace {

using platform::web::EngineCall;
using platform::web::InjectionTime;
using platform::web::ViewStateField;

// A new session makes no engine call and writes nothing to the data folder, and its radar starts
// disconnected with the fixture's stream origin and its default timings.
TEST_F(BrowserSessionTest, StartsWithNoPageTheDefaultPortalAndEveryStoreUnbound) {
  EXPECT_FALSE(session().activeWebView());
  EXPECT_EQ(session().address(), kPortalUrl);
  EXPECT_EQ(session().detectedTitle(), "等待遊戲");
  EXPECT_EQ(session().visibleSite(), "尚未開啟網站");
  EXPECT_FALSE(session().memberWorkspaceReady());
  EXPECT_FALSE(session().memberNamespace());
  EXPECT_TRUE(session().companion().storesNothing());
  EXPECT_FALSE(session().baccarat().historyUsesStorage());
  // The data folder is still empty, so building the session creates no file before a profile is
  // prepared.
  EXPECT_TRUE(std::filesystem::is_empty(data_.path()));
  EXPECT_EQ(session().cloudRadar().streamOrigin(), "https://radar-stream.example");
  EXPECT_EQ(session().cloudRadar().streamHosts(), std::set<std::string>{"radar-stream.example"});
  EXPECT_FALSE(session().cloudRadar().connected());
  // The timings are in nanoseconds: 210'000'000'000 is 210 seconds for renewal and 2'000'000'000
  // is a 2 second retry base.
  EXPECT_EQ(session().cloudRadar().streamRenewalNanoseconds(), 210'000'000'000);
  EXPECT_EQ(session().cloudRadar().streamRetryBaseNanoseconds(), 2'000'000'000);
  // No web view exists yet because only makeWebView asks the engine to create one.
  EXPECT_TRUE(engine_.calls().empty());
}

// Readiness is tied to the profile key the stores were switched to, so any later choice other than
// that key clears it.
TEST_F(BrowserSessionTest, WorkspaceIsReadyOnlyForTheExactProfileTheStoresWereSwitchedTo) {
  makeReady();
  EXPECT_TRUE(session().memberWorkspaceReady());

  int notices = 0;
  // The connection is kept in a local so the slot stays attached until the test ends, and notices
  // counts the changed signal.
  auto connection = session().changed.connect([&] { ++notices; });
  profiles_.choose("0123456789abcdef01234568");
  EXPECT_FALSE(session().memberWorkspaceReady());
  // Choosing another profile raises exactly one change notice.
  EXPECT_EQ(notices, 1);
  // Clearing the choice also leaves the workspace not ready.
  profiles_.choose(std::nullopt);
  EXPECT_FALSE(session().memberWorkspaceReady());
}

// Each row sets the detected game directly. Matching is exact, so an id with an extra suffix or
// different letter case gets the waiting title.
TEST_F(BrowserSessionTest, DetectedTitleNamesTheBaccaratPlatformOrTheSlotGame) {
  struct Row {
    const char* name;
    std::optional<std::string> game;
    std::string expected;
  };
  // A DG reader is the baccarat store's source.
  ASSERT_TRUE(session().baccarat().receive(BaccaratEvents{clock_, std::string(48, 'a')}.message("presence", "DG"),
                                           kDgOrigin, kDgFrame, std::string(48, 'a'), platform::web::FrameRef{}));
  // Both baccarat ids expect the same title, which fits a title taken from the store's reader
  // source set above rather than from the id text.
  const Row rows[] = {
      {"none", std::nullopt, "等待遊戲"},
      {"dg table", "DG-Baccarat", "DG 百家樂"},
      {"mt table", "MT-Baccarat", "DG 百家樂"},
      {"rsg game", "PowerOfThor2", "雷神之錘 II：雷霆風暴"},
      {"companion game", "golden-seth", "戰神賽特 2"},
      {"unknown id", "golden-seth-3", "等待遊戲"},
      {"case differs", "poweroftHor", "等待遊戲"},
  };
  // Each row replaces the detected game, so rows do not depend on the ones before them.
  for (const auto& row : rows) {
    access().setDetectedGame(row.game);
    // Streaming row.name makes a failure name the row that broke.
    EXPECT_EQ(session().detectedTitle(), row.expected) << row.name;
  }
}

// The visible site is the active page's host in lower case, with no scheme, port, path or query.
TEST_F(BrowserSessionTest, VisibleSiteIsTheActivePagesHostWithoutSchemeOrPort) {
  const auto view = session().makeWebView();
  session().activate(view);
  // The view is active but has reported no URL yet, so the placeholder text is shown.
  EXPECT_EQ(session().visibleSite(), "尚未開啟網站");
  // The last argument names the field the engine reports as changed, and about:blank has no host,
  // so the placeholder stays.
  engine_.setViewState(view, {"about:blank", "", 0, false}, ViewStateField::url);
  EXPECT_EQ(session().visibleSite(), "尚未開啟網站");
  engine_.setViewState(view, {"https://Game.Example:8443/a?b", "", 0, false}, ViewStateField::url);
  EXPECT_EQ(session().visibleSite(), "game.example");
}

// Each web view gets its own nonce, and its reader scripts carry that nonce and never another
// view's nonce.
TEST_F(BrowserSessionTest, EachWebViewGetsItsOwnRandomNonceAndTheReaderScriptsBuiltWithIt) {
  const auto first = session().makeWebView();
  const auto second = session().makeWebView();
  const auto firstNonce = nonceOf(first);
  const auto secondNonce = nonceOf(second);
  EXPECT_TRUE(platform::web::reader::isNonce(firstNonce));
  EXPECT_TRUE(platform::web::reader::isNonce(secondNonce));
  EXPECT_NE(firstNonce, secondNonce);

  // One createWebView call is made per makeWebView, and its options are checked on the first call.
  const auto created = engine_.callsOf(EngineCall::Kind::createWebView);
  ASSERT_EQ(created.size(), 2U);
  // Views are created in the shared session kind and may let scripts open windows.
  EXPECT_EQ(created[0].options.session, platform::web::SessionKind::shared);
  EXPECT_TRUE(created[0].options.scriptsCanOpenWindows);

  // A view gets two user scripts, one injected at document start and one at document end.
  const auto scripts = engine_.userScripts(first);
  ASSERT_EQ(scripts.size(), 2U);
  EXPECT_EQ(scripts[0].injectionTime, InjectionTime::documentStart);
  EXPECT_EQ(scripts[1].injectionTime, InjectionTime::documentEnd);
  for (const auto& script : scripts) {
    EXPECT_EQ(script.frames, platform::web::InjectedFrames::allFrames);
    // Each script source has to contain the view's own nonce and must not contain the other view's
    // nonce.
    EXPECT_NE(script.source.find(firstNonce), std::string::npos);
    EXPECT_EQ(script.source.find(secondNonce), std::string::npos);
  }
}

// Progress and loading mirror only the active view; switching views resets them until the new view
// reports, and reports from an inactive view are ignored.
TEST_F(BrowserSessionTest, LoadStateFollowsOnlyTheActiveWebView) {
  const auto first = session().makeWebView();
  const auto second = session().makeWebView();
  session().activate(first);
  // The state tuple is URL, title, progress and loading, and here the progress field is reported.
  engine_.setViewState(first, {"https://a.example/", "", 0.4, true}, ViewStateField::progress);
  EXPECT_DOUBLE_EQ(session().progress(), 0.4);
  // The same tuple is sent again, this time reporting the loading field.
  engine_.setViewState(first, {"https://a.example/", "", 0.4, true}, ViewStateField::loading);
  EXPECT_TRUE(session().isLoading());

  session().activate(second);
  // The second view has reported nothing yet, so the session shows zero progress and no loading.
  EXPECT_DOUBLE_EQ(session().progress(), 0.0);
  EXPECT_FALSE(session().isLoading());
  // The first view is no longer active, so its 0.9 is ignored and progress stays 0.0.
  engine_.setViewState(first, {"https://a.example/", "", 0.9, true}, ViewStateField::progress);
  EXPECT_DOUBLE_EQ(session().progress(), 0.0);
}

// Profile workspace -----------------------------------------------------------------------------

TEST_F(BrowserSessionTest, FirstPreparationSwitchesEveryStoreInOrderAndConnectsTheRadar) {
  // prepareMemberWorkspace switches the stores to this key.
  profiles_.key = kProfileKey;
  // One finished strategy entry, which the strategy store should list once it reads this profile's
  // defaults.
  const std::string history =
      R"([{"id":"00000000-0000-4000-8000-000000000001","game":"golden-seth","kind":"ladder","rounds":3,)"
      R"("endedAt":5,"completed":true}])";
  // The history is stored as raw bytes under the versioned key followed by the profile key.
  defaults_.setData("jix.strategy-history.v2." + kProfileKey, platform::DefaultsData(history.begin(), history.end()));
  // A round the RSG ledger finds in the profile's files once it is switched to the profile.
  std::filesystem::create_directories(data_.path() / "members" / kProfileKey);
  // The ledger file holds one settled round, so one record is expected once the load ends.
  std::ofstream(data_.path() / "members" / kProfileKey / "thor2-rounds.json")
      << R"([{"game":"PowerOfThor","version":"4.0.3","serial":"S1","before":100,"after":0,"cost":100,)"
      << R"("payout":0,"net":-100,"freeGame":false,"startedAt":1,"settledAt":2}])";
  // A switch of the time before any profile was chosen does not carry over into the profile.
  ASSERT_TRUE(RoomSwitches::driveTo(session().roomSwitch(), radar::JixRoomSwitchStore::Phase::failed, clock_.nowMs()));
  // The whole preparation raises one change notice, however many stores it switches.
  int notices = 0;
  auto connection = session().changed.connect([&] { ++notices; });
  session().prepareMemberWorkspace();

  EXPECT_TRUE(session().memberWorkspaceReady());
  EXPECT_EQ(notices, 1);
  // The baccarat store keeps its files in the profile's directory of the data folder it was given.
  EXPECT_TRUE(session().baccarat().historyUsesStorage());
  // The profile's directory is members/<profile key> under the data folder.
  EXPECT_TRUE(std::filesystem::is_directory(data_.path() / "members" / kProfileKey));
  EXPECT_TRUE(session().companion().hasStorage());
  // The ledger is still loading right after preparation; flushSaves waits for its background work,
  // so its records can be read afterwards.
  EXPECT_TRUE(session().rsgRounds().loading()) << "the RSG ledger reads the profile's files in the background";
  session().rsgRounds().flushSaves();
  EXPECT_EQ(session().rsgRounds().records().size(), 1U) << "the RSG ledger read the profile's files";
  EXPECT_EQ(session().slotSymbols().activeProfileKey(), kProfileKey);
  // The symbol directory is one shared folder under the data folder, and the profile is tracked
  // apart from it as the active key.
  EXPECT_EQ(session().slotSymbols().directory(), (data_.path() / "symbols").string());
  // The strategy store now keeps the history of this profile.
  EXPECT_EQ(session().strategies().history().size(), 1U);
  EXPECT_FALSE(session().strategies().historyReadIssue());
  // The failed room switch set before preparation is reset to idle with nothing consumed.
  EXPECT_EQ(session().roomSwitch().phase(), radar::JixRoomSwitchStore::Phase::idle);
  EXPECT_TRUE(session().roomSwitch().consumed().empty());
  EXPECT_TRUE(session().cloudRadar().connected());
  // ASSERT stops the test here if no radar profile exists, so the dereferences below are reached
  // only when one is present.
  ASSERT_TRUE(session().radarProfile());
  EXPECT_EQ(session().radarProfile()->profileKey(), kProfileKey);
  // The radar opens its event stream only for a profile with an account to compare answers with.
  EXPECT_FALSE(session().radarProfile()->gameAccount().empty());
  // Under the default feature set neither table-switch callback is installed, unlike with the
  // legacy feature in a later test.
  EXPECT_FALSE(session().baccarat().qaNavigate);
  EXPECT_FALSE(session().baccarat().qaAcknowledge);
}

// A spin report delivered while the RSG ledger is still loading is kept, written as the session
// ends, and read again by a new session on the same folder.
TEST_F(BrowserSessionTest, ASpinSentDuringTheLedgersLoadIsOnDiskAfterTheSessionEndsAsAtShutdown) {
  profiles_.key = kProfileKey;
  session().prepareMemberWorkspace();
  const auto game = openGameWindow(kRsgGameUrl);
  // Marking the view's RSG origin as verified, in the "origin|game" form, lets the session take
  // the report from that view.
  access().verifiedRsgOrigins()[game] = kRsgOrigin + "|PowerOfThor";
  // The report is built with the game view's own nonce, which the session checks against the view.
  auto report = rsgReport(nonceOf(game));
  const auto now = clock_.nowMs();
  // The round settles now and started 5'000 ms earlier.
  report["records"] = platform::json::Value::array({{{"game", "PowerOfThor"},
                                                     {"version", "4.0.3"},
                                                     {"serial", "S9"},
                                                     {"before", 1'000},
                                                     {"after", 900},
                                                     {"cost", 100},
                                                     {"payout", 0},
                                                     {"net", -100},
                                                     {"freeGame", false},
                                                     {"startedAt", now - 5'000},
                                                     {"settledAt", now}}});
  ASSERT_TRUE(engine_.deliver(message(frame(game, 4, true, kRsgGameUrl), report)));
  ASSERT_TRUE(session().rsgRounds().lastUpdated()) << "the ledger accepted the report";
  ASSERT_TRUE(session().rsgRounds().loading()) << "and keeps it for after its load";

  // Destroying the session and then running the posted tasks lets the end of the session finish
  // before a new session is built on the same folder.
  session_.reset();
  scheduler_.runPosted();
  makeSession();
  // The new session is prepared for the same profile, so its ledger reads the round written at the
  // end of the last session.
  makeReady();
  ASSERT_EQ(session().rsgRounds().records().size(), 1U);
  EXPECT_EQ(session().rsgRounds().records()[0].serial, "S9");
}

// While every read turn is held, a zero-length wait for the store writers fails and logs one
// warning for each store that has not finished, in a fixed order.
TEST_F(BrowserSessionTest, AnEndThatTheStoresWritersDoNotFinishInTimeNamesEachOfThem) {
  // Every read turn is taken, so the profile's reads wait on the writers as behind a disk that
  // does not answer.
  std::vector<platform::ReadTurns::Turn> turns;
  // Turns are gathered for up to 50 ms; the loop stops once takeWhile yields no turn.
  const auto gathering = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  while (auto turn =
             platform::ReadTurns::shared().takeWhile([&] { return std::chrono::steady_clock::now() < gathering; })) {
    turns.push_back(std::move(*turn));
  }
  profiles_.key = kProfileKey;
  session().prepareMemberWorkspace();
  platform::CapturingLogSink log;
  {
    platform::ScopedLogSink scoped(log);
    // A zero bound means the call does not wait, so the held turns make it return false.
    EXPECT_FALSE(session().finishStoreWrites(std::chrono::milliseconds(0)));
  }
  std::vector<std::string> named;
  for (const auto& record : log.records()) {
    EXPECT_EQ(record.level, platform::LogLevel::warning);
    // The store's name is the text before the fixed phrase; if the phrase is missing, find returns
    // npos, substr keeps the whole message and the comparison below fails.
    named.push_back(record.message.substr(0, record.message.find(" still has files to write")));
  }
  // The expected order is the companion ledger, then the RSG ledger, then the baccarat table
  // history.
  EXPECT_EQ(named,
            (std::vector<std::string>{"the slot companion ledger", "the RSG ledger", "the baccarat table history"}));
  // Clearing the vector destroys the turns and gives them back, so the writers can finish within
  // the session's normal bound.
  turns.clear();
  EXPECT_TRUE(session().finishStoreWrites(BrowserSession::kStoreWriteBound));
}

// Preparing the same profile again leaves every store as it was; the symbol store is asked again
// but keeps its rule revision.
TEST_F(BrowserSessionTest, PreparingTheSameProfileAgainReloadsOnlyTheSymbolRules) {
  makeReady();
  startObservingSeth(session());
  // The room switch is put in the sent phase to show that a repeat preparation does not reset it.
  ASSERT_TRUE(RoomSwitches::driveTo(session().roomSwitch(), radar::JixRoomSwitchStore::Phase::sent, clock_.nowMs()));
  // The rule revision and the radar profile pointer are taken before the repeat so they can be
  // compared after it.
  const auto symbolRules = session().slotSymbols().ruleRevision();
  const auto radarProfile = session().radarProfile();
  // A profile switch resets the baccarat store, which then starts a new reader session.
  const auto baccaratSession = session().baccarat().sessionID();

  session().prepareMemberWorkspace();
  // The symbol store is asked again and keeps the rules it loaded for the same profile.
  EXPECT_EQ(session().slotSymbols().activeProfileKey(), kProfileKey);
  EXPECT_EQ(session().slotSymbols().ruleRevision(), symbolRules);
  // An unchanged session id shows that the baccarat store was not reset.
  EXPECT_EQ(session().baccarat().sessionID(), baccaratSession);
  // The first preparation reset the switch to idle; a repeat keeps the sent phase.
  EXPECT_EQ(session().roomSwitch().phase(), radar::JixRoomSwitchStore::Phase::sent);
  // Neither reset nor switched: the running plan goes on.
  EXPECT_TRUE(session().strategies().enabled());
  // The radar stays connected with the same profile object.
  EXPECT_EQ(session().radarProfile(), radarProfile);
  EXPECT_TRUE(session().cloudRadar().connected());
}

// The first preparation goes through while a game window is open, but a switch to another profile
// is refused until the window closes.
TEST_F(BrowserSessionTest, AProfileIsNotSwitchedWhileAGameWindowRunsButTheFirstOneIs) {
  openGameWindow("https://game.example/");
  profiles_.key = kProfileKey;
  session().prepareMemberWorkspace();
  EXPECT_TRUE(session().memberWorkspaceReady());

  const auto baccaratSession = session().baccarat().sessionID();
  // A different key is chosen while the game window stays open.
  profiles_.key = "ffffffffffffffffffffffff";
  session().prepareMemberWorkspace();
  // Not ready, because the chosen profile no longer matches the namespace the stores use.
  EXPECT_FALSE(session().memberWorkspaceReady());
  EXPECT_EQ(session().baccarat().sessionID(), baccaratSession);
  // The refused profile gets no directory on disk.
  EXPECT_FALSE(std::filesystem::exists(data_.path() / "members" / "ffffffffffffffffffffffff"));
  // The stores keep the namespace of the first profile.
  EXPECT_EQ(session().memberNamespace(), kProfileKey);

  // Once the window is marked closed, the same call switches the profile.
  access().setGameWindow(false);
  session().prepareMemberWorkspace();
  EXPECT_TRUE(session().memberWorkspaceReady());
}

// The baccarat store refuses to leave a profile whose last round is not saved; that refusal stops
// the whole switch and puts a message on the session until a later preparation succeeds.
TEST_F(BrowserSessionTest, ARefusedBaccaratSwitchKeepsTheWorkspaceNotReadyAndSaysSo) {
  makeReady();
  // A file takes the place of the profile directory, so the round a T9 reader reports next cannot
  // be saved, and the baccarat store will not leave the profile with it unsaved.
  const auto directory = data_.path() / "members" / kProfileKey;
  // A plain file with the directory's path leaves the store no directory to write the round into.
  std::filesystem::remove_all(directory);
  std::ofstream(directory) << "x";
  auto& store = session().baccarat();
  // The same nonce is used to build the events and is passed to each receive call.
  const std::string nonce(48, 'a');
  const BaccaratEvents events{clock_, nonce};
  // Presence, then a heartbeat, then a finished table round make one round for the store to save.
  ASSERT_TRUE(store.receive(events.message("presence"), kT9Origin, kT9Table, nonce, platform::web::FrameRef{}));
  ASSERT_TRUE(store.receive(events.heartbeat(), kT9Origin, kT9Table, nonce, platform::web::FrameRef{}));
  ASSERT_TRUE(store.receive(events.tableEvent(7, "1001", 107, bankerWin()), kT9Origin, kT9Table, nonce,
                            platform::web::FrameRef{}));
  // The reader's history is read on the store's writer; the round is taken after it.
  store.flushHistoryWrites();
  // The store must record the failed save before the switch is tried.
  ASSERT_TRUE(store.historySaveFailed());
  // Every switch of the companion ledger ends its reader connection, which starts a new epoch.
  const auto companionEpoch = session().companion().strategyObservationEpoch();
  const auto radarProfile = session().radarProfile();

  profiles_.key = "ffffffffffffffffffffffff";
  session().prepareMemberWorkspace();
  EXPECT_FALSE(session().memberWorkspaceReady());
  EXPECT_EQ(session().memberNamespace(), kProfileKey);
  // A refusal puts the baccarat save text into the session's message.
  EXPECT_EQ(session().message(), "百家樂紀錄尚未保存，請檢查儲存空間後重試。");
  // An unchanged epoch shows the companion ledger was not switched or disconnected when the switch
  // was refused.
  EXPECT_EQ(session().companion().strategyObservationEpoch(), companionEpoch);
  EXPECT_EQ(session().radarProfile(), radarProfile);

  // Once the round can be saved, the switch goes through and the text goes away.
  std::filesystem::remove(directory);
  session().prepareMemberWorkspace();
  EXPECT_TRUE(session().memberWorkspaceReady());
  // A successful preparation clears this text; the next test shows other messages are kept.
  EXPECT_FALSE(session().message());
}

// A successful preparation clears only its own baccarat save text, so any other message stays.
TEST_F(BrowserSessionTest, AnyOtherMessageSurvivesASuccessfulPreparation) {
  session().setMessage("大廳連線已暫停。");
  makeReady();
  EXPECT_EQ(session().message(), "大廳連線已暫停。");
}

// The legacy feature installs the two table-switch callbacks; callback copies taken from an
// earlier session return false once that session is replaced.
TEST_F(BrowserSessionTest, TableSwitchCallbacksAreInstalledOnlyWithTheLegacyFeatureAndFailOnceTheSessionIsGone) {
  makeSession({.t9Video = false, .t9Legacy = true});
  makeReady();
  auto navigate = session().baccarat().qaNavigate;
  auto acknowledge = session().baccarat().qaAcknowledge;
  ASSERT_TRUE(navigate && acknowledge);
  // With no table switch under way, acknowledging returns false even while the session exists.
  EXPECT_FALSE(acknowledge());

  // makeSession replaces the session, and the copied callback still runs but reports failure.
  makeSession();
  EXPECT_FALSE(acknowledge());
  makeReady();
  // The rebuilt session uses the default features, so no navigate callback is installed.
  EXPECT_FALSE(session().baccarat().qaNavigate);
}

// Before the workspace is ready the call makes no engine call; once it is ready it opens the
// portal regardless of the typed address, and a repeat call does nothing while a page is shown.
TEST_F(BrowserSessionTest, OpenGameWebsiteOpensThePortalOnlyWhenReadyAndNothingIsShown) {
  session().openGameWebsite();
  EXPECT_TRUE(engine_.calls().empty());

  makeReady();
  // A different typed address shows that the portal URL replaces it.
  session().setAddress("https://elsewhere.example/");
  session().openGameWebsite();
  ASSERT_TRUE(session().activeWebView());
  const auto loads = engine_.callsOf(EngineCall::Kind::loadUrl);
  ASSERT_EQ(loads.size(), 1U);
  EXPECT_EQ(loads[0].text, kPortalUrl);
  EXPECT_EQ(session().address(), kPortalUrl);

  // A page is already active, so the portal is not loaded a second time.
  session().openGameWebsite();
  EXPECT_EQ(engine_.callsOf(EngineCall::Kind::loadUrl).size(), 1U);
}

// Only some games have presets: the baccarat tail preset and the thor1 strategy preset leave the
// radar filter at its defaults.
TEST_F(BrowserSessionTest, RadarPresetsSetTheFilterForTheTwoAtgGamesOnly) {
  session().applyTailRoomFilter(strategy::JixStrategyGame::baccarat);
  session().applyStrategyRoomFilter(strategy::JixStrategyGame::thor1);
  const auto& radar = session().cloudRadar();
  // The six filter fields are read in a fixed order: game, period, sort, minimum return, maximum
  // return and minimum volume.
  const auto filter = [&] {
    return std::vector<std::string>{radar.game(),          radar.period(),        radar.sort(),
                                    radar.minimumReturn(), radar.maximumReturn(), radar.minimumVolume()};
  };
  // These are the radar's defaults, unchanged by the two presets above.
  EXPECT_EQ(filter(), (std::vector<std::string>{"egyptian-mythology", "rolling30", "fresh", "", "", ""}));

  session().applyStrategyRoomFilter(strategy::JixStrategyGame::seth1);
  // The seth1 strategy preset changes the sort to "high" and sets a minimum return of 96.89,
  // keeping the game and period.
  EXPECT_EQ(filter(), (std::vector<std::string>{"egyptian-mythology", "rolling30", "high", "96.89", "", ""}));
  session().applyTailRoomFilter(strategy::JixStrategyGame::seth2);
  // The seth2 tail preset replaces every field but minimum volume, with a return range of 80 to
  // 95.
  EXPECT_EQ(filter(), (std::vector<std::string>{"golden-seth", "today", "fresh", "80", "95", ""}));
}

// Triggers of the reader stop --------------------------------------------------------------------

TEST_F(BrowserSessionTest, ANewNavigationStopsReadersOnlyForTheActiveWebView) {
  // Opening the game window makes it the active view, so the portal is no longer active.
  const auto game = openGameWindow("https://game.example/");
  // Each disconnect of the companion ledger starts a new observation epoch.
  const auto epoch = session().companion().strategyObservationEpoch();
  // A navigation in the inactive portal leaves the companion epoch unchanged.
  session().didStartProvisionalNavigation(portal_);
  EXPECT_EQ(session().companion().strategyObservationEpoch(), epoch);

  // A message is set so the test can check that the stop clears it.
  session().setMessage("x");
  startObservingSeth(session());
  session().didStartProvisionalNavigation(game);
  // The new epoch is the larger of the old epoch plus one and the clock's milliseconds, so it
  // always rises: old 10 at time 5 gives 11, and old 10 at time 20 gives 20.
  EXPECT_EQ(session().companion().strategyObservationEpoch(), std::max(epoch + 1, clock_.nowMs()));
  // The strategy result reports that the game page was closed.
  EXPECT_EQ(session().strategies().result().headline, kGamePageClosed);
  EXPECT_FALSE(session().message());
}

// The end of a page's content process clears its load state, stops the readers and sets the
// lost-game message.
TEST_F(BrowserSessionTest, AnEndedContentProcessStopsReadersAndReportsTheLostPage) {
  const auto game = openGameWindow("https://game.example/");
  engine_.setViewState(game, {"https://game.example/", "", 0.5, true}, ViewStateField::loading);
  const auto epoch = session().companion().strategyObservationEpoch();
  session().webContentProcessDidTerminate(game);
  // Loading was true and progress 0.5 just before, so both are reset.
  EXPECT_FALSE(session().isLoading());
  EXPECT_DOUBLE_EQ(session().progress(), 0.0);
  EXPECT_EQ(session().message(), "遊戲連線已中斷，請先回大廳。");
  EXPECT_GT(session().companion().strategyObservationEpoch(), epoch) << "the companion ledger was disconnected";
}

// Clearing website data drops every view and every reader nonce; the success text appears only
// when a removal finishes without error.
TEST_F(BrowserSessionTest, ClearingWebsiteDataForgetsEveryPageAndAnnouncesOnlyACompletedRemoval) {
  makeReady();
  const auto game = openGameWindow("https://game.example/");
  const auto epoch = session().companion().strategyObservationEpoch();
  session().clearWebsiteData();
  EXPECT_FALSE(session().activeWebView());
  EXPECT_FALSE(session().hasGameWindow());
  EXPECT_TRUE(access().readerNonces().empty());
  // The clearing is expected to cause two HTML loads.
  EXPECT_EQ(engine_.callsOf(EngineCall::Kind::loadHtml).size(), 2U);
  // No message is shown while the removal is still running.
  EXPECT_FALSE(session().message());

  // No page is active and no nonce is known: nothing is taken any more.
  deliver(message(frame(game, 1, true, "https://game.example/"), {{"channel", "jix:mobile-readonly"}}));
  // A later message from the dropped game view finds no active page or nonce, so the companion
  // ledger stays disconnected and reports no game.
  EXPECT_GT(session().companion().strategyObservationEpoch(), epoch) << "the companion ledger was disconnected";
  EXPECT_FALSE(session().companion().game());

  // A removal that finishes with an error string leaves the message empty.
  ASSERT_TRUE(engine_.finishClearWebsiteData("removal failed"));
  EXPECT_FALSE(session().message());
  session().clearWebsiteData();
  ASSERT_TRUE(engine_.finishClearWebsiteData());
  // Only a removal that finishes without error sets the success text.
  EXPECT_EQ(session().message(), "已清除這個 App 的網站登入資料。");
}

// Only HTTPS addresses are loaded; an http address sets the warning text and makes no engine call.
TEST_F(BrowserSessionTest, AnUnusableAddressLoadsNothing) {
  session().setAddress("http://portal.example/");
  session().openAddress();
  EXPECT_EQ(session().message(), "請輸入有效的 HTTPS 網址。");
  EXPECT_TRUE(engine_.calls().empty());
}

}  // namespace
}  // namespace jix::test
