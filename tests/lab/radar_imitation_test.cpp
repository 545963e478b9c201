// The radar imitation answers what the real radar client takes: its pages pass the client's own
// rules for every filter, the real store reads and follows them over HTTPS, and any credential but
// the lab's is refused as the service refuses it.
#include "support/radar_imitation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/http_client.hpp"
#include "platform/json.hpp"
#include "radar/store/cloud_radar_store.hpp"
#include "radar/store/cloud_radar_stream_transport.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/imitation_server.hpp"
#include "support/lab_certificate_authority.hpp"
#include "support/pump_until.hpp"
#include "support/temp_dir.hpp"

namespace jix::test {
namespace {

using radar::CloudRadarPage;
using radar::CloudRadarStore;

// The exact Authorization value the imitation accepts; the refusal test below builds near misses
// from it by appending "x" or a space.
const std::string kBearer = "Bearer " + std::string(RadarImitation::kLabCredential);
// Service path for the one game these tests read; another game name under kServicePath, such as
// /thor, gets 404.
const std::string kGamePath = std::string(RadarImitation::kServicePath) + "/egyptian-mythology";

// Real wall-clock milliseconds since the epoch, passed to page->valid as the current time; the
// served fixture also starts its FakeClock at this value.
std::int64_t wallNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The body is parsed with the store's own page-size limit and decoded by the client's
// CloudRadarPage::fromJson. A non-200 status, an unparsable body or a DecodeError all give
// nullopt, so one ASSERT_TRUE(page) catches each of them.
std::optional<CloudRadarPage> pageOf(const RadarImitation::Reply& reply) {
  const auto value = platform::json::parse(reply.body, CloudRadarStore::kMaxPageBytes);
  if (reply.status != 200 || !value) return std::nullopt;
  try {
    return CloudRadarPage::fromJson(*value);
  } catch (const platform::json::DecodeError&) {
    return std::nullopt;
  }
}

// Each row is sent with every filter key present, an empty value going out as a bare key such as
// "min=&". Each answer must decode, pass the client's validity and filter checks, and report the
// whole hall as its total.
TEST(RadarImitationTest, EveryFilteredPageIsOneTheClientTakes) {
  RadarImitation radar;
  struct Case {
    const char* period;
    const char* sort;
    const char* minimum;
    const char* maximum;
    const char* volume;
    std::int64_t offset;
  };
  // The rows cover every sort under rolling30, both periods, a decimal maximum ("100.5"), a volume
  // floor with and without a minimum, and a second page at offset 100.
  const Case cases[] = {
      {"rolling30", "fresh", "", "", "", 0},      {"rolling30", "low", "", "", "", 0},
      {"rolling30", "high", "", "", "", 0},       {"rolling30", "volume", "", "", "", 0},
      {"today", "fresh", "", "", "", 0},          {"today", "high", "", "", "", 0},
      {"today", "low", "90", "100.5", "", 0},     {"rolling30", "fresh", "95", "", "1000000", 0},
      {"rolling30", "volume", "", "99.9", "", 0}, {"rolling30", "fresh", "", "", "", 100},
      {"today", "volume", "", "", "0.5", 0},
  };
  for (const auto& row : cases) {
    const std::string query = std::string("period=") + row.period + "&sort=" + row.sort + "&min=" + row.minimum +
                              "&max=" + row.maximum + "&volume=" + row.volume + "&offset=" + std::to_string(row.offset);
    SCOPED_TRACE(query);
    const auto page = pageOf(radar.answerService("GET", kGamePath, query, kBearer));
    ASSERT_TRUE(page);
    // The page is checked against the requested game, the requested offset and the current wall
    // time, so an offset-100 answer must say it starts at 100.
    EXPECT_TRUE(page->valid("egyptian-mythology", row.offset, wallNowMs()));
    EXPECT_TRUE(page->matches(row.period, row.sort, row.minimum, row.maximum, row.volume));
    // Whatever the filter, total stays the machine count of the hall; narrowing shows up in
    // matched, as the served test checks with EXPECT_LT.
    EXPECT_EQ(page->total, static_cast<std::int64_t>(RadarImitation::kHallMachines));
  }
  // Without min, max or volume the answer is unfiltered, and every machine fits in this first
  // page: 'rooms' holds exactly kHallMachines entries.
  const auto all = pageOf(radar.answerService("GET", kGamePath, "period=rolling30&sort=fresh&offset=0", kBearer));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->rooms.size(), RadarImitation::kHallMachines);
  EXPECT_EQ(all->title, "戰神賽特");

