#include "radar/store/cloud_radar_stream_session.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "radar/radar_stream_fixtures.hpp"
#include "radar/store/cloud_radar_store.hpp"
#include "support/pump_until.hpp"

namespace jix::radar {
namespace {

using jix::test::HttpsTestServer;
using Script = HttpsTestServer::Script;
using Step = HttpsTestServer::Step;
using test::capturedPage;
using namespace std::chrono_literals;

using test::kLease;
using test::kStreamQuery;
constexpr std::string_view kEventsPath = "/v1/events/";

std::string streamHead() { return test::streamHead(); }
std::string frame(const CloudRadarPage& page) { return test::snapshotFrame(page); }
CloudRadarPage later(std::int64_t by = 1'000) { return test::laterPage(by); }
Script refused(int status) { return test::bareAnswer(status); }
// The same answer a moment later, so that the test can act before it arrives.
Script refusedLater(int status) {
  auto script = test::bareAnswer(status);
  script.steps.insert(script.steps.begin(), Step{"", 200ms});
  return script;
}

TEST(CloudRadarStreamSessionBackoff, DoublesFromTheBaseUpTo60Seconds) {
  const std::int64_t defaults[] = {2'000, 4'000, 8'000, 16'000, 32'000, 60'000};
  for (int step = 1; step <= 6; ++step)
    EXPECT_EQ(CloudRadarStreamSession::retryDelayMs(step, 2'000), defaults[step - 1]);
  EXPECT_EQ(CloudRadarStreamSession::retryDelayMs(2, 30'000), 60'000);
  EXPECT_EQ(CloudRadarStreamSession::retryDelayMs(6, 100), 3'200);
}

// The store with its page reads, the event stream and the lease renewal served by one scripted
// loopback server.
class CloudRadarStreamSessionTest : public test::ScriptedLoopbackTest {
 protected:
  void SetUp() override {
    ScriptedLoopbackTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    profile_ = std::make_shared<JixProfileSession>("k", "player", vault_);
    profile_->setRadarCredential("abc.def");
  }

  Script answer(const HttpsTestServer::Request& request) override {
    std::lock_guard lock(mutex_);
    if (request.target.starts_with(kEventsPath)) {
      if (streams_.empty()) return Script{{}, Script::Ending::hold};
      auto next = std::move(streams_.front());
      streams_.pop_front();
      return next;
    }
    if (request.target == "/v1/renew") {
      if (renewals_.empty()) return refused(204);
      auto next = std::move(renewals_.front());
      renewals_.pop_front();
      return next;
    }
    if (request.target.find('?') != std::string::npos) return pageAnswer_;
    return refused(503);  // the manifest: the poll step's own business
  }

  void makeStore(std::uint64_t renewalNanoseconds = CloudRadarStoreSettings::kDefaultRenewalNanoseconds,
                 std::uint64_t retryBaseNanoseconds = CloudRadarStoreSettings::kDefaultRetryBaseNanoseconds) {
    store_ = std::make_unique<CloudRadarStore>(
        clock_, scheduler_, *network_,
        CloudRadarStoreSettings{
            "https://localhost", "https://localhost", {"localhost"}, renewalNanoseconds, retryBaseNanoseconds});
  }

  void streams(std::initializer_list<Script> scripts) {
    std::lock_guard lock(mutex_);
    streams_.insert(streams_.end(), scripts);
  }
  void renewals(std::initializer_list<Script> scripts) {
    std::lock_guard lock(mutex_);
    renewals_.insert(renewals_.end(), scripts);
  }
  void servePage(const CloudRadarPage& page, std::chrono::milliseconds delay = 0ms) {
    std::lock_guard lock(mutex_);
    pageAnswer_ = Script{{Step{"", delay}, Step{"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                                "Connection: close\r\n\r\n" +
                                                platform::json::canonical(page.toJson())}}};
  }

  std::size_t streamRequests() const { return count(kEventsPath); }

  // Connected, shown, the first page read and its stream asked for.
  void readFirstPage() {
    if (!store_) makeStore();
    servePage(capturedPage());
    store_->connect(profile_);
    store_->setRadarVisible(true);
    scheduler_.advanceMs(0);
    store_->readAllRooms();
    ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return store_->page() && streamRequests() == 1; }));
  }

  bool waitingAfter(std::size_t requests) {
    return jix::test::pumpUntil(scheduler_, [&] { return streamRequests() == requests && store_->streamWaiting(); });
  }

  // No stream is asked for one millisecond short of `waitMs`, and the next one exactly then; it
  // has ended (and the session waits again) when this returns true.
  bool reconnectsAfter(std::int64_t waitMs) {
    const auto requests = streamRequests();
    scheduler_.advanceMs(waitMs - 1);
    jix::test::pumpFor(scheduler_, 20ms);
    EXPECT_EQ(streamRequests(), requests) << "asked again before " << waitMs << " ms";
    scheduler_.advanceMs(1);
    return waitingAfter(requests + 1);
  }

  // `page` as the service would send it now: every time in it moved on with the clock, so that it
  // stays within the clock-skew limit however far the test has moved virtual time.
  CloudRadarPage asOfNow(CloudRadarPage page) const {
    const auto shift = clock_.nowMs() - test::kServerTime;
    page.serverTime += shift;
    *page.capturedAt += shift;
    *page.firstCheckedAt += shift;
    *page.lastCheckedAt += shift;
    for (auto& room : page.rooms) room.checkedAt += shift;
    return page;
  }

  // One step of the poll loop on virtual time, with its reads answered.
  void pollStep() {
    scheduler_.advanceMs(CloudRadarStore::kPollIntervalMs);
    ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return !store_->loading(); }));
    jix::test::pumpFor(scheduler_, 20ms);
  }

