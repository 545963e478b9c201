#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "radar/store/cloud_radar_recency.hpp"

namespace jix::radar {
class CloudRadarStore;
}

namespace jix::slots {

// What the dock's cloud rooms card reads of the cloud radar at one moment.
struct CompanionCloudRoomsFacts {
  std::string statusText;
  // The radar cannot update (unavailable, expired) or its scan lags behind.
  bool warning = false;
  bool loading = false;
  std::string notice;
  std::string radarGame;
  bool hasPage = false;
  std::int64_t matched = 0;
  std::int64_t total = 0;
  std::optional<std::int64_t> firstCheckedAt;
  // The age of the page's earliest-checked room, when it can be told.
  std::optional<radar::CloudRadarRecency> recency;

  [[nodiscard]] static CompanionCloudRoomsFacts of(const radar::CloudRadarStore& radar);
};

// The data age line of the card, in the radar's overview look.
struct CompanionCloudRecency {
  static constexpr const char* kId = "cloud-recency-overview";
  std::string title;
  std::string icon;
  bool attention = false;  // drawn orange
  friend bool operator==(const CompanionCloudRecency&, const CompanionCloudRecency&) = default;
};

struct CompanionCloudRoomsState {
  static constexpr const char* kId = "game-cloud-room-summary";
  static constexpr const char* kOpenId = "game-cloud-room-open";
  static constexpr const char* kCountId = "game-cloud-room-count";
  static constexpr const char* kStatusId = "game-cloud-room-status";
  static constexpr const char* kNoticeId = "game-cloud-room-notice";
  static constexpr const char* kSwitchId = "game-cloud-room-switch";
  static constexpr const char* kTitle = "雲端選房雷達";
  static constexpr const char* kOpenTitle = "查看房間與篩選";
  static constexpr const char* kCaption = "選擇機台並確認，JIX 替你執行換機。";

  std::string status;
  bool statusWarning = false;
  bool loading = false;
  std::optional<std::string> notice;
  // The count row: the matched rooms in large type and "房符合 · 共 N 房".
  std::optional<std::string> matched;
  std::string countCaption;
  std::optional<CompanionCloudRecency> recency;
  std::optional<std::string> roomSwitch;  // the switch headline

  friend bool operator==(const CompanionCloudRoomsState&, const CompanionCloudRoomsState&) = default;
};

struct CompanionCloudRoomsModel {
  CompanionCloudRoomsModel() = delete;

  // `snapshotGame` is the game of the dock's matching snapshot; the switch headline is given while
  // the dock shows the machine switch.
  [[nodiscard]] static CompanionCloudRoomsState state(const CompanionCloudRoomsFacts& facts,
                                                      const std::optional<std::string>& snapshotGame,
                                                      const std::optional<std::string>& roomSwitchHeadline);
  [[nodiscard]] static CompanionCloudRecency recency(const std::optional<radar::CloudRadarRecency>& recency);
};

}  // namespace jix::slots
