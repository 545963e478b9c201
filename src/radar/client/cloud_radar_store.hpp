/*
 * Holds the radar's settings and its filter and use-flag state for one profile session. Settings
 * are moved in once at construction and read back only through the stream accessors. Every filter
 * setter goes through one private helper that emits `changed` only when the value really differs,
 * so listeners re-read through the getters after each signal. The session link is a weak pointer,
 * so connected() turns false once the session is destroyed. The app-active and radar-visible flags
 * are stored without any signal.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/clock.hpp"
#include "platform/http_client.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"
#include "radar/client/jix_profile_session.hpp"
#include "radar/client/radar_network_monitor.hpp"

namespace jix::radar {

// The settings the radar is built with; read once when the store is made.
struct CloudRadarStoreSettings {
  // 210'000'000'000 ns is 210 seconds, used when the caller leaves streamRenewalNanoseconds unset.
  static constexpr std::uint64_t kDefaultRenewalNanoseconds = 210'000'000'000;
  // 2'000'000'000 ns is 2 seconds, the default for streamRetryBaseNanoseconds.
  static constexpr std::uint64_t kDefaultRetryBaseNanoseconds = 2'000'000'000;

  std::string serviceOrigin;
  std::string streamOrigin;
  std::set<std::string> streamHosts;
  std::uint64_t streamRenewalNanoseconds = kDefaultRenewalNanoseconds;
  std::uint64_t streamRetryBaseNanoseconds = kDefaultRetryBaseNanoseconds;
};

// Stands in for the cloud radar client until it lands: its construction values, the filter and
// the use flags the session and the workspace set, with the final signatures.
class CloudRadarStore {
 public:
  CloudRadarStore(platform::Clock& /*clock*/, platform::Scheduler& /*scheduler*/, platform::HttpClient& /*network*/,
                  CloudRadarStoreSettings settings, RadarNetworkMonitor* /*monitor*/ = nullptr)
      : settings_(std::move(settings)) {}

  // Emitted synchronously from set() after a filter field changes; connect() and the flag setters
  // never emit it.
  platform::Signal<> changed;

  // Keeps only a weak reference, so the store never extends the session's lifetime; a later call
  // replaces the earlier link.
  void connect(const std::shared_ptr<JixProfileSession>& profile) { profile_ = profile; }
  [[nodiscard]] bool connected() const { return !profile_.expired(); }

  void setGame(std::string value) { set(game_, std::move(value)); }
  void setPeriod(std::string value) { set(period_, std::move(value)); }
  void setSort(std::string value) { set(sort_, std::move(value)); }
  void setMinimumReturn(std::string value) { set(minimumReturn_, std::move(value)); }
  void setMaximumReturn(std::string value) { set(maximumReturn_, std::move(value)); }
  void setMinimumVolume(std::string value) { set(minimumVolume_, std::move(value)); }
  void filtersChanged(bool /*gameChanged*/) {}
  // Plain writes with no signal, so observers must read appActive() and radarVisible() themselves.
  void setAppActive(bool active) { appActive_ = active; }
  void setRadarVisible(bool visible) { radarVisible_ = visible; }
  [[nodiscard]] bool appActive() const { return appActive_; }
  [[nodiscard]] bool radarVisible() const { return radarVisible_; }

  // A function-local static, built once on the first call, whose first key matches game_'s
  // default.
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

  [[nodiscard]] const std::string& streamOrigin() const { return settings_.streamOrigin; }
  [[nodiscard]] const std::set<std::string>& streamHosts() const { return settings_.streamHosts; }
  [[nodiscard]] std::uint64_t streamRenewalNanoseconds() const { return settings_.streamRenewalNanoseconds; }
  [[nodiscard]] std::uint64_t streamRetryBaseNanoseconds() const { return settings_.streamRetryBaseNanoseconds; }

 private:
  // Comparing before assigning means a repeated value emits nothing, e.g. setSort("fresh") on a
  // new store leaves listeners untouched.
  void set(std::string& field, std::string value) {
    if (field == value) return;
    field = std::move(value);
    changed.emit();
  }

  CloudRadarStoreSettings settings_;
  std::weak_ptr<JixProfileSession> profile_;
  // Starts active and hidden until the setters say otherwise.
  bool appActive_ = true;
  bool radarVisible_ = false;
  std::string game_ = "egyptian-mythology";
  std::string period_ = "rolling30";
  std::string sort_ = "fresh";
  // Kept as raw text, with no parsing or range check in this class.
  std::string minimumReturn_;
  std::string maximumReturn_;
  std::string minimumVolume_;
};

}  // namespace jix::radar