  mutable std::mutex mutex_;
  std::deque<Script> streams_;
  std::deque<Script> renewals_;
  Script pageAnswer_;
  MemoryRadarCredentialVault vault_;
  std::shared_ptr<JixProfileSession> profile_;
  std::unique_ptr<CloudRadarStore> store_;
};

TEST_F(CloudRadarStreamSessionTest, AReadOpensTheStreamAndAdoptsNewerPages) {
  streams({Script{{Step{streamHead() + frame(capturedPage()) + frame(later())}}, Script::Ending::hold}});
  readFirstPage();
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return store_->streamConnected(); }));
  EXPECT_EQ(store_->page(), later());
  EXPECT_EQ(store_->streamLeaseID(), kLease);
  EXPECT_TRUE(store_->selectionReady());
  EXPECT_EQ(store_->notice(), "");
  EXPECT_EQ(store_->statusText(), "已連線・自動更新");
  const auto request = server_->requests().back();
  EXPECT_EQ(request.target, std::string("/v1/events/egyptian-mythology?") + kStreamQuery);
  EXPECT_EQ(request.header("Authorization"), "Bearer abc.def");

  // Stopping retires the session: nothing of it is left.
  store_->stopStream();
  EXPECT_FALSE(store_->streamConnected());
  EXPECT_FALSE(store_->streamLeaseID());
  EXPECT_FALSE(store_->streamRunning());
}

TEST_F(CloudRadarStreamSessionTest, StreamsThatNeverDeliverWait2To60SecondsOnVirtualTime) {
  streams(
      {refused(500), refused(503), refused(302), refused(500), refused(403), refused(502), refused(500), refused(500)});
  readFirstPage();
  ASSERT_TRUE(waitingAfter(1));
  // The shown page is as good as before the stream failed: it can still be chosen from.
  EXPECT_EQ(store_->notice(), "");
  EXPECT_TRUE(store_->canSelectRooms());
  for (const std::int64_t wait : {2'000, 4'000, 8'000, 16'000, 32'000, 60'000, 60'000}) {
    SCOPED_TRACE(wait);
    ASSERT_TRUE(reconnectsAfter(wait));
  }
  // A poll step due meanwhile asked the manifest; its answer comes before the server goes away.
  EXPECT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return !store_->loading(); }));
}

