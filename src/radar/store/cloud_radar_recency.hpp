#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "radar/store/cloud_radar_page.hpp"

namespace jix::radar {

// How many of the game's rooms the service has read: a finished capture, a refresh under way, or
// the first scan while no capture exists.
struct CloudRadarScanProgress {
  std::int64_t read = 0;
  std::int64_t total = 0;
  // The capture time of the figures shown or, during a first scan, the time of its last report.
  std::int64_t capturedAt = 0;
  bool updating = false;
  bool firstScan = false;

  // read × 100 ÷ total, the remainder dropped; 0 when there is nothing to read.
  [[nodiscard]] std::int64_t percent() const;

  // Nothing when the page gives no consistent progress.
  [[nodiscard]] static std::optional<CloudRadarScanProgress> of(const CloudRadarPage& page);

  friend bool operator==(const CloudRadarScanProgress&, const CloudRadarScanProgress&) = default;
};

// The age of one room's figure in whole seconds, by the service's clock carried forward with the
// local monotonic time since the page arrived.
struct CloudRadarRecency {
  // Ten years of 365 days: every age is clamped to this.
  static constexpr double kMaxSeconds = 315'360'000;
  // A figure this old or older is shown as needing attention.
  static constexpr std::int64_t kAttentionSeconds = 300;

  std::int64_t seconds = 0;

  [[nodiscard]] bool needsAttention() const { return seconds >= kAttentionSeconds; }
  // "剛剛", "約 N 秒前", "N 分鐘前", "N 小時前" or "N 天前".
  [[nodiscard]] std::string text() const;

  // Nothing for unusable times: a time of 0 or less, a check more than the forward allowance
  // after `serverTime`, or an `elapsed` (seconds since receipt) that is not finite.
  [[nodiscard]] static std::optional<CloudRadarRecency> make(std::int64_t serverTime, std::int64_t checkedAt,
                                                             double elapsed);

  friend bool operator==(const CloudRadarRecency&, const CloudRadarRecency&) = default;
};

}  // namespace jix::radar