  // The followed room: one room, or none for a number the hall does not have.
  const auto followed = pageOf(radar.answerService(
      "GET", kGamePath, "period=rolling30&sort=fresh&offset=0&room=" + all->rooms[5].number, kBearer));
  ASSERT_TRUE(followed);
  EXPECT_TRUE(followed->valid("egyptian-mythology", 0, wallNowMs()));
  ASSERT_EQ(followed->rooms.size(), 1U);
  EXPECT_EQ(followed->rooms[0].number, all->rooms[5].number);
  // The test relies on kHallMachines + 1 not being a room number. Such a request still answers 200
  // with a page, but matched is 0.
  EXPECT_EQ(pageOf(radar.answerService(
                       "GET", kGamePath,
                       "period=rolling30&sort=fresh&offset=0&room=" + std::to_string(RadarImitation::kHallMachines + 1),
                       kBearer))
                ->matched,
            0);

  // Refused filters and games, as the client never sends them.
  for (const char* query : {"period=week", "sort=random", "min=abc", "min=10&max=5", "offset=-1", "colour=red"}) {
    // Each query breaks one rule: an unknown period, an unknown sort, a non-numeric minimum, a
    // minimum above the maximum, a negative offset, or an unknown key. Each one must give 400.
    EXPECT_EQ(radar.answerService("GET", kGamePath, query, kBearer).status, 400) << query;
  }
  // The credential is right here, so the 404 comes from the unknown game name alone.
  EXPECT_EQ(radar.answerService("GET", std::string(RadarImitation::kServicePath) + "/thor", "", kBearer).status, 404);
}

// Each value is refused at all three entry points: the page service, opening a stream and renewing
// a lease. The list covers a missing header, another token, the bare credential without a scheme,
// a lower-case "bearer", and one extra character or trailing space. The match is therefore exact
// and case-sensitive.
TEST(RadarImitationTest, AnyCredentialButTheLabsIsRefusedWith401) {
  RadarImitation radar;
  // Out-parameter for openStream, reused across every refused attempt.
  RadarImitation::Stream stream;
  for (const std::string& authorization :
       {std::string(), std::string("Bearer abc.def"), std::string(RadarImitation::kLabCredential),
        "bearer " + std::string(RadarImitation::kLabCredential), kBearer + "x", kBearer + " "}) {
    SCOPED_TRACE(authorization);
    EXPECT_EQ(radar.answerService("GET", RadarImitation::kServicePath, "", authorization).status, 401);
    EXPECT_EQ(radar.openStream("GET", "/v1/events/golden-seth", "", authorization, "delta-v1", stream).status, 401);
    EXPECT_EQ(radar.answerRenewal("POST", authorization, R"({"id":"x"})").status, 401);
  }
}

// The real client code against the imitation over HTTPS, trusting the lab authority only, with
// the radar's host names led to the loopback server.
class RadarImitationServedTest : public ::testing::Test {
 protected:
  // The lab authority is made in the temp directory for *.lab.test; when it cannot be made, the
  // fixture skips the test rather than failing it. The imitation's capture interval is cut to 100
  // ms.
  void SetUp() override {
    std::string error;
    const auto authority = LabCertificateAuthority::make(directory_.path(), {"*.lab.test"}, &error);
    if (!authority) GTEST_SKIP() << "no lab certificates: " << error;
    RadarImitation::Settings radarSettings;
    radarSettings.captureInterval = std::chrono::milliseconds(100);
    ImitationServer::Settings settings;
    settings.certificate = authority->certificate;
    settings.key = authority->key;
    // Port 0 lets the server choose a free port, which is read back after start() to build the
    // host mappings.
    settings.port = 0;
    settings.routes.radar = ImitationRadarHosts{"radar.lab.test", "radar-stream.lab.test"};
    settings.radar = std::make_shared<RadarImitation>(radarSettings);
    server_ = std::make_unique<ImitationServer>(std::move(settings));
    ASSERT_TRUE(server_->start(error)) << error;
    const auto port = std::to_string(server_->port());
    network_ = std::make_unique<platform::HttpClient>(
        scheduler_, platform::HttpClient::Options{
                        authority->authority.string(),
                        {"radar.lab.test:443:127.0.0.1:" + port, "radar-stream.lab.test:443:127.0.0.1:" + port}});
    // Service origin, stream origin and the list of stream hosts, all pointing at the lab names
    // mapped above.
    store_ = std::make_unique<CloudRadarStore>(
        clock_, scheduler_, *network_,
        radar::CloudRadarStoreSettings{
            "https://radar.lab.test", "https://radar-stream.lab.test", {"radar-stream.lab.test"}});
    profile_ = std::make_shared<radar::JixProfileSession>("lab", "player", vault_);
  }
  // The store holds a reference to *network_, so it is destroyed first, while the client it uses
  // still exists.
  void TearDown() override {
    store_.reset();
    network_.reset();
  }