TEST_F(CloudRadarStreamSessionTest, OnlyAStreamThatStayedUpAMinuteStartsTheBackOffAgain) {
  // Streams that deliver a page, then keep quiet but for one comment.
  const auto heldWith = [](const CloudRadarPage& page) {
    return Script{{Step{streamHead() + frame(page), 300ms}, Step{": ping\n"}}, Script::Ending::hold};
  };
  streams({Script{{Step{streamHead() + frame(later())}}}, refused(500), heldWith(later(2'000)), heldWith(later(3'000)),
           refused(500)});
  readFirstPage();
  // Connected, then closed at once: the first wait is the shortest; a failure next doubles it.
  ASSERT_TRUE(waitingAfter(1));
  EXPECT_EQ(store_->page(), later());
  EXPECT_FALSE(store_->streamConnected());
  ASSERT_TRUE(reconnectsAfter(2'000));

  const struct {
    std::int64_t upMs;    // how long the connected stream stays open
    std::int64_t waitMs;  // the wait before it
  } rows[] = {{59'999, 4'000}, {60'000, 8'000}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.upMs);
    const auto requests = streamRequests();
    scheduler_.advanceMs(row.waitMs - 1);
    jix::test::pumpFor(scheduler_, 20ms);
    EXPECT_EQ(streamRequests(), requests);
    scheduler_.advanceMs(1);
    ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return store_->streamConnected(); }));
    // The comment comes 45 s before the end, so the idle limit ends the stream exactly then.
    scheduler_.advanceMs(row.upMs - RadarStreamTimings::kStreamIdleMs);
    jix::test::pumpFor(scheduler_, 400ms);
    scheduler_.advanceMs(RadarStreamTimings::kStreamIdleMs - 1);
    EXPECT_FALSE(store_->streamWaiting());
    scheduler_.advanceMs(1);
    ASSERT_TRUE(waitingAfter(requests + 1));
  }
  // A stream one millisecond short of a minute doubled the wait again; a full minute starts over.
  ASSERT_TRUE(reconnectsAfter(2'000));
}

TEST_F(CloudRadarStreamSessionTest, AServiceThatDropsEveryStreamAfterAPageIsAskedLessAndLessOften) {
  makeStore(CloudRadarStoreSettings::kDefaultRenewalNanoseconds, 100'000'000);
  for (std::int64_t i = 1; i <= 12; ++i) streams({Script{{Step{streamHead() + frame(later(i * 1'000))}}}});
  readFirstPage();
  ASSERT_TRUE(waitingAfter(1));
  // Ten seconds of virtual time in steps of 0.1 s; a stream that a step opened runs its course
  // before time moves on.
  for (int tick = 0; tick < 100; ++tick) {
    scheduler_.advanceMs(100);
    ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return store_->streamWaiting(); })) << tick;
  }
  // 0.1, 0.2, 0.4, 0.8, 1.6, 3.2 and 3.2 s apart: seven reconnections, where the shortest wait
  // every time would have made a hundred.
  EXPECT_EQ(streamRequests(), 8U);
  EXPECT_EQ(store_->page(), later(8'000));
}

TEST_F(CloudRadarStreamSessionTest, ADroppedStreamKeepsThePageTheChoiceAndTheCandidate) {
  makeStore(CloudRadarStoreSettings::kDefaultRenewalNanoseconds, 100'000'000);
  streams({Script{{Step{streamHead() + frame(later(1'000))}}}, Script{{Step{streamHead() + frame(later(2'000))}}},
           refused(500)});
  readFirstPage();
  ASSERT_TRUE(waitingAfter(1));
  EXPECT_EQ(store_->page(), later(1'000));
  EXPECT_EQ(store_->notice(), "");
  EXPECT_TRUE(store_->selectionReady());
  // The status line no longer says that the rooms update themselves.
  EXPECT_EQ(store_->statusText(), "已讀取雲端資料");
  EXPECT_TRUE(store_->canSelectRoom("2"));

  // The user picks a room while the stream is away; the next drop leaves the pick alone.
  store_->choose("2");
  ASSERT_TRUE(reconnectsAfter(100));
  EXPECT_EQ(store_->page(), later(2'000));
  EXPECT_EQ(store_->selected(), "2");
  store_->confirm();
  EXPECT_EQ(store_->confirmed(), "2");

  // A stream that fails outright leaves the confirmed candidate and the page.
  ASSERT_TRUE(reconnectsAfter(200));
  EXPECT_EQ(store_->confirmed(), "2");
  EXPECT_EQ(store_->page(), later(2'000));
  EXPECT_TRUE(store_->canSelectRoom("2"));
  EXPECT_EQ(store_->displayState(), CloudRadarDisplayState::ready);
}

TEST_F(CloudRadarStreamSessionTest, ARefusedCredentialStopsTheStreamUntilItChangesOrAReadIsAccepted) {
  streams({refusedLater(401), refusedLater(401)});
  readFirstPage();
  store_->choose("1");
  ASSERT_EQ(store_->selected(), "1");
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return streamRequests() == 1 && !store_->streamRunning(); }));
  EXPECT_EQ(store_->notice(), CloudRadarStore::kCredentialRefusedNotice);
  EXPECT_FALSE(store_->canSelectRooms());
  EXPECT_FALSE(store_->selected());
  EXPECT_EQ(store_->page(), capturedPage());

  // Poll steps go on reading (here the manifest fails), but none sends the refused credential to
  // the stream again.
  const auto reads = count("/functions/");
  for (int step = 0; step < 3; ++step) pollStep();
  EXPECT_GT(count("/functions/"), reads);
  EXPECT_EQ(streamRequests(), 1U);
  store_->startStreamIfPossible();
  EXPECT_FALSE(store_->streamRunning());

  // A page read the service accepts lets the stream try once more; refused again, it stops again.
  servePage(asOfNow(capturedPage()));
  store_->readAllRooms();
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return streamRequests() == 2 && !store_->streamRunning(); }));
  EXPECT_EQ(store_->notice(), CloudRadarStore::kCredentialRefusedNotice);
  pollStep();
  EXPECT_EQ(streamRequests(), 2U);

  // Another credential: the next poll step opens the stream with it.
  streams({Script{{Step{streamHead() + frame(asOfNow(later()))}}, Script::Ending::hold}});
  profile_->setRadarCredential("abc.ghi");
  pollStep();
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return store_->streamConnected(); }));
  EXPECT_EQ(streamRequests(), 3U);
  EXPECT_EQ(server_->requests().back().header("Authorization"), "Bearer abc.ghi");
  EXPECT_EQ(store_->notice(), "");
}

TEST_F(CloudRadarStreamSessionTest, ARateLimitedStreamWaitsTheRadarsRateLimitBackOff) {
  streams({refusedLater(429), refused(429), refused(500)});
  readFirstPage();
  store_->choose("1");
  ASSERT_EQ(store_->selected(), "1");
  ASSERT_TRUE(waitingAfter(1));
  EXPECT_EQ(store_->notice(), CloudRadarStore::kRateLimitedNotice);
  EXPECT_FALSE(store_->selected());
  EXPECT_EQ(store_->page(), capturedPage());
  for (const std::int64_t wait : {120'000, 240'000}) {
    SCOPED_TRACE(wait);
    const double uptime = static_cast<double>(clock_.uptimeNs()) / 1e9;
    EXPECT_DOUBLE_EQ(store_->nextAutomaticPollAt() - uptime, static_cast<double>(wait) / 1'000);
    ASSERT_TRUE(reconnectsAfter(wait));
  }
  // A poll step due meanwhile asked the manifest; its answer comes before the server goes away.
  EXPECT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return !store_->loading(); }));
}

TEST_F(CloudRadarStreamSessionTest, RenewsTheLeaseAndEndsTheStreamWhenRenewalIsNotAnswered204) {
  makeStore(10'000'000'000);
  streams({Script{{Step{streamHead() + frame(later())}}, Script::Ending::hold}});
  renewals({refused(204), refused(200)});
  readFirstPage();
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return store_->streamConnected(); }));
  scheduler_.advanceMs(9'999);
  jix::test::pumpFor(scheduler_, 20ms);
  EXPECT_EQ(count("/v1/renew"), 0U);
  scheduler_.advanceMs(1);
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return count("/v1/renew") == 1; }));
  const auto renewal = server_->requests().back();
  EXPECT_EQ(renewal.method, "POST");
  EXPECT_EQ(renewal.body, std::string("{\"id\":\"") + kLease + "\"}");
  EXPECT_EQ(renewal.header("Authorization"), "Bearer abc.def");
  jix::test::pumpFor(scheduler_, 50ms);
  EXPECT_TRUE(store_->streamConnected());

  // The next renewal comes one interval after the previous one ended; its 200 ends the stream.
  scheduler_.advanceMs(9'999);
  jix::test::pumpFor(scheduler_, 20ms);
  EXPECT_EQ(count("/v1/renew"), 1U);
  scheduler_.advanceMs(1);
  ASSERT_TRUE(waitingAfter(1));
  EXPECT_EQ(count("/v1/renew"), 2U);
  EXPECT_FALSE(store_->streamConnected());
  EXPECT_EQ(store_->notice(), "");
  EXPECT_EQ(store_->page(), later());
  scheduler_.advanceMs(2'000);  // the first stream to end: the shortest wait
  EXPECT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return streamRequests() == 2; }));
}

