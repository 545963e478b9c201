#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "platform/http_client.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"
#include "platform/sha256.hpp"
#include "platform/url.hpp"
#include "radar/store/cloud_radar_manifest.hpp"
#include "radar/store/cloud_radar_page.hpp"
#include "radar/store/cloud_radar_recency.hpp"
#include "radar/store/cloud_radar_stream_session.hpp"
#include "radar/store/jix_profile_session.hpp"
#include "radar/store/jix_room_switch_approval.hpp"
#include "radar/store/radar_network_monitor.hpp"

namespace jix::radar {

enum class CloudRadarDisplayState { idle, connecting, updating, unavailable, expired, waiting, checking, ready };

// The settings the radar is built with; read once when the store is made.
struct CloudRadarStoreSettings {
  static constexpr std::uint64_t kDefaultRenewalNanoseconds = 210'000'000'000;
  static constexpr std::uint64_t kDefaultRetryBaseNanoseconds = 2'000'000'000;

  // The https origin of the radar service: no user, no path but "/", no query or fragment.
  std::string serviceOrigin;
  // The event stream's origin and the hosts a stream address may name.
  std::string streamOrigin;
  std::set<std::string> streamHosts;
  std::uint64_t streamRenewalNanoseconds = kDefaultRenewalNanoseconds;
  std::uint64_t streamRetryBaseNanoseconds = kDefaultRetryBaseNanoseconds;
};

// The client of the cloud radar service: the shown page of slot rooms with its filter, the
// manifest poll with its rate-limit back-off, page reads and paging, the followed room and the
// switch candidate. One instance lives as long as the browser session. Main thread only.
//
// Two time bases are kept apart: the service's milliseconds since 1970 (page fields, compared
// with the wall clock only for the clock-skew checks) and the local uptime in seconds, which
// dates receipts, back-off deadlines, recovery delays and data ages.
class CloudRadarStore {
 public:
  // Notices the radar publishes; every failure keeps the last good page.
  static constexpr std::string_view kCredentialRefusedNotice = "雲端雷達憑證遭拒絕，請稍後再試。";
  static constexpr std::string_view kCredentialMissingNotice = "請先在設定中輸入雲端雷達憑證。";
  static constexpr std::string_view kCredentialMalformedNotice = "雲端雷達憑證格式不正確，請在設定中重新輸入。";
  // The status while one of the two notices above stands, and the line below it.
  static constexpr std::string_view kCredentialNeededStatus = "需要雲端雷達憑證";
  static constexpr std::string_view kCredentialNeededFollowUp = "輸入憑證後會自動讀取。";
  static constexpr std::string_view kServiceMisconfiguredNotice = "雲端雷達服務位址設定無效。";
  static constexpr std::string_view kInvalidFiltersNotice = "請確認篩選數值。";
  static constexpr std::string_view kStatusFailedNotice = "雲端暫時無法更新。";
  static constexpr std::string_view kKeptLastNotice = "雲端暫時無法更新，保留上次資料。";
  static constexpr std::string_view kFilterFailedNotice = "篩選結果暫時無法更新，請稍後再試。";
  static constexpr std::string_view kRegressedNotice = "房間資料時間不一致，等待重新更新。";
  static constexpr std::string_view kRateLimitedNotice = "更新額度已達上限，請稍後再試。";
  static constexpr std::string_view kNetworkLostNotice = "網路已中斷，連線恢復後會自動更新。";
  static constexpr std::string_view kNetworkBackNotice = "網路已恢復，正在更新房間。";
  static constexpr std::string_view kNetworkBackHiddenNotice = "網路已恢復，返回雷達後自動更新。";
  static constexpr std::string_view kStreamLostNotice = "連線中斷，正在重新連接。";
  static constexpr std::string_view kStreamMismatchNotice = "雲端資料與篩選不符，請重新整理。";
  static constexpr std::string_view kAccountChangedNotice = "遊戲帳號已變更，請重新讀取房間。";

  static constexpr std::size_t kMaxManifestBytes = 32'000;
  static constexpr std::size_t kMaxPageBytes = 256'000;
  static constexpr std::int64_t kPollIntervalMs = 60'000;
  static constexpr std::int64_t kFilterDebounceMs = 500;

  // `monitor` reports whether the network is reachable; without one the network is not watched.
  // Clock, scheduler, HTTP client and monitor must outlive the store.
  CloudRadarStore(platform::Clock& clock, platform::Scheduler& scheduler, platform::HttpClient& network,
                  CloudRadarStoreSettings settings, RadarNetworkMonitor* monitor = nullptr);
  ~CloudRadarStore();
  CloudRadarStore(const CloudRadarStore&) = delete;
  CloudRadarStore& operator=(const CloudRadarStore&) = delete;

