#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "kit/jix_metric.hpp"

namespace jix {

class BrowserSession;

// What the radar workbench reads of the session and its stores.
struct RadarWorkbenchInputs {
  std::optional<std::string> detectedGame;
  std::string detectedTitle;
  std::string visibleSite;
  bool hasGameWindow = false;
  // The room scout store.
  bool roomsIsThor = false;
  std::optional<std::string> roomsGame;
  std::int64_t roomsRead = 0;
  std::int64_t roomsTotal = 0;
  std::int64_t roomsVerified = 0;
  std::size_t roomsMatching = 0;
  // The live-baccarat store.
  std::size_t tables = 0;
  std::size_t publicRounds = 0;
  std::optional<std::int64_t> activeTableID;

  friend bool operator==(const RadarWorkbenchInputs&, const RadarWorkbenchInputs&) = default;
};

// Which content the workbench shows under its heading: the first that applies.
enum class RadarWorkbenchContent {
  baccarat,    // a live-baccarat game: counters, tab row and the baccarat panel
  rsgDisplay,  // the room scout reads an RSG game's display: the local 30-day report
  roomScout,   // a slot game whose rooms are scanned: scan counters and the room scout panel
  waiting,     // no game recognised yet
};

struct RadarWorkbenchTab {
  int page = 0;  // the baccarat panel's page
  std::string title;
  std::string id;
  bool selected = false;
  friend bool operator==(const RadarWorkbenchTab&, const RadarWorkbenchTab&) = default;
};

struct RadarWorkbenchState {
  static constexpr const char* kId = "jix-radar-workbench";
  static constexpr const char* kStripId = "radar-workbench-strip";
  static constexpr const char* kDotId = "radar-workbench-dot";
  static constexpr const char* kSiteId = "radar-workbench-site";
  static constexpr const char* kOpenGameId = "radar-workbench-open-game";
  static constexpr const char* kEyebrowId = "radar-workbench-eyebrow";
  static constexpr const char* kTitleId = "radar-workbench-title";
  static constexpr const char* kSubtitleId = "radar-workbench-subtitle";
  static constexpr const char* kSymbolId = "radar-workbench-symbol";
  static constexpr const char* kCountersId = "radar-workbench-counters";
  static constexpr const char* kTabsId = "radar-workbench-tabs";
  static constexpr const char* kRsgNoticeId = "radar-workbench-rsg-notice";
  static constexpr const char* kRsgNoticeTitle = "全房近30天資料尚未提供";
  static constexpr const char* kRsgNoticeDetail = "目前來源只有近三日個人總結，沒有房號或全房統計。";
  static constexpr const char* kWaitingId = "radar-workbench-waiting";
  static constexpr const char* kWaitingHeadlineId = "radar-workbench-waiting-headline";
  static constexpr const char* kWaitingDetail = "登入網站 → 開啟支援的遊戲 → 自動辨識";
  static constexpr const char* kWaitingButtonId = "radar-workbench-waiting-open";
  static constexpr const char* kWaitingButton = "前往遊戲網站";

  bool gameDetected = false;  // the strip's dot is lit
  std::string site;
  std::string openGameTitle;
  std::string eyebrow;
  std::string title;
  std::string subtitle;
  std::string symbol;
  RadarWorkbenchContent content = RadarWorkbenchContent::waiting;
  // The three counters of the live-baccarat or the room scout content; empty otherwise.
  std::array<JixMetric, 3> counters{};
  std::array<RadarWorkbenchTab, 3> tabs{};
  std::string waitingHeadline;

  friend bool operator==(const RadarWorkbenchState&, const RadarWorkbenchState&) = default;
};

struct RadarWorkbenchModel {
  RadarWorkbenchModel() = delete;

  // The tabs in the order shown, with the baccarat panel page each shows.
  static constexpr std::array<std::pair<int, const char*>, 3> kTabs{
      {{1, "多桌雷達"}, {3, "機率分析"}, {2, "開牌紀錄"}}};
  static constexpr int kFirstPage = 1;

  [[nodiscard]] static bool isLiveBaccarat(const std::optional<std::string>& game);
  [[nodiscard]] static RadarWorkbenchContent content(const RadarWorkbenchInputs& inputs);
  [[nodiscard]] static RadarWorkbenchState state(const RadarWorkbenchInputs& inputs, int baccaratPage);
  [[nodiscard]] static RadarWorkbenchInputs read(BrowserSession& browser);
};

}  // namespace jix