TEST_F(CloudRadarStreamSessionTest, APollStepAsksNoManifestWhileTheStreamIsConnected) {
  streams({Script{{Step{streamHead() + frame(later()), 300ms}, Step{": ping\n"}}, Script::Ending::hold}});
  readFirstPage();
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return store_->streamConnected(); }));
  // The comment arrives at 40 s of virtual time and keeps the stream within its idle limit.
  scheduler_.advanceMs(40'000);
  jix::test::pumpFor(scheduler_, 400ms);
  std::size_t redraws = 0;
  auto counting = store_->changed.connect([&] { ++redraws; });
  scheduler_.advanceMs(20'000);
  jix::test::pumpFor(scheduler_, 50ms);
  EXPECT_TRUE(store_->streamConnected());
  EXPECT_EQ(count("/functions/"), 1U) << "only the first page read";
  EXPECT_EQ(redraws, 1U) << "the step still redraws ages and status texts";
}

TEST_F(CloudRadarStreamSessionTest, AStreamWhoseLeaseHasNotComeByTheFirstRenewalEnds) {
  makeStore(10'000'000'000);
  streams({Script{{}, Script::Ending::hold}});
  readFirstPage();
  scheduler_.advanceMs(9'999);
  EXPECT_FALSE(store_->streamWaiting());
  scheduler_.advanceMs(1);
  EXPECT_TRUE(store_->streamWaiting());
  EXPECT_EQ(count("/v1/renew"), 0U);
  EXPECT_EQ(store_->notice(), "");
  EXPECT_TRUE(store_->selectionReady());
}

TEST_F(CloudRadarStreamSessionTest, AStallPastTheIdleLimitReconnects) {
  streams({Script{{Step{streamHead()}}, Script::Ending::hold}});
  readFirstPage();
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return store_->streamLeaseID().has_value(); }));
  scheduler_.advanceMs(44'999);
  EXPECT_FALSE(store_->streamWaiting());
  scheduler_.advanceMs(1);
  EXPECT_TRUE(store_->streamWaiting());
  EXPECT_EQ(store_->notice(), "");
  EXPECT_EQ(store_->page(), capturedPage());
}

TEST_F(CloudRadarStreamSessionTest, APageForAnotherFilterStopsTheStreamAndKeepsTheShownPage) {
  auto disordered = later();
  std::swap(disordered.rooms[0], disordered.rooms[1]);
  streams({Script{{Step{streamHead() + frame(disordered)}}, Script::Ending::hold}});
  readFirstPage();
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return !store_->streamRunning(); }));
  EXPECT_EQ(store_->notice(), CloudRadarStore::kStreamMismatchNotice);
  EXPECT_FALSE(store_->selectionReady());
  EXPECT_EQ(store_->page(), capturedPage());
  scheduler_.advanceMs(5'000);
  jix::test::pumpFor(scheduler_, 20ms);
  EXPECT_EQ(streamRequests(), 1U);
}