  // Emitted once at the end of each operation that changed a published field.
  platform::Signal<> changed;

  // --- published state -------------------------------------------------------------------------
  [[nodiscard]] const std::string& game() const { return game_.get(); }
  [[nodiscard]] const std::string& period() const { return period_.get(); }
  [[nodiscard]] const std::string& sort() const { return sort_.get(); }
  [[nodiscard]] const std::string& minimumReturn() const { return minimumReturn_.get(); }
  [[nodiscard]] const std::string& maximumReturn() const { return maximumReturn_.get(); }
  [[nodiscard]] const std::string& minimumVolume() const { return minimumVolume_.get(); }
  [[nodiscard]] const std::optional<CloudRadarPage>& page() const { return page_.get(); }
  [[nodiscard]] bool hasRequestedRooms() const { return hasRequestedRooms_.get(); }
  [[nodiscard]] bool loading() const { return loading_.get(); }
  [[nodiscard]] bool selectionReady() const { return selectionReady_.get(); }
  [[nodiscard]] bool filtersPending() const { return filtersPending_.get(); }
  [[nodiscard]] bool streamConnected() const { return streamConnected_.get(); }
  [[nodiscard]] const std::string& notice() const { return notice_.get(); }
  [[nodiscard]] const std::optional<std::string>& selected() const { return selected_.get(); }
  [[nodiscard]] const std::optional<std::string>& confirmed() const { return confirmed_.get(); }
  [[nodiscard]] std::int64_t offset() const { return offset_.get(); }
  [[nodiscard]] const std::optional<std::string>& followedNumber() const { return followedNumber_.get(); }
  [[nodiscard]] const std::optional<CloudRadarRoom>& followedRoom() const { return followedRoom_.get(); }
  [[nodiscard]] bool followedLoading() const { return followedLoading_.get(); }
  [[nodiscard]] const std::string& followedNotice() const { return followedNotice_.get(); }

  [[nodiscard]] const std::string& streamOrigin() const { return settings_.streamOrigin; }
  [[nodiscard]] const std::set<std::string>& streamHosts() const { return settings_.streamHosts; }
  [[nodiscard]] std::uint64_t streamRenewalNanoseconds() const { return settings_.streamRenewalNanoseconds; }
  [[nodiscard]] std::uint64_t streamRetryBaseNanoseconds() const { return settings_.streamRetryBaseNanoseconds; }
  // False when the configured service origin was refused: then no request is ever built.
  [[nodiscard]] bool serviceConfigured() const { return serviceOrigin_.has_value(); }

  // --- derivations -------------------------------------------------------------------------------
  [[nodiscard]] static const std::map<std::string, std::string>& titles();
  [[nodiscard]] std::string title() const;
  [[nodiscard]] bool isStale() const;
  [[nodiscard]] bool progressDelayed() const;
  [[nodiscard]] bool initialScanDelayed() const;
  [[nodiscard]] std::optional<CloudRadarRecency> recency(std::int64_t checkedAt) const;
  [[nodiscard]] CloudRadarDisplayState displayState() const;
  [[nodiscard]] std::string statusText() const;
  // True while the standing notice asks the user to enter a credential: nothing recovers by
  // itself then, and the page says so instead of promising an automatic update.
  [[nodiscard]] bool credentialNeeded() const;
  [[nodiscard]] bool canSelectRooms() const;
  [[nodiscard]] bool roomReadComplete() const;
  [[nodiscard]] bool validFilters() const;
  [[nodiscard]] bool roomDataAcceptable(std::string_view number) const;
  [[nodiscard]] bool canSelectRoom(std::string_view number) const;
  // The uptime at which the service clock of `next` was current, computed against the shown page.
  [[nodiscard]] double sourceAgeAnchor(const CloudRadarPage& next) const;
  [[nodiscard]] bool connected() const { return !profile_.expired(); }
  // What the workspace and the dock last reported.
  [[nodiscard]] bool radarVisible() const { return radarVisible_; }
  [[nodiscard]] bool dockRadarVisible() const { return dockRadarVisible_; }
  [[nodiscard]] bool appActive() const { return appActive_; }

  // --- connection and use ------------------------------------------------------------------------
  void connect(const std::shared_ptr<JixProfileSession>& profile);
  void disconnect();
  void setRadarVisible(bool visible);
  void setDockRadarVisible(bool visible);
  void setAppActive(bool active);
  void clearFollowedRoom();

  // --- filter and pages --------------------------------------------------------------------------
  void setGame(std::string value);
  void setPeriod(std::string value);
  void setSort(std::string value);
  void setMinimumReturn(std::string value);
  void setMaximumReturn(std::string value);
  void setMinimumVolume(std::string value);

