/*
 * Turns the radar's read flags and the cloud scan's progress into the one part of the summary that
 * shows, and places the runner of the bar without a known end. Both are pure functions of their
 * arguments, so the view can compare states to skip unchanged work.
 */
#include "radar/pages/cloud_radar_progress_model.hpp"

#include <algorithm>
#include <cmath>

#include "platform/text.hpp"

namespace jix::radar {

CloudRadarReadProgressState CloudRadarReadProgressState::make(bool started, bool loading, bool complete,
                                                              std::optional<std::int64_t> total, bool compact,
                                                              const std::optional<CloudRadarScanProgress>& progress,
                                                              std::string_view dateText, bool canBrowse, bool delayed) {
  CloudRadarReadProgressState s;
  s.compact = compact;
  // The cases are tried in order: not started, a scan updating, a read loading, then a complete
  // read. When none matches, for example a complete read whose total is 0, every part stays unset
  // and `empty()` is true.
  if (!started) {
    s.sharedSource = true;
  } else if (progress && progress->updating) {
    const auto& p = *progress;
    Scan scan;
    scan.title = p.firstScan ? "首次建立進度" : "雲端更新進度";
    scan.titleTone = delayed ? RadarTone::orange : RadarTone::accent;
    const std::string percent = platform::text::formatInt(p.percent()) + "%";
    scan.percentText = percent;
    scan.barValue = percent;
    // A total of 0 gives an empty fill rather than a division by zero, and a read past the total
    // stays full. For example, 1200 read of 2500 gives 0.48.
    scan.fraction = p.total > 0 ? std::clamp(static_cast<double>(p.read) / static_cast<double>(p.total), 0.0, 1.0) : 0;
    scan.delayed = delayed;
    scan.barLabel =
        "上次回報已更新 " + platform::text::formatInt(p.read) + "／" + platform::text::formatInt(p.total) + " 房";
    scan.counts = platform::text::formatGrouped(p.read) + "／" + platform::text::formatGrouped(p.total) +
                  " 房 · 回報時間 " + std::string(dateText);
    // A delay decides the note first, then a first build, then an ordinary refresh.
    if (delayed) {
      scan.note = canBrowse ? "顯示上次已核對的房間。" : "恢復後會自動更新。";
      scan.noteTone = RadarTone::orange;
    } else if (p.firstScan) {
      scan.note = "首次建立完成後，房間會自動顯示。";
    } else {
      scan.note = canBrowse ? "可先查看上次資料；各房更新時間可能不同。" : "更新完成後可選房。";
    }
    s.scan = std::move(scan);
  } else if (loading) {
    s.indeterminate = true;
  } else if (complete && total && *total >= 1) {
    Complete done;
    done.collected = "已收集 " + platform::text::formatGrouped(*total) + " 房 · 篩選結果分頁顯示";
    s.complete = std::move(done);
  }
  return s;
}

double CloudRadarIndeterminateBar::runnerX(double width, double seconds, bool moving) {
  if (!moving || !std::isfinite(seconds) || seconds <= 0 || width <= 0) return 0;
  // One sweep each way: the phase runs 0…2 and folds back after 1.
  const double phase = std::fmod(seconds / kSweepSeconds, 2.0);
  // With 1.1-second sweeps, 1.65 seconds gives phase 1.5, which folds back to 0.5; on a 200-wide
  // track the runner starts at 200 × 0.72 × 0.5 = 72.
  const double share = phase <= 1 ? phase : 2 - phase;
  return width * kTravelShare * share;
}

}  // namespace jix::radar