TEST_F(CloudRadarStreamSessionTest, StoppingDuringTheBackOffEndsTheSessionWithoutAnotherNotice) {
  streams({refused(500)});
  readFirstPage();
  ASSERT_TRUE(waitingAfter(1));
  store_->stopStream();
  EXPECT_EQ(store_->notice(), "");
  // Well past the wait, short of the next poll step (which may start a session of its own).
  scheduler_.advanceMs(30'000);
  jix::test::pumpFor(scheduler_, 20ms);
  EXPECT_EQ(streamRequests(), 1U);
  EXPECT_FALSE(store_->streamRunning());
}

TEST_F(CloudRadarStreamSessionTest, AStreamedPageDropsAPageRequestStartedBeforeIt) {
  streams({Script{{Step{"", 100ms}, Step{streamHead() + frame(later())}}, Script::Ending::hold}});
  readFirstPage();
  // The older page answers after the streamed one was adopted; it must not be taken for a step back.
  servePage(capturedPage(), 400ms);
  store_->reload();
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return store_->streamConnected(); }));
  jix::test::pumpFor(scheduler_, 500ms);
  EXPECT_EQ(count("/functions/"), 2U);
  EXPECT_EQ(store_->page(), later());
  EXPECT_EQ(store_->notice(), "");
}

