#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "radar/pages/cloud_radar_status_model.hpp"
#include "radar/store/cloud_radar_recency.hpp"

namespace jix::radar {

// Where the radar's read stands: rooms not read yet, a read in flight, the cloud collection being
// built or refreshed, or a complete read. Exactly one of the parts is set, or none.
struct CloudRadarReadProgressState {
  static constexpr std::string_view kSharedSourceId = "cloud-shared-source-note";
  static constexpr std::string_view kSharedSourceText = "使用雲端資料，不用開啟遊戲網站。";
  static constexpr std::string_view kIndeterminateId = "cloud-read-indeterminate";
  static constexpr std::string_view kIndeterminateText = "正在比對雲端房間…";
  static constexpr std::string_view kIndeterminateLabel = "雲端資料讀取中";
  static constexpr std::string_view kCompleteId = "cloud-read-complete";
  static constexpr std::string_view kScanId = "cloud-refresh-progress";

  struct Scan {
    std::string title;  // first build or refresh
    RadarTone titleTone = RadarTone::accent;
    std::string percentText;  // "48%"
    double fraction = 0;      // read ÷ total, 0…1, for the bar's fill
    bool delayed = false;     // the fill turns orange
    std::string barLabel;     // "上次回報已更新 1200／2500 房"
    std::string barValue;     // "48%"
    std::string counts;       // "1,200／2,500 房 · 回報時間 …"
    std::string note;
    RadarTone noteTone = RadarTone::secondary;
    friend bool operator==(const Scan&, const Scan&) = default;
  };
  struct Complete {
    std::string title = "雲端資料已備妥";
    std::string percentText = "100%";
    std::string collected;  // "已收集 1,234 房 · 篩選結果分頁顯示"
    std::string note = "各房更新時間可能不同，請查看資料時間。";
    friend bool operator==(const Complete&, const Complete&) = default;
  };

  bool compact = false;
  bool sharedSource = false;
  bool indeterminate = false;
  std::optional<Scan> scan;
  std::optional<Complete> complete;

  [[nodiscard]] bool empty() const { return !sharedSource && !indeterminate && !scan && !complete; }

  [[nodiscard]] static CloudRadarReadProgressState make(bool started, bool loading, bool complete,
                                                        std::optional<std::int64_t> total, bool compact,
                                                        const std::optional<CloudRadarScanProgress>& progress,
                                                        std::string_view dateText, bool canBrowse, bool delayed);
  friend bool operator==(const CloudRadarReadProgressState&, const CloudRadarReadProgressState&) = default;
};

// The runner of the bar without a known end: 28 % of the track, swept across the remaining 72 %.
struct CloudRadarIndeterminateBar {
  static constexpr double kHeight = 8;
  static constexpr double kRunnerShare = 0.28;
  static constexpr double kTravelShare = 0.72;
  static constexpr double kSweepSeconds = 1.1;

  // Where the runner starts, `seconds` after the sweep began, on a track `width` wide: linear,
  // reversing at each end; at rest on the leading edge without motion.
  [[nodiscard]] static double runnerX(double width, double seconds, bool moving);
};

}  // namespace jix::radar
