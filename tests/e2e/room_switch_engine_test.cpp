// A machine switch end to end in the real engine: the shipped readers in a slot game frame on
// loopback, the session's driver, the navigation script it builds, and the game's own switch
// control in a fixture client that moves to the chosen machine a moment after it is operated.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/session_engine_harness.hpp"
#include "support/room_switches.hpp"
#include "support/site_fixtures.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;

// The ATG client of "golden-seth" (atg/slot.html, its "switch" sequence), idle on machine 77,
// offering machines 77 and 42; its switch control moves it to the machine it is given after
// 300 ms.
class RoomSwitchEngineTest : public SessionEngineTest {
 protected:
  void SetUp() override {
    platform::SiteConfig sites = loopbackSites();
    sites.defaultPortalUrl = "https://localhost/portal";
    startSession(withSiteLibrary({{"/portal", sitePage("portal.html")},
                                  {"/game", sitePage("atg/game.html")},
                                  {"/egames/slot", sitePage("atg/slot.html")}}),
                 sites, "");
    // The radar stands behind the approval; its own rules are tested with its store.
    access_->setRadarPermits([](const radar::JixRoomSwitchApproval&) { return true; });
  }
};

TEST_F(RoomSwitchEngineTest, TheGamePageOperatesItsSwitchControlOnceAndTheSwitchCompletes) {
  const web::WebViewId game =
      openFromPortal("https://localhost/portal", "https://localhost/portal",
                     "https://localhost/game?slot=https://127.0.0.1/egames/slot?gn=golden-seth%26script=switch");
  ASSERT_TRUE(game.isValid());
  const auto& companion = session_->companion();
  ASSERT_TRUE(runUntil([&] {
    return access_->slotNavigationFrame().has_value() && companion.state() == "ready" && companion.current() &&
           companion.current()->room == "77";
  })) << "the slot frame's reader was not heard";
  const auto slot = web::FrameTarget::of(access_->slotNavigationFrame()->frame);

  auto& roomSwitch = session_->roomSwitch();
  ASSERT_TRUE(session_->startRoomSwitch(RoomSwitches::approval(clock_.nowMs(), "42")));
  ASSERT_TRUE(runUntil([&] { return roomSwitch.phase() == radar::JixRoomSwitchStore::Phase::completed; },
                       std::chrono::seconds(20)))
      << "the switch ended " << radar::JixRoomSwitchStore::rawValue(roomSwitch.phase()) << ": " << roomSwitch.detail();
  EXPECT_EQ(roomSwitch.detail(), "已讀回遊戲機台號碼，換機完成。");
  EXPECT_EQ(companion.current()->room, "42");
  // The control was operated once, by the navigator the command installed in the slot frame.
  EXPECT_EQ(evaluate(slot, "[window.operated, typeof window.__jixConfirmedRoomNavigationV1].join()"),
            web::ScriptResult::value("\"1,object\""));
}

}  // namespace
}  // namespace jix::test
