// The T9 table-switch and recovery drivers on a fake engine and virtual time: what is sent where,
// what every wait checks again when it ends, and that nothing whose outcome is unknown is resent.

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/browser_session.hpp"
#include "app/browser_session_fixture.hpp"
#include "baccarat/model/baccarat_radar.hpp"
#include "baccarat/store/jix_t9_legacy_qa_recovery_script.hpp"
#include "baccarat/store/jix_t9_legacy_qa_script.hpp"
#include "baccarat/store/jix_t9_legacy_qa_video_script.hpp"
#include "platform/log.hpp"
#include "workspace/jix_game_pane_model.hpp"

namespace jix::test {
namespace {

using baccarat::JixT9StageSwitch;
using platform::json::Value;
using platform::web::EngineCall;
using platform::web::ScriptResult;
using Phase = JixT9StageSwitch::Phase;

const std::string kLegacyHost = "t9-legacy.example";
constexpr std::uint64_t kTableFrame = 6;

// Each table-store answer the drivers ask for, set by the test.
class FakeT9Queries final : public T9TableQueries {
 public:
  [[nodiscard]] bool qaStageSwitchMode() const override { return mode; }
  [[nodiscard]] bool qaStageSwitchAvailable() const override { return available; }
  bool confirmRadarCandidate(const baccarat::BaccaratRadarCandidate& candidate) override {
    confirmed.push_back(candidate.tableID);
    return candidateHolds;
  }
  [[nodiscard]] std::optional<bool> tableNeedsReview(std::int64_t tableID) const override {
    return tableID == keptTable ? std::optional<bool>(needsReview) : std::nullopt;
  }
  [[nodiscard]] std::optional<std::int64_t> qaTableEventAt(std::int64_t tableID) const override {
    return tableID == keptTable ? eventAt : std::nullopt;
  }
  [[nodiscard]] std::int64_t lastMessageAt() const override { return lastMessage; }
  [[nodiscard]] std::optional<std::int64_t> lastMessageUptimeMs() const override { return lastMessageUptime; }

  bool mode = true;
  bool available = true;
  bool candidateHolds = true;
  std::vector<std::int64_t> confirmed;
  std::int64_t keptTable = 9;
  bool needsReview = false;
  std::optional<std::int64_t> eventAt;
  std::int64_t lastMessage = 0;
  std::optional<std::int64_t> lastMessageUptime;
};

// What the random runs answer the drivers' scripts with: each state the scripts know, and answers
// that are none.
const std::vector<std::pair<const char*, ScriptResult>>& t9PageAnswers() {
  static const std::vector<std::pair<const char*, ScriptResult>> answers{
      {"sent", ScriptResult::value(R"({"state":"sent"})")},
      {"blocked", ScriptResult::value(R"({"state":"blocked","reason":"chips"})")},
      {"started", ScriptResult::value(R"({"state":"started","reason":"reload"})")},
      {"touched", ScriptResult::value(R"({"state":"blocked","reason":"context","touched":true})")},
      {"uncertain", ScriptResult::value(R"({"state":"uncertain"})")},
      {"garbled", ScriptResult::value(R"({"state":)")},
      {"bare string", ScriptResult::value(R"("sent")")},
      {"threw", ScriptResult::failure("Error: lost")},
  };
  return answers;
}

// A T9 legacy table page in the game window, its reader connected on table 5.
class T9DriverTest : public BrowserSessionTest {
 public:
  // The case tables change the page through these.
  using BrowserSessionTest::access;
  using BrowserSessionTest::clock_;
  using BrowserSessionTest::engine_;
  using BrowserSessionTest::portal_;
  using BrowserSessionTest::profiles_;
  using BrowserSessionTest::session;

  void open(BrowserSessionFeatures features = {.t9Video = true, .t9Legacy = true}) {
    makeSession(features);
    makeReady();
    access().setT9Queries(queries_);
    access().setT9Probe([this](std::function<void(bool)> done) { probes_.push_back(std::move(done)); });
    game_ = openGameWindow(kT9Table);
    table_ = frame(game_, kTableFrame, false, kT9Table);
    heartbeat(5);
    ASSERT_TRUE(session().baccarat().connected());
    ASSERT_EQ(session().baccarat().qaSourceFrame(), "reader1");
    ASSERT_EQ(access().baccaratFrame(), table_);
    ASSERT_EQ(session().detectedGame(), "T9-Baccarat");
    queries_.lastMessage = session().baccarat().lastMessageAt();
    queries_.lastMessageUptime = session().baccarat().lastMessageUptimeMs();
    engine_.clearCalls();
  }

  // A heartbeat of the table frame's reader `frameID`, showing `table`.
  void heartbeat(std::optional<std::int64_t> table, const std::string& frameID = "reader1") {
    deliver(message(table_, baccaratEvents(game_, frameID).heartbeat(table)));
    EXPECT_EQ(session().baccarat().activeTableID(), table);
  }

  // A heartbeat of a reader whose game has said nothing for fifteen seconds: the store takes the
  // table it shows but counts it disconnected.
  void silentHeartbeat(std::optional<std::int64_t> table, const std::string& frameID = "reader1") {
    auto body = baccaratEvents(game_, frameID).heartbeat(table);
    body["lastMessageAt"] = clock_.nowMs() - 15'000;
    deliver(message(table_, body));
    EXPECT_EQ(session().baccarat().activeTableID(), table);
    EXPECT_FALSE(session().baccarat().connected());
  }

  // The reader comes back under a new reader session, on the same frame and table.
  void replaceReaderSession() {
    const auto before = session().baccarat().sessionID();
    session().baccarat().reset();
    heartbeat(5);
    EXPECT_NE(session().baccarat().sessionID(), before);
  }

  // The same, while the reader stays silent.
  void replaceReaderSessionSilently() {
    const auto before = session().baccarat().sessionID();
    session().baccarat().reset();
    silentHeartbeat(5);
    EXPECT_NE(session().baccarat().sessionID(), before);
  }

  // The reader and its session are gone; the store follows no source.
  void dropReader() {
    session().baccarat().prepareReaderRefresh();
    EXPECT_FALSE(session().baccarat().qaSourceFrame());
  }

  const JixT9StageSwitch& tableSwitch() { return session().baccarat().qaSwitch(); }
  // The clock's monotonic time, on which the drivers time their own intervals.
  std::int64_t uptimeMs() const { return clock_.uptimeNs() / 1'000'000; }
  baccarat::JixT9Moment now() const { return baccarat::JixT9Moment::now(clock_); }
  void changeSwitch(const std::function<void(JixT9StageSwitch&)>& change) {
    session().baccarat().updateQaSwitch(change);
  }

  static baccarat::BaccaratRadarCandidate candidate(std::int64_t table = 9) {
    return {table,       "123", "00000000-0000-4000-8000-000000000000", "road1", baccarat::BaccaratRoadFilter::all,
            std::nullopt};
  }

  std::vector<EngineCall> scriptCalls() const { return engine_.callsOf(EngineCall::Kind::callAsyncFunction); }

  // Answers the latest driver script call, which must still be pending.
  void answer(const ScriptResult& result) {
    const auto calls = scriptCalls();
    ASSERT_FALSE(calls.empty());
    ASSERT_TRUE(engine_.answer(calls.back().request, result));
  }

  // Starts a move to table 9 and lets the quarter second pass, so the command is out.
  void startAndSend() {
    ASSERT_TRUE(access().startT9StageQASwitch(candidate()));
    scheduler_.advanceMs(250);
    ASSERT_EQ(scriptCalls().size(), 1U);
  }

  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    for (const auto& record : log_.records()) {
      EXPECT_EQ(record.subsystem, "com.qorvat.jix.t9qa");
      EXPECT_EQ(record.level, platform::LogLevel::notice);
      lines.push_back(record.category + ": " + record.message);
    }
    return lines;
  }

