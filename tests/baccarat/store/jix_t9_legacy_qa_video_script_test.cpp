#include "baccarat/store/jix_t9_legacy_qa_video_script.hpp"

#include <gtest/gtest.h>

#include "baccarat/store/t9_page_script_node.hpp"

namespace jix::baccarat {
namespace {

constexpr std::string_view kLegacyHost = "legacy.t9.example";
constexpr std::string_view kParameters = "nonce,current,expiresAt";

TEST(JixT9LegacyQAVideoScript, CallLineIsExact) {
  EXPECT_EQ(JixT9LegacyQAVideoScript::kCallLine, "\nreturn await tryJixT9LegacyQAVideo(nonce,current,expiresAt);");
}

TEST(JixT9LegacyQAVideoScript, SourceDefinesTheFunctionForTheConfiguredHostOnly) {
  auto source = JixT9LegacyQAVideoScript::source(test::shippedResources(), kLegacyHost);
  EXPECT_TRUE(source.starts_with("async function tryJixT9LegacyQAVideo(nonce, expectedCurrent, expiresAt) {"));
  EXPECT_NE(source.find("'https://' + 'legacy.t9.example'"), std::string::npos);
  EXPECT_TRUE(JixT9LegacyQAVideoScript::source(test::shippedResources(), "legacy.t9.example:8443").empty());
}

TEST(JixT9LegacyQAVideoScript, ProgramIsValidJavaScript) {
  auto node = test::nodePath();
  if (!node) GTEST_SKIP() << "node is not installed";
  auto result = test::checkSyntax(
      *node, test::asyncProgram(kParameters, JixT9LegacyQAVideoScript::source(test::shippedResources(), kLegacyHost),
                                JixT9LegacyQAVideoScript::kCallLine));
  EXPECT_EQ(result.exitStatus, 0) << result.output;
}

// A stand-in of a reconnected legacy client on table 7 whose video player starts a stopped
// video element when asked to play; `advancing` decides whether the video then moves on.
constexpr std::string_view kScenarios = R"JS(
const ORIGIN = 'https://legacy.t9.example';
const PATH = '/VideoBaccarat/index_Mobile.html';

function videoFixture(window) {
  window.NONCE = 'a'.repeat(48);
  window.calls = [];
  window.advancing = true;
  const appData = {CurGameType: 1, CurTableID: 7};
  window.handler = {IsConnected: true, IsInTable: true, IsReconnectingNow: false, AppData: appData};
  window.__gameCompanionT9ObserverV1 = {qaHandler(nonce) { return nonce === window.NONCE ? window.handler : null; }};
  window.AppMain = {CLIENT_VERSION: '3.10392915'};
  window.GameType = {Baccarat: 1, Lobby: 0};
  const video = {
    paused: true, readyState: 4, videoWidth: 640, startedAt: 0,
    get currentTime() { return this.paused || !window.advancing ? 0 : (Date.now() - this.startedAt) / 1000; },
  };
  window.video = video;
  window.document = {visibilityState: 'visible', querySelectorAll(selector) { return selector === 'video' ? [video] : []; }};
  window.IngameVideoPlayer = {Instance: {
    IsClicked: false,
    CallJsFunction(name) {
      window.calls.push(name);
      video.paused = false;
      video.startedAt = Date.now();
      return Promise.reject(new Error('autoplay refused'));
    },
    OnClickEvent() { window.calls.push('click'); },
  }};
  window.restart = (overrides = {}) => {
    const value = Object.assign({nonce: window.NONCE, current: 7, expiresAt: Date.now() + 5000}, overrides);
    return window.run(value.nonce, value.current, value.expiresAt);
  };
}

(async () => {
  await scenario('a video seen advancing after play is started', ORIGIN, PATH, videoFixture, async (window) => {
    window.expectEqual(await window.restart(), {state: 'started', reason: 'video-advancing'});
    window.expectEqual(window.calls, ['TouchPlay', 'click']);
  });

  await scenario('a player clicked before is already open', ORIGIN, PATH, videoFixture, async (window) => {
    window.IngameVideoPlayer.Instance.IsClicked = true;
    window.expectEqual(await window.restart(), {state: 'already', reason: 'already-open'});
    window.expectEqual(window.calls, []);
  });

  await scenario('no advance within two seconds is unverified', ORIGIN, PATH, videoFixture, async (window) => {
    window.advancing = false;
    const started = Date.now();
    window.expectEqual(await window.restart(), {state: 'blocked', reason: 'video-unverified', touched: true});
    window.expectEqual(Date.now() - started, 2000);
    window.expectEqual(window.calls, ['TouchPlay']);
  });

  await scenario('a player without its controls is unavailable', ORIGIN, PATH, videoFixture, async (window) => {
    delete window.IngameVideoPlayer.Instance.OnClickEvent;
    window.expectEqual(await window.restart(), {state: 'blocked', reason: 'video-unavailable'});
    window.IngameVideoPlayer.Instance = undefined;
    window.expectEqual(await window.restart(), {state: 'blocked', reason: 'video-unavailable'});
  });

  await scenario('the game must be connected on the table', ORIGIN, PATH, videoFixture, async (window) => {
    window.handler.IsReconnectingNow = true;
    window.expectEqual(await window.restart(), {state: 'blocked', reason: 'game-state'});
    window.handler.IsReconnectingNow = false;
    window.expectEqual(await window.restart({current: 12}), {state: 'blocked', reason: 'game-state'});
  });

  await scenario('a player replaced while waiting ends the attempt', ORIGIN, PATH, videoFixture, async (window) => {
    window.advancing = false;
    const player = window.IngameVideoPlayer.Instance;
    player.CallJsFunction = () => {
      window.IngameVideoPlayer = {Instance: Object.assign({}, player)};
    };
    window.expectEqual(await window.restart(), {state: 'blocked', reason: 'context', touched: true});
  });

  await scenario('the expiry must lie at most 10,000 ms ahead', ORIGIN, PATH, videoFixture, async (window) => {
    window.expectEqual(await window.restart({expiresAt: Date.now() + 10001}), {state: 'blocked', reason: 'context'});
    window.expectEqual(await window.restart({expiresAt: Date.now()}), {state: 'blocked', reason: 'context'});
    window.expectEqual(await window.restart({nonce: 'z'.repeat(48)}), {state: 'blocked', reason: 'context'});
  });

  await scenario('an expiry reached while waiting ends the attempt', ORIGIN, PATH, videoFixture, async (window) => {
    window.advancing = false;
    window.expectEqual(await window.restart({expiresAt: Date.now() + 600}),
        {state: 'blocked', reason: 'context', touched: true});
  });

  await scenario('a throwing player is uncertain', ORIGIN, PATH, videoFixture, async (window) => {
    window.IngameVideoPlayer.Instance.CallJsFunction = () => { throw new Error('player broke'); };
    window.expectEqual(await window.restart(), {state: 'uncertain', reason: 'video-error'});
  });

  if (!process.exitCode) console.log('passed ' + passed);
})();
)JS";

TEST(JixT9LegacyQAVideoScript, AnswersAsTheDriversExpectFromAStandInClient) {
  auto node = test::nodePath();
  if (!node) GTEST_SKIP() << "node is not installed";
  auto program = JixT9LegacyQAVideoScript::source(test::shippedResources(), kLegacyHost) +
                 std::string(JixT9LegacyQAVideoScript::kCallLine);
  test::expectAllScenariosPassed(test::runScenarios(*node, kParameters, program, kScenarios), kScenarios);
}

}  // namespace
}  // namespace jix::baccarat
