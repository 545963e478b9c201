#include "radar/store/cloud_radar_recency.hpp"

#include <algorithm>
#include <cmath>

#include "platform/text.hpp"

namespace jix::radar {

std::int64_t CloudRadarScanProgress::percent() const {
  if (total <= 0) return 0;
  return read * 100 / total;  // read lies between 1 and total ≤ 10,000: no overflow
}

std::optional<CloudRadarScanProgress> CloudRadarScanProgress::of(const CloudRadarPage& page) {
  if (page.total > 0) {
    if (!page.capturedAt || *page.capturedAt < 1) return std::nullopt;
    if (!page.collection) return CloudRadarScanProgress{page.total, page.total, *page.capturedAt, false, false};
    const auto& collection = *page.collection;
    // A collection that disagrees with the page gives no progress at all rather than the
    // complete-capture one, which would claim more than is known.
    if (collection.state != "refreshing" || collection.total != page.total || collection.read < 1 ||
        collection.read >= page.total) {
      return std::nullopt;
    }
    return CloudRadarScanProgress{collection.read, page.total, *page.capturedAt, true, false};
  }
  if (page.total == 0) {
    if (!page.initialScan || !page.initialScan->valid(page.serverTime)) return std::nullopt;
    const auto& scan = *page.initialScan;
    return CloudRadarScanProgress{scan.read, scan.total, scan.reportedAt, true, true};
  }
  return std::nullopt;
}

std::string CloudRadarRecency::text() const {
  using platform::text::formatInt;
  if (seconds < 5) return "剛剛";
  if (seconds < 60) return "約 " + formatInt(seconds) + " 秒前";
  if (seconds < 3'600) return formatInt(seconds / 60) + " 分鐘前";
  if (seconds < 86'400) return formatInt(seconds / 3'600) + " 小時前";
  return formatInt(seconds / 86'400) + " 天前";
}

std::optional<CloudRadarRecency> CloudRadarRecency::make(std::int64_t serverTime, std::int64_t checkedAt,
                                                         double elapsed) {
  if (serverTime <= 0 || checkedAt <= 0) return std::nullopt;
  const double ahead = static_cast<double>(checkedAt) - static_cast<double>(serverTime);
  if (ahead > static_cast<double>(CloudRadarFormat::kForwardAllowanceMs)) return std::nullopt;
  if (!std::isfinite(elapsed)) return std::nullopt;
  // A figure reported up to the forward allowance ahead of the service clock reads as age 0.
  const double age = std::clamp(std::max(elapsed, 0.0) - ahead / 1'000.0, 0.0, kMaxSeconds);
  return CloudRadarRecency{static_cast<std::int64_t>(age)};
}

}  // namespace jix::radar