  FakeT9Queries queries_;
  std::vector<std::function<void(bool)>> probes_;
  platform::web::WebViewId game_;
  platform::web::FrameInfo table_;
  platform::CapturingLogSink log_;
  platform::ScopedLogSink logGuard_{log_};
};

// Table switch -------------------------------------------------------------------------------------

TEST_F(T9DriverTest, AMoveSendsTheLegacyNavigatorToTheTableFrameAQuarterSecondAfterTheStart) {
  open();
  const std::int64_t approvedAt = clock_.nowMs();
  ASSERT_TRUE(access().startT9StageQASwitch(candidate()));
  EXPECT_EQ(tableSwitch().phase(), Phase::preparing);
  EXPECT_EQ(queries_.confirmed, (std::vector<std::int64_t>{9}));
  scheduler_.advanceMs(249);
  EXPECT_TRUE(scriptCalls().empty());
  scheduler_.advanceMs(1);
  const auto calls = scriptCalls();
  ASSERT_EQ(calls.size(), 1U);
  const auto& approval = *tableSwitch().approval();
  EXPECT_EQ(approval.current, 5);
  EXPECT_EQ(approval.target, 9);
  EXPECT_EQ(approval.round, "123");
  EXPECT_EQ(approval.approvedAt, approvedAt);
  EXPECT_EQ(approval.context, (baccarat::JixT9StageContext{kProfileKey, std::to_string(game_.value), nonceOf(game_),
                                                           session().baccarat().sessionID(), "reader1"}));
  EXPECT_EQ(calls[0].view, game_);
  EXPECT_EQ(calls[0].frame, kTableFrame);
  EXPECT_EQ(calls[0].world, platform::web::ContentWorld::page());
  EXPECT_EQ(calls[0].text, baccarat::JixT9LegacyQAScript::source(resources_, kLegacyHost) +
                               std::string(baccarat::JixT9LegacyQAScript::kCallLine));
  const Value command{{"requestID", approval.id}, {"nonce", nonceOf(game_)},        {"current", 5}, {"target", 9},
                      {"round", "123"},           {"expiresAt", approvedAt + 8'000}};
  EXPECT_EQ(Value::parse(calls[0].arguments), (Value{{"command", command}}));
  // The second confirmation is the send's own re-check.
  EXPECT_EQ(queries_.confirmed, (std::vector<std::int64_t>{9, 9}));
}

TEST_F(T9DriverTest, AMoveDoesNotStartWithoutEachOfItsPreconditions) {
  struct Case {
    const char* name;
    std::function<void(T9DriverTest&)> change;
    std::size_t confirmations;  // the candidate check is the only step that leaves a trace
  };
  const std::vector<Case> cases{
      {"switch not available", [](T9DriverTest& t) { t.queries_.available = false; }, 0},
      {"candidate no longer holds", [](T9DriverTest& t) { t.queries_.candidateHolds = false; }, 1},
      {"no table frame", [](T9DriverTest& t) { t.access().baccaratFrame().reset(); }, 1},
      {"no reader source", [](T9DriverTest& t) { t.dropReader(); }, 1},
      {"no nonce", [](T9DriverTest& t) { t.access().readerNonces().erase(t.game_); }, 1},
      {"frame of another host",
       [](T9DriverTest& t) {
         t.access().baccaratFrame() = frame(t.game_, kTableFrame, false, "https://other.example/table");
       },
       1},
      {"no game window", [](T9DriverTest& t) { t.access().setGameWindow(false); }, 1},
      {"profile changed", [](T9DriverTest& t) { t.profiles_.choose("another-profile"); }, 1},
      {"no active table", [](T9DriverTest& t) { t.heartbeat(std::nullopt); }, 1},
      {"candidate is the table shown", [](T9DriverTest& t) { t.heartbeat(9); }, 1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    queries_ = {};
    open();
    row.change(*this);
    EXPECT_FALSE(access().startT9StageQASwitch(candidate()));
    EXPECT_EQ(tableSwitch(), JixT9StageSwitch{});
    EXPECT_EQ(queries_.confirmed.size(), row.confirmations);
    EXPECT_FALSE(access().switchTimerPending());
    scheduler_.advanceMs(20'000);
    EXPECT_TRUE(scriptCalls().empty());
  }
}

TEST_F(T9DriverTest, AMoveNeedsTheLegacyFeature) {
  open({.t9Video = true, .t9Legacy = false});
  EXPECT_FALSE(access().startT9StageQASwitch(candidate()));
  EXPECT_EQ(tableSwitch().phase(), Phase::idle);
}

TEST_F(T9DriverTest, ASecondStartIsRefusedWhileTheFirstMoveRuns) {
  open();
  ASSERT_TRUE(access().startT9StageQASwitch(candidate()));
  const auto first = tableSwitch().approval()->id;
  EXPECT_FALSE(access().startT9StageQASwitch(candidate(11)));
  scheduler_.advanceMs(250);
  answer(ScriptResult::value(R"({"state":"sent"})"));
  EXPECT_EQ(tableSwitch().phase(), Phase::sent);
  EXPECT_FALSE(access().startT9StageQASwitch(candidate(11)));
  EXPECT_EQ(tableSwitch().approval()->id, first);
  EXPECT_EQ(scriptCalls().size(), 1U);
}

TEST_F(T9DriverTest, APageThatChangedBeforeTheSendGetsNoScriptAndTheMoveFails) {
  struct Case {
    const char* name;
    std::function<void(T9DriverTest&)> change;
    Phase expected;
  };
  const std::vector<Case> cases{
      {"nonce replaced", [](T9DriverTest& t) { t.access().readerNonces()[t.game_] = std::string(48, 'a'); },
       Phase::failed},
      {"reader session replaced", [](T9DriverTest& t) { t.replaceReaderSession(); }, Phase::failed},
      {"profile changed", [](T9DriverTest& t) { t.profiles_.choose("another-profile"); }, Phase::failed},
      // Showing another page stops its readers, which already gives the move up.
      {"another web view shown", [](T9DriverTest& t) { t.session().activate(t.portal_); }, Phase::uncertain},
      {"candidate no longer holds", [](T9DriverTest& t) { t.queries_.candidateHolds = false; }, Phase::failed},
      {"active table changed", [](T9DriverTest& t) { t.heartbeat(7); }, Phase::failed},
      {"web view closed", [](T9DriverTest& t) { t.engine_.destroyWebView(t.game_); }, Phase::unconfirmed},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    queries_ = {};
    open();
    ASSERT_TRUE(access().startT9StageQASwitch(candidate()));
    row.change(*this);
    scheduler_.advanceMs(250);
    EXPECT_TRUE(scriptCalls().empty());
    EXPECT_EQ(tableSwitch().phase(), row.expected);
    if (row.expected == Phase::failed) {
      EXPECT_EQ(tableSwitch().detail(), "遊戲狀態已變更或仍有操作，請重新確認。");
    }
  }
}

TEST_F(T9DriverTest, ATargetReadBackBeforeTheSendEndsTheRefusedMoveObserved) {
  open();
  ASSERT_TRUE(access().startT9StageQASwitch(candidate()));
  scheduler_.advanceMs(100);
  changeSwitch([&](JixT9StageSwitch& s) { s.observe(s.approval()->context, 9, clock_.nowMs(), now()); });
  heartbeat(9);
  scheduler_.advanceMs(150);
  EXPECT_TRUE(scriptCalls().empty());
  EXPECT_EQ(tableSwitch().phase(), Phase::observed);
}

TEST_F(T9DriverTest, TheSendDoesNothingOnceTheMoveIsNoLongerPreparing) {
  open();
  ASSERT_TRUE(access().startT9StageQASwitch(candidate()));
  changeSwitch([](JixT9StageSwitch& s) { s.invalidate(s.approval()->id); });
  scheduler_.advanceMs(250);
  EXPECT_TRUE(scriptCalls().empty());
  EXPECT_EQ(tableSwitch().phase(), Phase::uncertain);
}

TEST_F(T9DriverTest, ThePageAnswerSettlesTheMoveAndAnUnknownOutcomeIsNeverResent) {
  struct Case {
    const char* name;
    ScriptResult result;
    Phase expected;
    const char* detail;
  };
  const std::vector<Case> cases{
      {"sent", ScriptResult::value(R"({"state":"sent"})"), Phase::sent, "等待遊戲回報目前桌號。"},
      {"blocked", ScriptResult::value(R"({"state":"blocked","reason":"busy"})"), Phase::failed,
       "遊戲狀態已變更或仍有操作，請重新確認。"},
      {"uncertain", ScriptResult::value(R"({"state":"uncertain"})"), Phase::uncertain, "結果尚未確認，不會自動重送。"},
      {"bare string", ScriptResult::value(R"("sent")"), Phase::uncertain, "結果尚未確認，不會自動重送。"},
      {"state not a string", ScriptResult::value(R"({"state":1})"), Phase::uncertain, "結果尚未確認，不會自動重送。"},
      {"another word", ScriptResult::value(R"({"state":"Sent"})"), Phase::uncertain, "結果尚未確認，不會自動重送。"},
      {"script threw", ScriptResult::failure("TypeError: x is undefined"), Phase::uncertain,
       "結果尚未確認，不會自動重送。"},
      {"frame gone", ScriptResult::failure("frame-gone"), Phase::uncertain, "結果尚未確認，不會自動重送。"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    open();
    startAndSend();
    answer(row.result);
    EXPECT_EQ(tableSwitch().phase(), row.expected);
    EXPECT_EQ(tableSwitch().detail(), row.detail);
    scheduler_.advanceMs(30'000);
    EXPECT_EQ(scriptCalls().size(), 1U);
  }
}

TEST_F(T9DriverTest, AnAnswerFromAPageThatChangedInvalidatesTheMove) {
  struct Case {
    const char* name;
    std::function<void(T9DriverTest&)> change;
    const char* state;
    bool dispatchConfirmed;
  };
  const std::vector<Case> cases{
      {"nonce replaced", [](T9DriverTest& t) { t.access().readerNonces()[t.game_] = std::string(48, 'a'); }, "sent",
       false},
      {"profile changed", [](T9DriverTest& t) { t.profiles_.choose("another-profile"); }, "sent", false},
      {"another web view shown", [](T9DriverTest& t) { t.session().activate(t.portal_); }, "sent", false},
      {"reader session replaced, blocked", [](T9DriverTest& t) { t.replaceReaderSession(); }, "blocked", false},
      // The control was operated on this very page: a later read-back may still complete it.
      {"reader session replaced, sent", [](T9DriverTest& t) { t.replaceReaderSession(); }, "sent", true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    open();
    startAndSend();
    row.change(*this);
    answer(ScriptResult::value(std::string(R"({"state":")") + row.state + "\"}"));
    EXPECT_EQ(tableSwitch().phase(), Phase::uncertain);
    EXPECT_EQ(tableSwitch().dispatchConfirmed(), row.dispatchConfirmed);
  }
}

TEST_F(T9DriverTest, AnAnswerAfterTheWebViewClosedLeavesTheMoveUnconfirmed) {
  open();
  startAndSend();
  engine_.destroyWebView(game_);
  engine_.runPostedAnswers();
  EXPECT_EQ(tableSwitch().phase(), Phase::unconfirmed);
  EXPECT_FALSE(tableSwitch().dispatchConfirmed());
}

TEST_F(T9DriverTest, AnAnswerForAReplacedApprovalChangesNothing) {
  open();
  startAndSend();
  const auto first = tableSwitch().approval()->id;
  // The move ends and another one begins before the first page answers.
  changeSwitch([&](JixT9StageSwitch& s) { s.result(first, s.approval()->context, "blocked"); });
  ASSERT_TRUE(access().startT9StageQASwitch(candidate(11)));
  const auto before = tableSwitch();
  answer(ScriptResult::value(R"({"state":"sent"})"));
  EXPECT_EQ(tableSwitch(), before);
}

TEST_F(T9DriverTest, TheTimerGivesUpAMoveWithoutReadBackAtTwelveSeconds) {
  open();
  startAndSend();
  answer(ScriptResult::value(R"({"state":"sent"})"));
  scheduler_.advanceMs(11'999 - 250);
  EXPECT_EQ(tableSwitch().phase(), Phase::sent);
  EXPECT_TRUE(access().switchTimerPending());
  scheduler_.advanceMs(1);
  EXPECT_EQ(tableSwitch().phase(), Phase::uncertain);
  EXPECT_FALSE(access().switchTimerPending());
}

TEST_F(T9DriverTest, AWallClockCorrectedDuringAMoveNeitherKeepsItBusyNorEndsItEarly) {
  for (const std::int64_t step : {-2'000, -3'600'000, 3'600'000}) {
    SCOPED_TRACE(step);
    open();
    startAndSend();
    answer(ScriptResult::value(R"({"state":"sent"})"));
    clock_.setWallMs(clock_.nowMs() + step);
    scheduler_.advanceMs(11'999 - 250);
    EXPECT_EQ(tableSwitch().phase(), Phase::sent);
    scheduler_.advanceMs(1);
    EXPECT_EQ(tableSwitch().phase(), Phase::uncertain);
    EXPECT_EQ(tableSwitch().detail(), "尚未讀回桌號，不會自動重送。");
    EXPECT_FALSE(access().switchTimerPending());
    EXPECT_FALSE(tableSwitch().busy()) << "the game view takes input again";
  }
}

TEST_F(T9DriverTest, TheTimerEndsWhenTheMoveSettles) {
  open();
  startAndSend();
  answer(ScriptResult::value(R"({"state":"blocked"})"));
  scheduler_.advanceMs(1'000 - 250);
  EXPECT_FALSE(access().switchTimerPending());
}

TEST_F(T9DriverTest, TheTimerInvalidatesTheMoveWhenThePageChanges) {
  struct Case {
    const char* name;
    std::function<void(T9DriverTest&)> change;
    Phase expected = Phase::uncertain;
  };
  const std::vector<Case> cases{
      {"web view closed", [](T9DriverTest& t) { t.engine_.destroyWebView(t.game_); }, Phase::unconfirmed},
      {"nonce replaced", [](T9DriverTest& t) { t.access().readerNonces()[t.game_] = std::string(48, 'a'); }},
      {"reader session replaced", [](T9DriverTest& t) { t.replaceReaderSession(); }},
      {"game window gone", [](T9DriverTest& t) { t.access().setGameWindow(false); }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    open();
    startAndSend();
    answer(ScriptResult::value(R"({"state":"sent"})"));
    row.change(*this);
    scheduler_.advanceMs(1'000 - 250);
    EXPECT_EQ(tableSwitch().phase(), row.expected);
    EXPECT_FALSE(access().switchTimerPending());
  }
}

TEST_F(T9DriverTest, AMoveWhoseWebViewIsGoneEndsUnconfirmedAndANewApprovedMoveMayBegin) {
  enum class Noticed { atOnce, byTheDockTick, byTheNextStart };
  struct Case {
    const char* name;
    bool timedOutFirst;  // the move already rests uncertain when the page goes
    std::function<void(T9DriverTest&)> close;
    Noticed noticed;
  };
  const std::vector<Case> cases{
      {"back to the lobby during the move", false, [](T9DriverTest& t) { t.session().returnToPortal(); },
       Noticed::atOnce},
      {"back to the lobby after it", true, [](T9DriverTest& t) { t.session().returnToPortal(); }, Noticed::atOnce},
      {"website data cleared during the move", false, [](T9DriverTest& t) { t.session().clearWebsiteData(); },
       Noticed::atOnce},
      {"website data cleared after it", true, [](T9DriverTest& t) { t.session().clearWebsiteData(); }, Noticed::atOnce},
      {"web view torn down, then the dock ticks", true, [](T9DriverTest& t) { t.engine_.destroyWebView(t.game_); },
       Noticed::byTheDockTick},
      {"web view torn down, then a new move", true, [](T9DriverTest& t) { t.engine_.destroyWebView(t.game_); },
       Noticed::byTheNextStart},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    open();
    startAndSend();
    answer(ScriptResult::value(R"({"state":"sent"})"));
    if (row.timedOutFirst) {
      scheduler_.advanceMs(12'000);
      ASSERT_EQ(tableSwitch().phase(), Phase::uncertain);
    }
    const auto first = tableSwitch().approval()->id;
    row.close(*this);
    if (row.noticed == Noticed::byTheDockTick) session().recoverT9QA(false);
    if (row.noticed != Noticed::byTheNextStart) {
      EXPECT_EQ(tableSwitch().phase(), Phase::unconfirmed);
      EXPECT_EQ(tableSwitch().detail(), "遊戲頁已關閉，切桌結果未確認，請先查看遊戲桌號。");
      EXPECT_TRUE(tableSwitch().statusVisible(false, std::nullopt)) << "the player is told to check the table";
      EXPECT_FALSE(tableSwitch().busy());
    }

    // The player opens the game again and approves another move.
    engine_.clearCalls();
    game_ = openGameWindow(kT9Table);
    table_ = frame(game_, kTableFrame, false, kT9Table);
    heartbeat(5);
    ASSERT_TRUE(access().startT9StageQASwitch(candidate()));
    EXPECT_NE(tableSwitch().approval()->id, first);
    EXPECT_TRUE(tableSwitch().consumed().contains(first));
    scheduler_.advanceMs(250);
    ASSERT_EQ(scriptCalls().size(), 1U);
    EXPECT_EQ(scriptCalls()[0].view, game_);
  }
}

TEST_F(T9DriverTest, TheUserConfirmsAReadBackOnlyOnAConnectedTableThatNeedsNoReview) {
  struct Case {
    const char* name;
    std::function<void(T9DriverTest&)> change;
    bool completes;
  };
  const std::vector<Case> cases{
      {"confirmed", [](T9DriverTest&) {}, true},
      {"needs review", [](T9DriverTest& t) { t.queries_.needsReview = true; }, false},
      {"disconnected", [](T9DriverTest& t) { t.silentHeartbeat(9); }, false},
      {"not in switch mode", [](T9DriverTest& t) { t.queries_.mode = false; }, false},
      {"another game", [](T9DriverTest& t) { t.access().setDetectedGame("DG-Baccarat"); }, false},
      {"no event time", [](T9DriverTest& t) { t.queries_.eventAt.reset(); }, false},
      {"table not kept", [](T9DriverTest& t) { t.queries_.keptTable = 12; }, false},
      {"no table frame", [](T9DriverTest& t) { t.access().baccaratFrame().reset(); }, false},
      {"another web view", [](T9DriverTest& t) { t.session().activate(t.portal_); }, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    queries_ = {};
    open();
    startAndSend();
    answer(ScriptResult::failure("Error: lost"));
    ASSERT_EQ(tableSwitch().phase(), Phase::uncertain);
    clock_.advanceMs(500);
    heartbeat(9);
    queries_.eventAt = clock_.nowMs();
    row.change(*this);
    EXPECT_EQ(access().acknowledgeT9StageObserved(), row.completes);
    EXPECT_EQ(tableSwitch().phase(), row.completes ? Phase::completed : Phase::uncertain);
  }
}

TEST_F(T9DriverTest, TheCallbacksOfAGoneSessionAreDropped) {
  open();
  ASSERT_TRUE(access().startT9StageQASwitch(candidate()));
  session_.reset();
  access_.reset();
  scheduler_.advanceMs(20'000);
  EXPECT_TRUE(scriptCalls().empty());
}

TEST_F(T9DriverTest, AnAnswerArrivingAfterTheSessionWentIsDropped) {
  open();
  startAndSend();
  const auto request = scriptCalls().back().request;
  session_.reset();
  access_.reset();
  EXPECT_TRUE(engine_.answer(request, ScriptResult::value(R"({"state":"sent"})")));
}

// Whatever the wall clock and the page do during moves and recoveries, once every timer has run
// out the game view takes input again: no move is left busy. A fixed seed keeps any failure
// reproducible; the steps of a failing run are printed.
TEST_F(T9DriverTest, NoRunOfClockStepsAndPageAnswersLeavesTheGameViewWithoutInput) {
  std::mt19937 random(0x79c0ffee);
  const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  const std::int64_t wallSteps[] = {-3'600'000, -100'000, -12'000, -2'000, -500, 500, 2'000, 100'000, 3'600'000};
  const auto& answers = t9PageAnswers();
  for (int run = 0; run < 200; ++run) {
    open();
    probes_.clear();
    std::string steps;
    bool pageGone = false;
    for (int step = 0; step < 16; ++step) {
      const std::size_t action = pick(20);
      if (action < 3) {
        if (pageGone) continue;
        const bool began = access().startT9StageQASwitch(candidate(pick(2) == 0 ? 9 : 11));
        steps += began ? " start" : " start-refused";
      } else if (action < 6) {
        const std::int64_t by = wallSteps[pick(std::size(wallSteps))];
        clock_.setWallMs(clock_.nowMs() + by);
        steps += " wall" + std::to_string(by);
      } else if (action < 9) {
        const auto by = static_cast<std::int64_t>(pick(4'000));
        scheduler_.advanceMs(by);
        steps += " wait" + std::to_string(by);
      } else if (action < 12) {
        const auto pending = engine_.pendingScriptRequests();
        if (pending.empty()) continue;
        const auto& [name, result] = answers[pick(answers.size())];
        engine_.answer(pending.front(), result);
        steps += std::string(" answer-") + name;
      } else if (action < 15) {
        if (pageGone) continue;
        const std::int64_t table = pick(3) == 0 ? 5 : pick(2) == 0 ? 9 : 11;
        deliver(message(table_, baccaratEvents(game_).heartbeat(table)));
        steps += " table" + std::to_string(table);
      } else if (action < 18) {
        session().recoverT9QA(pick(4) != 0);
        steps += " tick";
        if (!probes_.empty() && pick(2) == 0) {
          auto probe = std::move(probes_.front());
          probes_.erase(probes_.begin());
          probe(pick(3) != 0);
          steps += " probed";
        }
      } else if (!pageGone) {
        const std::size_t how = pick(4);
        if (how == 0) session().returnToPortal();
        if (how == 1) session().clearWebsiteData();
        if (how == 2) engine_.destroyWebView(game_);
        if (how == 3) session().baccarat().prepareReaderRefresh();
        pageGone = how != 3;
        steps += " close" + std::to_string(how);
      }
      engine_.runPostedAnswers();
    }
    scheduler_.advanceMs(120'000);
    EXPECT_TRUE(JixGamePaneModel(session()).state(true).webInteractive) << "run " << run << ":" << steps;
    EXPECT_FALSE(tableSwitch().busy()) << "run " << run << ":" << steps;
    EXPECT_FALSE(access().switchTimerPending()) << "run " << run << ":" << steps;
  }
}

// Recovery ----------------------------------------------------------------------------------------

class T9RecoveryTest : public T9DriverTest {
 protected:
  // A healthy tick records the page; then the reader falls silent.
  void recordHealthyThenDisconnect() {
    EXPECT_FALSE(session().recoverT9QA(true));
    ASSERT_TRUE(access().recoveryPolicy().snapshot());
    // Six seconds of silence from here on disconnect the reader; every tick comes later.
  }

  // Lets time run on to `silenceMs` after the recorded message, then ticks.
  bool tickAtSilence(std::int64_t silenceMs) {
    const std::int64_t ahead = queries_.lastMessage + silenceMs - clock_.nowMs();
    EXPECT_GE(ahead, 0);
    clock_.advanceMs(ahead);
    return session().recoverT9QA(true);
  }

  // Begins an attempt, lets the probe answer `reachable`.
  void beginAttempt(std::int64_t silenceMs = 12'000, bool reachable = true) {
    recordHealthyThenDisconnect();
    ASSERT_TRUE(tickAtSilence(silenceMs));
    ASSERT_EQ(probes_.size(), 1U);
    probes_.front()(reachable);
  }

  std::string recoveryScript() const {
    return baccarat::JixT9LegacyQARecoveryScript::source(resources_, kLegacyHost) +
           std::string(baccarat::JixT9LegacyQARecoveryScript::kCallLine);
  }
};

TEST_F(T9RecoveryTest, AnInactiveTickOnlyMaintainsTheVideoRequestAndKeepsTheSnapshot) {
  open();
  EXPECT_FALSE(session().recoverT9QA(true));
  const auto snapshot = access().recoveryPolicy().snapshot();
  ASSERT_TRUE(snapshot);
  access().videoRecoveryPolicy().schedule(snapshot->context, 5, uptimeMs(),
                                          baccarat::JixT9QAVideoRecoveryPolicy::Cause::reconnect);
  access().setDetectedGame("DG-Baccarat");
  clock_.advanceMs(20'000);
  ASSERT_FALSE(session().baccarat().connected());
  EXPECT_FALSE(session().recoverT9QA(false));
  EXPECT_EQ(access().recoveryPolicy().snapshot(), snapshot);
  EXPECT_FALSE(access().videoRecoveryPolicy().pending());
  EXPECT_TRUE(probes_.empty());
}

TEST_F(T9RecoveryTest, ATickWithoutAT9TablePageToWatchResetsThePolicy) {
  struct Case {
    const char* name;
    std::function<void(T9DriverTest&)> change;
  };
  const std::vector<Case> cases{
      {"another game", [](T9DriverTest& t) { t.access().setDetectedGame("DG-Baccarat"); }},
      {"no table frame", [](T9DriverTest& t) { t.access().baccaratFrame().reset(); }},
      {"no reader source", [](T9DriverTest& t) { t.dropReader(); }},
      {"no nonce", [](T9DriverTest& t) { t.access().readerNonces().erase(t.game_); }},
      {"profile changed", [](T9DriverTest& t) { t.profiles_.choose("another-profile"); }},
      {"no game window", [](T9DriverTest& t) { t.access().setGameWindow(false); }},
      {"no active table", [](T9DriverTest& t) { t.silentHeartbeat(std::nullopt); }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    open();
    EXPECT_FALSE(session().recoverT9QA(true));
    ASSERT_TRUE(access().recoveryPolicy().snapshot());
    row.change(*this);
    clock_.advanceMs(40'000);
    ASSERT_FALSE(session().baccarat().connected());
    EXPECT_FALSE(session().recoverT9QA(true));
    EXPECT_EQ(access().recoveryPolicy(), baccarat::JixT9QARecoveryPolicy{});
    EXPECT_TRUE(probes_.empty());
  }
}

TEST_F(T9RecoveryTest, RecoveryNeedsTheLegacyFeature) {
  open({.t9Video = true, .t9Legacy = false});
  EXPECT_FALSE(session().recoverT9QA(true));
  EXPECT_FALSE(access().recoveryPolicy().snapshot());
}

TEST_F(T9RecoveryTest, SilenceOfTwelveSecondsBeginsAReconnectAndTheProbedPageGetsTheScript) {
  open();
  recordHealthyThenDisconnect();
  EXPECT_TRUE(tickAtSilence(11'999));
  EXPECT_TRUE(probes_.empty());
  EXPECT_TRUE(logLines().empty());
  EXPECT_TRUE(tickAtSilence(12'000));
  ASSERT_EQ(probes_.size(), 1U);
  EXPECT_EQ(logLines(), (std::vector<std::string>{"recovery: attempt reconnect"}));
  // Within the spacing, ticks own the page but begin nothing.
  EXPECT_TRUE(tickAtSilence(13'000));
  EXPECT_EQ(probes_.size(), 1U);

  clock_.advanceMs(3'000);  // the probe took its time
  probes_.front()(true);
  const auto calls = scriptCalls();
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_EQ(calls[0].view, game_);
  EXPECT_EQ(calls[0].frame, kTableFrame);
  EXPECT_EQ(calls[0].world, platform::web::ContentWorld::page());
  EXPECT_EQ(calls[0].text, recoveryScript());
  const Value expected{{"nonce", nonceOf(game_)},
                       {"current", 5},
                       {"allowReload", false},
                       {"expiresAt", queries_.lastMessage + 12'000 + 10'000},
                       {"observedAt", queries_.lastMessage},
                       {"desktopFix", true}};
  EXPECT_EQ(Value::parse(calls[0].arguments), expected);
}

TEST_F(T9RecoveryTest, AWallClockCorrectedDuringTheOutageDoesNotMoveTheAttempt) {
  for (const std::int64_t step : {-2'000, 2'000}) {
    SCOPED_TRACE(step);
    open();
    probes_.clear();
    recordHealthyThenDisconnect();
    clock_.setWallMs(clock_.nowMs() + step);
    clock_.advanceMs(11'999);
    ASSERT_FALSE(session().baccarat().connected());
    EXPECT_TRUE(session().recoverT9QA(true));
    EXPECT_TRUE(probes_.empty());
    clock_.advanceMs(1);
    EXPECT_TRUE(session().recoverT9QA(true));
    ASSERT_EQ(probes_.size(), 1U);
    probes_.front()(true);
    ASSERT_EQ(scriptCalls().size(), 1U);
    // What the page is told stays in its own clock's terms.
    const auto arguments = Value::parse(scriptCalls()[0].arguments);
    EXPECT_EQ(arguments["expiresAt"], clock_.nowMs() + 10'000);
    EXPECT_EQ(arguments["observedAt"], queries_.lastMessage);
  }
}

TEST_F(T9RecoveryTest, SilenceOfThirtySecondsAllowsAReload) {
  open();
  recordHealthyThenDisconnect();
  EXPECT_TRUE(tickAtSilence(30'000));
  EXPECT_EQ(logLines(), (std::vector<std::string>{"recovery: attempt reload"}));
  probes_.front()(true);
  ASSERT_EQ(scriptCalls().size(), 1U);
  EXPECT_EQ(Value::parse(scriptCalls()[0].arguments)["allowReload"], true);
}

TEST_F(T9RecoveryTest, AFailedProbeAbandonsTheAttemptAndTheNextFollowsAfterTheSpacing) {
  open();
  beginAttempt(12'000, false);
  EXPECT_TRUE(scriptCalls().empty());
  EXPECT_EQ(logLines(), (std::vector<std::string>{"recovery: attempt reconnect", "recovery: blocked network"}));
  EXPECT_FALSE(access().recoveryPolicy().inFlight());
  EXPECT_TRUE(tickAtSilence(12'000 + 4'999));
  EXPECT_EQ(probes_.size(), 1U);
  EXPECT_TRUE(tickAtSilence(12'000 + 5'000));
  EXPECT_EQ(probes_.size(), 2U);
}

TEST_F(T9RecoveryTest, APageThatChangedDuringTheProbeGetsNoScript) {
  struct Case {
    const char* name;
    std::function<void(T9DriverTest&)> change;
  };
  const std::vector<Case> cases{
      {"nonce replaced", [](T9DriverTest& t) { t.access().readerNonces()[t.game_] = std::string(48, 'a'); }},
      {"reader source replaced", [](T9DriverTest& t) { t.silentHeartbeat(5, "reader2"); }},
      {"reader session replaced", [](T9DriverTest& t) { t.replaceReaderSessionSilently(); }},
      {"another web view shown", [](T9DriverTest& t) { t.session().activate(t.portal_); }},
      {"web view closed", [](T9DriverTest& t) { t.engine_.destroyWebView(t.game_); }},
      {"reader connected again", [](T9DriverTest& t) { t.heartbeat(5); }},
      {"table changed", [](T9DriverTest& t) { t.silentHeartbeat(7); }},
      {"dock no longer active", [](T9DriverTest& t) { t.session().recoverT9QA(false); }},
      {"attempt too old", [](T9DriverTest& t) { t.clock_.advanceMs(10'000); }},
      {"table switch began",
       [](T9DriverTest& t) {
         baccarat::JixT9StageApproval approval{"0f0e0d0c-0b0a-4908-8706-050403020100",
                                               5,
                                               9,
                                               "1",
                                               t.clock_.nowMs(),
                                               t.access().recoveryPolicy().inFlight()->snapshot.context};
         bool begun = false;
         t.changeSwitch([&](JixT9StageSwitch& s) { begun = s.begin(approval, t.now()); });
         ASSERT_TRUE(begun);
       }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    open();
    log_.clear();
    recordHealthyThenDisconnect();
    ASSERT_TRUE(tickAtSilence(12'000));
    row.change(*this);
    probes_.front()(true);
    EXPECT_TRUE(scriptCalls().empty());
    EXPECT_EQ(logLines(), (std::vector<std::string>{"recovery: attempt reconnect", "recovery: blocked context"}));
    EXPECT_FALSE(access().recoveryPolicy().inFlight());
    probes_.clear();
  }
}

TEST_F(T9RecoveryTest, ARefusalForAStateThatLastsBacksOffUntilTheReaderReportsAChange) {
  open();
  recordHealthyThenDisconnect();
  // A tick every second for a minute from the first attempt; the page refuses every attempt
  // because chips lie on the table.
  std::vector<std::int64_t> attemptsAt;
  for (std::int64_t silence = 12'000; silence < 72'000; silence += 1'000) {
    EXPECT_TRUE(tickAtSilence(silence));
    if (probes_.size() > attemptsAt.size()) {
      attemptsAt.push_back(silence);
      probes_.back()(true);
      answer(ScriptResult::value(R"({"state":"blocked","reason":"chips"})"));
    }
  }
  EXPECT_EQ(attemptsAt, (std::vector<std::int64_t>{12'000, 22'000, 42'000}));
  EXPECT_EQ(scriptCalls().size(), 3U);

  // The reader reports a new event of the table shown: the chips may be gone, so the next tick
  // tries again.
  queries_.keptTable = 5;
  queries_.eventAt = clock_.nowMs();
  EXPECT_TRUE(tickAtSilence(73'000));
  EXPECT_EQ(probes_.size(), 4U);
}

TEST_F(T9RecoveryTest, AReloadTheDriverStartedKeepsItsPauseAndItsVideoRestart) {
  struct Case {
    const char* name;
    bool readerLeftFirst;  // the reload took the table frame away for a tick
  };
  for (const auto& row : {Case{"reader replaced in place", false}, Case{"reader left first", true}}) {
    SCOPED_TRACE(row.name);
    open();
    beginAttempt(30'000);
    answer(ScriptResult::value(R"({"state":"started","reason":"reload"})"));
    const std::int64_t answeredAt = clock_.nowMs();
    ASSERT_TRUE(access().videoRecoveryPolicy().pending());
    engine_.clearCalls();

    // The reloaded page's reader reports from a new frame a second later.
    clock_.advanceMs(1'000);
    if (row.readerLeftFirst) {
      const auto frame = access().baccaratFrame();
      access().baccaratFrame().reset();
      EXPECT_FALSE(session().recoverT9QA(true));
      access().baccaratFrame() = frame;
    }
    heartbeat(5, "reader2");
    queries_.lastMessage = session().baccarat().lastMessageAt();
    queries_.lastMessageUptime = session().baccarat().lastMessageUptimeMs();
    EXPECT_FALSE(session().recoverT9QA(true));
    EXPECT_EQ(access().recoveryPolicy().snapshot()->context.frame, "reader2");
    // The video restart follows the page to its new reader.
    const auto calls = scriptCalls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].text, baccarat::JixT9LegacyQAVideoScript::source(resources_, kLegacyHost) +
                                 std::string(baccarat::JixT9LegacyQAVideoScript::kCallLine));
    answer(ScriptResult::value(R"({"state":"started","reason":"video-advancing"})"));

    // The reloaded page falls silent at once: the next attempt still waits thirty seconds from the
    // answer that started the reload.
    const std::int64_t resumeSilence = answeredAt + 30'000 - queries_.lastMessage;
    EXPECT_TRUE(tickAtSilence(12'000));
    EXPECT_TRUE(tickAtSilence(resumeSilence - 1));
    EXPECT_EQ(probes_.size(), 1U);
    EXPECT_TRUE(tickAtSilence(resumeSilence));
    EXPECT_EQ(probes_.size(), 2U);
    probes_.clear();
  }
}

TEST_F(T9RecoveryTest, AVideoRestartAfterAReconnectStaysWithItsOwnReader) {
  open();
  beginAttempt();
  answer(ScriptResult::value(R"({"state":"started","reason":"reconnect"})"));
  engine_.clearCalls();
  clock_.advanceMs(1'000);
  heartbeat(5, "reader2");
  queries_.lastMessage = session().baccarat().lastMessageAt();
  queries_.lastMessageUptime = session().baccarat().lastMessageUptimeMs();
  EXPECT_FALSE(session().recoverT9QA(true));
  EXPECT_TRUE(scriptCalls().empty());
}

TEST_F(T9RecoveryTest, NoSnapshotNoAttemptAndNoVideoWhileATableSwitchIsUnsettled) {
  open();
  startAndSend();
  for (const auto phase : {Phase::preparing, Phase::sent, Phase::uncertain}) {
    SCOPED_TRACE(static_cast<int>(phase));
    if (phase == Phase::sent) answer(ScriptResult::value(R"({"state":"sent"})"));
    if (phase == Phase::uncertain) changeSwitch([](JixT9StageSwitch& s) { s.invalidate(s.approval()->id); });
    ASSERT_EQ(tableSwitch().phase(), phase);
    EXPECT_FALSE(session().recoverT9QA(true));
    EXPECT_FALSE(access().recoveryPolicy().snapshot());
  }
}

TEST_F(T9RecoveryTest, TheAnswerIsLoggedAndAStartedOneAsksForOneVideoRestart) {
  open();
  beginAttempt();
  answer(ScriptResult::value(R"({"state":"started","reason":"reconnect","trace":{"platform":"desktop"}})"));
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{"recovery: attempt reconnect", "recovery: result started reconnect"}));
  const auto& pending = access().videoRecoveryPolicy().pending();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->current, 5);
  EXPECT_EQ(pending->context.nonce, nonceOf(game_));
  // The attempt counts as started: the next one waits more than 29,999 ms.
  EXPECT_EQ(access().recoveryPolicy().lastAttemptAt(), uptimeMs() + 25'000);
}

TEST_F(T9RecoveryTest, UnusableAnswersCountAsUncertainAndReasonsOutsideTheAlphabetAsNone) {
  struct Case {
    const char* name;
    ScriptResult result;
    const char* line;
  };
  const std::vector<Case> cases{
      {"script threw", ScriptResult::failure("TypeError: no"), "recovery: result uncertain none"},
      {"bare string", ScriptResult::value(R"("started")"), "recovery: result uncertain none"},
      {"unknown state", ScriptResult::value(R"({"state":"sent","reason":"reload"})"),
       "recovery: result uncertain reload"},
      {"reason with digits", ScriptResult::value(R"({"state":"blocked","reason":"tables2"})"),
       "recovery: result blocked none"},
      {"reason too long", ScriptResult::value(R"({"state":"blocked","reason":"abcdefghijklmnopqrstuvwxy"})"),
       "recovery: result blocked none"},
      {"reason of 24 letters", ScriptResult::value(R"({"state":"blocked","reason":"abcdefghijklmnopqrstuvwx"})"),
       "recovery: result blocked abcdefghijklmnopqrstuvwx"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    open();
    log_.clear();
    beginAttempt();
    answer(row.result);
    EXPECT_EQ(logLines(), (std::vector<std::string>{"recovery: attempt reconnect", row.line}));
    EXPECT_FALSE(access().videoRecoveryPolicy().pending());
    probes_.clear();
  }
}

TEST_F(T9RecoveryTest, ARefusalThatNeedsTheReaderRenewedHandsThePageBackOnlyWhenTimely) {
  struct Case {
    const char* name;
    const char* answer;
    std::int64_t delayMs;
    bool handsOver;
  };
  const std::vector<Case> cases{
      {"version, timely", R"({"state":"blocked","reason":"version"})", 9'999, true},
      {"version, late", R"({"state":"blocked","reason":"version"})", 10'000, false},
      {"throttled", R"({"state":"blocked","reason":"throttled"})", 100, false},
      {"uncertain with a renewal word", R"({"state":"uncertain","reason":"handler"})", 100, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    open();
    beginAttempt();
    clock_.advanceMs(row.delayMs);
    answer(ScriptResult::value(row.answer));
    EXPECT_EQ(!access().recoveryPolicy().snapshot(), row.handsOver);
    probes_.clear();
  }
}

TEST_F(T9RecoveryTest, ALateOrForeignStartedAnswerSchedulesNoVideo) {
  struct Case {
    const char* name;
    std::function<void(T9DriverTest&)> change;
  };
  const std::vector<Case> cases{
      {"late", [](T9DriverTest& t) { t.clock_.advanceMs(10'000); }},
      {"nonce replaced", [](T9DriverTest& t) { t.access().readerNonces()[t.game_] = std::string(48, 'a'); }},
      {"another web view shown", [](T9DriverTest& t) { t.session().activate(t.portal_); }},
      {"dock no longer active", [](T9DriverTest& t) { t.session().recoverT9QA(false); }},
      {"profile changed", [](T9DriverTest& t) { t.profiles_.choose("another-profile"); }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    open();
    beginAttempt();
    row.change(*this);
    answer(ScriptResult::value(R"({"state":"started","reason":"reconnect"})"));
    EXPECT_FALSE(access().videoRecoveryPolicy().pending());
    probes_.clear();
  }
}

TEST_F(T9RecoveryTest, WithoutTheVideoFeatureAStartedAnswerSchedulesNoVideo) {
  open({.t9Video = false, .t9Legacy = true});
  beginAttempt();
  answer(ScriptResult::value(R"({"state":"started","reason":"reconnect"})"));
  EXPECT_FALSE(access().videoRecoveryPolicy().pending());
}

TEST_F(T9RecoveryTest, AnAttemptWhoseAnswerNeverComesExpiresAfterTenSeconds) {
  open();
  beginAttempt();
  ASSERT_TRUE(access().recoveryPolicy().inFlight());
  EXPECT_TRUE(tickAtSilence(12'000 + 9'999));
  EXPECT_TRUE(access().recoveryPolicy().inFlight());
  EXPECT_TRUE(tickAtSilence(12'000 + 10'000));
  EXPECT_FALSE(access().recoveryPolicy().inFlight());
  const std::int64_t pausedUntil = uptimeMs() + 25'000;
  EXPECT_EQ(access().recoveryPolicy().lastAttemptAt(), pausedUntil);
  // Its late answer is still logged but changes the spacing no more.
  answer(ScriptResult::value(R"({"state":"started","reason":"reconnect"})"));
  EXPECT_EQ(access().recoveryPolicy().lastAttemptAt(), pausedUntil);
  EXPECT_FALSE(access().videoRecoveryPolicy().pending());
  EXPECT_EQ(logLines().back(), "recovery: result started reconnect");
}

TEST_F(T9RecoveryTest, TheVideoRestartRunsOnceTheReaderIsBackAndEndsOnAnAnswerOtherThanBlocked) {
  open();
  beginAttempt();
  answer(ScriptResult::value(R"({"state":"started","reason":"reconnect"})"));
  engine_.clearCalls();
  log_.clear();
  heartbeat(5);
  queries_.lastMessage = session().baccarat().lastMessageAt();
  queries_.lastMessageUptime = session().baccarat().lastMessageUptimeMs();
  const std::int64_t callAt = clock_.nowMs();
  EXPECT_FALSE(session().recoverT9QA(true));
  auto calls = scriptCalls();
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_EQ(calls[0].frame, kTableFrame);
  EXPECT_EQ(calls[0].text, baccarat::JixT9LegacyQAVideoScript::source(resources_, kLegacyHost) +
                               std::string(baccarat::JixT9LegacyQAVideoScript::kCallLine));
  EXPECT_EQ(Value::parse(calls[0].arguments),
            (Value{{"nonce", nonceOf(game_)}, {"current", 5}, {"expiresAt", callAt + 5'000}}));

  answer(ScriptResult::value(R"({"state":"blocked","reason":"video-unavailable"})"));
  EXPECT_TRUE(access().videoRecoveryPolicy().pending());
  clock_.advanceMs(4'999);
  session().recoverT9QA(true);
  EXPECT_EQ(scriptCalls().size(), 1U);
  clock_.advanceMs(1);
  session().recoverT9QA(true);
  ASSERT_EQ(scriptCalls().size(), 2U);
  answer(ScriptResult::value(R"({"state":"already","reason":"already-open"})"));
  EXPECT_FALSE(access().videoRecoveryPolicy().pending());
  EXPECT_EQ(logLines(), (std::vector<std::string>{"video: result blocked video-unavailable",
                                                  "video: result already already-open"}));
  clock_.advanceMs(10'000);
  session().recoverT9QA(true);
  EXPECT_EQ(scriptCalls().size(), 2U);
}

TEST_F(T9RecoveryTest, AVideoRefusalGivenAfterThePlayerWasTouchedEndsTheRequest) {
  struct Case {
    const char* answer;
    const char* line;
    std::size_t calls;  // in the request's minute, with a tick every second
  };
  const Case cases[] = {
      {R"({"state":"blocked","reason":"video-unverified","touched":true})", "video: result blocked video-unverified",
       1},
      {R"({"state":"blocked","reason":"context","touched":true})", "video: result blocked context", 1},
      // Refused before the touch: asked again after the spacing, as long as the request lives.
      {R"({"state":"blocked","reason":"context"})", "video: result blocked context", 12},
      {R"({"state":"blocked","reason":"context","touched":"yes"})", "video: result blocked context", 12},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.answer);
    open();
    beginAttempt();
    answer(ScriptResult::value(R"({"state":"started","reason":"reconnect"})"));
    engine_.clearCalls();
    log_.clear();
    for (int second = 0; second < 60; ++second) {
      heartbeat(5);
      queries_.lastMessage = session().baccarat().lastMessageAt();
      queries_.lastMessageUptime = session().baccarat().lastMessageUptimeMs();
      session().recoverT9QA(true);
      if (const auto calls = scriptCalls(); !calls.empty()) {
        engine_.answer(calls.back().request, ScriptResult::value(row.answer));
      }
      clock_.advanceMs(1'000);
    }
    EXPECT_EQ(scriptCalls().size(), row.calls);
    EXPECT_EQ(logLines().front(), row.line);
    probes_.clear();
  }
}

TEST_F(T9RecoveryTest, AnUnusableVideoAnswerIsUncertainAndEndsTheRequest) {
  open();
  beginAttempt();
  answer(ScriptResult::value(R"({"state":"started","reason":"reconnect"})"));
  log_.clear();
  heartbeat(5);
  queries_.lastMessage = session().baccarat().lastMessageAt();
  queries_.lastMessageUptime = session().baccarat().lastMessageUptimeMs();
  session().recoverT9QA(true);
  answer(ScriptResult::failure("frame-gone"));
  EXPECT_EQ(logLines(), (std::vector<std::string>{"video: result uncertain none"}));
  EXPECT_FALSE(access().videoRecoveryPolicy().pending());
}

TEST_F(T9RecoveryTest, NoVideoRestartRunsWhileATableSwitchIsUnsettled) {
  open();
  beginAttempt();
  answer(ScriptResult::value(R"({"state":"started","reason":"reconnect"})"));
  engine_.clearCalls();
  heartbeat(5);
  baccarat::JixT9StageApproval approval{"0f0e0d0c-0b0a-4908-8706-050403020100",           5, 9, "1", clock_.nowMs(),
                                        access().videoRecoveryPolicy().pending()->context};
  bool begun = false;
  changeSwitch([&](JixT9StageSwitch& s) { begun = s.begin(approval, now()); });
  ASSERT_TRUE(begun);
  EXPECT_FALSE(session().recoverT9QA(true));
  EXPECT_TRUE(scriptCalls().empty());
}

TEST_F(T9RecoveryTest, ScriptAnswersArrivingAfterTheSessionWentAreDropped) {
  open();
  beginAttempt();
  const auto recoveryRequest = scriptCalls().back().request;
  access().videoRecoveryPolicy().schedule(access().recoveryPolicy().snapshot()->context, 5, uptimeMs(),
                                          baccarat::JixT9QAVideoRecoveryPolicy::Cause::reconnect);
  heartbeat(5);
  session().recoverT9QA(true);  // the video restart goes out too
  const auto videoRequest = scriptCalls().back().request;
  ASSERT_NE(videoRequest, recoveryRequest);
  log_.clear();
  session_.reset();
  access_.reset();
  EXPECT_TRUE(engine_.answer(recoveryRequest, ScriptResult::value(R"({"state":"started","reason":"reconnect"})")));
  EXPECT_TRUE(engine_.answer(videoRequest, ScriptResult::value(R"({"state":"started","reason":"video-advancing"})")));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(T9RecoveryTest, AProbeAnswerArrivingAfterTheSessionWentIsDropped) {
  open();
  recordHealthyThenDisconnect();
  ASSERT_TRUE(tickAtSilence(12'000));
  auto probe = probes_.front();
  session_.reset();
  access_.reset();
  probe(true);
  EXPECT_TRUE(scriptCalls().empty());
  EXPECT_EQ(logLines(), (std::vector<std::string>{"recovery: attempt reconnect"}));
}

// Table control on the store's own answers ----------------------------------------------------------

// The drivers on the session's own table store, whose reader reports every second: the table the
// game shows and the three tables on offer, each a fresh candidate. The dock ticks every second.
class T9StoreControlTest : public T9RecoveryTest {
 public:
  static constexpr std::int64_t kOffered[] = {5, 9, 11};

  void openOnStore() {
    open();
    storeQueries_.emplace(session().baccarat());
    access().setT9Queries(*storeQueries_);
    shown_ = 5;
    readerFrame_ = "reader1";
    gameLive_ = true;
    beatEvery_ = 1;
    eventsEvery_ = 1;
    reports_ = 0;
    tableChanged_ = false;
    report();
  }

  baccarat::BaccaratStore& store() { return session().baccarat(); }

  // What the page's reader posts in one second: a heartbeat and the offered tables, each on its
  // pace (`beatEvery`, `eventsEvery` in reports; 0: no table events). While the game is live its
  // client hears its server at every report; the heartbeat carries the time of that last message
  // as the readers send it, its age on the page's monotonic clock before the heartbeat's own time,
  // so it is on the wall clock of the moment whatever steps that clock took.
  void report() {
    const BaccaratEvents events{clock_, nonceOf(game_), readerFrame_};
    if (gameLive_) gameHeardAt_ = uptimeMs();
    const bool beat = reports_ % beatEvery_ == 0;
    // A silent game changes no table, so its reader posts none.
    const bool tables =
        gameLive_ && ((eventsEvery_ > 0 && reports_ % eventsEvery_ == 0) || std::exchange(tableChanged_, false));
    ++reports_;
    if (beat) {
      auto heartbeat = events.heartbeat(shown_);
      heartbeat["lastMessageAt"] = clock_.nowMs() - (uptimeMs() - gameHeardAt_);
      deliver(message(table_, heartbeat));
      beatCarried_ = gameHeardAt_;
    }
    for (const std::int64_t table : kOffered) {
      if (!tables) break;
      auto event = events.tableEvent(table, std::to_string(table * 1'000 + 1), 101);
      event["activeTableId"] = shown_;
      deliver(message(table_, event));
    }
    heardAt_ = uptimeMs();
  }

  // One second passes: the page reports unless it stalled, then the dock ticks.
  void second(bool pageUp = true) {
    scheduler_.advanceMs(1'000);
    if (pageUp) report();
    session().recoverT9QA(true);
  }

  // The player approves a move to `table` on the radar's candidate, as the panel does.
  bool approve(std::int64_t table) {
    const auto candidate =
        baccarat::BaccaratRadar::radarCandidate(store(), table, baccarat::BaccaratRoadFilter::all, clock_.nowMs());
    return candidate && store().qaNavigate && store().qaNavigate(*candidate);
  }

  // The wall clock is set back an hour or twenty seconds, or forward ten minutes, while the page
  // reports.
  static constexpr std::int64_t kWallSteps[] = {-3'600'000, -20'000, 600'000};

  // A few healthy seconds, then the step; the reader keeps `pace` throughout.
  struct Pace {
    int beatEvery;
    int eventsEvery;
  };
  void openAndStepTheWallClock(std::int64_t step, Pace pace = {1, 1}) {
    openOnStore();
    probes_.clear();
    beatEvery_ = pace.beatEvery;
    eventsEvery_ = pace.eventsEvery;
    for (int i = 0; i < 5; ++i) second();
    clock_.setWallMs(clock_.nowMs() + step);
  }

  std::vector<EngineCall> recoveryCalls() const {
    std::vector<EngineCall> calls;
    for (const auto& call : scriptCalls()) {
      if (call.text == recoveryScript()) calls.push_back(call);
    }
    return calls;
  }

  std::optional<BaccaratStoreT9Queries> storeQueries_;
  std::int64_t shown_ = 5;
  std::string readerFrame_ = "reader1";
  std::int64_t heardAt_ = 0;  // uptime of the page's last report
  bool gameLive_ = true;
  std::int64_t gameHeardAt_ = 0;  // uptime of the game's last message, as its client heard it
  std::int64_t beatCarried_ = 0;  // the same, as the last heartbeat carried it
  int beatEvery_ = 1;
  int eventsEvery_ = 1;
  int reports_ = 0;
  bool tableChanged_ = false;  // the tables are posted once at the next report, whatever the pace
};

TEST_F(T9StoreControlTest, AMoveTheGameNeverMadeEndsUnconfirmedAndFreesSwitchingAndRecovery) {
  struct Case {
    const char* name;
    std::function<void(T9StoreControlTest&)> settle;  // from the send on
    Phase before;                                     // how the move rests until the deadline
  };
  const std::vector<Case> cases{
      {"the page said sent", [](T9StoreControlTest& t) { t.answer(ScriptResult::value(R"({"state":"sent"})")); },
       Phase::sent},
      {"the script threw", [](T9StoreControlTest& t) { t.answer(ScriptResult::failure("Error: lost")); },
       Phase::uncertain},
      {"no answer ever", [](T9StoreControlTest&) {}, Phase::preparing},
      {"the reader was refreshed",
       [](T9StoreControlTest& t) {
         t.answer(ScriptResult::value(R"({"state":"sent"})"));
         t.store().prepareReaderRefresh();
         t.readerFrame_ = "reader2";
         t.report();
       },
       Phase::uncertain},
      {"the target was seen, then the player went back",
       [](T9StoreControlTest& t) {
         t.answer(ScriptResult::value(R"({"state":"uncertain"})"));
         t.shown_ = 9;
         t.report();
         ASSERT_EQ(t.tableSwitch().phase(), Phase::observed);
         t.shown_ = 5;
         t.report();
       },
       Phase::observed},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    openOnStore();
    probes_.clear();
    const std::int64_t begunAt = uptimeMs();
    ASSERT_TRUE(approve(9));
    const auto first = tableSwitch().approval()->id;
    scheduler_.advanceMs(250);
    ASSERT_EQ(scriptCalls().size(), 1U);
    row.settle(*this);
    // The game stays on table 5 and its reader stays healthy.
    while (uptimeMs() + 1'000 < begunAt + 12'000) second();
    EXPECT_EQ(tableSwitch().phase() == Phase::preparing || tableSwitch().phase() == Phase::sent,
              row.before == Phase::preparing || row.before == Phase::sent);
    EXPECT_FALSE(tableSwitch().canStart());
    second();
    second();
    EXPECT_EQ(tableSwitch().phase(), Phase::unconfirmed);
    EXPECT_EQ(tableSwitch().detail(), "切桌結果未確認，請先查看遊戲桌號。");
    EXPECT_TRUE(JixGamePaneModel(session()).state(true).webInteractive);
    EXPECT_TRUE(tableSwitch().statusVisible(store().connected(), store().activeTableID()));

    // Nothing is sent again; recovery watches the page once more and answers its stall.
    for (int i = 0; i < 30; ++i) second();
    EXPECT_EQ(scriptCalls().size(), 1U);
    ASSERT_TRUE(access().recoveryPolicy().snapshot());
    while (uptimeMs() < heardAt_ + 12'000) second(false);
    ASSERT_EQ(probes_.size(), 1U);
    probes_.front()(true);
    EXPECT_EQ(recoveryCalls().size(), 1U);

    // The page comes back; a new decision of the player is a new move.
    engine_.clearCalls();
    second();
    second();
    ASSERT_TRUE(approve(11));
    EXPECT_NE(tableSwitch().approval()->id, first);
    EXPECT_TRUE(tableSwitch().consumed().contains(first));
    scheduler_.advanceMs(250);
    ASSERT_EQ(scriptCalls().size(), 1U);
    EXPECT_EQ(Value::parse(scriptCalls()[0].arguments)["command"]["target"], 11);
  }
}

TEST_F(T9StoreControlTest, AWallClockStepNeitherStopsTheReaderNorDropsItsConnection) {
  for (const std::int64_t step : kWallSteps) {
    SCOPED_TRACE(step);
    openAndStepTheWallClock(step);
    EXPECT_TRUE(store().connected()) << "right after the step";
    // Two minutes of a page that keeps reporting, moved by the player halfway.
    for (int i = 0; i < 120; ++i) {
      if (i == 60) shown_ = 11;
      second();
      ASSERT_TRUE(store().connected()) << i;
      ASSERT_EQ(store().activeTableID(), shown_) << i;
      ASSERT_EQ(store().lastMessageAt(), clock_.nowMs()) << i;
    }
    EXPECT_TRUE(probes_.empty());
    EXPECT_TRUE(recoveryCalls().empty());
    // Its tables are fresh candidates; a move the page refuses ends failed and frees the next.
    ASSERT_TRUE(approve(9));
    scheduler_.advanceMs(250);
    answer(ScriptResult::value(R"({"state":"blocked"})"));
    ASSERT_EQ(tableSwitch().phase(), Phase::failed);
    second();
    EXPECT_TRUE(approve(5));
  }
}

TEST_F(T9StoreControlTest, AfterAWallClockStepAStalledPageIsRecoveredByItsSilenceSinceItsLastMessage) {
  for (const std::int64_t step : kWallSteps) {
    SCOPED_TRACE(step);
    openAndStepTheWallClock(step);
    for (int i = 0; i < 60; ++i) second();
    EXPECT_TRUE(probes_.empty());

    // The page stalls: disconnected after six seconds, the first attempt at twelve, a reload
    // allowed at thirty; every probe fails, so attempts follow each other five seconds apart.
    const std::int64_t lastHeard = heardAt_;
    log_.clear();
    while (uptimeMs() < lastHeard + 33'000) {
      second(false);
      EXPECT_EQ(store().connected(), uptimeMs() < lastHeard + 6'000) << uptimeMs() - lastHeard;
      for (auto& probe : std::exchange(probes_, {})) probe(false);
    }
    std::vector<std::string> expected;
    for (const char* attempt : {"reconnect", "reconnect", "reconnect", "reconnect", "reload"}) {
      expected.push_back(std::string("recovery: attempt ") + attempt);
      expected.emplace_back("recovery: blocked network");
    }
    EXPECT_EQ(logLines(), expected);
    EXPECT_TRUE(recoveryCalls().empty());
  }
}

TEST_F(T9StoreControlTest, AMoveTheGameMakesAfterItsDeadlineEndsCompletedWithoutASecondSend) {
  for (const std::int64_t reachedAfter : {14'000, 20'000, 25'000}) {
    SCOPED_TRACE(reachedAfter);
    openOnStore();
    const std::int64_t begunAt = uptimeMs();
    ASSERT_TRUE(approve(9));
    const auto id = tableSwitch().approval()->id;
    scheduler_.advanceMs(250);
    answer(ScriptResult::value(R"({"state":"sent"})"));
    // The game stays on table 5 past the deadline, then shows the target.
    while (uptimeMs() + 1'000 < begunAt + reachedAfter) second();
    ASSERT_EQ(tableSwitch().phase(), Phase::unconfirmed);
    shown_ = 9;
    second();
    EXPECT_EQ(tableSwitch().phase(), Phase::completed);
    EXPECT_EQ(tableSwitch().headline(), "已切到 9 桌");
    EXPECT_TRUE(tableSwitch().statusVisible(store().connected(), store().activeTableID()));
    for (int i = 0; i < 5; ++i) second();
    EXPECT_EQ(tableSwitch().phase(), Phase::completed);
    EXPECT_EQ(scriptCalls().size(), 1U);
    EXPECT_TRUE(tableSwitch().consumed().contains(id));
  }
}

// Reads reach the session some time after the page took them. Where the game was before the
// deadline says nothing of whether the move happened; only a read taken past it does.
TEST_F(T9StoreControlTest, OnlyAReadTakenPastTheDeadlineOnAnotherTableLeavesTheMoveUnconfirmed) {
  struct Case {
    const char* name;
    std::int64_t takenAfter;  // the move began
    Phase expected;
  };
  const Case cases[] = {
      {"taken before the deadline", 10'750, Phase::uncertain},
      {"taken at the deadline, the game moved back by hand", 12'000, Phase::unconfirmed},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    openOnStore();
    const std::int64_t begunAt = uptimeMs();
    ASSERT_TRUE(approve(9));
    scheduler_.advanceMs(250);
    answer(ScriptResult::value(R"({"state":"sent"})"));
    while (uptimeMs() + 1'000 < begunAt + 10'000) second();
    // The page's heartbeat on table 5 is held up on its way; the game reaches table 9 at 11 s, and
    // nothing of that arrives before the move times out.
    scheduler_.advanceMs(begunAt + row.takenAfter - uptimeMs());
    const auto late = BaccaratEvents{clock_, nonceOf(game_), readerFrame_}.heartbeat(5);
    scheduler_.advanceMs(begunAt + 12'300 - uptimeMs());
    ASSERT_EQ(tableSwitch().phase(), Phase::uncertain);
    deliver(message(table_, late));
    EXPECT_EQ(tableSwitch().phase(), row.expected);
    shown_ = 9;
    report();
    EXPECT_EQ(tableSwitch().phase(), Phase::completed);
    EXPECT_EQ(scriptCalls().size(), 1U);
  }
}

// The wall clock is corrected between the approval and the send, and the reader says nothing
// meanwhile: the move goes out, and the page is told the command's lifetime on its new clock.
TEST_F(T9StoreControlTest, AWallClockStepBeforeTheSendNeitherFailsTheMoveNorShortensTheCommand) {
  for (const std::int64_t step : {-5'000, 5'000}) {
    SCOPED_TRACE(step);
    openOnStore();
    ASSERT_TRUE(approve(9));
    clock_.setWallMs(clock_.nowMs() + step);
    scheduler_.advanceMs(250);
    ASSERT_EQ(scriptCalls().size(), 1U);
    EXPECT_EQ(tableSwitch().phase(), Phase::preparing);
    EXPECT_EQ(Value::parse(scriptCalls()[0].arguments)["command"]["expiresAt"], clock_.nowMs() + 7'750);
  }
}

// The wall clock is set back or moved on by these: seconds, a minute, ten minutes, an hour, a day.
constexpr std::int64_t kWallClockSteps[] = {-20'000, -60'000, -600'000, -3'600'000, 600'000, 86'400'000};

// The paces of a live page's reader: a heartbeat every second or every two, the offered tables
// every twenty seconds or not at all.
struct ReaderPace {
  const char* name;
  T9StoreControlTest::Pace pace;
};
const ReaderPace kReaderPaces[] = {
    {"heartbeat 1 s, tables 20 s", {1, 20}},
    {"heartbeat 2 s, tables 20 s", {2, 20}},
    {"heartbeat 1 s, no tables", {1, 0}},
    {"heartbeat 2 s, no tables", {2, 0}},
};

// Recovery's first attempt and its first reload, each as the silence of the game it answered.
struct RecoveryTimes {
  std::optional<std::int64_t> firstAttempt;
  std::optional<std::int64_t> firstReload;

  // Takes what recovery logged in the second that ended at `silence`.
  void note(const std::vector<std::string>& lines, std::int64_t silence) {
    for (const auto& line : lines) {
      if (line == "recovery: attempt reconnect" && !firstAttempt) firstAttempt = silence;
      if (line == "recovery: attempt reload" && !firstReload) firstReload = silence;
    }
  }

  // The first attempt within the policy's twelve seconds and the silence's fifteen; the first
  // reload at thirty or within the next attempt's spacing after it.
  void expectOnTime() const {
    ASSERT_TRUE(firstAttempt && firstReload);
    EXPECT_GE(*firstAttempt, 12'000);
    EXPECT_LE(*firstAttempt, 15'000);
    EXPECT_GE(*firstReload, 30'000);
    EXPECT_LE(*firstReload, 36'000);
  }
};

// The game falls silent while its reader's heartbeat runs on, and the wall clock is stepped two
// seconds into the silence: the silence counts on from the game's last message, neither revived nor
// shortened, and recovery answers it on time. A reader replaced after the step goes on timing the
// client's stamp its predecessor saw, and so says the same.
TEST_F(T9StoreControlTest, AWallClockStepDuringASilentGameNeitherRevivesNorShortensItsConnection) {
  for (const bool refreshed : {false, true}) {
    for (const std::int64_t step : kWallClockSteps) {
      SCOPED_TRACE(testing::Message() << step << (refreshed ? " then the reader refreshed" : ""));
      openOnStore();
      probes_.clear();
      log_.clear();
      eventsEvery_ = 0;
      gameLive_ = false;
      const std::int64_t lastHeard = gameHeardAt_;
      RecoveryTimes seen;
      for (std::int64_t silence = 1'000; silence <= 40'000; silence += 1'000) {
        if (silence == 3'000) clock_.setWallMs(clock_.nowMs() + step);
        if (silence == 5'000 && refreshed) {
          store().prepareReaderRefresh();
          readerFrame_ = "reader2";
        }
        second();
        ASSERT_EQ(uptimeMs() - lastHeard, silence);
        ASSERT_EQ(store().connected(), silence < 15'000) << silence;
        for (auto& probe : std::exchange(probes_, {})) probe(false);
        seen.note(logLines(), silence);
        log_.clear();
      }
      seen.expectOnTime();
    }
  }
}

// A live page, on any of its readers' paces, across any step of the wall clock: never shown
// disconnected, no recovery, the switch offered throughout.
TEST_F(T9StoreControlTest, AHealthyPageStaysConnectedAcrossAWallClockStepOnEveryPace) {
  for (const auto& pace : kReaderPaces) {
    for (const std::int64_t step : kWallClockSteps) {
      SCOPED_TRACE(testing::Message() << pace.name << ", step " << step);
      openAndStepTheWallClock(step, pace.pace);
      for (int i = 0; i < 120; ++i) {
        second();
        ASSERT_TRUE(store().connected()) << i;
        ASSERT_TRUE(store().qaStageSwitchAvailable()) << i;
      }
      EXPECT_TRUE(probes_.empty());
      EXPECT_TRUE(recoveryCalls().empty());
    }
  }
}

// The same pages stall after the step, the reader going on alone or the whole page stopping:
// recovery answers the real silence of the game, on the monotonic clock.
TEST_F(T9StoreControlTest, APageThatStallsAfterAWallClockStepIsRecoveredOnlyAfterItsRealSilence) {
  for (const bool readerGoesOn : {true, false}) {
    for (const auto& pace : kReaderPaces) {
      for (const std::int64_t step : kWallClockSteps) {
        SCOPED_TRACE(testing::Message() << pace.name << ", step " << step
                                        << (readerGoesOn ? ", the reader goes on" : ", the page stops"));
        openAndStepTheWallClock(step, pace.pace);
        for (int i = 0; i < 30; ++i) second();
        ASSERT_TRUE(probes_.empty());
        gameLive_ = false;
        log_.clear();
        RecoveryTimes seen;
        // The silence the store can know of: since the message the last heartbeat carried.
        while (!seen.firstReload && uptimeMs() < beatCarried_ + 40'000) {
          second(readerGoesOn);
          const std::int64_t silence = uptimeMs() - beatCarried_;
          if (silence < 4'000) {
            ASSERT_TRUE(store().connected()) << silence;
          }
          if (silence >= 15'000) {
            ASSERT_FALSE(store().connected()) << silence;
          }
          for (auto& probe : std::exchange(probes_, {})) probe(false);
          seen.note(logLines(), silence);
          log_.clear();
        }
        seen.expectOnTime();
      }
    }
  }
}

// After a step, a move the page answered "uncertain", or whose target it showed before the player
// went back, while heartbeats alone keep the game live on its table: it ends unconfirmed at its
// deadline as it would without the step, and switching is free again.
TEST_F(T9StoreControlTest, AMoveLeftOpenAfterAWallClockStepEndsAtItsDeadlineOnHeartbeatsAlone) {
  for (const bool targetSeen : {false, true}) {
    for (const std::int64_t step : kWallClockSteps) {
      SCOPED_TRACE(testing::Message() << step << (targetSeen ? ", the target seen" : ""));
      openOnStore();
      clock_.setWallMs(clock_.nowMs() + step);
      second();
      // The tables have said all they had to say a while before the move.
      eventsEvery_ = 0;
      for (int i = 0; i < 5; ++i) second();
      const std::int64_t begunAt = uptimeMs();
      ASSERT_TRUE(approve(9));
      scheduler_.advanceMs(250);
      answer(ScriptResult::value(R"({"state":"uncertain"})"));
      if (targetSeen) {
        // The target's table event is the read-back; the player goes back at once.
        shown_ = 9;
        eventsEvery_ = 1;
        second();
        ASSERT_EQ(tableSwitch().phase(), Phase::observed);
        shown_ = 5;
        eventsEvery_ = 0;
      }
      constexpr auto kDeadlineMs = static_cast<std::int64_t>(JixT9StageSwitch::kTimeoutMs);
      while (uptimeMs() + 1'000 < begunAt + kDeadlineMs) {
        second();
        ASSERT_TRUE(store().connected());
        ASSERT_FALSE(tableSwitch().canStart());
      }
      second();
      second();
      EXPECT_EQ(tableSwitch().phase(), Phase::unconfirmed);
      EXPECT_TRUE(tableSwitch().canStart());
      EXPECT_TRUE(store().qaStageSwitchAvailable());
    }
  }
}

TEST_F(T9StoreControlTest, AMessageStampedAheadOfTheClockIsNoProofOfConnection) {
  openOnStore();
  // The game falls silent while the reader keeps its heartbeat.
  const std::int64_t silentSince = clock_.nowMs();
  for (int i = 0; i < 16; ++i) {
    scheduler_.advanceMs(1'000);
    auto body = baccaratEvents(game_).heartbeat(5);
    body["lastMessageAt"] = silentSince;
    deliver(message(table_, body));
  }
  ASSERT_FALSE(store().connected());
  // A table event stamped five seconds ahead, as after the wall clock was set back on its way.
  auto event = baccaratEvents(game_).tableEvent(5, "5001", 101);
  event["activeTableId"] = 5;
  event["checkedAt"] = clock_.nowMs() + 5'000;
  deliver(message(table_, event));
  EXPECT_FALSE(store().connected());
  EXPECT_FALSE(store().qaStageSwitchAvailable());
}

// Moves, late, missing, repeated and garbled page answers, reader refreshes, stalls, the player's
// own moves and steps of the wall clock in any order, on the store's own answers: a healthy reader
// never leaves the player locked out past the move's deadline and a bound, and recovery answers
// only a page that has been silent long enough. A fixed seed keeps any failure reproducible; the
// steps of a failing run are printed.
TEST_F(T9StoreControlTest, NoRunLocksOutAHealthyReaderOrRecoversAPageEarly) {
  constexpr std::int64_t kDeadlineMs = JixT9StageSwitch::kTimeoutMs;
  // The reader reports and the dock ticks once a second: two of them settle anything due.
  constexpr std::int64_t kBoundMs = 2'000;
  std::mt19937 random(0x5eed0059);
  const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  const std::int64_t wallSteps[] = {-3'600'000, -600'000, -20'000, -2'000, 2'000, 20'000, 600'000};
  const auto& answers = t9PageAnswers();
  for (int run = 0; run < 30; ++run) {
    openOnStore();
    probes_.clear();
    std::string steps;
    bool pageUp = true;
    // Since when the page has reported on one reader and one wall clock without a pause.
    std::int64_t healthySince = uptimeMs();
    std::optional<std::int64_t> begunAt;
    std::size_t recoveriesSeen = 0;
    int readers = 1;
    const auto healthy = [&] { return pageUp && uptimeMs() - healthySince >= kBoundMs; };
    const auto check = [&] {
      const auto calls = recoveryCalls();
      for (; recoveriesSeen < calls.size(); ++recoveriesSeen) {
        const std::int64_t silence = uptimeMs() - heardAt_;
        EXPECT_FALSE(pageUp) << "recovery of a healthy page; run " << run << ":" << steps;
        EXPECT_GE(silence, 12'000) << "run " << run << ":" << steps;
        if (Value::parse(calls[recoveriesSeen].arguments)["allowReload"] == true) {
          EXPECT_GE(silence, 30'000) << "run " << run << ":" << steps;
        }
        EXPECT_TRUE(tableSwitch().canStart()) << "run " << run << ":" << steps;
      }
      if (!healthy() || !begunAt || uptimeMs() - *begunAt < kDeadlineMs + kBoundMs || tableSwitch().canStart()) {
        return;
      }
      // The game shows the target: the player confirms it, as the panel offers, once a table event
      // read it back; while the tables are quiet the move waits for one.
      if (shown_ == tableSwitch().approval()->target) {
        if (eventsEvery_ > 0) {
          EXPECT_TRUE(access().acknowledgeT9StageObserved())
              << tableSwitch().detail() << "; run " << run << ":" << steps;
        }
      } else {
        ADD_FAILURE() << "locked out: " << tableSwitch().detail() << "; run " << run << ":" << steps;
      }
    };
    const auto tick = [&] {
      second(pageUp);
      // Some probes answer at once, some a few seconds late.
      std::vector<std::function<void(bool)>> late;
      for (auto& probe : std::exchange(probes_, {})) {
        if (pick(3) == 0) {
          late.push_back(std::move(probe));
        } else {
          probe(pick(5) != 0);
        }
      }
      probes_ = std::move(late);
      check();
    };
    for (int step = 0; step < 30; ++step) {
      const std::size_t action = pick(20);
      if (action < 4) {
        const std::int64_t target = kOffered[pick(std::size(kOffered))];
        // Only tables heard of lately are candidates.
        const bool mayStart = healthy() && eventsEvery_ > 0 && target != shown_ && tableSwitch().canStart();
        const bool began = approve(target);
        steps += (began ? " start" : " start-refused") + std::to_string(target);
        if (mayStart) {
          EXPECT_TRUE(began) << "a start refused to a healthy reader; run " << run << ":" << steps;
        }
        if (began) begunAt = uptimeMs();
      } else if (action < 8) {
        const auto pending = engine_.pendingScriptRequests();
        if (pending.empty()) continue;
        const auto request = pending[pick(pending.size())];
        const auto& [name, result] = answers[pick(answers.size())];
        engine_.answer(request, result);
        steps += std::string(" answer-") + name;
        if (pick(4) == 0) {
          EXPECT_FALSE(engine_.answer(request, result));
          steps += "-twice";
        }
      } else if (action < 9) {
        store().prepareReaderRefresh();
        readerFrame_ = "reader" + std::to_string(++readers);
        healthySince = uptimeMs();
        steps += " refresh";
      } else if (action < 11) {
        const std::int64_t by = wallSteps[pick(std::size(wallSteps))];
        clock_.setWallMs(clock_.nowMs() + by);
        healthySince = uptimeMs();
        steps += " wall" + std::to_string(by);
      } else if (action < 12) {
        pageUp = !pageUp;
        healthySince = uptimeMs();
        steps += pageUp ? " resume" : " stall";
      } else if (action < 13) {
        // The tables fall quiet, heartbeats alone keeping the game live, or speak again.
        eventsEvery_ = eventsEvery_ == 0 ? 1 : 0;
        healthySince = uptimeMs();
        steps += eventsEvery_ == 0 ? " quiet" : " tables";
      } else if (action < 14) {
        // The player moves the game by hand, or it did follow the move after all.
        const auto& approval = tableSwitch().approval();
        shown_ = approval && pick(2) == 0 ? approval->target : kOffered[pick(std::size(kOffered))];
        // The table it shows now changes as the game sits down, so its reader posts it.
        tableChanged_ = true;
        // Until its reader reports the table, the store knows the one before.
        healthySince = uptimeMs();
        steps += " shown" + std::to_string(shown_);
      } else {
        const std::size_t seconds = 1 + pick(15);
        for (std::size_t i = 0; i < seconds; ++i) tick();
        steps += " wait" + std::to_string(seconds);
      }
      engine_.runPostedAnswers();
    }
  }
}

}  // namespace
}  // namespace jix::test
