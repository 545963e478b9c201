// The table-store answers the T9 drivers ask for, read from the session's own store after real
// reader messages.

#include "app/t9_table_queries.hpp"

#include "app/browser_session_fixture.hpp"
#include "baccarat/model/baccarat_radar.hpp"

namespace jix::test {
namespace {

using baccarat::BaccaratRadar;
using baccarat::BaccaratRoadFilter;

// Each test builds its own session through connect, so queries and assertions in one test never
// share store state with another test.
class T9TableQueriesTest : public BrowserSessionTest {
 protected:
  // A T9 legacy table page whose reader "reader1" is connected, shows table 9 and reported it and
  // table 11.
  void connect(BrowserSessionFeatures features) {
    makeSession(features);
    makeReady();
    game_ = openGameWindow(kT9Table);
    // The table frame and the events built for it are the only route into the store here: presence
    // first, then a heartbeat for table 9, then the two table reports.
    const auto table = frame(game_, 6, false, kT9Table);
    const auto events = baccaratEvents(game_);
    deliver(message(table, events.message("presence")));
    deliver(message(table, events.heartbeat(9)));
    // Reporting table 9 with activeTableId 9 makes 9 the table the reader shows; the store must
    // then hold exactly one entry for it, which the final assertion checks.
    auto report = events.tableEvent(9, "1002", 101);
    report["activeTableId"] = 9;
    deliver(message(table, report));
    // Table 11 is reported while activeTableId stays 9, so the store knows a second table that is
    // not the shown one, which the move test later targets.
    auto other = events.tableEvent(11, "2001", 101);
    other["activeTableId"] = 9;
    deliver(message(table, other));
    ASSERT_TRUE(store().connected());
    ASSERT_EQ(store().tables().count(9), 1U);
  }

  // Returns the session's store by reference, so the queries object and the expectations read the
  // same live object.
  baccarat::BaccaratStore& store() { return session().baccarat(); }

  // Kept so that later steps, such as beginTableSwitch, act on the same game window that connect
  // opened.
  platform::web::WebViewId game_;
};

TEST_F(T9TableQueriesTest, EachAnswerIsTheStoresOwnForTheTableItKeeps) {
  connect({.t9Video = true, .t9Legacy = true});
  BaccaratStoreT9Queries queries(store());
  EXPECT_TRUE(queries.qaStageSwitchMode());
  EXPECT_TRUE(queries.qaStageSwitchAvailable());
  // Table 9 is known and not in review, so the answer is false; table 12 was never reported, so
  // the answer is nullopt rather than false.
  EXPECT_EQ(queries.tableNeedsReview(9), std::optional<bool>(false));
  EXPECT_EQ(queries.tableNeedsReview(12), std::nullopt);
  ASSERT_TRUE(queries.qaTableEventAt(9));
  EXPECT_EQ(queries.qaTableEventAt(9), store().qaTableEventAt(9));
  EXPECT_EQ(queries.qaTableEventAt(12), std::nullopt);
  // Positive only because connect delivered real messages; it must then equal the store's own
  // value.
  EXPECT_GT(queries.lastMessageAt(), 0);
  EXPECT_EQ(queries.lastMessageAt(), store().lastMessageAt());
  ASSERT_TRUE(queries.lastMessageUptimeMs());
  EXPECT_EQ(queries.lastMessageUptimeMs(), store().lastMessageUptimeMs());
}

TEST_F(T9TableQueriesTest, ACandidateIsConfirmedOnlyForTheReaderSessionItWasMadeFor) {
  connect({.t9Video = true, .t9Legacy = true});
  BaccaratStoreT9Queries queries(store());
  // The candidate is computed for table 9 over all roads at the fixture clock's current time.
  const auto candidate = BaccaratRadar::radarCandidate(store(), 9, BaccaratRoadFilter::all, clock_.nowMs());
  ASSERT_TRUE(candidate);
  auto foreign = *candidate;
  // Only the session ID changes, so the refusal below comes from that field alone, and the store's
  // confirmed ID stays empty until the matching candidate is confirmed.
  foreign.sessionID = "11111111-0000-4000-8000-000000000000";
  EXPECT_FALSE(queries.confirmRadarCandidate(foreign));
  EXPECT_EQ(store().confirmedCandidateID(), std::nullopt);
  EXPECT_TRUE(queries.confirmRadarCandidate(*candidate));
  EXPECT_EQ(store().confirmedCandidateID(), 9);
}

TEST_F(T9TableQueriesTest, NoSwitchIsAvailableWhileOneRunsOrWithoutTheLegacyFeature) {
  connect({.t9Video = true, .t9Legacy = true});
  BaccaratStoreT9Queries queries(store());
  // While a switch runs, the mode stays on but no further switch is offered.
  beginTableSwitch(game_);
  EXPECT_TRUE(queries.qaStageSwitchMode());
  EXPECT_FALSE(queries.qaStageSwitchAvailable());

  // A second connect rebuilds the session with the legacy feature off, after which neither the
  // mode nor availability holds.
  connect({.t9Video = true, .t9Legacy = false});
  BaccaratStoreT9Queries legacyOff(store());
  EXPECT_FALSE(legacyOff.qaStageSwitchMode());
  EXPECT_FALSE(legacyOff.qaStageSwitchAvailable());
}

TEST_F(T9TableQueriesTest, TheSessionStartsAMoveOnItsOwnStoresAnswers) {
  connect({.t9Video = true, .t9Legacy = true});
  const auto candidate = BaccaratRadar::radarCandidate(store(), 11, BaccaratRoadFilter::all, clock_.nowMs());
  ASSERT_TRUE(candidate);
  // qaNavigate is a callback installed on the store; it is checked before the call so an unset one
  // fails here instead of being invoked.
  ASSERT_TRUE(store().qaNavigate);
  EXPECT_TRUE(store().qaNavigate(*candidate));
  EXPECT_EQ(store().confirmedCandidateID(), 11);
  // Navigating to table 11 confirms it and leaves the switch preparing, with an approval whose
  // current table is 9 and whose target is 11.
  EXPECT_EQ(store().qaSwitch().phase(), baccarat::JixT9StageSwitch::Phase::preparing);
  ASSERT_TRUE(store().qaSwitch().approval());
  EXPECT_EQ(store().qaSwitch().approval()->current, 9);
  EXPECT_EQ(store().qaSwitch().approval()->target, 11);
}

}  // namespace
}  // namespace jix::test
