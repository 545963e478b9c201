/*
 * Tests the cloud radar stream transport against a scripted loopback HTTPS server. The fixture
 * hands every request the current Script of byte steps and opens a stream or renewal call through
 * CloudRadarStreamCandidate. It records the lease, pages and final outcome that the handlers
 * receive, in the order they arrive. Time is virtual: the scheduler is pumped until an outcome
 * appears, or advanced millisecond by millisecond across the 45-second stream and 10-second
 * renewal limits. The cases cover input split across writes, repeated pages, replies refused by
 * status, media type or lease form, the frame size limit, bad frames, checks made before anything
 * is sent, cancelling inside a callback, and renewal.
 */
#include "radar/store/cloud_radar_stream_transport.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "radar/radar_stream_fixtures.hpp"
#include "support/pump_until.hpp"

namespace jix::radar {
namespace {

using jix::test::HttpsTestServer;
using Script = HttpsTestServer::Script;
using Step = HttpsTestServer::Step;
using Kind = RadarStreamOutcome::Kind;
using namespace std::chrono_literals;

using test::kLease;
using test::kStreamQuery;
using test::kStreamUrl;
using test::snapshotFrame;

// Builds a reply head that defaults to a 200 event stream carrying the fixture lease. The cases
// below pass an empty lease string to build a reply without a lease.
std::string head(int status = 200, const std::string& type = "text/event-stream",
                 const std::string& lease = std::string("X-JIX-Stream: ") + kLease) {
  return test::streamHead(status, type, lease);
}

// lineEnd lets a frame be written with CRLF instead of LF, so the first test can check that both
// endings parse alike.
std::string frame(const CloudRadarPage& page, const std::string& lineEnd = "\n") {
  return snapshotFrame(page, lineEnd);
}

// first() carries revision kRevisionA and later() carries kRevisionB, as the event log in the
// first test shows.
CloudRadarPage first() { return test::capturedPage(); }
CloudRadarPage later() { return test::laterPage(); }

class CloudRadarStreamTransportTest : public test::ScriptedLoopbackTest {
 protected:
  // Every request is answered with a copy of the same script. The mutex guards it because serve()
  // can replace the script while the server is answering.
  Script answer(const HttpsTestServer::Request&) override {
    std::lock_guard lock(mutex_);
    return script_;
  }

  void serve(Script script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
  }

  // Opens the stream and records what it delivers.
  void receive(RadarStreamReceiveRequest request = {kStreamUrl, "abc.def", "egyptian-mythology", 0, {"localhost"}}) {
    // The default request holds the fixture URL, credential "abc.def", game "egyptian-mythology",
    // 0, and "localhost" as the only allowed host.
    RadarStreamReceiveHandlers handlers;
    handlers.onLease = [this](const std::string& id) {
      events_.push_back("lease " + id);
      leases_.push_back(id);
    };
    handlers.onPage = [this](const CloudRadarPage& page, bool isDelta) {
      // Each page is logged as "page <revision>", with " delta" appended for a delta frame, so the
      // lease and the pages can be checked in order as one list.
      events_.push_back("page " + page.revision.value_or("") + (isDelta ? " delta" : ""));
      pages_.push_back(page);
    };
    handlers.onEnd = [this](RadarStreamOutcome outcome) { outcome_ = outcome; };
    // The call lives in call_. The cancelling test resets it from inside a callback to stop the
    // stream.
    call_ = CloudRadarStreamCandidate::receive(services(), std::move(request), std::move(handlers));
  }

  void renew(const std::string& id = kLease, const std::string& proof = "abc.def") {
    call_ = CloudRadarStreamCandidate::renew(services(), kStreamUrl, proof, id, {"localhost"},
                                             [this](RadarStreamOutcome outcome) { outcome_ = outcome; });
  }

  RadarStreamServices services() { return RadarStreamServices{*network_, scheduler_, clock_}; }

  // Plays `script` to a fresh stream and waits for its end.
  bool play(Script script) {
    // All records are cleared so that each row of a table loop sees only what its own stream
    // delivered.
    outcome_.reset();
    events_.clear();
    leases_.clear();
    pages_.clear();
    serve(std::move(script));
    receive();
    return ended();
  }

