/*
 * Builds the states of the status banner, the recency badge and the fresh-sort button from store
 * readings and page inputs. Each `make` depends only on its arguments, and each state compares by
 * value, so a view can tell when nothing changed.
 */
#include "radar/pages/cloud_radar_status_model.hpp"

namespace jix::radar {

CloudRadarStatusBannerState CloudRadarStatusBannerState::make(const CloudRadarStoreReading& store, bool compact) {
  // Unavailable or expired data, or a delayed scan, counts as a warning and turns the status text
  // orange.
  const bool warning = store.displayState == CloudRadarDisplayState::unavailable ||
                       store.displayState == CloudRadarDisplayState::expired || store.progressDelayed;
  CloudRadarStatusBannerState s;
  // The dot is only ever lit without a warning, so its warning tint never shows; the theme has no
  // orange of its own, and gold stands in for it.
  s.pulseActive = store.displayState == CloudRadarDisplayState::ready && !store.progressDelayed;
  // The pulse is keyed by the store's revision, so each new revision gives a new event.
  s.pulseEvent = store.revision();
  s.pulseTint = warning ? JixColourKey::gold : JixColourKey::accent;
  s.statusText = store.statusText;
  s.statusTone = warning ? RadarTone::orange : RadarTone::soft;
  s.compact = compact;
  // The button's wording follows the first of these that holds: a read in flight, rooms already
  // requested, or neither. The button is disabled only while loading.
  if (store.loading) {
    s.buttonTitle = "讀取中";
    s.buttonSymbol = "arrow.triangle.2.circlepath";
    s.buttonAccessibilityLabel = "正在讀取雲端房間";
  } else if (store.hasRequestedRooms) {
    s.buttonTitle = "重新整理資料";
    s.buttonSymbol = "arrow.clockwise";
    s.buttonAccessibilityLabel = "重新整理房間資料";
  } else {
    s.buttonTitle = "讀取所有房間";
    s.buttonSymbol = "arrow.clockwise";
    s.buttonAccessibilityLabel = "讀取所有房間";
  }
  s.buttonEnabled = !store.loading;
  if (!store.notice.empty()) {
    s.notice = store.notice;
    if (store.credentialNeeded) {
      // Nothing recovers by itself without a credential; the line says what brings the rooms.
      s.noticeFollowUp = CloudRadarStore::kCredentialNeededFollowUp;
    } else {
      s.noticeFollowUp =
          store.page && store.page->total != 0 ? "可先查看上次資料，更新恢復後再確認換機。" : "恢復後會自動更新。";
    }
  } else {
    // The expired explanation is set only when there is no notice, so the two never stack.
    s.showsExpired = store.displayState == CloudRadarDisplayState::expired;
  }
  return s;
}

std::string_view CloudRadarRecencyBadgeState::rawValue(Context context) {
  switch (context) {
    case Context::overview: return "overview";
    case Context::room: return "room";
    case Context::confirmation: return "confirmation";
  }
  // Reached only for a value outside the three named contexts, which falls back to the room's raw
  // value.
  return "room";
}

std::optional<CloudRadarRecencyBadgeState::Context> CloudRadarRecencyBadgeState::context(std::string_view raw) {
  // The inverse of `rawValue`: an unknown string gives no context.
  for (const Context c : {Context::overview, Context::room, Context::confirmation}) {
    if (rawValue(c) == raw) return c;
  }
  return std::nullopt;
}

CloudRadarRecencyBadgeState CloudRadarRecencyBadgeState::make(const std::optional<CloudRadarRecency>& recency,
                                                              Context context) {
  // Missing recency counts as needing attention, so it gets the warning symbol and the orange
  // tone.
  const bool attention = !recency || recency->needsAttention();
  std::string_view prefix = "資料更新";
  if (context == Context::overview) prefix = "最早收集的房間";
  if (context == Context::confirmation) prefix = "此房資料";
  CloudRadarRecencyBadgeState s;
  s.id = "cloud-recency-" + std::string(rawValue(context));
  s.title = recency ? std::string(prefix) + "：" + recency->text() : "資料時間待確認";
  s.symbol = attention ? "clock.badge.exclamationmark" : "clock";
  s.tone = attention ? RadarTone::orange : RadarTone::secondary;
  s.size = context == Context::confirmation ? 15 : 14;
  // Only the confirmation context gets the extra note that the figures may have changed.
  if (context == Context::confirmation && attention) s.note = "這台資料較早，現在可能已變動。";
  return s;
}

CloudRadarFreshSortButtonState CloudRadarFreshSortButtonState::make(std::string_view sort) {
  CloudRadarFreshSortButtonState s;
  // Only the exact value `kFresh` selects the button. Any other sort leaves it grey, with an empty
  // accessibility value.
  s.fresh = sort == kFresh;
  s.symbol = s.fresh ? "checkmark.circle.fill" : "clock.arrow.circlepath";
  s.tint = s.fresh ? JixColourKey::accent : JixColourKey::grey;
  s.accessibilityValue = s.fresh ? "已選擇" : "";
  return s;
}

}  // namespace jix::radar
