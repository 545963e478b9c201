// The shipped room reader in the real engine, built by the real bootstrap, against a loopback ATG
// slot frame whose client offers the room lobby. Assertions are on the room scout store.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/session_engine_harness.hpp"
#include "support/site_fixtures.hpp"

namespace jix::test {
namespace {

namespace web = platform::web;

// The ATG client (atg/slot.html, its "rooms" sequence) idle on machine 77 with a lobby of three
// rooms over two list pages; the first detail request for room 102 fails, later ones answer.
class RoomReaderEngineTest : public SessionEngineTest {
 protected:
  void SetUp() override {
    platform::SiteConfig sites = loopbackSites();
    sites.defaultPortalUrl = "https://localhost/portal";
    startSession(withSiteLibrary({{"/portal", sitePage("portal.html")},
                                  {"/game", sitePage("atg/game.html")},
                                  {"/egames/slot", sitePage("atg/slot.html")}}),
                 sites, "");
  }

  // The session's room command, as the session posts it into the scanning frame.
  std::string command(const std::string& nonce, const std::string& frameID, const std::string& action) {
    return "window.postMessage({channel: 'jix:room-scan-command', nonce: '" + nonce + "', frameID: '" + frameID +
           "', game: 'egyptian-mythology', action: '" + action + "'}, location.origin); true";
  }
};

// The reader walks the lobby: the store holds the catalogue and every room's detail with the
// provider's verified 30-day window; a room whose detail failed leaves the scan partial until a
// retry reads it again. A command with another nonce changes nothing, and stop() ends every
// timer and listener the reader held.
TEST_F(RoomReaderEngineTest, LobbyScanFillsTheRoomScoutAndAnswersCommands) {
  const web::WebViewId game =
      openFromPortal("https://localhost/portal", "https://localhost/portal",
                     "https://localhost/game?slot=https://127.0.0.1/egames/slot?gn=egyptian-mythology%26script=rooms");
  ASSERT_TRUE(game.isValid());
  const auto& rooms = session_->rooms();
  ASSERT_TRUE(runUntil([&] { return rooms.state() == "partial"; }, std::chrono::seconds(20)))
      << "the scan did not end; state " << rooms.state();
  EXPECT_EQ(rooms.game(), "egyptian-mythology");
  EXPECT_EQ(rooms.total(), 3);
  EXPECT_EQ(rooms.read(), 2);
  EXPECT_EQ(rooms.failed(), 1);
  EXPECT_TRUE(rooms.catalogueComplete());
  EXPECT_EQ(rooms.catalogue(), (std::vector<std::string>{"101", "102", "103"}));
  ASSERT_TRUE(rooms.lastDiagnostic());
  EXPECT_EQ(rooms.reason(), "response");
  // Room 102 is known from the list page only: today's figures, no detail.
  EXPECT_EQ(rooms.rows().at("102").checkedAt, 0);
  ASSERT_TRUE(rooms.rows().at("102").today);
  EXPECT_EQ(rooms.rows().at("102").today->win, 800);
  const auto& first = rooms.rows().at("101");
  ASSERT_TRUE(first.month && first.period);
  EXPECT_EQ(first.month->bet, 30000);
  EXPECT_TRUE(first.period->verified30());
  EXPECT_EQ(first.freeGap, 12);

  ASSERT_TRUE(runUntil([&] { return access_->slotNavigationFrame().has_value(); }))
      << "the slot frame's reader was not heard";
  const auto slot = web::FrameTarget::of(access_->slotNavigationFrame()->frame);
  const std::string frameID = *rooms.sourceFrame();

  // A command under another nonce is not the session's: no request follows it.
  EXPECT_EQ(evaluate(slot, command(std::string(48, 'a'), frameID, "retry")), web::ScriptResult::value("true"));
  EXPECT_EQ(evaluate(slot, "window.requests.length"), web::ScriptResult::value("5"));
  EXPECT_EQ(rooms.state(), "partial");
  // The session's own command reaches the reader.
  session_->roomCommand("retry");
  ASSERT_TRUE(runUntil([&] { return rooms.state() == "complete"; }, std::chrono::seconds(10)))
      << "the retry did not complete the scan; state " << rooms.state();
  EXPECT_EQ(rooms.read(), 3);
  EXPECT_EQ(rooms.failed(), 0);
  EXPECT_GT(rooms.rows().at("102").checkedAt, 0);
  // Only the failed room was asked again: two list pages, four details.
  EXPECT_EQ(
      evaluate(slot, "window.requests.join()"),
      web::ScriptResult::value("\"getSlotTables,getSlotTables,getSlotTableDetail,getSlotTableDetail,getSlotTableDetail,"
                               "getSlotTableDetail\""));

  EXPECT_EQ(
      evaluate(
          slot,
          "window.__jixMobileSlotReaderV1.stop(); window.__jixMobileRoomsV1.stop(); window.__jixSlotSymbolsV1.stop();"
          "[window.live.timeouts.size, window.live.intervals.size, window.live.listeners,"
          " typeof window.__jixMobileRoomsV1].join()"),
      web::ScriptResult::value("\"0,0,0,undefined\""));
}

}  // namespace
}  // namespace jix::test
