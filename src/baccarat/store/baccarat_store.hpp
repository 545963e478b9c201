#pragma once

#include <cstdint>
#include <functional>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "baccarat/model/baccarat_radar_candidate.hpp"
#include "baccarat/store/jix_t9_stage_switch.hpp"
#include "platform/json.hpp"
#include "platform/stand_in_record.hpp"
#include "platform/url.hpp"

namespace jix::baccarat {

// Stands in for the live-baccarat table store until it lands: the operations the browser session
// calls, each recording the call and answering what the test set, with no rule of its own.
class BaccaratStore {
 public:
  // What a test sets and reads while this class stands in for the real store.
  struct StandIn {
    bool accepts = false;        // answer of receive() and receiveVisibleIdentity()
    bool switchAccepts = true;   // answer of switchMember()
    bool visibleAfterIdentity = false;  // visibleIdentity after an accepted identity message
    std::vector<std::string> calls;
    bool isPresent = false;
    bool visibleIdentity = false;
    bool connected = false;
    std::string detectedGame = "T9-Baccarat";
    std::string platformTitle = "T9 百家樂";
    std::optional<std::int64_t> activeTableID;
    std::optional<std::string> qaSourceFrame;
    std::string sessionID = "00000000-0000-4000-8000-000000000000";
  };
  // Frame URLs (as text) that the two static frame rules accept.
  struct StandInFrames {
    std::set<std::string> live;
    std::set<std::string> visible;
  };

  StandIn standIn;
  static inline StandInFrames standInFrames;

  BaccaratStore() = default;

  bool switchMember(const std::string& profileKey, const std::optional<std::filesystem::path>& base) {
    standIn.calls.push_back("switchMember|" + profileKey + (base ? "|base" : "|-"));
    return standIn.switchAccepts;
  }
  void prepareReaderRefresh() { standIn.calls.push_back("prepareReaderRefresh"); }
  void stopReaderKeepingHistory() {
    standIn.calls.push_back("stopReaderKeepingHistory");
    standIn.visibleIdentity = false;
  }

  bool receive(const platform::json::Value&, const std::string& origin, const std::optional<platform::Url>& frameURL,
               const std::string& expectedNonce) {
    standIn.calls.push_back(platform::standInRecord("receive", origin, frameURL, expectedNonce));
    return standIn.accepts;
  }
  bool receiveVisibleIdentity(const platform::json::Value&, const std::string& origin,
                              const std::optional<platform::Url>& frameURL, const std::string& expectedNonce) {
    standIn.calls.push_back(platform::standInRecord("receiveVisibleIdentity", origin, frameURL, expectedNonce));
    if (standIn.accepts) standIn.visibleIdentity = standIn.visibleAfterIdentity;
    return standIn.accepts;
  }

  [[nodiscard]] static bool matchesFrame(const std::optional<std::string>& url, const std::string&) {
    return url && standInFrames.live.contains(*url);
  }
  [[nodiscard]] static bool matchesVisibleFrame(const std::optional<std::string>& url, const std::string&) {
    return url && standInFrames.visible.contains(*url);
  }

  [[nodiscard]] bool isPresent() const { return standIn.isPresent; }
  [[nodiscard]] bool visibleIdentity() const { return standIn.visibleIdentity; }
  [[nodiscard]] bool recognized() const { return standIn.isPresent || standIn.visibleIdentity; }
  [[nodiscard]] const std::string& detectedGame() const { return standIn.detectedGame; }
  [[nodiscard]] const std::string& platformTitle() const { return standIn.platformTitle; }
  [[nodiscard]] bool connected() const { return standIn.connected; }
  [[nodiscard]] std::optional<std::int64_t> activeTableID() const { return standIn.activeTableID; }
  [[nodiscard]] const std::optional<std::string>& qaSourceFrame() const { return standIn.qaSourceFrame; }

  [[nodiscard]] const std::string& sessionID() const { return standIn.sessionID; }

  // The one T9 table switch, changed in place by the session's switch, read-back and stop paths.
  [[nodiscard]] JixT9StageSwitch& qaSwitch() { return qaSwitch_; }
  [[nodiscard]] const JixT9StageSwitch& qaSwitch() const { return qaSwitch_; }

  // Set by the profile workspace preparation; the baccarat panel calls them.
  std::function<bool(const BaccaratRadarCandidate&)> qaNavigate;
  std::function<bool()> qaAcknowledge;

 private:
  JixT9StageSwitch qaSwitch_;
};

}  // namespace jix::baccarat
