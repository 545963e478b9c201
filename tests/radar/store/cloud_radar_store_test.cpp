/*
 * End-to-end tests of CloudRadarStore against a local HTTPS test server, with a fake clock, a
 * manual scheduler and a fake network monitor driving time and reachability. The fixture starts
 * the server with a shared certificate and points an HttpClient at it by resolving localhost to
 * 127.0.0.1. It then builds a store and a profile that holds a radar credential. Requests for the
 * manifest path get the manifest answer and every other request gets the page answer. Both answers
 * are set under a mutex because the server answers on its own thread. Most tests start with
 * readFirstPage and then check notices, display state, request targets, back-off timing and change
 * notifications.
 */
#include "radar/store/cloud_radar_store.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "platform/json.hpp"
#include "radar/radar_fixtures.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/https_test_server.hpp"
#include "support/pump_until.hpp"
#include "support/shared_test_certificate.hpp"

namespace jix::radar {
namespace {

using jix::test::HttpsTestServer;
using test::capturedPage;
using test::kServerTime;

// The manifest path is compared exactly. The page path is a prefix ending in '?', and each request
// appends its query to it.
constexpr std::string_view kManifestPath = "/functions/v1/jix-radar/v1/radar";
constexpr std::string_view kPagePath = "/functions/v1/jix-radar/v1/radar/egyptian-mythology?";

// A network watch the test reports through.
class FakeMonitor final : public RadarNetworkMonitor {
 public:
  // stop drops the handler, so reports made after the store stops watching reach nobody;
  // DisconnectReturnsToIdleAndKeepsTheFilter relies on this.
  void start(std::function<void(bool)> onChange) override { handler = std::move(onChange); }
  void stop() override { handler = nullptr; }
  void report(bool reachable) {
    if (handler) handler(reachable);
  }
  std::function<void(bool)> handler;
};

// Gives a 200 answer with a JSON media type. The store refuses bodies with any other media type,
// or with none.
std::string json200(const std::string& body) {
  return HttpsTestServer::answer(200, "OK", {"Content-Type: application/json; charset=utf-8"}, body);
}

// Trailing spaces lengthen the body to exactly size bytes without changing the JSON, so the size
// caps can be tested at the byte.
std::string pageBody(const CloudRadarPage& page, std::size_t size = 0) {
  auto body = platform::json::canonical(page.toJson());
  if (body.size() < size) body.append(size - body.size(), ' ');
  return body;
}

// Copies one page's fields into a manifest with a single game entry. A manifest that matches the
// shown page confirms it, and a field that differs makes the store read the page again. It
// dereferences revision and capturedAt, so the page must have both.
platform::json::Value manifestOf(const CloudRadarPage& page) {
  return platform::json::Value{{"schema", 1},
                               {"scope", std::string(CloudRadarFormat::kScope)},
                               {"serverTime", page.serverTime},
                               {"games", platform::json::Value{{{"game", page.game},
                                                                {"version", page.version},
                                                                {"total", page.total},
                                                                {"stale", page.stale},
                                                                {"revision", *page.revision},
                                                                {"capturedAt", *page.capturedAt}}}}};
}

class CloudRadarStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    certificate_ = jix::test::sharedTestCertificate(&error);
    // Without the shared certificate no HTTPS server can start, so the test is skipped rather than
    // failed.
    if (!certificate_) GTEST_SKIP() << "no test certificate: " << error;
    server_ = HttpsTestServer::start(
        *certificate_, 0,
        [this](const HttpsTestServer::Request& request) -> std::optional<std::string> {
          // The handler runs on the server's thread while the test changes the answers, so both
          // reads take the lock.
          std::lock_guard lock(mutex_);
          if (request.target == kManifestPath) return manifestAnswer_;
          return pageAnswer_;
        },
        &error);
    ASSERT_TRUE(server_) << error;
    // The resolve entry sends localhost:443 to the server's real port. The store can then use a
    // bare https origin and still reach the test server.
    network_ = std::make_unique<platform::HttpClient>(
        scheduler_, platform::HttpClient::Options{certificate_->certificate.string(),
                                                  {"localhost:443:127.0.0.1:" + std::to_string(server_->port())}});
    store_ = makeStore("https://localhost");
    profile_ = std::make_shared<JixProfileSession>("k", "player", vault_);
    profile_->setRadarCredential("abc.def");
  }

  std::unique_ptr<CloudRadarStore> makeStore(std::string origin) {
    return std::make_unique<CloudRadarStore>(
        clock_, scheduler_, *network_,
        // No stream origin: the event stream has tests of its own, and these keep to the reads.
        CloudRadarStoreSettings{std::move(origin), "", {"radar-stream.example"}}, &monitor_);
  }

  void servePage(std::string answer) {
    std::lock_guard lock(mutex_);
    pageAnswer_ = std::move(answer);
  }
  void serveManifest(std::string answer) {
    std::lock_guard lock(mutex_);
    manifestAnswer_ = std::move(answer);
  }
  std::size_t requestCount() const { return server_->requests().size(); }
  // Waits until at least the given total number of requests has been seen and the store has
  // stopped loading. Callers pass the running total, not the number of new requests.
  bool settle(std::size_t requests) {
    return jix::test::pumpUntil(scheduler_, [&] { return requestCount() >= requests && !store_->loading(); });
  }