  bool ended() {
    // play() returns this result, so ASSERT_TRUE(play(...)) stops a case whose stream never
    // reports its end.
    return jix::test::pumpUntil(scheduler_, [&] { return outcome_.has_value(); });
  }

  std::mutex mutex_;
  Script script_;
  std::unique_ptr<RadarStreamCall> call_;
  std::vector<std::string> events_;
  std::vector<std::string> leases_;
  std::vector<CloudRadarPage> pages_;
  std::optional<RadarStreamOutcome> outcome_;
};

TEST_F(CloudRadarStreamTransportTest, DeliversTheLeaseThenEachNewerPageInOrderUntilTheServiceCloses) {
  // Written in pieces that cut a CR from its LF, a UTF-8 character in two and a line mid-way.
  auto title = first();
  title.title = "戰神賽特";
  const std::string body = ": welcome\n\n" + frame(title, "\r\n") + frame(title) + frame(later());
  const auto cr = body.find('\r');
  const auto utf8 = body.find("\xe6\x88\xb0") + 1;
  const auto middle = body.rfind("event:") + 3;
  // The body is cut at these points: the first CR, which belongs to the CRLF frame; one byte into
  // the title's three-byte character; and three bytes into the last "event:" line, which starts
  // the frame of later(). The steps therefore send the head, then everything up to the CR, then
  // from the LF into the character, then up to mid-line, then the rest, with 20 ms between steps.
  ASSERT_TRUE(play(
      Script{{Step{head(), 20ms}, Step{body.substr(0, cr + 1), 20ms}, Step{body.substr(cr + 1, utf8 - cr - 1), 20ms},
              Step{body.substr(utf8, middle - utf8), 20ms}, Step{body.substr(middle)}}}));
  // A default outcome means the service closed the stream normally.
  EXPECT_EQ(outcome_, RadarStreamOutcome{});
  // The repeated page does not replace the first one and is dropped.
  EXPECT_EQ(events_, (std::vector<std::string>{std::string("lease ") + kLease, "page " + test::kRevisionA,
                                               "page " + test::kRevisionB}));
  ASSERT_EQ(pages_.size(), 2U);
  EXPECT_EQ(pages_[0], title);
  EXPECT_EQ(pages_[1], later());

  // The first request the server saw must be a GET to the game's event path with the fixture
  // query. It must carry a bearer credential and the event-stream and delta-v1 headers, and no
  // Cookie header.
  const auto request = server_->requests().at(0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, std::string("/v1/events/egyptian-mythology?") + kStreamQuery);
  EXPECT_EQ(request.header("Authorization"), "Bearer abc.def");
  EXPECT_EQ(request.header("Accept"), "text/event-stream");
  EXPECT_EQ(request.header("X-JIX-Radar-Format"), "delta-v1");
  EXPECT_EQ(request.header("Cookie"), std::nullopt);
}

TEST_F(CloudRadarStreamTransportTest, RefusesEveryOtherReplyBeforeReadingItsBody) {
  const std::string body = frame(first());
  // Every reply that is neither 401, 429 nor a correct 200 ends as this response refusal.
  const auto refused = RadarStreamOutcome::refusal(RadarStreamFailure::response);
  const struct {
    const char* name;
    std::string head;
    RadarStreamOutcome outcome;
  } rows[] = {
      {"302",
       "HTTP/1.1 302 Found\r\nLocation: https://localhost/v1/events/egyptian-mythology\r\n"
       "Content-Type: text/event-stream\r\nX-JIX-Stream: " +
           std::string(kLease) + "\r\nConnection: close\r\n\r\n",
       refused},
      // The session must tell these two from a dropped stream, whatever else the reply says.
      {"401", head(401), RadarStreamOutcome{Kind::unauthorized}},
      {"401 without media type or lease", head(401, "text/plain", ""), RadarStreamOutcome{Kind::unauthorized}},
      {"429", head(429), RadarStreamOutcome{Kind::rateLimited}},
      {"429 as JSON", head(429, "application/json", ""), RadarStreamOutcome{Kind::rateLimited}},
      {"403", head(403), refused},
      {"another media type", head(200, "application/json"), refused},
      {"no lease", head(200, "text/event-stream", ""), refused},
      {"an upper-case lease", head(200, "text/event-stream", "X-JIX-Stream: 0F8FAD5B-D9CB-469F-A165-70867728950E"),
       refused},
      {"a lease that is no version-4 UUID",
       head(200, "text/event-stream", "X-JIX-Stream: 0f8fad5b-d9cb-369f-a165-70867728950e"), refused},
  };
  // Each head is followed by a valid frame. An empty event list therefore shows that the body was
  // never read, and that no lease was reported even when the head carried one.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(play(Script{{Step{row.head + body}}}));
    EXPECT_EQ(outcome_, row.outcome);
    EXPECT_TRUE(events_.empty());
  }
}

TEST_F(CloudRadarStreamTransportTest, TheHeaderNameOfTheLeaseIsCaseInsensitive) {
  // The head alone, with no body, delivers the lease under a lower-case header name and then ends
  // normally.
  ASSERT_TRUE(play(Script{{Step{head(200, "text/event-stream", std::string("x-jix-stream: ") + kLease)}}}));
  EXPECT_EQ(outcome_, RadarStreamOutcome{});
  EXPECT_EQ(leases_, std::vector<std::string>{kLease});
}

TEST_F(CloudRadarStreamTransportTest, AStreamSilentFor45SecondsOfVirtualTimeEnds) {
  // Ending::hold keeps the connection open without sending more. After the first page, 44,999 ms
  // of virtual time passes with no outcome, and the next millisecond ends the stream with timeout.
  serve(Script{{Step{head() + frame(first())}}, Script::Ending::hold});
  receive();
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return pages_.size() == 1; }));
  scheduler_.advanceMs(44'999);
  EXPECT_FALSE(outcome_);
  scheduler_.advanceMs(1);
  EXPECT_EQ(outcome_, (RadarStreamOutcome{Kind::timeout}));
}

