/*
 * Builds the plain view state of the cloud radar page from the store reading, the browser and
 * companion status, the room switch and the presentation flags, without touching any widget.
 * `state` fills the page section by section: strip, current room card, heading, game choices,
 * summary, switch panel and the room list. The room list builds the filters and then one card per
 * room through `roomCard`, which uses `explanation` and the same period choice. Only the exact
 * period value "today" selects today's totals; any other period value selects the month totals.
 */
#include "radar/pages/cloud_radar_page_model.hpp"

#include <algorithm>

#include "kit/jix_game_brand.hpp"
#include "platform/text.hpp"
#include "slots/store/game_companion_store.hpp"

namespace jix::radar {
namespace {

using Phase = JixRoomSwitchStore::Phase;
constexpr std::int64_t kPageSize = CloudRadarFormat::kPageSize;

// Any period other than exactly "today", "rolling30" included, picks the month totals;
// `otherTotals` is its mirror, so a card shows the selected period large and the other one beside
// it.
const slots::RoomTotals& selectedTotals(const CloudRadarStoreReading& store, const CloudRadarRoom& room) {
  return store.period == "today" ? room.today : room.month;
}
const slots::RoomTotals& otherTotals(const CloudRadarStoreReading& store, const CloudRadarRoom& room) {
  return store.period == "today" ? room.month : room.today;
}

CloudRadarCurrentRoomState currentRoom(const CloudRadarStoreReading& store, const std::string& number, bool compact) {
  CloudRadarCurrentRoomState s;
  s.number = number;
  s.header = "目前機台 #" + number;
  s.compact = compact;
  // The refresh button is disabled while the followed room is still loading.
  s.refreshEnabled = !store.followedLoading;
  // A record of another machine is never shown under this card.
  if (store.followedNumber == number && store.followedRoom) {
    const CloudRadarRoom& room = *store.followedRoom;
    CloudRadarCurrentRoomState::Figures figures{
        .month = CloudRadarPageModel::rateText(room.month.percent()),
        .today = CloudRadarPageModel::rateText(room.today.percent()),
        .recency = CloudRadarRecencyBadgeState::make(store.followedRecency, CloudRadarRecencyBadgeState::Context::room),
        .stale = store.followedStale,
        .captured = std::nullopt};
    if (const auto date = radarDateText(room.checkedAt)) {
      figures.captured = "雲端採集時間 " + *date + "；遊戲目前數值可能不同。";
    }
    s.figures = std::move(figures);
  } else {
    s.loading = store.followedLoading;
  }
  // The notice is copied whether or not figures were found.
  if (!store.followedNotice.empty()) s.notice = store.followedNotice;
  return s;
}

std::optional<CloudRadarSwitchPanelState> switchPanel(const CloudRadarPageInputs& inputs) {
  const auto& roomSwitch = inputs.roomSwitch;
  // An idle switch shows no panel, and neither does an approval made for a game other than the
  // store's.
  if (roomSwitch.phase == Phase::idle) return std::nullopt;
  if (roomSwitch.approval && roomSwitch.approval->game != inputs.store.game) return std::nullopt;
  CloudRadarSwitchPanelState s;
  s.busy = roomSwitch.busy;
  const bool completed = roomSwitch.phase == Phase::completed;
  s.symbol = completed ? "checkmark.circle.fill" : "info.circle.fill";
  s.symbolTone = completed ? RadarTone::accent : RadarTone::gold;
  s.headline = roomSwitch.headline;
  s.detail = roomSwitch.detail;
  // The check-game action appears only in the uncertain phase and only while a game window exists.
  s.showsCheckGame = roomSwitch.phase == Phase::uncertain && inputs.browser.hasGameWindow;
  return s;
}

CloudRadarFiltersState filters(const CloudRadarStoreReading& store, const CloudRadarPresentation& presentation) {
  CloudRadarFiltersState s;
  s.period = store.period;
  s.sort = store.sort;
  s.minimum = store.minimumReturn;
  s.maximum = store.maximumReturn;
  s.volume = store.minimumVolume;
  s.activeCount = CloudRadarPageModel::activeFilterCount(store);
  s.expanded = presentation.filtersExpanded;
  // An expanded panel always says collapse; otherwise the count is appended when it is above zero,
  // e.g. two non-empty filter texts give "篩選 2".
  if (presentation.filtersExpanded) {
    s.toggleTitle = "收合篩選";
  } else if (s.activeCount > 0) {
    s.toggleTitle = "篩選 " + std::to_string(s.activeCount);
  } else {
    s.toggleTitle = "篩選";
  }
  s.showsClear = s.activeCount > 0;
  return s;
}

std::optional<CloudRadarRoomsState> rooms(const CloudRadarPageInputs& inputs,
                                          const CloudRadarPresentation& presentation) {
  const auto& store = inputs.store;
  // The section appears only after rooms were requested and a page with at least one room in total
  // has arrived; a page whose filter matched nothing still gets the section, with its empty text.
  if (!store.hasRequestedRooms || !store.page || store.page->total < 1) return std::nullopt;
  const CloudRadarPage& page = *store.page;
  CloudRadarRoomsState s;
  s.freshSort = CloudRadarFreshSortButtonState::make(store.sort);
  s.filters = filters(store, presentation);
  // While filters are pending the section ends after the filters: a spinner with the updating text
  // when the store has no notice, otherwise a still hint, and never any cards or pager.
  if (store.filtersPending) {
    s.pending = store.notice.empty() ? CloudRadarRoomsState::Pending{true, "正在更新篩選結果…"}
                                     : CloudRadarRoomsState::Pending{false, "請調整篩選條件或稍後重試。"};
    return s;
  }
  s.showsEmpty = page.rooms.empty();
  for (const CloudRadarRoom& room : page.rooms) s.cards.push_back(CloudRadarPageModel::roomCard(inputs, room));
  // A pager is built only when the matches exceed one page. Example: offset 2·kPageSize gives page
  // 3, and matched 2·kPageSize + 1 rounds up to 3 pages. Both buttons stay disabled while a load
  // runs, and previous also needs a nonzero offset.
  if (page.matched > kPageSize) {
    const std::int64_t current = store.offset / kPageSize + 1;
    const std::int64_t count = (page.matched + kPageSize - 1) / kPageSize;
    s.pager =
        CloudRadarPagerState{.text = platform::text::formatInt(current) + " / " + platform::text::formatInt(count),
                             .previousEnabled = store.offset != 0 && !store.loading,
                             .nextEnabled = !atMostSum(page.matched, store.offset, kPageSize) && !store.loading};
  }
  return s;
}

}  // namespace

// Two columns fit when the width reaches 2·columnMinimum + 12. With a minimum of 260 that is 532:
// a width of 600 gives nothing, 400 gives 400, and 200 is raised to 260. A fractional width is
// truncated, so 399.7 gives 399.
std::optional<int> CloudRadarPageModel::singleColumnWidth(double contentWidth, int columnMinimum) {
  if (contentWidth >= 2 * columnMinimum + kGridSpacing) return std::nullopt;
  return static_cast<int>(std::clamp(contentWidth, static_cast<double>(columnMinimum), kGridColumnMaximum));
}

std::string CloudRadarPageModel::rateText(std::optional<double> percent) {
  // A missing rate prints a dash; otherwise two decimals and a percent sign, e.g. 97.354 gives
  // "97.35%".
  if (!percent) return "—";
  return platform::text::formatFixed(*percent, 2) + "%";
}

double CloudRadarCountingNumber::at(double from, double to, double elapsedSeconds) {
  // The negated comparison also sends a NaN elapsed time back to `from`.
  if (!(elapsedSeconds > 0)) return from;
  if (elapsedSeconds >= kSeconds) return to;
  // Find the curve parameter whose time coordinate is the elapsed share, then read its progress.
  const double share = elapsedSeconds / kSeconds;
  // `time` is the Bézier's x coordinate with control x values 0 and 0.58, that is 1.74t² − 0.74t³.
  // It rises over [0, 1], so it can be searched by halving.
  const auto time = [](double t) { return 3 * (1 - t) * t * t * 0.58 + t * t * t; };
  double low = 0;
  double high = 1;
  // Forty halvings shrink the bracket to 2⁻⁴⁰ of the unit interval, and the midpoint is then taken
  // as t.
  for (int step = 0; step < 40; ++step) {
    const double middle = (low + high) / 2;
    (time(middle) < share ? low : high) = middle;
  }
  const double t = (low + high) / 2;
  // The y coordinate with control y values 0 and 1 is 3t² − 2t³. Example: at 0.125 s the share is
  // 0.5, t ≈ 0.626 and progress ≈ 0.684, so a count from 90 to 100 shows about 96.8.
  const double progress = 3 * (1 - t) * t * t + t * t * t;
  return from + (to - from) * progress;
}

int CloudRadarPageModel::activeFilterCount(const CloudRadarStoreReading& store) {
  // A text counts as soon as it is non-empty, so "0" is an active filter.
  return static_cast<int>(!store.minimumReturn.empty()) + static_cast<int>(!store.maximumReturn.empty()) +
         static_cast<int>(!store.minimumVolume.empty());
}

JixRoomExplanation CloudRadarPageModel::explanation(const CloudRadarStoreReading& store, const CloudRadarRoom& room) {
  const slots::RoomTotals& totals = selectedTotals(store, room);
  // Only the selected period's rate and bet are judged, together with the filter texts, period,
  // sort and the store's permission for this room number.
  return JixRoomExplanation::make(totals.percent(), totals.bet, store.minimumReturn, store.maximumReturn,
                                  store.minimumVolume, store.period, store.sort, store.canSelectRoom(room.number));
}

CloudRadarStripState CloudRadarPageModel::strip(const CloudRadarPageInputs& inputs, bool compact) {
  const auto& browser = inputs.browser;
  const auto& companion = inputs.companion;
  CloudRadarStripState s;
  s.margin = compact ? 10 : 14;
  const auto& titles = CloudRadarStore::titles();
  // No game detected: blue if the website is open, else grey. A game the store has no title for is
  // accent. A known game is accent only when the companion is connected to that same game;
  // otherwise it is orange.
  if (!browser.currentGame) {
    s.dot = browser.websiteOpen ? RadarTone::blue : RadarTone::grey;
  } else if (!titles.contains(*browser.currentGame)) {
    s.dot = RadarTone::accent;
  } else if (companion.game == browser.currentGame && companion.connected) {
    s.dot = RadarTone::accent;
  } else {
    s.dot = RadarTone::orange;
  }
  // The logo is set only for a game the brand table finds.
  if (browser.currentGame && JixGameBrand::find(*browser.currentGame)) s.logoGame = browser.currentGame;

  if (browser.currentGame) {
    s.title = "已辨識 " + browser.gameTitle;
  } else if (browser.hasGameWindow) {
    s.title = "正在辨識遊戲";
  } else if (browser.websiteOpen) {
    s.title = "遊戲網站已開啟";
  } else {
    s.title = "尚未開啟遊戲網站";
  }

  // The reader counts only when a game window exists, a game is detected and the companion reports
  // that same game.
  const bool readerOnGame = browser.hasGameWindow && browser.currentGame && companion.game == browser.currentGame;
  if (readerOnGame && companion.connected) {
    // The raw room text, as the reader reports it: the strip shows what the game shows.
    std::string text = "目前機台 #" + (companion.current ? companion.current->room : std::string());
    // A reading that was never dated has no time to show.
    if (!compact && companion.lastCheckedAt > 0) {
      if (const auto date = radarDateText(companion.lastCheckedAt)) text += " · " + *date;
    }
    s.second = CloudRadarStripState::Line{std::move(text), RadarTone::secondary, "radar-current-room"};
  } else if (readerOnGame) {
    s.second = CloudRadarStripState::Line{"機台待同步，回遊戲後更新", RadarTone::orange, "radar-room-awaiting-sync"};
  } else if (!browser.hasGameWindow && !browser.currentGame) {
    s.second = CloudRadarStripState::Line{"開啟遊戲後自動辨識", RadarTone::secondary, ""};
  }

  if (browser.hasGameWindow) {
    s.buttonTitle = compact ? "回遊戲" : "回到遊戲";
    s.buttonAccessibilityLabel = "回到遊戲";
  } else if (browser.websiteOpen) {
    s.buttonTitle = s.buttonAccessibilityLabel = "前往網站";
  } else {
    s.buttonTitle = s.buttonAccessibilityLabel = "開啟遊戲";
  }
  return s;
}

CloudRadarSummaryState CloudRadarPageModel::summary(const CloudRadarStoreReading& store, bool compact) {
  CloudRadarSummaryState s;
  s.compact = compact;
  s.banner = CloudRadarStatusBannerState::make(store, compact);
  // Without a page there is no scan progress, and the date text stays empty.
  const CloudRadarPage* page = store.page ? &*store.page : nullptr;
  const auto progress = page ? CloudRadarScanProgress::of(*page) : std::nullopt;
  std::string dateText;
  // With scan progress, a capture time that cannot be formatted shows a dash.
  if (progress) dateText = radarDateText(progress->capturedAt).value_or("—");
  s.progress =
      CloudRadarReadProgressState::make(store.hasRequestedRooms, store.loading, store.roomReadComplete,
                                        page ? std::optional<std::int64_t>(page->total) : std::nullopt, compact,
                                        progress, dateText, store.canSelectRooms, store.progressDelayed);
  // With no page the summary holds only the banner and the progress, and `hasPage` stays false.
  if (!page) return s;
  s.hasPage = true;
  // The match figures are left out while filters are pending, so an old count is not shown as the
  // result of new filters.
  if (page->total >= 1 && !store.filtersPending) {
    s.matched = platform::text::formatInt(page->matched);
    s.matchedCount = page->matched;
    s.matchRest = "房符合 · 共 " + platform::text::formatInt(page->total) + " 房";
  }
  // An empty page or one of a first scan carries check times that no rule has examined: the
  // collection times are shown only for a page that holds rooms, and only when both can be told.
  if (page->total >= 1 && page->firstCheckedAt && page->lastCheckedAt) {
    const auto first = radarDateText(*page->firstCheckedAt);
    const auto last = radarDateText(*page->lastCheckedAt);
    if (first && last) {
      s.overview = CloudRadarRecencyBadgeState::make(store.recency(*page->firstCheckedAt),
                                                     CloudRadarRecencyBadgeState::Context::overview);
      s.collectedRange = "各房間採集時間 " + *first + " ～ " + *last;
    }
  }
  return s;
}

CloudRadarRoomCardState CloudRadarPageModel::roomCard(const CloudRadarPageInputs& inputs, const CloudRadarRoom& room) {
  const auto& store = inputs.store;
  const bool today = store.period == "today";
  CloudRadarRoomCardState s;
  s.number = room.number;
  s.id = "cloud-room-" + room.number;
  // A card is highlighted for the selected room and also for the confirmed one.
  s.highlighted = store.selected == room.number || store.confirmed == room.number;
  s.explanation = explanation(store, room);
  // Choosing needs an eligible explanation, no switch in progress and a phase other than
  // uncertain.
  s.chooseEnabled = s.explanation.eligible && !inputs.roomSwitch.busy && inputs.roomSwitch.phase != Phase::uncertain;
  // The confirmed room's button is tinted gold; every other room's is accent.
  s.chooseTint = store.confirmed == room.number ? JixColourKey::gold : JixColourKey::accent;
  s.recency =
      CloudRadarRecencyBadgeState::make(store.recency(room.checkedAt), CloudRadarRecencyBadgeState::Context::room);
  const slots::RoomTotals& selected = selectedTotals(store, room);
  s.percent = selected.percent();
  s.returnText = rateText(s.percent);
  s.returnCaption = today ? "今日返還率" : "近30天返還率";
  s.betText = slots::GameCompanionStore::amount(selected.bet);
  s.otherTitle = today ? "近 30 天返還率" : "今日返還率";
  const auto other = otherTotals(store, room).percent();
  s.otherMissing = !other;
  s.otherText = other ? rateText(other) : "尚無資料";
  s.dataTime = "資料時間 " + radarDateText(room.checkedAt).value_or("—");
  const auto& approval = inputs.roomSwitch.approval;
  // Both numbers go through `canonicalNumber` before comparing, and a room whose number yields
  // none never gets the mark.
  if (approval && approval->game == store.game) {
    const auto mine = JixRoomSwitchApproval::canonicalNumber(room.number);
    if (mine && mine == JixRoomSwitchApproval::canonicalNumber(approval->number)) {
      const bool completed = inputs.roomSwitch.phase == Phase::completed;
      s.switchMark = CloudRadarRoomCardState::SwitchMark{
          inputs.roomSwitch.headline, completed ? "checkmark.circle.fill" : "arrow.left.arrow.right"};
    }
  }
  return s;
}

CloudRadarPageState CloudRadarPageModel::state(const CloudRadarPageInputs& inputs,
                                               const CloudRadarPresentation& presentation, bool compact) {
  const auto& store = inputs.store;
  CloudRadarPageState s;
  s.compact = compact;
  s.spacing = compact ? 8 : 18;
  s.margin = compact ? 16 : 22;
  s.gridColumnMinimum = compact ? 230 : 260;
  s.strip = strip(inputs, compact);
  // The current room card needs both a current room number and a request for rooms.
  if (const auto number = currentRoomNumber(inputs); number && store.hasRequestedRooms) {
    s.currentRoom = currentRoom(store, *number, compact);
  }
  s.showsBack = inputs.browser.offersBackToGameRadar;
  s.heading = CloudRadarHeadingState{.title = compact ? "選房雷達" : "把找房，交給 JIX。",
                                     .subtitle = store.title + " · " + (store.period == "today" ? "今日" : "近 30 天"),
                                     .titleSize = compact ? 27 : 31,
                                     .emblemSize = compact ? 48 : 66};
  // Confirmation outranks selection: a confirmed room gives step 3 even when a selection also
  // exists.
  s.quickStartStep = store.confirmed ? 3 : store.selected ? 2 : 1;
  // One choice per entry of `kGames`, in table order, marked detected when the browser's current
  // game has the same id.
  for (const Game& game : kGames) {
    const bool selected = store.game == game.id;
    s.games.push_back({.game = std::string(game.id),
                       .id = "cloud-game-" + std::string(game.id),
                       .accessibilityLabel = std::string(game.label),
                       .accessibilityValue = selected ? "已選擇" : "",
                       .selected = selected,
                       .detected = inputs.browser.currentGame == game.id});
  }
  s.summary = summary(store, compact);
  s.switchPanel = switchPanel(inputs);
  s.rooms = rooms(inputs, presentation);
  return s;
}

}  // namespace jix::radar