TEST_F(CloudRadarStreamSessionTest, ALeaseOrPageForARetiredContextChangesNothing) {
  streams({Script{{Step{"", 100ms}, Step{streamHead() + frame(later())}}, Script::Ending::hold}});
  readFirstPage();
  // A filter text edited without its reload: the session no longer answers the shown filter.
  store_->setSort("low");
  jix::test::pumpFor(scheduler_, 300ms);
  EXPECT_FALSE(store_->streamLeaseID());
  EXPECT_EQ(store_->page(), capturedPage());
  EXPECT_FALSE(store_->streamConnected());
}

TEST_F(CloudRadarStreamSessionTest, AnAccountThatWentAwayClearsThePageAndAsksForANewRead) {
  streams({Script{{Step{streamHead(), 200ms}, Step{frame(later())}}, Script::Ending::hold}});
  readFirstPage();
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return store_->streamLeaseID().has_value(); }));
  profile_.reset();
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return !store_->page(); }));
  EXPECT_EQ(store_->notice(), CloudRadarStore::kAccountChangedNotice);
  EXPECT_FALSE(store_->hasRequestedRooms());
  EXPECT_FALSE(store_->streamRunning());
}

TEST_F(CloudRadarStreamSessionTest, OpensNoStreamWhenItsConditionsDoNotHold) {
  makeStore();
  servePage(capturedPage());
  const auto empty = std::make_shared<JixProfileSession>("e", "", vault_);
  empty->setRadarCredential("abc.def");
  store_->connect(empty);
  store_->setRadarVisible(true);
  scheduler_.advanceMs(0);
  store_->readAllRooms();
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return store_->page() && !store_->loading(); }));
  EXPECT_FALSE(store_->streamRunning()) << "an empty game account";

  store_->connect(profile_);
  store_->readAllRooms();
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return streamRequests() == 1; }));
  store_->startStreamIfPossible();
  jix::test::pumpFor(scheduler_, 30ms);
  EXPECT_EQ(streamRequests(), 1U) << "a session exists";

  store_->stopStream();
  servePage(capturedPage(), 200ms);
  store_->reload();
  EXPECT_TRUE(store_->loading());
  store_->startStreamIfPossible();
  EXPECT_FALSE(store_->streamRunning()) << "loading";
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return !store_->loading(); }));

  store_->setMinimumVolume("5");
  store_->filtersChanged(false);
  EXPECT_TRUE(store_->filtersPending());
  store_->startStreamIfPossible();
  EXPECT_FALSE(store_->streamRunning()) << "filters pending";

  store_->setMinimumVolume("");
  store_->setRadarVisible(false);
  store_->startStreamIfPossible();
  EXPECT_FALSE(store_->streamRunning()) << "not in use";
}

}  // namespace
}  // namespace jix::radar