TEST_F(CloudRadarStreamTransportTest, AServiceThatNeverAnswersTimesOutToo) {
  serve(Script{{}, Script::Ending::hold});
  receive();
  // pumpFor runs 50 ms so the connection can get under way before virtual time jumps by the full
  // 45 seconds. With no head ever sent, no lease is reported.
  jix::test::pumpFor(scheduler_, 50ms);
  scheduler_.advanceMs(45'000);
  EXPECT_EQ(outcome_, (RadarStreamOutcome{Kind::timeout}));
  EXPECT_TRUE(leases_.empty());
}

TEST_F(CloudRadarStreamTransportTest, ADropMidFrameEndsTheStreamAndDropsThePartialFrame) {
  // partial is the first 200 bytes of later()'s frame. After a clean close it is dropped and the
  // stream ends normally. After a reset the outcome is transport. In both cases only the first
  // page arrives.
  const auto partial = frame(later()).substr(0, 200);
  ASSERT_TRUE(play(Script{{Step{head() + frame(first()) + partial}}}));
  EXPECT_EQ(outcome_, RadarStreamOutcome{});
  EXPECT_EQ(pages_.size(), 1U);
  ASSERT_TRUE(play(Script{{Step{head() + frame(first()) + partial, 50ms}}, Script::Ending::reset}));
  EXPECT_EQ(outcome_, (RadarStreamOutcome{Kind::transport}));
  EXPECT_EQ(pages_.size(), 1U);
}

TEST_F(CloudRadarStreamTransportTest, AFrameOfOneByteOverTheLimitIsOversize) {
  // A comment line pads the frame to the size wanted; it counts toward the frame.
  const auto padded = [](const std::string& frame, std::size_t size) {
    // The comment line is ":" plus size - frame.size() - 2 'x' bytes plus "\n", so the whole frame
    // is exactly `size` bytes. A 262,144-byte frame passes and 262,145 is refused as oversize. The
    // lambda needs size >= frame.size() + 2.
    return ":" + std::string(size - frame.size() - 2, 'x') + "\n" + frame;
  };
  ASSERT_TRUE(play(Script{{Step{head() + padded(frame(first()), 262'144)}}}));
  EXPECT_EQ(outcome_, RadarStreamOutcome{});
  EXPECT_EQ(pages_.size(), 1U);
  ASSERT_TRUE(play(Script{{Step{head() + padded(frame(first()), 262'145)}}}));
  EXPECT_EQ(outcome_, RadarStreamOutcome::refusal(RadarStreamFailure::oversize));
  EXPECT_TRUE(pages_.empty());
}

TEST_F(CloudRadarStreamTransportTest, RefusesPagesThatFailTheirChecksAndPayloadsThatAreNoEnvelope) {
  auto wrongGame = first();
  wrongGame.game = "golden-seth";
  const struct {
    const char* name;
    std::string frame;
    RadarStreamOutcome outcome;
  } rows[] = {
      {"a page of another game", frame(wrongGame), RadarStreamOutcome::refusal(RadarStreamFailure::frame)},
      {"a delta without a previous page",
       "event: snapshot\ndata: {\"kind\":\"delta\",\"filterKey\":\"" + std::string(kStreamQuery) + "\"}\n\n",
       RadarStreamOutcome::refusal(RadarStreamFailure::frame)},
      {"no JSON", "event: snapshot\ndata: {\n\n", RadarStreamOutcome{Kind::decoding}},
      {"an id line", "id: 1\n\n", RadarStreamOutcome::refusal(RadarStreamFailure::frame)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A valid frame follows each bad one. An empty page list shows the stream stops at the bad
    // frame and never delivers a later good one. Broken JSON ends as decoding, while the other
    // rows end as a frame refusal.
    ASSERT_TRUE(play(Script{{Step{head() + row.frame + frame(first())}}}));
    EXPECT_EQ(outcome_, row.outcome);
    EXPECT_TRUE(pages_.empty());
  }
}

TEST_F(CloudRadarStreamTransportTest, RefusesBeforeSendingAnything) {
  const struct {
    const char* name;
    RadarStreamReceiveRequest request;
    RadarStreamFailure failure;
  } rows[] = {
      {"a host not allowed",
       {kStreamUrl, "abc.def", "egyptian-mythology", 0, {"radar.example"}},
       RadarStreamFailure::endpoint},
      {"plain http",
       {"http://localhost/v1/events/egyptian-mythology", "abc.def", "egyptian-mythology", 0, {"localhost"}},
       RadarStreamFailure::endpoint},
      {"another game's path", {kStreamUrl, "abc.def", "golden-seth", 0, {"localhost"}}, RadarStreamFailure::endpoint},
      {"a credential with a line break",
       {kStreamUrl, "abc.def\r\nX-Evil: 1", "egyptian-mythology", 0, {"localhost"}},
       RadarStreamFailure::authorization},
      {"a credential over 4096 characters",
       {kStreamUrl, "a." + std::string(4'095, 'b'), "egyptian-mythology", 0, {"localhost"}},
       RadarStreamFailure::authorization},
  };
  // Each row is refused before any connection is made: a host missing from the allow list, a
  // non-https URL, a game other than the URL path's, a line break in the credential, or a
  // credential of 4,097 characters ("a." plus 4,095). The outcome is posted, so it only appears
  // after runPosted().
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    outcome_.reset();
    receive(row.request);
    EXPECT_FALSE(outcome_) << "told on a later turn, never inline";
    scheduler_.runPosted();
    EXPECT_EQ(outcome_, RadarStreamOutcome::refusal(row.failure));
  }
  // No request from any row reached the server.
  EXPECT_TRUE(server_->requests().empty());
}

// Both frames arrive in one write. Resetting call_ inside onPage must stop the second page from
// being delivered and keep onEnd from ever running.
TEST_F(CloudRadarStreamTransportTest, CancellingInsideAPageCallbackReadsNoFurtherByte) {
  serve(Script{{Step{head() + frame(first()) + frame(later())}}});
  RadarStreamReceiveHandlers handlers;
  handlers.onPage = [this](const CloudRadarPage& page, bool) {
    pages_.push_back(page);
    call_.reset();
  };
  handlers.onEnd = [this](RadarStreamOutcome outcome) { outcome_ = outcome; };
  call_ = CloudRadarStreamCandidate::receive(
      services(), RadarStreamReceiveRequest{kStreamUrl, "abc.def", "egyptian-mythology", 0, {"localhost"}},
      std::move(handlers));
  ASSERT_TRUE(jix::test::pumpUntil(scheduler_, [&] { return !pages_.empty(); }));
  jix::test::pumpFor(scheduler_, 50ms);
  EXPECT_EQ(pages_.size(), 1U);
  EXPECT_FALSE(outcome_);
}

// Renewal POSTs {"id":"<lease>"} as JSON to /v1/renew with the same bearer credential. Only a 204
// counts as success. A 200 and a 307 redirect are both refused as response, and 401 and 429 map to
// unauthorized and rateLimited.
TEST_F(CloudRadarStreamTransportTest, RenewalPostsTheLeaseAndNeeds204) {
  serve(Script{{Step{"HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"}}});
  renew();
  ASSERT_TRUE(ended());
  EXPECT_EQ(outcome_, RadarStreamOutcome{});
  const auto request = server_->requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/v1/renew");
  EXPECT_EQ(request.header("Authorization"), "Bearer abc.def");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.body, std::string("{\"id\":\"") + kLease + "\"}");

  outcome_.reset();
  serve(Script{{Step{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"}}});
  renew();
  ASSERT_TRUE(ended());
  EXPECT_EQ(outcome_, RadarStreamOutcome::refusal(RadarStreamFailure::response));

  outcome_.reset();
  serve(
      Script{{Step{"HTTP/1.1 307 Temporary Redirect\r\nLocation: https://localhost/v1/renew\r\n"
                   "Content-Length: 0\r\nConnection: close\r\n\r\n"}}});
  renew();
  ASSERT_TRUE(ended());
  EXPECT_EQ(outcome_, RadarStreamOutcome::refusal(RadarStreamFailure::response));

  // A renewal sends the same credential as the stream, and is refused or slowed down alike.
  for (const auto& [status, kind] : {std::pair{401, Kind::unauthorized}, std::pair{429, Kind::rateLimited}}) {
    SCOPED_TRACE(status);
    outcome_.reset();
    serve(test::bareAnswer(status));
    renew();
    ASSERT_TRUE(ended());
    EXPECT_EQ(outcome_, RadarStreamOutcome{kind});
  }
}

// A renewal that gets no answer ends with timeout after exactly 10,000 ms of virtual time.
TEST_F(CloudRadarStreamTransportTest, RenewalGivesUpAfter10SecondsOfSilence) {
  serve(Script{{}, Script::Ending::hold});
  renew();
  jix::test::pumpFor(scheduler_, 50ms);
  scheduler_.advanceMs(9'999);
  EXPECT_FALSE(outcome_);
  scheduler_.advanceMs(1);
  EXPECT_EQ(outcome_, (RadarStreamOutcome{Kind::timeout}));
}

// For a renewal, an upper-case lease is refused as authorization, whereas the stream refuses it as
// a bad response. A credential without a dot is refused the same way. Neither request is sent.
TEST_F(CloudRadarStreamTransportTest, RenewalRefusesAMalformedLeaseOrCredentialWithoutSending) {
  renew("0F8FAD5B-D9CB-469F-A165-70867728950E");
  scheduler_.runPosted();
  EXPECT_EQ(outcome_, RadarStreamOutcome::refusal(RadarStreamFailure::authorization));
  outcome_.reset();
  renew(kLease, "no-dot");
  scheduler_.runPosted();
  EXPECT_EQ(outcome_, RadarStreamOutcome::refusal(RadarStreamFailure::authorization));
  EXPECT_TRUE(server_->requests().empty());
}

}  // namespace
}  // namespace jix::radar