  // Connected, shown and with the first page read.
  void readFirstPage(const CloudRadarPage& page = capturedPage()) {
    servePage(json200(pageBody(page)));
    store_->connect(profile_);
    store_->setRadarVisible(true);
    // The poll loop's first step runs at once and reads nothing before the user asks.
    scheduler_.advanceMs(0);
    EXPECT_EQ(requestCount(), 0U);
    store_->readAllRooms();
    ASSERT_TRUE(settle(1));
    ASSERT_TRUE(store_->page()) << store_->notice();
  }

  // Wall time starts at kServerTime, so fixture pages stamped near that time look current when
  // they arrive.
  platform::FakeClock clock_{kServerTime, 5'000'000'000};
  platform::ManualScheduler scheduler_{clock_};
  std::mutex mutex_;
  std::string pageAnswer_;
  std::string manifestAnswer_;
  std::unique_ptr<HttpsTestServer> server_;
  std::unique_ptr<platform::HttpClient> network_;
  FakeMonitor monitor_;
  MemoryRadarCredentialVault vault_;
  std::shared_ptr<JixProfileSession> profile_;
  std::unique_ptr<CloudRadarStore> store_;

  const jix::test::TestCertificate* certificate_ = nullptr;
};

TEST_F(CloudRadarStoreTest, ANewStoreIsIdle) {
  EXPECT_EQ(store_->displayState(), CloudRadarDisplayState::idle);
  // An idle store shows its prompt, counts as stale and lets no room be selected.
  EXPECT_EQ(store_->statusText(), "按下讀取，開始找房");
  EXPECT_TRUE(store_->isStale());
  EXPECT_FALSE(store_->canSelectRooms());
  EXPECT_TRUE(store_->validFilters());
  EXPECT_EQ(store_->title(), "戰神賽特");
  store_->setGame("golden-seth");
  EXPECT_EQ(store_->title(), "戰神賽特2 覺醒之力");
  store_->setGame("thor");
  // An unknown game id falls back to a general title instead of a game's own title.
  EXPECT_EQ(store_->title(), "賽特選房");
}

TEST_F(CloudRadarStoreTest, ReadsAPageFromTheServiceEndToEnd) {
  readFirstPage();
  ASSERT_EQ(requestCount(), 1U);
  const auto request = server_->requests()[0];
  EXPECT_EQ(request.host, "localhost");
  // Default query: a rolling30 period, the fresh sort, empty min, max and volume, and offset 0.
  EXPECT_EQ(request.target, std::string(kPagePath) + "period=rolling30&sort=fresh&min=&max=&volume=&offset=0");
  EXPECT_EQ(store_->page(), capturedPage());
  EXPECT_TRUE(store_->selectionReady());
  EXPECT_EQ(store_->notice(), "");
  EXPECT_EQ(store_->displayState(), CloudRadarDisplayState::ready);
  EXPECT_EQ(store_->statusText(), "已讀取雲端資料");
  EXPECT_TRUE(store_->canSelectRoom("1"));
  EXPECT_TRUE(store_->roomReadComplete());
}

TEST_F(CloudRadarStoreTest, PageBodiesAreCappedAt256000Bytes) {
  readFirstPage();
  auto newer = capturedPage();
  *newer.capturedAt += 1;
  newer.revision = test::kRevisionB;
  // One byte over the 256,000-byte cap: the store keeps the revision A page and shows the
  // kept-last notice.
  servePage(json200(pageBody(newer, 256'001)));
  store_->readAllRooms();
  ASSERT_TRUE(settle(2));
  EXPECT_EQ(store_->notice(), CloudRadarStore::kKeptLastNotice);
  EXPECT_EQ(store_->page()->revision, test::kRevisionA);

  // Exactly 256,000 bytes is accepted and replaces the page.
  servePage(json200(pageBody(newer, 256'000)));
  store_->readAllRooms();
  ASSERT_TRUE(settle(3));
  EXPECT_EQ(store_->notice(), "");
  EXPECT_EQ(store_->page()->revision, test::kRevisionB);
}

TEST_F(CloudRadarStoreTest, ManifestConfirmsTheShownPageAndIsCappedAt32000Bytes) {
  readFirstPage();
  auto body = platform::json::canonical(manifestOf(capturedPage()));
  serveManifest(json200(body + std::string(32'000 - body.size(), ' ')));
  store_->pollForUpdates();
  ASSERT_TRUE(settle(2));
  EXPECT_TRUE(store_->selectionReady());
  EXPECT_EQ(store_->notice(), "");
  EXPECT_EQ(server_->requests()[1].target, kManifestPath);

  // One byte over the 32,000-byte manifest cap gives the kept-last notice and withdraws selection
  // readiness, and no page read follows.
  serveManifest(json200(body + std::string(32'001 - body.size(), ' ')));
  store_->pollForUpdates();
  ASSERT_TRUE(settle(3));
  EXPECT_EQ(store_->notice(), CloudRadarStore::kKeptLastNotice);
  EXPECT_FALSE(store_->selectionReady());
  EXPECT_EQ(requestCount(), 3U);  // no page reload
}

TEST_F(CloudRadarStoreTest, ManifestWithOtherDataReloadsThePage) {
  readFirstPage();
  auto manifest = manifestOf(capturedPage());
  manifest["games"][0]["stale"] = true;
  serveManifest(json200(platform::json::canonical(manifest)));
  store_->pollForUpdates();
  // Three requests: the first page, the manifest, and the page read that the changed stale flag
  // orders.
  ASSERT_TRUE(settle(3));
  EXPECT_EQ(server_->requests()[2].target.rfind(kPagePath, 0), 0U);
}

TEST_F(CloudRadarStoreTest, RateLimitsBackOffOnVirtualTime) {
  readFirstPage();
  servePage(HttpsTestServer::answer(429, "Too Many Requests", {"Content-Type: application/json"}, "{}"));
  std::size_t requests = 1;
  // The 429 back-off doubles from 120 s and is capped at 1,800 s, so after 960 s the next wait is
  // 1,800 rather than 1,920. Waits are measured on uptime.
  for (const double wait : {120.0, 240.0, 480.0, 960.0, 1'800.0, 1'800.0}) {
    store_->readAllRooms();
    ASSERT_TRUE(settle(++requests));
    EXPECT_EQ(store_->notice(), CloudRadarStore::kRateLimitedNotice);
    const double uptime = static_cast<double>(clock_.uptimeNs()) / 1e9;
    EXPECT_DOUBLE_EQ(store_->nextAutomaticPollAt() - uptime, wait);
    // Inside the wait, the user's read only repeats the notice.
    clock_.advanceMs(static_cast<std::int64_t>(wait * 1'000) - 1);
    store_->readAllRooms();
    jix::test::pumpFor(scheduler_, std::chrono::milliseconds(50));
    EXPECT_EQ(requestCount(), requests);
    EXPECT_EQ(store_->notice(), CloudRadarStore::kRateLimitedNotice);
    clock_.advanceMs(1);
  }
}

TEST_F(CloudRadarStoreTest, RefusesRedirectsOtherMediaTypesAndRefusedCredentials) {
  struct Row {
    const char* name;
    std::string answer;
    std::string_view notice;
  };
  // The 302 is not followed and counts as a failed status. HTML or an unnamed media type counts as
  // a bad body and keeps the last page. A 401 means a refused credential only when its body is
  // JSON. A 500 counts as a failed status.
  const Row rows[] = {
      {"302 to another host",
       HttpsTestServer::answer(302, "Found",
                               {"Location: https://elsewhere.example/steal", "Content-Type: application/json"}, "{}"),
       CloudRadarStore::kStatusFailedNotice},
      {"html page", HttpsTestServer::answer(200, "OK", {"Content-Type: text/html"}, pageBody(capturedPage())),
       CloudRadarStore::kKeptLastNotice},
      {"no media type", HttpsTestServer::answer(200, "OK", {}, pageBody(capturedPage())),
       CloudRadarStore::kKeptLastNotice},
      {"401", HttpsTestServer::answer(401, "Unauthorized", {"Content-Type: application/json"}, "{}"),
       CloudRadarStore::kCredentialRefusedNotice},
      {"401 as text", HttpsTestServer::answer(401, "Unauthorized", {"Content-Type: text/plain"}, "no"),
       CloudRadarStore::kKeptLastNotice},
      {"500", HttpsTestServer::answer(500, "Error", {"Content-Type: application/json"}, "{}"),
       CloudRadarStore::kStatusFailedNotice},
  };
  readFirstPage();
  std::size_t requests = 1;
  for (const auto& row : rows) {
    servePage(row.answer);
    store_->readAllRooms();
    ASSERT_TRUE(settle(++requests)) << row.name;
    EXPECT_EQ(store_->notice(), row.notice) << row.name;
    EXPECT_EQ(store_->page(), capturedPage()) << row.name;
    // After every failure the previous page stays but no room can be selected.
    EXPECT_FALSE(store_->canSelectRooms()) << row.name;
  }
  // Every request went to the configured host, the redirect's target was never asked.
  EXPECT_EQ(requestCount(), requests);
  for (const auto& request : server_->requests()) EXPECT_EQ(request.host, "localhost");
}

TEST_F(CloudRadarStoreTest, AMissingCredentialAsksForItInsteadOfWaitingForever) {
  profile_->forgetRadarCredential();
  // Without a credential, readAllRooms sends nothing, stops loading at once and shows the
  // missing-credential notice.
  store_->connect(profile_);
  store_->readAllRooms();
  EXPECT_EQ(store_->notice(), CloudRadarStore::kCredentialMissingNotice);
  EXPECT_EQ(store_->displayState(), CloudRadarDisplayState::unavailable);
  // The status names what is missing; "no connection for now" would promise a recovery that
  // never comes without the user.
  EXPECT_TRUE(store_->credentialNeeded());
  EXPECT_EQ(store_->statusText(), CloudRadarStore::kCredentialNeededStatus);
  EXPECT_FALSE(store_->loading());
  jix::test::pumpFor(scheduler_, std::chrono::milliseconds(50));
  EXPECT_EQ(requestCount(), 0U);
}

TEST_F(CloudRadarStoreTest, AnEnteredCredentialReadsTheRoomsAtOnce) {
  profile_->forgetRadarCredential();
  servePage(json200(pageBody(capturedPage())));
  store_->connect(profile_);
  store_->setRadarVisible(true);
  scheduler_.advanceMs(0);
  store_->readAllRooms();
  ASSERT_TRUE(store_->credentialNeeded());
  // Announcing a change while still without a credential sends nothing.
  store_->credentialChanged();
  EXPECT_EQ(requestCount(), 0U) << "still no credential, still nothing sent";

  profile_->setRadarCredential("abc.def");
  // A read was already asked for, so a credential that now exists makes the store read at once
  // without another readAllRooms.
  store_->credentialChanged();
  ASSERT_TRUE(settle(1));
  EXPECT_TRUE(store_->page()) << store_->notice();
  EXPECT_FALSE(store_->credentialNeeded());
}

TEST_F(CloudRadarStoreTest, RefusesAServiceOriginThatIsNotABareHttpsOrigin) {
  // Each origin here is refused for one reason: plain http, user info, a path, a query, a
  // non-default port, a fragment or no scheme. An explicit :443 is accepted.
  for (const char* origin : {"http://localhost", "https://user@localhost", "https://localhost/base",
                             "https://localhost/?q=1", "https://localhost:8443", "https://localhost#x", "localhost"}) {
    auto store = makeStore(origin);
    EXPECT_FALSE(store->serviceConfigured()) << origin;
    store->connect(profile_);
    store->readAllRooms();
    EXPECT_EQ(store->notice(), CloudRadarStore::kServiceMisconfiguredNotice) << origin;
  }
  EXPECT_TRUE(makeStore("https://localhost:443")->serviceConfigured());
  jix::test::pumpFor(scheduler_, std::chrono::milliseconds(50));
  EXPECT_EQ(requestCount(), 0U);
}

TEST_F(CloudRadarStoreTest, GameIdsOutsideLowercaseLettersAndHyphensAreNeverSent) {
  readFirstPage();
  // Ids with a path, capitals, a query or an escape never start loading; only the first page's
  // request reaches the server.
  for (const char* game : {"../admin", "Egyptian", "egyptian?x=1", "egyptian%2f"}) {
    store_->setGame(game);
    store_->filtersChanged(true);
    store_->readAllRooms();
    EXPECT_FALSE(store_->loading()) << game;
  }
  jix::test::pumpFor(scheduler_, std::chrono::milliseconds(50));
  EXPECT_EQ(requestCount(), 1U);
}

TEST_F(CloudRadarStoreTest, FilterEditsAreDebouncedAndInvalidFiltersSendNothing) {
  readFirstPage();
  // Debounce: the edit at 0 ms is superseded by the edit at 300 ms, so the read waits 500 ms from
  // the second edit.
  store_->setMinimumReturn("90");
  store_->filtersChanged(false);
  scheduler_.advanceMs(300);
  store_->setMinimumReturn("1");
  store_->filtersChanged(false);
  // During the wait the filters count as pending and the store already reports loading.
  EXPECT_TRUE(store_->filtersPending());
  EXPECT_TRUE(store_->loading());
  scheduler_.advanceMs(499);
  jix::test::pumpFor(scheduler_, std::chrono::milliseconds(50));
  EXPECT_EQ(requestCount(), 1U);
  scheduler_.advanceMs(1);
  ASSERT_TRUE(settle(2));
  EXPECT_EQ(server_->requests()[1].target,
            std::string(kPagePath) + "period=rolling30&sort=fresh&min=1&max=&volume=&offset=0");

  // A minimum above the maximum is invalid: after the debounce the store shows the invalid-filter
  // notice and sends no third request.
  store_->setMinimumReturn("90");
  store_->setMaximumReturn("80");
  EXPECT_FALSE(store_->validFilters());
  store_->filtersChanged(false);
  scheduler_.advanceMs(500);
  EXPECT_EQ(store_->notice(), CloudRadarStore::kInvalidFiltersNotice);
  EXPECT_EQ(requestCount(), 2U);
}

TEST_F(CloudRadarStoreTest, AnOffsetBeyondTheMatchesReadsTheLastPageWithRooms) {
  auto first = capturedPage(100, 300);
  readFirstPage(first);
  // The service now matches only 150 rooms: offset 200 moves to 100.
  auto second = capturedPage(0, 150);
  // The answer reports offset 200 against 150 matches. The store moves to offset 100, the start of
  // the last page that has rooms, and reads that page.
  second.offset = 200;
  *second.capturedAt += 1;
  second.revision = test::kRevisionB;
  servePage(json200(pageBody(second)));
  store_->turnPage(2);
  ASSERT_TRUE(settle(2));
  EXPECT_EQ(store_->offset(), 100);
  ASSERT_TRUE(settle(3));
  EXPECT_TRUE(server_->requests()[2].target.ends_with("offset=100"));
}

TEST_F(CloudRadarStoreTest, NetworkLossDefersReadsAndRecoveryReadsAfterHalfASecondThenFiveApart) {
  readFirstPage();
  auto manifest = platform::json::canonical(manifestOf(capturedPage()));
  serveManifest(json200(manifest));
  // Reporting reachable while already reachable changes no notice.
  monitor_.report(true);
  EXPECT_EQ(store_->notice(), "");
  monitor_.report(false);
  EXPECT_EQ(store_->notice(), CloudRadarStore::kNetworkLostNotice);
  // While the network is lost, a user read is deferred and the lost notice stays.
  store_->readAllRooms();
  EXPECT_EQ(store_->notice(), CloudRadarStore::kNetworkLostNotice);

  monitor_.report(true);
  EXPECT_EQ(store_->notice(), CloudRadarStore::kNetworkBackNotice);
  // Recovery reads 500 ms after the network returns. At 499 ms nothing has been sent; at 500 ms
  // the manifest read runs and confirms the page.
  scheduler_.advanceMs(499);
  jix::test::pumpFor(scheduler_, std::chrono::milliseconds(50));
  EXPECT_EQ(requestCount(), 1U);
  scheduler_.advanceMs(1);
  ASSERT_TRUE(settle(2));
  EXPECT_TRUE(store_->selectionReady());

  // Lost and back 2 s after that read: the next recovery read waits the remaining 3 s.
  clock_.advanceMs(2'000);
  monitor_.report(false);
  monitor_.report(true);
  scheduler_.advanceMs(2'999);
  jix::test::pumpFor(scheduler_, std::chrono::milliseconds(50));
  EXPECT_EQ(requestCount(), 2U);
  scheduler_.advanceMs(1);
  ASSERT_TRUE(settle(3));

  // Hidden radar: recovery only says so.
  store_->setRadarVisible(false);
  monitor_.report(false);
  monitor_.report(true);
  // While the radar is hidden, a return of the network only changes the notice and schedules no
  // read.
  EXPECT_EQ(store_->notice(), CloudRadarStore::kNetworkBackHiddenNotice);
}

TEST_F(CloudRadarStoreTest, ApprovalsPinTheRoomToThePageRevision) {
  readFirstPage();
  store_->choose("2");
  EXPECT_EQ(store_->selected(), "2");
  // An approval against a revision the page does not carry is refused.
  EXPECT_FALSE(store_->approve("2", "egyptian-mythology", test::kRevisionB));
  const auto approval = store_->approve("2", "egyptian-mythology", test::kRevisionA);
  ASSERT_TRUE(approval);
  EXPECT_TRUE(approval->valid());
  // The approval is stamped with the clock's wall time and makes the room the confirmed one.
  EXPECT_EQ(approval->approvedAt, clock_.nowMs());
  EXPECT_EQ(store_->confirmed(), "2");
  store_->cancel();
  // cancel clears the candidate but does not withdraw an approval already given.
  EXPECT_TRUE(store_->permits(*approval));

  store_->choose("2");
  const auto second = store_->approve("2", "egyptian-mythology", test::kRevisionA);
  ASSERT_TRUE(second);
  // Each approval gets a new id, even for the same room and revision.
  EXPECT_NE(second->id, approval->id);

  // A reload with a new revision ends the approval even though the room is still listed.
  auto newer = capturedPage();
  *newer.capturedAt += 1;
  newer.revision = test::kRevisionB;
  servePage(json200(pageBody(newer)));
  store_->reload();
  ASSERT_TRUE(settle(2));
  // The reloaded page carries revision B, so the revision A approval no longer permits anything.
  EXPECT_FALSE(store_->permits(*approval));
}

TEST_F(CloudRadarStoreTest, FollowsTheGamesRoomFromThePageOrWithItsOwnRequest) {
  readFirstPage();
  store_->followCurrentRoom("0002", "egyptian-mythology");
  // "0002" is normalised to "2" and found on the shown page, so no request is sent.
  EXPECT_EQ(store_->followedNumber(), "2");
  EXPECT_EQ(store_->followedRoom(), capturedPage().rooms[1]);
  EXPECT_EQ(store_->followedNotice(), "");
  scheduler_.runPosted();
  EXPECT_EQ(requestCount(), 1U);

  auto single = capturedPage(0, 1);
  single.rooms.push_back(test::room("42"));
  *single.capturedAt += 1;
  single.revision = test::kRevisionB;
  servePage(json200(pageBody(single)));
  store_->followCurrentRoom("42", "egyptian-mythology");
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return store_->followedRoom().has_value(); }));
  // A room missing from the page is read on its own with a room= query that carries period, sort
  // and offset but no min, max or volume.
  EXPECT_EQ(server_->requests()[1].target, std::string(kPagePath) + "period=rolling30&sort=fresh&offset=0&room=42");
  EXPECT_EQ(store_->followedRoom()->number, "42");

  // Numbers longer than six digits, or zero, are rejected and clear the followed number.
  for (const char* number : {"1234567", "0"}) {
    store_->followCurrentRoom(number, "egyptian-mythology");
    EXPECT_FALSE(store_->followedNumber()) << number;
  }
}

TEST_F(CloudRadarStoreTest, FollowedRoomFailuresRetryAfter60120240Then300Seconds) {
  readFirstPage();
  servePage(HttpsTestServer::answer(500, "Error", {"Content-Type: application/json"}, "{}"));
  store_->followCurrentRoom("42", "egyptian-mythology");
  std::size_t requests = 1;
  // Followed-room failures retry after 60, 120 and 240 s, then stay at a cap of 300 s; each wait
  // is measured from uptime after the failed request.
  for (const double wait : {60.0, 120.0, 240.0, 300.0, 300.0}) {
    // After the first failure each further try is started by hand, and the next deadline is
    // checked once it has failed.
    if (requests > 1) store_->refreshFollowedRoom();
    ASSERT_TRUE(
        jix::test::pumpUntil(scheduler_, [&] { return requestCount() > requests && !store_->followedLoading(); }));
    ++requests;
    const double uptime = static_cast<double>(clock_.uptimeNs()) / 1e9;
    ASSERT_TRUE(store_->followedRetryAt());
    EXPECT_DOUBLE_EQ(*store_->followedRetryAt() - uptime, wait);
    EXPECT_EQ(store_->followedNotice(), "目前機台暫時無法讀取，稍後自動重試。");
  }
}

TEST_F(CloudRadarStoreTest, DisconnectReturnsToIdleAndKeepsTheFilter) {
  readFirstPage();
  store_->setSort("high");
  store_->disconnect();
  // disconnect drops the page and the selection but keeps filter settings such as the sort.
  EXPECT_EQ(store_->displayState(), CloudRadarDisplayState::idle);
  EXPECT_FALSE(store_->page());
  EXPECT_FALSE(store_->canSelectRooms());
  EXPECT_EQ(store_->sort(), "high");
  // A monitor verdict after the disconnect is not heard.
  monitor_.report(false);
  EXPECT_EQ(store_->notice(), "");
}

}  // namespace
}  // namespace jix::radar

namespace jix::radar {
namespace {

using test::capturedPage;
using test::kServerTime;

TEST_F(CloudRadarStoreTest, StalenessAgesWithTheServiceClockCarriedForward) {
  auto page = capturedPage();
  // Staleness starts when firstCheckedAt is 7,200,000 ms old, judged by the service time carried
  // forward on the local clock. This page starts 10,000 ms short of that.
  page.firstCheckedAt = kServerTime - 7'190'000;  // 10 s short of two hours
  readFirstPage(page);
  EXPECT_FALSE(store_->isStale());
  clock_.advanceMs(9'999);
  EXPECT_FALSE(store_->isStale());
  clock_.advanceMs(1);
  EXPECT_TRUE(store_->isStale());
  EXPECT_EQ(store_->displayState(), CloudRadarDisplayState::expired);
  EXPECT_EQ(store_->statusText(), "資料已過期，等待更新");
  EXPECT_FALSE(store_->canSelectRooms());
}

TEST_F(CloudRadarStoreTest, AStalePageUnderRefreshOffersOnlyRecentlyCheckedRooms) {
  auto page = capturedPage(3, 3);
  page.stale = true;
  // The refresh began 100 s before the service time. Only rooms checked after that point can be
  // selected while the page is stale.
  page.collection = CloudRadarCollection{"refreshing", 1, 3, kServerTime - 100'000};
  page.rooms[0].checkedAt = kServerTime - 30'000;   // after the refresh began
  page.rooms[1].checkedAt = kServerTime - 200'000;  // before it
  page.rooms[2].checkedAt = kServerTime - 300'000;
  page.firstCheckedAt = kServerTime - 300'000;
  readFirstPage(page);
  EXPECT_TRUE(store_->canSelectRoom("1"));
  EXPECT_FALSE(store_->canSelectRoom("2"));
  EXPECT_EQ(store_->displayState(), CloudRadarDisplayState::updating);
  EXPECT_EQ(store_->statusText(), "部分房間已更新，可先選擇");
  // 30 s old at receipt: 269 s later it is 299 s old, one more second makes it 300.
  clock_.advanceMs(269'000);
  EXPECT_TRUE(store_->canSelectRoom("1"));
  clock_.advanceMs(1'000);
  EXPECT_FALSE(store_->canSelectRoom("1"));
  EXPECT_EQ(store_->displayState(), CloudRadarDisplayState::expired);
}

TEST_F(CloudRadarStoreTest, AScanDelayOf180000MsIsNotDelayedOneMoreIs) {
  auto page = capturedPage(3, 3);
  page.collection = CloudRadarCollection{"refreshing", 1, 3, kServerTime - 1'000};
  // Capture and checks are 170 s old on arrival. After 10 s more the scan is exactly 180,000 ms
  // without progress and not yet delayed; 1 ms later it is delayed.
  page.capturedAt = kServerTime - 170'000;
  page.lastCheckedAt = kServerTime - 170'000;
  for (auto& room : page.rooms) room.checkedAt = kServerTime - 170'000;
  readFirstPage(page);
  clock_.advanceMs(10'000);
  EXPECT_FALSE(store_->progressDelayed());
  clock_.advanceMs(1);
  EXPECT_TRUE(store_->progressDelayed());
  EXPECT_EQ(store_->statusText(), "暫無新進度，可先查看");
}

TEST_F(CloudRadarStoreTest, RecencyAndTheAnchorOfAnOlderPage) {
  readFirstPage();
  const double received = static_cast<double>(clock_.uptimeNs()) / 1e9;
  // Times before firstCheckedAt or after lastCheckedAt give no recency.
  EXPECT_FALSE(store_->recency(*capturedPage().firstCheckedAt - 1));
  EXPECT_FALSE(store_->recency(*capturedPage().lastCheckedAt + 1));
  EXPECT_EQ(store_->recency(kServerTime - 60'000)->seconds, 60);

  clock_.advanceMs(10'000);
  auto older = capturedPage();
  older.serverTime -= 30'000;
  // The older page's service time is 30 s behind the shown one, and 10 s have passed since that
  // one arrived. Its anchor is therefore 40 s before the current uptime.
  EXPECT_DOUBLE_EQ(store_->sourceAgeAnchor(older), received + 10 - 40);
  older.game = "golden-seth";
  // A page for another game is not compared with the shown page and is anchored at the current
  // uptime.
  EXPECT_DOUBLE_EQ(store_->sourceAgeAnchor(older), received + 10);
}

TEST_F(CloudRadarStoreTest, FilterTextsFollowOneNumberRule) {
  struct Row {
    const char* minimum;
    const char* maximum;
    bool valid;
  };
  // Valid numbers are plain digits with an optional fraction of one to eight digits, up to
  // 1,000,000,000,000. A leading or trailing dot, a sign, a space, an exponent or a comma is
  // invalid. A minimum above the maximum is invalid, but either bound alone is fine.
  for (const auto row :
       {Row{"", "", true}, Row{"0", "", true}, Row{"96.89", "", true}, Row{"1.12345678", "", true},
        Row{"1000000000000", "", true}, Row{"1.", "", false}, Row{".5", "", false}, Row{"1.123456789", "", false},
        Row{"-1", "", false}, Row{" 1", "", false}, Row{"1e2", "", false}, Row{"1,000", "", false},
        Row{"1000000000001", "", false}, Row{"90", "80", false}, Row{"90", "", true}, Row{"", "80", true}}) {
    store_->setMinimumReturn(row.minimum);
    store_->setMaximumReturn(row.maximum);
    EXPECT_EQ(store_->validFilters(), row.valid) << row.minimum << " / " << row.maximum;
  }
}

TEST_F(CloudRadarStoreTest, ANoticeWinsOverLoadingAndAnEmptyPageWaits) {
  readFirstPage(test::emptyPage());
  EXPECT_EQ(store_->displayState(), CloudRadarDisplayState::waiting);
  EXPECT_EQ(store_->statusText(), "等待採集資料");
  servePage(std::string());  // the connection closes without an answer
  store_->readAllRooms();
  // A read of a page with total 0 shows connecting rather than the waiting state.
  EXPECT_EQ(store_->displayState(), CloudRadarDisplayState::connecting);  // loading a page of total 0
  ASSERT_TRUE(settle(2));
  // The failure notice outranks the empty page's waiting state, so the display becomes
  // unavailable.
  EXPECT_EQ(store_->displayState(), CloudRadarDisplayState::unavailable);
  EXPECT_EQ(store_->statusText(), "暫時無法更新");
}

}  // namespace
}  // namespace jix::radar

namespace jix::radar {
namespace {

using test::capturedPage;

TEST_F(CloudRadarStoreTest, FollowedRoomAnswersEmptyRateLimitedAndStale) {
  readFirstPage();
  store_->choose("1");
  ASSERT_TRUE(store_->approve("1", "egyptian-mythology", test::kRevisionA));

  // A 429 of the one-room read backs the whole radar off and drops the switch candidate.
  servePage(HttpsTestServer::answer(429, "Too Many Requests", {"Content-Type: application/json"}, "{}"));
  store_->followCurrentRoom("42", "egyptian-mythology");
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return requestCount() == 2 && !store_->followedLoading(); }));
  EXPECT_FALSE(store_->confirmed());
  EXPECT_EQ(store_->notice(), CloudRadarStore::kRateLimitedNotice);
  EXPECT_EQ(store_->followedNotice(), CloudRadarStore::kRateLimitedNotice);
  EXPECT_GT(store_->nextAutomaticPollAt(), 0);

  // After the wait, an empty answer with a new revision says the room is not in the cloud.
  clock_.advanceMs(120'000);
  auto empty = capturedPage(0, 0);
  empty.serverTime = clock_.nowMs();
  *empty.capturedAt = empty.serverTime - 1'000;
  empty.lastCheckedAt = empty.capturedAt;
  // firstCheckedAt 600,000 ms back: the empty answer becomes stale after 6,600,000 ms more, which
  // is 7,200,000 in all.
  empty.firstCheckedAt = empty.serverTime - 600'000;
  empty.revision = test::kRevisionB;
  servePage(json200(pageBody(empty)));
  store_->refreshFollowedRoom();
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return requestCount() == 3 && !store_->followedLoading(); }));
  EXPECT_EQ(store_->followedNotice(), "雲端資料中沒有這台機台。");
  EXPECT_FALSE(store_->followedRoom());
  // An empty answer with a new revision counts as a successful read, so the failure count returns
  // to 0.
  EXPECT_EQ(store_->followedFailures(), 0);
  EXPECT_FALSE(store_->followedStale());
  clock_.advanceMs(6'600'000);
  EXPECT_TRUE(store_->followedStale());
}

}  // namespace
}  // namespace jix::radar

namespace jix::radar {
namespace {

using test::capturedPage;

TEST_F(CloudRadarStoreTest, StreamTimingsAreClamped) {
  // Stream renewal and retry base are clamped: zero is raised to 100 ms for both. 300 s of renewal
  // is lowered to 270 s, and a 60 s retry base to 30 s.
  const CloudRadarStore low(clock_, scheduler_, *network_, CloudRadarStoreSettings{"https://localhost", "", {}, 0, 0});
  EXPECT_EQ(low.streamRenewalNanoseconds(), 100'000'000U);
  EXPECT_EQ(low.streamRetryBaseNanoseconds(), 100'000'000U);
  const CloudRadarStore high(clock_, scheduler_, *network_,
                             CloudRadarStoreSettings{"https://localhost", "", {}, 300'000'000'000, 60'000'000'000});
  EXPECT_EQ(high.streamRenewalNanoseconds(), 270'000'000'000U);
  EXPECT_EQ(high.streamRetryBaseNanoseconds(), 30'000'000'000U);
}

TEST_F(CloudRadarStoreTest, ShowingTheRadarAgainPollsOnceAtOnceAndConnectingAnotherProfileStartsOver) {
  readFirstPage();
  serveManifest(json200(platform::json::canonical(manifestOf(capturedPage()))));
  store_->setRadarVisible(false);
  // While the application is inactive, showing the radar sends no poll.
  store_->setAppActive(false);
  store_->setRadarVisible(true);
  scheduler_.runPosted();
  EXPECT_EQ(requestCount(), 1U);  // the application is still inactive
  // Becoming active posts one wake poll, which reads the manifest.
  store_->setAppActive(true);
  scheduler_.runPosted();
  ASSERT_TRUE(settle(2));
  EXPECT_EQ(server_->requests()[1].target, kManifestPath);
  // A second view of the radar while it is already shown adds no wake poll.
  store_->setDockRadarVisible(true);  // already in use: no second wake poll
  scheduler_.runPosted();
  jix::test::pumpFor(scheduler_, std::chrono::milliseconds(50));
  EXPECT_EQ(requestCount(), 2U);

  // The same profile again keeps everything; another one starts from nothing.
  store_->connect(profile_);
  EXPECT_TRUE(store_->page());
  auto other = std::make_shared<JixProfileSession>("k2", "player", vault_);
  // Another profile clears the page and the requested-rooms flag but leaves the store connected.
  store_->connect(other);
  EXPECT_FALSE(store_->page());
  EXPECT_FALSE(store_->hasRequestedRooms());
  EXPECT_TRUE(store_->connected());
  // A profile that goes away counts as not connected.
  other.reset();
  // Once the only outside reference to the profile is released, the store no longer counts as
  // connected.
  EXPECT_FALSE(store_->connected());
}

}  // namespace
}  // namespace jix::radar

namespace jix::radar {
namespace {

using test::capturedPage;

TEST_F(CloudRadarStoreTest, OperationsThatChangeNothingNotifyNobody) {
  struct Row {
    const char* name;
    std::function<void(CloudRadarStore&)> operation;
  };
  // On a store that has read nothing yet: resets find everything as they would leave it.
  const Row fresh[] = {
      {"disconnect", [](CloudRadarStore& store) { store.disconnect(); }},
      {"filter change", [](CloudRadarStore& store) { store.filtersChanged(false); }},
      {"game change", [](CloudRadarStore& store) { store.filtersChanged(true); }},
      {"reload before any read", [](CloudRadarStore& store) { store.reload(); }},
      {"poll before any read", [](CloudRadarStore& store) { store.pollForUpdates(); }},
  };
  for (const auto& row : fresh) {
    // Each row gets a new store so no earlier row's state changes the result.
    auto store = makeStore("https://localhost");
    std::size_t notifications = 0;
    const auto counting = store->changed.connect([&] { ++notifications; });
    row.operation(*store);
    EXPECT_EQ(notifications, 0U) << row.name;
  }

  // On a store showing its first page: each row repeats what is already there or is refused.
  const Row shown[] = {
      {"the same game", [](CloudRadarStore& store) { store.setGame("egyptian-mythology"); }},
      {"the same sort", [](CloudRadarStore& store) { store.setSort("fresh"); }},
      {"the same profile", [&](CloudRadarStore& store) { store.connect(profile_); }},
      {"cancel without a candidate", [](CloudRadarStore& store) { store.cancel(); }},
      {"confirm without a candidate", [](CloudRadarStore& store) { store.confirm(); }},
      {"choose a room not listed", [](CloudRadarStore& store) { store.choose("999"); }},
      {"approve another revision",
       [](CloudRadarStore& store) { store.approve("1", "egyptian-mythology", test::kRevisionB); }},
      {"turn before the first page", [](CloudRadarStore& store) { store.turnPage(-1); }},
      {"stop without a stream", [](CloudRadarStore& store) { store.stopStream(); }},
      {"follow no room", [](CloudRadarStore& store) { store.followCurrentRoom(std::nullopt, "egyptian-mythology"); }},
      {"clear no followed room", [](CloudRadarStore& store) { store.clearFollowedRoom(); }},
      {"refresh no followed room", [](CloudRadarStore& store) { store.refreshFollowedRoom(); }},
      {"a page for no followed room", [](CloudRadarStore& store) { store.updateFollowedRoom(capturedPage()); }},
      {"a credential that was not needed", [](CloudRadarStore& store) { store.credentialChanged(); }},
  };
  readFirstPage();
  std::size_t notifications = 0;
  const auto counting = store_->changed.connect([&] { ++notifications; });
  for (const auto& row : shown) {
    row.operation(*store_);
    scheduler_.runPosted();
    EXPECT_EQ(notifications, 0U) << row.name;
    notifications = 0;
  }
  // Nothing in either table sent a request beyond the first page.
  EXPECT_EQ(requestCount(), 1U);
}

TEST_F(CloudRadarStoreTest, EachOperationNotifiesOnceForAllItChanges) {
  readFirstPage();
  std::size_t notifications = 0;
  const auto counting = store_->changed.connect([&] { ++notifications; });

  // The poll starts loading; the manifest's other data orders a read of the page, during which
  // loading stays on without a flicker; the page ends it.
  auto manifest = manifestOf(capturedPage());
  manifest["games"][0]["stale"] = true;
  serveManifest(json200(platform::json::canonical(manifest)));
  // The poll notifies once when loading starts. The page read that the manifest orders keeps
  // loading on without another notification.
  store_->pollForUpdates();
  EXPECT_EQ(notifications, 1U);
  ASSERT_TRUE(settle(3));
  // Receiving the page ends loading with one more notification, two in all.
  EXPECT_EQ(notifications, 2U);

  // A reset of page, filter state and offset at once is one notification.
  store_->disconnect();
  // disconnect resets the page, the filter state and the offset together with a single
  // notification.
  EXPECT_EQ(notifications, 3U);
  EXPECT_FALSE(store_->page());
}

}  // namespace
}  // namespace jix::radar