  // Runs the manual scheduler until done() holds and returns pumpUntil's result, which every
  // caller asserts.
  bool pump(const std::function<bool()>& done) { return pumpUntil(scheduler_, done); }

  TempDir directory_;
  platform::FakeClock clock_{wallNowMs(), 5'000'000'000};
  platform::ManualScheduler scheduler_{clock_};
  std::unique_ptr<ImitationServer> server_;
  std::unique_ptr<platform::HttpClient> network_;
  radar::MemoryRadarCredentialVault vault_;
  std::shared_ptr<radar::JixProfileSession> profile_;
  std::unique_ptr<CloudRadarStore> store_;
};

// An empty notice is the store's sign of success; the first read must fill a page with the whole
// hall and leave the selection ready.
TEST_F(RadarImitationServedTest, TheRealStoreReadsFiltersAndFollowsTheStream) {
  ASSERT_EQ(profile_->setRadarCredential(RadarImitation::kLabCredential),
            radar::JixProfileSession::CredentialChange::accepted);
  store_->connect(profile_);
  store_->setRadarVisible(true);
  store_->readAllRooms();
  ASSERT_TRUE(pump([&] { return store_->page().has_value() && !store_->loading(); })) << store_->notice();
  EXPECT_EQ(store_->notice(), "");
  EXPECT_EQ(store_->page()->total, static_cast<std::int64_t>(RadarImitation::kHallMachines));
  EXPECT_TRUE(store_->selectionReady());

  // The stream takes over: a lease, then newer pages rebuilt from deltas as the rooms change.
  const auto first = store_->page()->revision;
  ASSERT_TRUE(pump([&] { return store_->streamConnected() && store_->page()->revision != first; }));
  EXPECT_TRUE(store_->streamLeaseID().has_value());
  EXPECT_EQ(store_->notice(), "");

  // filtersChanged(false) only schedules the reload; advancing the fake scheduler by
  // kFilterDebounceMs lets the debounced request run before pumping.
  store_->setSort("high");
  store_->setMinimumVolume("500000");
  store_->filtersChanged(false);
  scheduler_.advanceMs(CloudRadarStore::kFilterDebounceMs);
  ASSERT_TRUE(pump([&] { return !store_->filtersPending() && !store_->loading(); })) << store_->notice();
  EXPECT_EQ(store_->notice(), "");
  EXPECT_TRUE(store_->page()->matches("rolling30", "high", "", "", "500000"));
  // The 500000 volume floor leaves out some of the imitation's rooms, so matched falls below the
  // machine count while total does not.
  EXPECT_LT(store_->page()->matched, static_cast<std::int64_t>(RadarImitation::kHallMachines));

  // A poll while the stream is connected must still finish without a notice.
  store_->pollForUpdates();
  ASSERT_TRUE(pump([&] { return !store_->loading(); }));
  EXPECT_EQ(store_->notice(), "");
}

// The result of setRadarCredential is not checked here: the credential may be stored, but the
// imitation refuses it. The store then shows kCredentialRefusedNotice and keeps no page.
TEST_F(RadarImitationServedTest, TheRealStoreShowsAnotherCredentialAsRefused) {
  profile_->setRadarCredential("someone.elses");
  store_->connect(profile_);
  store_->setRadarVisible(true);
  store_->readAllRooms();
  ASSERT_TRUE(pump([&] { return !store_->notice().empty() && !store_->loading(); }));
  EXPECT_EQ(store_->notice(), CloudRadarStore::kCredentialRefusedNotice);
  EXPECT_FALSE(store_->page());
}

// The stream candidate is driven directly, with a query that leaves max and volume as bare keys.
// Every page it delivers, whole or delta, must still match the requested filters.
TEST_F(RadarImitationServedTest, TheStreamSendsAWholePageThenDeltasAndRenewsItsLease) {
  const std::string url =
      "https://radar-stream.lab.test/v1/events/golden-seth?period=today&sort=low&min=80&max=&"
      "volume=&offset=0";
  const radar::RadarStreamServices services{*network_, scheduler_, clock_};
  std::vector<bool> deltas;
  std::optional<std::string> lease;
  std::optional<radar::RadarStreamOutcome> outcome;
  radar::RadarStreamReceiveHandlers handlers;
  handlers.onLease = [&](const std::string& id) { lease = id; };
  handlers.onPage = [&](const CloudRadarPage& page, bool isDelta) {
    EXPECT_TRUE(page.matches("today", "low", "80", "", ""));
    deltas.push_back(isDelta);
  };
  handlers.onEnd = [&](radar::RadarStreamOutcome end) { outcome = end; };
  auto call = radar::CloudRadarStreamCandidate::receive(
      services, {url, std::string(RadarImitation::kLabCredential), "golden-seth", 0, {"radar-stream.lab.test"}},
      std::move(handlers));
  // Waits for three pages or an end of stream. No outcome means the stream was still open when the
  // third page came.
  ASSERT_TRUE(pump([&] { return deltas.size() >= 3 || outcome.has_value(); }));
  EXPECT_FALSE(outcome.has_value());
  ASSERT_TRUE(lease);
  // The first frame of every stream is a whole page; each after it a delta.
  EXPECT_FALSE(deltas.front());
  // With the first frame whole, the remaining size() - 1 flags must all be deltas; for three
  // frames that is two.
  EXPECT_EQ(std::count(deltas.begin(), deltas.end(), true), static_cast<std::ptrdiff_t>(deltas.size() - 1));

  std::optional<radar::RadarStreamOutcome> renewed;
  // The lease id from onLease is renewed with the same credential and allowed hosts, and the
  // renewal must finish.
  auto renewal = radar::CloudRadarStreamCandidate::renew(services, url, RadarImitation::kLabCredential, *lease,
                                                         {"radar-stream.lab.test"},
                                                         [&](radar::RadarStreamOutcome end) { renewed = end; });
  ASSERT_TRUE(pump([&] { return renewed.has_value(); }));
  EXPECT_TRUE(renewed->finished());
  // Ends the still-open stream while the locals its handlers capture by reference are alive.
  call->cancel();
}

}  // namespace
}  // namespace jix::test
