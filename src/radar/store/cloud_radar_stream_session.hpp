#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/scheduler.hpp"
#include "radar/store/cloud_radar_stream_transport.hpp"

namespace jix::radar {

// One stream session of the radar store: it holds the event stream open, renews its lease and
// reconnects with a back-off, for as long as the store says the session is current. It changes
// nothing itself: every decision about the store's state goes through the host's callbacks, which
// all run on the main thread and check first that the session is still the store's.
class CloudRadarStreamSession : public std::enable_shared_from_this<CloudRadarStreamSession> {
 public:
  // The longest wait between two streams.
  static constexpr std::int64_t kMaxRetryMs = 60'000;
  // The back-off step stops growing here: 2^5 times the base.
  static constexpr int kMaxFailureStep = 5;
  // How long a stream that delivered a page must have stayed open before the back-off starts
  // again from the base. A service that takes each stream and drops it after a page would
  // otherwise be asked again after the shortest wait for ever; a minute, the longest wait, shows
  // that it is serving again rather than flapping, and keeps such a service from being asked more
  // often than one that refuses every stream.
  static constexpr std::int64_t kHealthyStreamMs = 60'000;

  struct Settings {
    std::string url;
    std::string game;
    std::int64_t offset = 0;
    std::set<std::string> hosts;
    std::int64_t renewalMs = 210'000;
    std::int64_t retryBaseMs = 2'000;
  };

  // What the store made of a stream that ended while the session was current.
  struct AfterStream {
    // The stream had delivered a page that the store took.
    bool connected = false;
    // The least wait before the next stream: the radar's own rate-limit back-off after a 429.
    std::int64_t holdOffMs = 0;
  };

  // The store's side of the session.
  struct Host {
    // The ticket, the use of the radar, the account and the filter context still hold.
    std::function<bool()> current;
    // The credential of the connected profile, read each time it is needed.
    std::function<std::optional<std::string>()> credential;
    // The lease the store holds for this session, if any.
    std::function<std::optional<std::string>()> leaseID;
    // A new stream is being opened: the old lease is void.
    std::function<void()> opening;
    std::function<void(const std::string& leaseID)> lease;
    std::function<void(const CloudRadarPage& page)> page;
    // A stream ended while the session was current, in the way `outcome` tells. After a refused
    // credential the session ends instead of waiting: see streamEnded().
    std::function<AfterStream(const RadarStreamOutcome& outcome)> streamEnded;
    // The session ended on its own (not through cancel()).
    std::function<void()> ended;
  };

  // Starts the session on a later turn of the main loop.
  [[nodiscard]] static std::shared_ptr<CloudRadarStreamSession> start(const RadarStreamServices& services,
                                                                      Settings settings, Host host);
  ~CloudRadarStreamSession();
  CloudRadarStreamSession(const CloudRadarStreamSession&) = delete;
  CloudRadarStreamSession& operator=(const CloudRadarStreamSession&) = delete;

  // Ends the session at once: the stream, a renewal and every wait stop, and no host callback
  // runs again.
  void cancel();
  // True while the session sleeps before its next stream.
  [[nodiscard]] bool waiting() const { return wait_.pending(); }

  // The wait before the stream after one that ended: `step` is 1 after a stream that had
  // delivered a page and stayed open for kHealthyStreamMs, else one more than the previous step,
  // up to kMaxFailureStep + 1.
  [[nodiscard]] static std::int64_t retryDelayMs(int step, std::int64_t baseMs);

 private:
  CloudRadarStreamSession(const RadarStreamServices& services, Settings settings, Host host);

  void loopHead();
  void armRenewal();
  void renewNow();
  void streamEnded(const RadarStreamOutcome& outcome);
  void end();

  RadarStreamServices services_;
  Settings settings_;
  Host host_;
  bool cancelled_ = false;
  bool ended_ = false;
  int failures_ = 0;
  std::int64_t openedAtNs_ = 0;  // the clock's uptime when the current stream was asked for
  std::unique_ptr<RadarStreamCall> receive_;
  std::unique_ptr<RadarStreamCall> renew_;
  platform::TimerHandle renewal_;
  platform::TimerHandle wait_;
};

}  // namespace jix::radar
