#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace jix {
class ProfileProvider;
}

namespace jix::radar {

// Stands in for the cloud radar client until it lands: its construction values and the
// operations the browser session calls, each recording the call.
class CloudRadarStore {
 public:
  struct StandIn {
    std::vector<std::string> calls;
    const ProfileProvider* connectedProfile = nullptr;
  };

  StandIn standIn;

  CloudRadarStore(std::string streamOrigin, std::set<std::string> streamHosts, bool streamAllowLocalTest,
                  std::int64_t streamRenewalNanoseconds, std::int64_t streamRetryBaseNanoseconds)
      : streamOrigin_(std::move(streamOrigin)),
        streamHosts_(std::move(streamHosts)),
        streamAllowLocalTest_(streamAllowLocalTest),
        streamRenewalNanoseconds_(streamRenewalNanoseconds),
        streamRetryBaseNanoseconds_(streamRetryBaseNanoseconds) {}

  void connect(const ProfileProvider& profile) {
    standIn.calls.push_back("connect");
    standIn.connectedProfile = &profile;
  }

  void setGame(std::string value) { game_ = record("game", std::move(value)); }
  void setPeriod(std::string value) { period_ = record("period", std::move(value)); }
  void setSort(std::string value) { sort_ = record("sort", std::move(value)); }
  void setMinimumReturn(std::string value) { minimumReturn_ = record("minimumReturn", std::move(value)); }
  void setMaximumReturn(std::string value) { maximumReturn_ = record("maximumReturn", std::move(value)); }
  void setMinimumVolume(std::string value) { minimumVolume_ = record("minimumVolume", std::move(value)); }
  void filtersChanged(bool gameChanged) {
    standIn.calls.push_back(gameChanged ? "filtersChanged|game" : "filtersChanged|-");
  }
  // Whether the application is active and whether a cloud radar page is on screen.
  void setAppActive(bool active) { standIn.calls.push_back(active ? "setAppActive|true" : "setAppActive|false"); }
  void setRadarVisible(bool visible) {
    standIn.calls.push_back(visible ? "setRadarVisible|true" : "setRadarVisible|false");
  }
  // The two cloud radar games by id.
  [[nodiscard]] static const std::map<std::string, std::string>& titles() {
    static const std::map<std::string, std::string> table{{"egyptian-mythology", "戰神賽特"},
                                                          {"golden-seth", "戰神賽特2 覺醒之力"}};
    return table;
  }

  [[nodiscard]] const std::string& game() const { return game_; }
  [[nodiscard]] const std::string& period() const { return period_; }
  [[nodiscard]] const std::string& sort() const { return sort_; }
  [[nodiscard]] const std::string& minimumReturn() const { return minimumReturn_; }
  [[nodiscard]] const std::string& maximumReturn() const { return maximumReturn_; }
  [[nodiscard]] const std::string& minimumVolume() const { return minimumVolume_; }

  [[nodiscard]] const std::string& streamOrigin() const { return streamOrigin_; }
  [[nodiscard]] const std::set<std::string>& streamHosts() const { return streamHosts_; }
  [[nodiscard]] bool streamAllowLocalTest() const { return streamAllowLocalTest_; }
  [[nodiscard]] std::int64_t streamRenewalNanoseconds() const { return streamRenewalNanoseconds_; }
  [[nodiscard]] std::int64_t streamRetryBaseNanoseconds() const { return streamRetryBaseNanoseconds_; }

 private:
  std::string record(const char* field, std::string value) {
    standIn.calls.push_back(std::string(field) + "|" + value);
    return value;
  }

  std::string streamOrigin_;
  std::set<std::string> streamHosts_;
  bool streamAllowLocalTest_ = false;
  std::int64_t streamRenewalNanoseconds_ = 0;
  std::int64_t streamRetryBaseNanoseconds_ = 0;
  std::string game_;
  std::string period_;
  std::string sort_;
  std::string minimumReturn_;
  std::string maximumReturn_;
  std::string minimumVolume_;
};

}  // namespace jix::radar