  // The user's read action. `done` runs when its request, if any, has finished.
  void readAllRooms(std::function<void()> done = {});
  void reload(std::function<void()> done = {});
  // The profile's credential was entered, replaced or forgotten: a read held back for want of one
  // starts at once instead of at the next poll.
  void credentialChanged();
  void filtersChanged(bool gameChanged);
  void turnPage(std::int64_t delta);
  // One manifest poll step; `done` runs when it has finished.
  void pollForUpdates(std::function<void()> done = {});
  void rateLimited();

  // --- followed room -----------------------------------------------------------------------------
  void followCurrentRoom(const std::optional<std::string>& number, const std::optional<std::string>& game);
  void refreshFollowedRoom(std::function<void()> done = {});
  void retryFollowedRoomIfDue(std::function<void()> done = {});
  void updateFollowedRoom(const CloudRadarPage& page);
  [[nodiscard]] std::optional<CloudRadarRecency> followedRecency() const;
  [[nodiscard]] bool followedStale() const;

  // --- switch candidate --------------------------------------------------------------------------
  void choose(const std::string& number);
  std::optional<std::string> recheckCandidate(const std::string& number, std::string_view game);
  void confirm();
  void cancel();
  std::optional<JixRoomSwitchApproval> approve(const std::string& number, std::string_view game,
                                               std::string_view revision);
  [[nodiscard]] bool permits(const JixRoomSwitchApproval& approval) const;

  // --- event stream ------------------------------------------------------------------------------
  // Starts a stream session when the radar is in use, idle, with valid filters, a credential
  // that the stream has not refused since the last accepted page read, a shown page of the
  // current game and offset, a stream address and a game account; otherwise does nothing.
  void startStreamIfPossible();
  // Ends any session; its late callbacks change nothing.
  void stopStream();
  // The game id, the offset in decimal and the five filter texts: what a session was started for.
  [[nodiscard]] std::vector<std::string> streamContext() const;
  // The stream address of the current filter and offset, or nothing when none may be contacted.
  [[nodiscard]] std::optional<std::string> streamURL() const;
  [[nodiscard]] const std::optional<std::string>& streamLeaseID() const { return streamLeaseID_; }
  // For tests: whether a session runs.
  [[nodiscard]] bool streamRunning() const { return streamTask_ != nullptr; }
  // For tests: whether the session sleeps before reconnecting.
  [[nodiscard]] bool streamWaiting() const { return streamTask_ && streamTask_->waiting(); }

  // For tests: the time the rate-limit wait ends, in uptime seconds (0 when none).
  [[nodiscard]] double nextAutomaticPollAt() const { return nextAutomaticPollAt_; }
  [[nodiscard]] std::int64_t followedFailures() const { return followedFailures_; }
  [[nodiscard]] std::optional<double> followedRetryAt() const { return followedRetryAt_; }

 private:
  // What a page or manifest request must find unchanged when its answer arrives.
  struct Snapshot {
    std::uint64_t generation = 0;
    std::string game;
    std::int64_t offset = 0;
    std::string period, sort, minimumReturn, maximumReturn, minimumVolume;
  };

  // An answer as the reading code sees it: a refusal of transport, head or body, or a status and
  // body that passed the head and size checks.
  struct Answer {
    bool accepted = false;
    int status = 0;
    std::string body;
  };

  [[nodiscard]] double uptime() const;
  [[nodiscard]] bool inUse() const;
  [[nodiscard]] std::shared_ptr<JixProfileSession> profile() const { return profile_.lock(); }
  // The bearer header for a request, or nothing after publishing why no request can be made.
  [[nodiscard]] std::optional<std::string> bearer(const JixProfileSession* profile, std::string* why) const;
  [[nodiscard]] Snapshot snapshot() const;
  // The filter and offset as the page request and the stream address carry them.
  [[nodiscard]] std::string filterQuery() const;
  [[nodiscard]] bool filterUnchanged(const Snapshot& snapshot) const;
  void send(std::string url, const std::string& authorization, std::size_t maxBytes, std::function<void(Answer)> done);

  bool deferForNetwork();
  bool deferForRateLimit();
  void pollWhileAppActive(std::function<void()> done);
  void pollLoopStep();
  void wakeOnVisibilityChange(bool wasPolling);
  void networkPathChanged(bool reachable);
  void scheduleNetworkRecovery();

  void answerManifest(const Snapshot& snapshot, const std::optional<std::string>& revision, Answer answer,
                      std::function<void()> done);
  void failManifest(std::uint64_t generation);
  void answerPage(const Snapshot& snapshot, Answer answer, std::function<void()> done);
  void failPage(std::uint64_t generation);
  // The statuses that manifest and page reads judge alike: true for 200; otherwise the notice of
  // the status (or the rate-limit back-off) is set and loading ends.
  bool statusAccepted(int status);

