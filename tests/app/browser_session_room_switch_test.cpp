/*
 * Exercises the confirmed room-switch driver of the browser session on a fake web engine, a
 * virtual clock and a scheduler. A test starts a switch with an approval and advances the
 * scheduler so the 100 ms poll runs. It answers the async page script, delivers page messages,
 * then checks the switch store's phase and detail text. The fixture's read() posts a companion
 * reading for reader "owner1" so the session knows the current machine, and event() builds the
 * switch event the page posts back. A second fixture checks that room-scan commands reach only the
 * scan frame's configured origin.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/browser_session_fixture.hpp"
#include "support/room_switches.hpp"

namespace jix::test {
namespace {

using platform::json::Value;
using platform::web::EngineCall;
using platform::web::ScriptResult;
using platform::web::WebViewId;
using Phase = radar::JixRoomSwitchStore::Phase;

// Slot page URL used for the game window and its slot frame; its gn parameter matches the game
// "golden-seth" the send test expects in the command.
const std::string kAtgFrame = "https://atg-game.example/egames/seth/index.html?gn=golden-seth";
// Detail texts of the switch store, compared verbatim by several cases below.
const std::string kRadarMoved = "房間資料已更新，請重新挑選機台並確認。";
const std::string kNoGameFrame = "請先在遊戲頁登入並開啟同款賽特，再回雷達確認換機。";
const std::string kChanged = "遊戲或目前機台已變更，請重新確認。";
const std::string kReconnecting = "遊戲正在重新連線，換機結果仍待核對。";

// A game window on the ATG slot page whose companion reader "owner1" reads machine 77, and a radar
// that permits whatever `permitted_` says.
class RoomSwitchDriverTest : public BrowserSessionTest {
 protected:
  // The session is made ready before the window opens, and read() runs last so machine 77 is known
  // before any test starts a switch.
  void SetUp() override {
    makeReady();
    game_ = openGameWindow(kAtgFrame);
    slot_ = frame(game_, 4, false, kAtgFrame);
    // The lambda reads permitted_ each time the radar is asked, so a test can withdraw permission
    // while a switch is already running.
    access().setRadarPermits([this](const radar::JixRoomSwitchApproval&) { return permitted_; });
    read();
  }

  // A fresh companion reading of machine `room`, changed by `change`.
  void read(const std::string& room = "77", const std::function<void(Value&)>& change = {}) {
    // One millisecond per reading gives every reading a later clock time than the one before it.
    clock_.advanceMs(1);
    auto body = companionPacket(nonceOf(game_), "owner1");
    body["current"]["room"] = room;
    // The change runs after the room is set, so it can override any field, for example spinStatus.
    if (change) change(body);
    deliver(message(slot_, body));
  }

  // An approval given now; `serial` makes its id unique among a test's approvals.
  radar::JixRoomSwitchApproval approval(const std::string& number = "42", int serial = 0) {
    std::string id = std::to_string(serial);
    // The id is zero-padded to 32 characters: serial 7 gives 31 zeros followed by "7", so
    // different serials give different ids of the same length.
    return RoomSwitches::approval(clock_.nowMs(), number, std::string(32 - id.size(), '0') + id);
  }

  // Only async function calls count; evaluateScript calls such as the navigator stop or a scan
  // post are left out.
  std::vector<EngineCall> calls() const { return engine_.callsOf(EngineCall::Kind::callAsyncFunction); }

  // Starts a switch and lets the first poll send its command.
  void startAndSend(const radar::JixRoomSwitchApproval& given) {
    // ASSERT failures here only return from this helper, so callers that go on must rely on later
    // checks.
    ASSERT_TRUE(session().startRoomSwitch(given));
    scheduler_.advanceMs(100);
    // Preparing after one poll means the command has gone out and its answer is still pending.
    ASSERT_EQ(switchStore().phase(), Phase::preparing);
  }

  void answer(const ScriptResult& result) {
    ASSERT_FALSE(calls().empty());
    // Answers the most recent call; the engine's answer returns false when that request is no
    // longer pending.
    ASSERT_TRUE(engine_.answer(calls().back().request, result));
  }

  // A switch event of the page, as the navigator posts it for `given`, observed now.
  Value event(const radar::JixRoomSwitchApproval& given, const std::string& phase) {
    // The fields copy the approval and the fixture's nonce and reader, so an unchanged event
    // passes; checkedAt is now to stay inside the freshness window.
    return {{"channel", "jix:confirmed-room-switch"},
            {"nonce", nonceOf(game_)},
            {"frameID", "owner1"},
            {"game", given.game},
            {"version", given.version},
            {"id", given.id},
            {"target", given.number},
            {"checkedAt", clock_.nowMs()},
            {"phase", phase}};
  }

  radar::JixRoomSwitchStore& switchStore() { return session().roomSwitch(); }

  WebViewId game_;
  platform::web::FrameInfo slot_;
  bool permitted_ = true;
};

// Traces the whole path: start leaves it synchronizing with no call, the first 100 ms poll sends
// one command that expires 20,000 ms after the send, the page's sent answer and ack move it to
// verifying, and reading machine 42 completes it.
TEST_F(RoomSwitchDriverTest, ASwitchWaitsForTheGameSendsOneCommandAndCompletesOnTheReadBack) {
  const auto given = approval();
  ASSERT_TRUE(session().startRoomSwitch(given));
  EXPECT_EQ(switchStore().phase(), Phase::synchronizing);
  EXPECT_EQ(access().slotNavigationOwner(), game_);
  EXPECT_TRUE(calls().empty());

  scheduler_.advanceMs(100);
  EXPECT_EQ(switchStore().phase(), Phase::preparing);
  ASSERT_EQ(calls().size(), 1U);
  const EngineCall call = calls().front();
  EXPECT_EQ(call.view, game_);
  EXPECT_EQ(call.frame, slot_.frame.frame);
  EXPECT_EQ(call.world, platform::web::ContentWorld::page());
  EXPECT_NE(call.text.find("return await navigator.execute(command);"), std::string::npos);
  const auto arguments = platform::json::parse(call.arguments, 4'096);
  ASSERT_TRUE(arguments);
  const Value expected{{"id", given.id},        {"nonce", nonceOf(game_)},
                       {"frameID", "owner1"},   {"game", "golden-seth"},
                       {"version", "v1.1.5_8"}, {"current", "77"},
                       {"target", "42"},        {"expiresAt", clock_.nowMs() + 20'000}};
  EXPECT_EQ(*arguments, (Value{{"command", expected}}));

  answer(ScriptResult::value(R"({"state":"sent"})"));
  EXPECT_EQ(switchStore().phase(), Phase::sent);
  deliver(message(slot_, event(given, "ack")));
  EXPECT_EQ(switchStore().phase(), Phase::verifying);
  read("42");
  EXPECT_EQ(switchStore().phase(), Phase::completed);
  EXPECT_EQ(switchStore().detail(), "已讀回遊戲機台號碼，換機完成。");
  // Nothing is ever sent again, and the tick ends with the switch.
  scheduler_.advanceMs(60'000);
  EXPECT_EQ(calls().size(), 1U);
  EXPECT_FALSE(access().roomSwitchTickPending());
}

TEST_F(RoomSwitchDriverTest, AnApprovalTheRadarNoLongerPermitsSendsNothing) {
  // With permission refused, start returns false at once, fails with kRadarMoved and takes no slot
  // navigation owner.
  permitted_ = false;
  EXPECT_FALSE(session().startRoomSwitch(approval()));
  EXPECT_EQ(switchStore().phase(), Phase::failed);
  EXPECT_EQ(switchStore().detail(), kRadarMoved);
  EXPECT_FALSE(access().slotNavigationOwner());

  // Withdrawn while the game is still being synchronized.
  permitted_ = true;
  // A spinning game keeps the switch synchronizing on the first poll, so the withdrawal lands on
  // the second poll before anything is sent.
  read("77", [](Value& body) { body["current"]["spinStatus"] = "spining"; });
  ASSERT_TRUE(session().startRoomSwitch(approval("42", 1)));
  scheduler_.advanceMs(100);
  permitted_ = false;
  scheduler_.advanceMs(100);
  EXPECT_EQ(switchStore().phase(), Phase::failed);
  EXPECT_EQ(switchStore().detail(), "房間資料已更新或連線中斷，沒有送出換機。請重新選擇。");
  scheduler_.advanceMs(10'000);
  EXPECT_TRUE(calls().empty());
}

// Each row breaks one precondition of the start; all four must fail with kNoGameFrame and nothing
// may be sent afterwards.
TEST_F(RoomSwitchDriverTest, WithoutTheSlotFrameOfTheApprovedGameNothingStarts) {
  struct Row {
    const char* name;
    std::function<void(radar::JixRoomSwitchApproval&)> change;
  };
  const Row rows[] = {
      {"another game approved", [](auto& given) { given.game = "egyptian-mythology", given.version = "v3.4.31_3"; }},
      {"no slot frame", [&](auto&) { access().slotNavigationFrame().reset(); }},
      {"another reader frame", [&](auto&) { access().slotNavigationFrameID() = "owner2"; }},
      {"no nonce", [&](auto&) { access().readerNonces().erase(game_); }},
  };
  for (const auto& row : rows) {
    // Frame and nonces are saved before the row's change so they can be put back, leaving each row
    // to differ from the fixture only by its own change.
    const auto savedFrame = access().slotNavigationFrame();
    const auto savedNonces = access().readerNonces();
    auto given = approval();
    row.change(given);
    EXPECT_FALSE(session().startRoomSwitch(given)) << row.name;
    EXPECT_EQ(switchStore().detail(), kNoGameFrame) << row.name;
    access().slotNavigationFrame() = savedFrame;
    // Reset unconditionally, because only the "another reader frame" row alters the frame ID.
    access().slotNavigationFrameID() = "owner1";
    access().readerNonces() = savedNonces;
  }
  scheduler_.advanceMs(10'000);
  EXPECT_TRUE(calls().empty());
}

TEST_F(RoomSwitchDriverTest, AGameThatNeverGoesIdleFailsAfterSixtyPollsWithNothingSent) {
  const auto spinning = [](Value& body) { body["current"]["spinStatus"] = "spining"; };
  read("77", spinning);
  ASSERT_TRUE(session().startRoomSwitch(approval()));
  // Polls 1 to 59 take 5,900 ms; fresh spinning readings at polls 20 and 40 keep the reading from
  // going stale, so only the 60th poll fails the switch.
  for (int poll = 1; poll < 60; ++poll) {
    if (poll % 20 == 0) read("77", spinning);
    scheduler_.advanceMs(100);
  }
  EXPECT_EQ(switchStore().phase(), Phase::synchronizing);
  EXPECT_EQ(switchStore().detail(), "請等這輪結算完成後再換機。");
  scheduler_.advanceMs(100);
  EXPECT_EQ(switchStore().phase(), Phase::failed);
  EXPECT_EQ(switchStore().detail(), "請等這輪結算完成後再換機。");
  scheduler_.advanceMs(60'000);
  EXPECT_TRUE(calls().empty());
}

TEST_F(RoomSwitchDriverTest, TheGameWindowGoingAwayDuringSynchronizationStopsTheSwitch) {
  read("77", [](Value& body) { body["current"]["spinStatus"] = "spining"; });
  ASSERT_TRUE(session().startRoomSwitch(approval()));
  scheduler_.advanceMs(100);
  // Destroying the view between polls makes the next poll fail the switch with no command sent.
  engine_.destroyWebView(game_);
  scheduler_.advanceMs(100);
  EXPECT_EQ(switchStore().phase(), Phase::failed);
  EXPECT_EQ(switchStore().detail(), "遊戲連線已中斷，沒有送出換機。請重新連接。");

  // Closing the window through the page returns to the portal, which forgets the switch.
  const WebViewId second = openGameWindow(kAtgFrame);
  // The slot frame and game_ are rebound to the new window so read() and nonceOf address it.
  slot_ = frame(second, 4, false, kAtgFrame);
  game_ = second;
  read("77", [](Value& body) { body["current"]["spinStatus"] = "spining"; });
  ASSERT_TRUE(session().startRoomSwitch(approval("42", 1)));
  // A close reported by the engine returns to the portal, which resets the switch to idle instead
  // of failing it.
  engine_.reportWindowClosed(second);
  EXPECT_EQ(switchStore().phase(), Phase::idle);
  scheduler_.advanceMs(10'000);
  EXPECT_EQ(switchStore().phase(), Phase::idle);
  EXPECT_TRUE(calls().empty());
}

TEST_F(RoomSwitchDriverTest, AGameAlreadyOnTheTargetCompletesWithoutACommand) {
  // "077" names the machine already read as 77, so the first poll completes the switch without a
  // command.
  ASSERT_TRUE(session().startRoomSwitch(approval("077")));
  scheduler_.advanceMs(100);
  EXPECT_EQ(switchStore().phase(), Phase::completed);
  EXPECT_EQ(switchStore().detail(), "遊戲目前已在這台。");
  scheduler_.advanceMs(10'000);
  EXPECT_TRUE(calls().empty());
}

TEST_F(RoomSwitchDriverTest, AReaderFrameThatChangedJustBeforeTheSendSendsNothing) {
  ASSERT_TRUE(session().startRoomSwitch(approval()));
  // The reader frame changes after the start but before the first poll; the send checks it again
  // and fails with kChanged.
  access().slotNavigationFrameID() = "owner2";
  scheduler_.advanceMs(100);
  EXPECT_EQ(switchStore().phase(), Phase::failed);
  EXPECT_EQ(switchStore().detail(), kChanged);
  EXPECT_TRUE(calls().empty());
}

// Only a page answer of state "blocked" fails the switch; any other answer, or a sent answer after
// the view was left, leaves its outcome unknown.
TEST_F(RoomSwitchDriverTest, AnAnswerThatSaysNothingKnownLeavesTheSwitchUncertain) {
  struct Row {
    const char* name;
    ScriptResult result;
    bool leaveTheView;
    Phase phase;
    std::string detail;
  };
  const Row rows[] = {
      {"a bare string", ScriptResult::value(R"("sent")"), false, Phase::uncertain, kReconnecting},
      {"a failed call", ScriptResult::failure("frame gone"), false, Phase::uncertain, kReconnecting},
      {"an unknown state", ScriptResult::value(R"({"state":"done"})"), false, Phase::uncertain, kReconnecting},
      {"sent, but the user left the game", ScriptResult::value(R"({"state":"sent"})"), true, Phase::uncertain,
       kReconnecting},
      {"blocked before a send", ScriptResult::value(R"({"state":"blocked","reason":"occupied"})"), false, Phase::failed,
       "這台目前有人使用或已鎖定，請選其他空機。"},
  };
  int serial = 0;
  for (const auto& row : rows) {
    // Reset, re-activation of the game and a fresh reading undo the previous row, which may have
    // switched to the portal.
    switchStore().reset();
    session().activate(game_);
    read();
    startAndSend(approval("42", serial++));
    if (row.leaveTheView) session().activate(portal_);
    answer(row.result);
    EXPECT_EQ(switchStore().phase(), row.phase) << row.name;
    EXPECT_EQ(switchStore().detail(), row.detail) << row.name;
  }
}

// Acceptance is at t, the send at t+100; after 44,000 ms more the switch is still sent, and the
// next second, 45,100 ms after acceptance, makes it uncertain, stops the tick and sends nothing
// more.
TEST_F(RoomSwitchDriverTest, ASentSwitchWithoutReadBackBecomesUncertainAfterFortyFiveSeconds) {
  startAndSend(approval());
  answer(ScriptResult::value(R"({"state":"sent"})"));
  // Counted from acceptance, 100 ms before the send: the 45th tick is the first past the limit.
  scheduler_.advanceMs(44'000);
  EXPECT_EQ(switchStore().phase(), Phase::sent);
  scheduler_.advanceMs(1'000);
  EXPECT_EQ(switchStore().phase(), Phase::uncertain);
  EXPECT_EQ(switchStore().detail(), "尚未讀回目標機台；可繼續查看遊戲，不會自動重送。");
  EXPECT_FALSE(access().roomSwitchTickPending());
  EXPECT_EQ(calls().size(), 1U);
}

// An ack moves a sent switch to verifying only if every field matches; otherwise it stays sent.
// The checkedAt window admits 5,999 ms of age but not 6,000 in either direction, and the target
// must be text whose numeric value equals the approved machine.
TEST_F(RoomSwitchDriverTest, ASwitchEventPassesOnlyWhenEveryFieldMatches) {
  struct Row {
    const char* name;
    std::string number;  // the approved machine
    std::function<void(Value&)> change;
    bool fromAnotherFrame;
    bool passes;
  };
  const Row rows[] = {
      {"as posted", "42", {}, false, true},
      {"5,999 ms old", "42", [&](Value& e) { e["checkedAt"] = clock_.nowMs() - 5'999; }, false, true},
      {"6,000 ms old", "42", [&](Value& e) { e["checkedAt"] = clock_.nowMs() - 6'000; }, false, false},
      {"6,000 ms ahead", "42", [&](Value& e) { e["checkedAt"] = clock_.nowMs() + 6'000; }, false, false},
      {"checkedAt as text", "42", [&](Value& e) { e["checkedAt"] = std::to_string(clock_.nowMs()); }, false, false},
      {"target 007 for machine 7", "7", [](Value& e) { e["target"] = "007"; }, false, true},
      {"target 0", "7", [](Value& e) { e["target"] = "0"; }, false, false},
      {"target as a number", "7", [](Value& e) { e["target"] = 7; }, false, false},
      {"no frame id", "42", [](Value& e) { e.erase("frameID"); }, false, false},
      {"another frame id", "42", [](Value& e) { e["frameID"] = "owner2"; }, false, false},
      {"another nonce", "42", [](Value& e) { e["nonce"] = std::string(48, 'f'); }, false, false},
      {"another approval", "42", [](Value& e) { e["id"] = std::string(32, 'e'); }, false, false},
      {"another version", "42", [](Value& e) { e["version"] = "v1.1.5_9"; }, false, false},
      {"unknown phase", "42", [](Value& e) { e["phase"] = "done"; }, false, false},
      {"from a frame that is no slot frame", "42", {}, true, false},
  };
  int serial = 0;
  for (const auto& row : rows) {
    // Each row begins from a reset store and a fresh reading of machine 77, and gets its own
    // serial so every approval id differs.
    switchStore().reset();
    read();
    const auto given = approval(row.number, serial++);
    startAndSend(given);
    answer(ScriptResult::value(R"({"state":"sent"})"));
    ASSERT_EQ(switchStore().phase(), Phase::sent) << row.name;
    auto body = event(given, "ack");
    if (row.change) row.change(body);
    const auto from =
        row.fromAnotherFrame ? frame(game_, 9, false, "https://atg-game.example/lobby/index.html") : slot_;
    deliver(message(from, body));
    EXPECT_EQ(switchStore().phase(), row.passes ? Phase::verifying : Phase::sent) << row.name;
  }
}

TEST_F(RoomSwitchDriverTest, SuspendingStopsTheNavigatorAndLeavesASentSwitchUncertain) {
  startAndSend(approval());
  answer(ScriptResult::value(R"({"state":"sent"})"));
  // Calls are cleared so the only evaluateScript call counted afterwards is the navigator stop.
  engine_.clearCalls();
  // Suspending while sent leaves the outcome unknown, so the phase becomes uncertain rather than
  // failed.
  session().suspendRoomNavigation();
  EXPECT_EQ(switchStore().phase(), Phase::uncertain);
  EXPECT_EQ(switchStore().detail(), kReconnecting);
  const auto stops = engine_.callsOf(EngineCall::Kind::evaluateScript);
  ASSERT_EQ(stops.size(), 1U);
  EXPECT_EQ(stops.front().frame, slot_.frame.frame);
  EXPECT_EQ(stops.front().text, "window.__jixConfirmedRoomNavigationV1?.stop()");
}

// Room scan ------------------------------------------------------------------------------------

class RoomScanCommandTest : public BrowserSessionTest {
 protected:
  // The scan report teaches the session the scan frame, its nonce and reader "scan1"; clearing
  // calls afterwards leaves only command posts to count.
  void SetUp() override {
    makeReady();
    game_ = openGameWindow("https://slot-three.example/");
    scan_ = frame(game_, 6, false, "https://slot-three.example/rooms");
    deliver(message(scan_, roomScanReport(nonceOf(game_))));
    engine_.clearCalls();
  }

  WebViewId game_;
  platform::web::FrameInfo scan_;
};

TEST_F(RoomScanCommandTest, PostsTheCommandIntoTheScanFrameForItsConfiguredOriginOnly) {
  session().roomCommand("pause");
  const auto posted = engine_.callsOf(EngineCall::Kind::evaluateScript);
  ASSERT_EQ(posted.size(), 1U);
  EXPECT_EQ(posted.front().frame, scan_.frame.frame);
  // The expected message is compared in canonical JSON form, so key order in the posted script
  // must match it exactly.
  const std::string command = platform::json::canonical(Value{{"channel", "jix:room-scan-command"},
                                                              {"nonce", nonceOf(game_)},
                                                              {"frameID", "scan1"},
                                                              {"game", "sl2602"},
                                                              {"action", "pause"}});
  // The target is the configured origin, not whatever the frame shows by the time it runs.
  EXPECT_EQ(posted.front().text, "window.postMessage(" + command + ",\"https://slot-three.example\")");
}

TEST_F(RoomScanCommandTest, SendsNothingForAnUnknownActionOrAFrameOnAnotherOrigin) {
  // "stop" is refused as an action; after that, a scan frame on another origin makes even "resume"
  // send nothing.
  session().roomCommand("stop");
  EXPECT_TRUE(engine_.callsOf(EngineCall::Kind::evaluateScript).empty());
  access().roomFrame() = frame(game_, 6, false, "https://elsewhere.example/rooms");
  session().roomCommand("resume");
  EXPECT_TRUE(engine_.callsOf(EngineCall::Kind::evaluateScript).empty());
}

}  // namespace
}  // namespace jix::test
