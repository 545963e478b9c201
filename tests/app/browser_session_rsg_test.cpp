/*
 * Tests the RSG source verification of the browser session: the verifier is replaced by a lambda
 * that queues each request in fetches_, and a test finishes one by calling its done callback.
 * Reports posted for the game frame start at most one fetch per origin and game. Until that fetch
 * succeeds, the session shows the verifying message and drops the reports. A failed fetch is
 * retried only through refreshRsgReader, and a result that arrives after another view was
 * activated is discarded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/browser_session.hpp"
#include "app/browser_session_fixture.hpp"

namespace jix::test {
namespace {

using platform::web::WebViewId;

// Session messages compared verbatim below.
constexpr std::string_view kVerifying = "正在核對遊戲版本…";
constexpr std::string_view kNotVerified = "遊戲版本尚未核對，暫停讀取。可按更新輔助重試。";

// The RSG source verification driver over the fake engine, with the fetch replaced by a
// stand-in that records each request and lets the test answer it.
class RsgVerificationTest : public BrowserSessionTest {
 protected:
  struct Fetch {
    std::string origin;
    std::string game;
    std::function<void(bool)> done;
  };

  void SetUp() override {
    makeReady();
    // Installed before the game window opens so the first report already goes through the recorded
    // verifier.
    access().setRsgBundleVerifier(
        [this](const std::string& origin, const std::string& game, std::function<void(bool)> done) {
          fetches_.push_back({origin, game, std::move(done)});
        });
    game_ = openGameWindow(kRsgGameUrl);
  }

  // One report of the game frame, as the reader posts it.
  void post() { deliver(message(frame(game_, 4, true, kRsgGameUrl), rsgReport(nonceOf(game_)))); }

  // Pending verifications in request order; fetches_.size() counts how many were started.
  std::vector<Fetch> fetches_;
  WebViewId game_;
};

TEST_F(RsgVerificationTest, ManyMessagesStartOneFetchAndTheVerifiedSourceReachesTheLedger) {
  post();
  post();
  post();
  ASSERT_EQ(fetches_.size(), 1U);
  EXPECT_EQ(fetches_[0].origin, kRsgOrigin);
  EXPECT_EQ(fetches_[0].game, "PowerOfThor");
  EXPECT_EQ(session().message(), kVerifying);
  EXPECT_FALSE(session().rsgRounds().lastUpdated()) << "messages before the verification are dropped";

  fetches_[0].done(true);
  // A verified entry for the view is keyed by origin and game joined with "|".
  EXPECT_EQ(access().verifiedRsgOrigins().at(game_), kRsgOrigin + "|PowerOfThor");
  EXPECT_FALSE(session().message());
  post();
  EXPECT_EQ(fetches_.size(), 1U);
  EXPECT_EQ(session().rsgRounds().activeGame(), "PowerOfThor");
}

TEST_F(RsgVerificationTest, AfterAFailureNoFetchStartsUntilTheRefreshRetriesOnce) {
  post();
  fetches_[0].done(false);
  EXPECT_EQ(session().message(), kNotVerified);
  post();
  post();
  EXPECT_EQ(fetches_.size(), 1U) << "a failed key is not retried by messages";

  // Two refreshes in a row start only one new fetch.
  session().refreshRsgReader();
  session().refreshRsgReader();
  ASSERT_EQ(fetches_.size(), 2U) << "the refresh starts exactly one verification";
  fetches_[1].done(true);
  post();
  EXPECT_EQ(session().rsgRounds().activeGame(), "PowerOfThor");
}

TEST_F(RsgVerificationTest, AResultForAPageNoLongerShownIsDroppedAndTheNextMessageAsksAgain) {
  post();
  session().activate(portal_);
  fetches_[0].done(true);
  // A result for a page no longer shown records neither success nor failure, so the next report
  // asks again.
  EXPECT_FALSE(access().verifiedRsgOrigins().contains(game_));
  EXPECT_FALSE(access().failedRsgOrigins().contains(game_));
  session().activate(game_);
  post();
  EXPECT_EQ(fetches_.size(), 2U);
}

TEST_F(RsgVerificationTest, ASuccessLeavesANewerMessageInPlace) {
  post();
  session().setMessage("newer");
  // A success clears only its own verifying message and keeps a message set after it.
  fetches_[0].done(true);
  EXPECT_EQ(session().message(), "newer");
  EXPECT_TRUE(access().verifiedRsgOrigins().contains(game_));
}

}  // namespace
}  // namespace jix::test
