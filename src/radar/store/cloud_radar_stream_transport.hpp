#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/clock.hpp"
#include "platform/http_client.hpp"
#include "platform/scheduler.hpp"
#include "radar/store/cloud_radar_page.hpp"
#include "radar/store/cloud_radar_stream_candidate.hpp"

// The wire side of the radar's live updates: the event-stream request with its frames and pages,
// and the renewal of the stream's lease. Each call owns its own request and its own timers, holds
// nothing between calls and knows nothing of the store; all of its callbacks run on the main
// thread.
namespace jix::radar {

// What a call needs of the platform. All three must outlive every call made with them.
struct RadarStreamServices {
  platform::HttpClient& network;
  platform::Scheduler& scheduler;
  const platform::Clock& clock;
};

// How a stream or a renewal ended.
struct RadarStreamOutcome {
  enum class Kind {
    finished,      // the service closed the stream, or renewed the lease
    refused,       // one of the named refusals in `failure`
    unauthorized,  // the service refused the credential (401): the same one would be refused again
    rateLimited,   // the service asked for fewer requests (429)
    decoding,      // a whole-page payload was no page
    timeout,       // nothing arrived within the idle limit, or the renewal took too long
    transport,     // the transfer failed: no route, TLS, a reset connection
  };
  Kind kind = Kind::finished;
  RadarStreamFailure failure = RadarStreamFailure::response;  // meaningful for `refused` only

  [[nodiscard]] static RadarStreamOutcome refusal(RadarStreamFailure why) { return {Kind::refused, why}; }
  [[nodiscard]] bool finished() const { return kind == Kind::finished; }
  friend bool operator==(const RadarStreamOutcome&, const RadarStreamOutcome&) = default;
};

// The running request of one stream or one renewal. Destroying the handle, or cancel(), abandons
// the request: once that returns, none of the call's callbacks runs again. A callback may destroy
// the handle of its own call.
class RadarStreamCall {
 public:
  struct State;
  explicit RadarStreamCall(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ~RadarStreamCall();
  RadarStreamCall(const RadarStreamCall&) = delete;
  RadarStreamCall& operator=(const RadarStreamCall&) = delete;

  void cancel();

 private:
  std::shared_ptr<State> state_;
};

struct RadarStreamReceiveRequest {
  std::string url;    // the stream address; checked again here before anything is sent
  std::string proof;  // the radar credential
  std::string game;
  std::int64_t offset = 0;
  std::set<std::string> hosts;
  bool delta = true;  // ask for delta payloads
};

struct RadarStreamReceiveHandlers {
  // The stream's lease id, before the first body byte is read.
  std::function<void(const std::string& leaseID)> onLease;
  // Each checked page that replaces the one delivered before it; the flag tells a rebuilt delta.
  std::function<void(const CloudRadarPage& page, bool isDelta)> onPage;
  // Exactly once, unless the call is cancelled first.
  std::function<void(RadarStreamOutcome)> onEnd;
};

struct RadarStreamTimings {
  // The stream waits this long for any byte (the head included) before it gives up.
  static constexpr std::int64_t kStreamIdleMs = 45'000;
  // Backstop for the whole exchange of one stream; a stream is renewed far more often.
  static constexpr std::int64_t kStreamWholeMs = 86'400'000;
  static constexpr std::int64_t kRenewalIdleMs = 10'000;
  static constexpr std::int64_t kRenewalWholeMs = 12'000;
};

}  // namespace jix::radar
