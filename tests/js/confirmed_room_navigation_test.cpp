// The shipped confirmed-room navigator under node, run through the navigation script the session
// sends, against a stand-in of the ATG client whose switch control counts its calls. Its timer is
// driven by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "browser/jix_room_navigation_recovery_script.hpp"
#include "browser/page_sandbox.hpp"
#include "browser/reader_bootstrap.hpp"
#include "platform/build_config.hpp"

namespace jix::test {
namespace {

// The nonce that the frame's reader accepts together with "owner1". Commands and posts carry it,
// and the report test checks that it is echoed back.
const std::string kNonce = "0123456789abcdef0123456789abcdef0123456789abcdef";
// The page address. The frame's profile registry takes the origin it reports from this.
const std::string kPage = "https://atg-game.example/egames/play?gn=golden-seth";
// The command id, which the report test expects to find unchanged in the first post.
const std::string kId = "00000000000000000000000000000001";

std::string navigationScript() {
  // The module is read from the source tree at run time. If building the script fails, value_or
  // gives an empty string, which the first test rejects before running any rows.
  std::ifstream file(std::string(build::kSourceResourcesDirectory) + "/Reader/confirmed-room-navigation.js");
  std::stringstream text;
  text << file.rdbuf();
  // As the session builds it: the module after the room number's limits.
  return JixRoomNavigationRecoveryScript::make(kNonce, "owner1", "golden-seth", "v1.1.5_8",
                                               ReaderBootstrap::roomNumberLimitConstants() + "\n" + text.str(),
                                               "https://atg-game.example")
      .value_or("");
}

// The frame: the slot reader owning the nonce and "owner1", the profile registry, a hand-driven
// interval, kept posts, and an idle client on machine 77 whose machine 42 is open.
const std::string kFrame = R"JS(
window.posts = [];
window.webkit = {messageHandlers: {jixReader: {postMessage: (body) => window.posts.push(JSON.parse(JSON.stringify(body)))}}};
window.intervals = 0;
window.setInterval = (f) => { window.intervals += 1; window.tick = f; return 1; };
window.clearInterval = () => { window.intervals -= 1; window.tick = null; };
window.__jixMobileSlotReaderV1 = {jixOwns: (n, o) => n === ')JS" +
                           kNonce + R"JS(' && o === 'owner1'};
window.JixSlotProfiles = {fromUrl: (href) => ({id: 'golden-seth', version: 'v1.1.5_8', provider: 'ATG',
  origin: new URL(href).origin})};
window.switched = [];
window.atgClient = {version: 'v1.1.5_8', room: '77', auto: false, spin: {status: 'idle'}, free: {active: false},
  machines: [{number: '77', state: 'open'}, {number: '42', state: 'open'}, {number: '43', state: 'busy'}],
  switchMachine(target) { window.switched.push(target); }};
)JS";

// The command the session sends for a switch from 77 to `target`, valid for the next 20 s.
std::string command(const std::string& target = "42", const std::string& change = "") {
  // This builds a JavaScript expression, not data. The optional `change` text runs before `c` is
  // returned, so a row can rewrite the expiry or the nonce. The current room '77' matches the room
  // in the frame's client.
  return "(() => { const c = {id: '" + kId + "', nonce: '" + kNonce +
         "', frameID: 'owner1', game: 'golden-seth', version: 'v1.1.5_8', current: '77', target: '" + target +
         "', expiresAt: Date.now() + 20000}; " + change + " return c; })()";
}

// Runs the navigation script with `command` after `setup`, then a second call of the installed
// navigator with the same command, and reports the switch control's calls and the posts.
std::optional<nlohmann::json> run(const std::string& setup, const std::string& given, const std::string& after = "") {
  // The navigation script runs inside an async function, so its result becomes `first`. If the
  // script installed the navigator, the command the page was given is executed a second time as
  // `second`. The `after` text runs last, before both results are returned.
  const std::string body = "const first = await (async () => {" + navigationScript() +
                           "\n})();\nconst second = window.__jixConfirmedRoomNavigationV1 ? "
                           "await window.__jixConfirmedRoomNavigationV1.execute(command) : null;\n" +
                           after + "\nreturn {first, second};";
  // Each post is reduced to its phase, or "phase:reason" when it has a reason; for example, a
  // blocked post with reason timeout reads "blocked:timeout". The intervals count is raised by the
  // frame's setInterval and lowered by its clearInterval, so 0 means no timer is left running.
  return runInPage({.script = body,
                    .href = kPage,
                    .setup = kFrame + setup,
                    .report = "({switched: window.switched, phases: window.posts.map((p) => p.phase + "
                              "(p.reason ? ':' + p.reason : '')), intervals: window.intervals})",
                    .asyncBody = true,
                    .command = given});
}

// Expected values are compared as the whole dump. nlohmann's default object keeps keys sorted,
// which is why "intervals", "phases", "switched" and "reason", "state" appear in that order.
TEST(ConfirmedRoomNavigation, OperatesTheSwitchControlOnceAndRefusesWhatItMustNotDo) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  ASSERT_FALSE(navigationScript().empty());
  struct Row {
    const char* name;
    std::string setup;
    std::string command;
    std::string expected;
  };
  // A blocked first call switches nothing, posts nothing and starts no timer. Only its reason and
  // the second call's answer differ from row to row.
  const auto blocked = [](const std::string& reason, const std::string& second) {
    return R"({"report":{"intervals":0,"phases":[],"switched":[]},"result":{"first":{"reason":")" + reason +
           R"(","state":"blocked"},"second":)" + second + "}}";
  };
  // In every row where the navigator stays installed, repeating the same command is expected to be
  // refused as pending.
  const std::string pending = R"({"reason":"pending","state":"blocked"})";
  // A target written as "042" reaches the switch control as "42". A foreign nonce is blocked as
  // "changed" and leaves no navigator installed, so `second` is null. A throwing switch control
  // still reports "sent", keeps its timer and records no call.
  const Row rows[] = {
      {"an open machine", "", command(),
       R"({"report":{"intervals":1,"phases":["sent"],"switched":["42"]},)"
       R"("result":{"first":{"state":"sent"},"second":{"reason":"pending","state":"blocked"}}})"},
      {"target written with zeros", "", command("042"),
       R"({"report":{"intervals":1,"phases":["sent"],"switched":["42"]},)"
       R"("result":{"first":{"state":"sent"},"second":{"reason":"pending","state":"blocked"}}})"},
      {"an occupied machine", "", command("43"), blocked("occupied", pending)},
      {"a machine the game does not offer", "", command("44"), blocked("missing", pending)},
      {"auto-spin on", "window.atgClient.auto = true;", command(), blocked("auto", pending)},
      {"free games running", "window.atgClient.free.active = true;", command(), blocked("free", pending)},
      {"a spin running", "window.atgClient.spin.status = 'spining';", command(), blocked("busy", pending)},
      {"the game left machine 77", "window.atgClient.room = '78';", command(), blocked("changed", pending)},
      {"an expired command", "", command("42", "c.expiresAt = Date.now() - 1;"), blocked("timeout", pending)},
      {"another client version", "window.atgClient.version = 'v1.1.6';", command(), blocked("unsupported", pending)},
      {"a command for another nonce", "", command("42", "c.nonce = 'f'.repeat(48);"),
       R"({"report":{"intervals":0,"phases":[],"switched":[]},)"
       R"("result":{"first":{"reason":"changed","state":"blocked"},"second":null}})"},
      {"a switch control that throws", "window.atgClient.switchMachine = () => { throw new Error('x'); };", command(),
       R"({"report":{"intervals":1,"phases":["sent"],"switched":[]},)"
       R"("result":{"first":{"state":"sent"},"second":{"reason":"pending","state":"blocked"}}})"},
  };
  for (const auto& row : rows) {
    // Each row runs in a fresh page, so state from one row cannot reach the next.
    const auto result = run(row.setup, row.command);
    ASSERT_TRUE(result) << row.name;
    EXPECT_EQ(result->dump(), row.expected) << row.name;
  }
}

