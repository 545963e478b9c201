#pragma once

#include <cstdint>
#include <string>

#include "radar/store/cloud_radar_page.hpp"

// Pages and rooms that pass every rule, for tests to bend one field at a time.
namespace jix::radar::test {

inline constexpr std::int64_t kServerTime = 1'700'000'000'000;
inline const std::string kRevisionA(64, 'a');
inline const std::string kRevisionB(64, 'b');

inline CloudRadarRoom room(std::string number, double bet = 1'000, double win = 950,
                           std::int64_t checkedAt = kServerTime - 60'000) {
  CloudRadarRoom result;
  result.number = std::move(number);
  result.today = {bet, win};
  result.month = {bet, win};
  result.period = {"rolling-days", 30, "近30天", "visible-provider-label"};
  result.checkedAt = checkedAt;
  return result;
}

// A fresh captured page of "egyptian-mythology" at offset 0 with `count` rooms numbered 1, 2, …
// all checked at the same time, so that the "fresh" order holds.
inline CloudRadarPage capturedPage(int count = 3, std::int64_t matched = -1) {
  CloudRadarPage page;
  page.schema = 1;
  page.scope = std::string(CloudRadarFormat::kScope);
  page.game = "egyptian-mythology";
  page.title = "戰神賽特";
  page.version = "v3.4.31_3";
  page.matched = matched < 0 ? count : matched;
  page.total = std::max<std::int64_t>(page.matched, 1);
  page.offset = 0;
  page.pageSize = 100;
  page.stale = false;
  page.serverTime = kServerTime;
  page.capturedAt = kServerTime - 30'000;
  page.firstCheckedAt = kServerTime - 600'000;
  page.lastCheckedAt = kServerTime - 30'000;
  page.revision = kRevisionA;
  for (int i = 1; i <= count; ++i) page.rooms.push_back(room(std::to_string(i)));
  return page;
}

inline CloudRadarPage emptyPage() {
  auto page = capturedPage(0, 0);
  page.total = 0;
  page.stale = true;
  page.capturedAt.reset();
  page.revision.reset();
  return page;
}

inline CloudRadarPage initialScanPage(std::int64_t read = 40, std::int64_t reportedAt = kServerTime - 1'000) {
  auto page = emptyPage();
  page.firstCheckedAt.reset();
  page.lastCheckedAt.reset();
  page.initialScan = CloudRadarInitialScan{read, 200, kServerTime - 3'600'000, reportedAt};
  return page;
}

}  // namespace jix::radar::test