  bool adoptFollowedRoom(const CloudRadarPage& page);
  [[nodiscard]] bool followedConflict(const CloudRadarRoom& room) const;
  [[nodiscard]] double followedAnchor(const CloudRadarPage& page) const;
  void scheduleFollowedRetry();
  void failFollowedRoom();
  void answerFollowedRoom(std::uint64_t generation, const std::shared_ptr<JixProfileSession>& profile,
                          const std::string& account, const std::string& number, Answer answer);
  [[nodiscard]] const CloudRadarRoom* followedOn(const CloudRadarPage& page) const;

  // The stream session's view of the store; see startStreamIfPossible().
  struct StreamTicket {
    std::uint64_t epoch = 0;
    std::vector<std::string> context;
    std::string game;
    std::int64_t offset = 0;
    std::string account;
  };
  [[nodiscard]] bool streamCurrent(const StreamTicket& ticket) const;
  CloudRadarStreamSession::AfterStream streamEnded(const StreamTicket& ticket, const RadarStreamOutcome& outcome);
  void streamSessionEnded(const StreamTicket& ticket);
  void streamLease(const StreamTicket& ticket, const std::string& id);
  void streamPage(const StreamTicket& ticket, const CloudRadarPage& page);

  platform::Clock& clock_;
  platform::Scheduler& scheduler_;
  platform::HttpClient& network_;
  CloudRadarStoreSettings settings_;
  std::optional<platform::Url> serviceOrigin_;
  RadarNetworkMonitor* monitor_;

  // The published state. A field changes only through changes_.assign, which marks only when the
  // value differs, so an operation that assigns what is already there notifies nobody. Outside an
  // open batch the mark notifies at once: a setter of one field needs no batch of its own.
  platform::ChangeBatch changes_{changed};
  platform::Published<std::string> game_{"egyptian-mythology"};
  platform::Published<std::string> period_{"rolling30"};
  platform::Published<std::string> sort_{"fresh"};
  platform::Published<std::string> minimumReturn_;
  platform::Published<std::string> maximumReturn_;
  platform::Published<std::string> minimumVolume_;
  platform::Published<std::optional<CloudRadarPage>> page_;
  platform::Published<bool> hasRequestedRooms_;
  platform::Published<bool> loading_;
  platform::Published<bool> selectionReady_;
  platform::Published<bool> filtersPending_;
  platform::Published<bool> streamConnected_;
  platform::Published<std::string> notice_;
  platform::Published<std::optional<std::string>> selected_;
  platform::Published<std::optional<std::string>> confirmed_;
  platform::Published<std::int64_t> offset_;
  platform::Published<std::optional<std::string>> followedNumber_;
  platform::Published<std::optional<CloudRadarRoom>> followedRoom_;
  platform::Published<bool> followedLoading_;
  platform::Published<std::string> followedNotice_;

  std::weak_ptr<JixProfileSession> profile_;
  std::uint64_t generation_ = 0;
  std::uint64_t followedGeneration_ = 0;
  std::uint64_t streamEpoch_ = 0;

  std::optional<std::string> followedGame_;
  std::optional<CloudRadarPage> followedPage_;
  std::optional<double> followedReceivedAtUptime_;
  std::optional<std::string> followedAttemptedRevision_;
  std::optional<double> followedRetryAt_;
  std::int64_t followedFailures_ = 0;

  bool radarVisible_ = false;
  bool dockRadarVisible_ = false;
  bool appActive_ = true;
  std::int64_t rateLimitCount_ = 0;
  double nextAutomaticPollAt_ = 0;
  std::optional<bool> networkReachable_;
  std::optional<double> lastReconnectAt_;
  std::optional<double> pageReceivedAtUptime_;
  std::uint64_t monitorToken_ = 0;

  bool polling_ = false;        // the poll loop runs (between connect and disconnect)
  std::uint64_t pollLoop_ = 0;  // which connection's loop a finished step belongs to
  platform::TimerHandle timer_;
  platform::TimerHandle debounce_;
  platform::TimerHandle reconnectTask_;
  std::set<platform::HttpRequestId> requests_;
  std::shared_ptr<CloudRadarStreamSession> streamTask_;
  std::optional<std::string> streamLeaseID_;
  // The credential the stream service refused, as a digest so that the store keeps no second copy
  // of the secret. No stream is opened with it again until a page read has been accepted.
  std::optional<platform::Sha256Digest> streamRefusedCredential_;

  // Expires with the store; callbacks of timers and requests hold it weakly.
  std::shared_ptr<int> alive_ = std::make_shared<int>();
};

}  // namespace jix::radar