TEST(ConfirmedRoomNavigation, ReportsWhatTheGameDoesAfterTheSendAndStopEndsEverything) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  struct Row {
    const char* name;
    std::string after;
    std::string phases;
  };
  // The rows call the captured tick by hand. In the first row, a tick while the client is still in
  // 77 posts nothing, and the tick after room '42' posts ack. Moving Date.now 30 s ahead passes
  // the 20 s expiry. In the stop row, tick is saved before stop because stop clears window.tick
  // through the frame's clearInterval; the late tick must then post nothing.
  const Row rows[] = {
      {"the game arrives", "window.tick(); window.atgClient.room = '42'; window.tick();", R"(["sent","ack"])"},
      {"the game refuses", "window.atgClient.switching = {target: '42', state: 'refused'}; window.tick();",
       R"(["sent","rejected"])"},
      {"the command expires", "const now = Date.now; Date.now = () => now() + 30000; window.tick();",
       R"(["sent","blocked:timeout"])"},
      {"stopped before the game arrived",
       "const tick = window.tick; window.__jixConfirmedRoomNavigationV1.stop(); window.atgClient.room = '42'; tick();",
       R"(["sent"])"},
  };
  for (const auto& row : rows) {
    const auto result = run("", command(), row.after);
    ASSERT_TRUE(result) << row.name;
    // An "error" key means the page threw, and checking it first keeps at() from reading a report
    // that is not there.
    ASSERT_FALSE(result->contains("error")) << row.name << result->dump();
    EXPECT_EQ(result->at("report").at("phases").dump(), row.phases) << row.name;
    // Whatever ended the switch, no timer of the navigator is left.
    EXPECT_EQ(result->at("report").at("intervals"), 0) << row.name;
  }
}

TEST(ConfirmedRoomNavigation, ItsReportsCarryTheCommandTheSessionChecks) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  // Only the script runs here, and the first post is reported. Its checkedAt only has to lie
  // within one second of now, so the test does not depend on exact timing.
  const auto result = runInPage(
      {.script = navigationScript(),
       .href = kPage,
       .setup = kFrame,
       .report = "(({channel, nonce, frameID, game, version, id, target, phase, checkedAt}) => ({channel, nonce, "
                 "frameID, game, version, id, target, phase, fresh: Math.abs(Date.now() - checkedAt) < 1000}))"
                 "(window.posts[0])",
       .asyncBody = true,
       .command = command("042")});
  ASSERT_TRUE(result);
  // The target stays "042" as the command gave it, although the switch control receives "42". The
  // comparison is against parsed JSON, so key order does not matter here.
  EXPECT_EQ(result->at("report"), nlohmann::json::parse(R"({"channel":"jix:confirmed-room-switch","nonce":")" + kNonce +
                                                        R"(","frameID":"owner1","game":"golden-seth",)"
                                                        R"("version":"v1.1.5_8","id":")" +
                                                        kId + R"(","target":"042","phase":"sent","fresh":true})"));
}

}  // namespace
}  // namespace jix::test
