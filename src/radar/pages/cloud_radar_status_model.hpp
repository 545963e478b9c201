#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/jix_data_pulse.hpp"
#include "radar/pages/cloud_radar_page_inputs.hpp"

namespace jix::radar {

// The colours of the radar page's texts: the theme's, the system orange of warnings, and white at
// 78 % for explanations on the dark panels.
enum class RadarTone { primary, secondary, soft, accent, orange, gold, blue, grey };

// The connection and data status of the radar with its read button.
struct CloudRadarStatusBannerState {
  static constexpr std::string_view kId = "cloud-connection-status";
  static constexpr std::string_view kButtonId = "cloud-refresh-button";
  static constexpr std::string_view kExpiredId = "cloud-expired-explanation";

  bool pulseActive = false;
  std::optional<std::string> pulseEvent;  // the page revision: a new one flashes the dot
  JixColourKey pulseTint = JixColourKey::accent;
  std::string statusText;
  RadarTone statusTone = RadarTone::soft;
  bool compact = false;
  std::string buttonTitle;
  std::string buttonSymbol;
  std::string buttonAccessibilityLabel;
  bool buttonEnabled = true;
  std::optional<std::string> notice;  // with the warning symbol, then `noticeFollowUp`
  std::string noticeFollowUp;
  bool showsExpired = false;

  [[nodiscard]] JixDataPulse pulse() const {
    return {.active = pulseActive, .event = pulseEvent, .tint = pulseTint, .label = statusText};
  }
  [[nodiscard]] static CloudRadarStatusBannerState make(const CloudRadarStoreReading& store, bool compact);
  friend bool operator==(const CloudRadarStatusBannerState&, const CloudRadarStatusBannerState&) = default;
};

// How old a room's cloud data is.
struct CloudRadarRecencyBadgeState {
  enum class Context { overview, room, confirmation };

  std::string id;
  std::string title;
  std::string symbol;
  RadarTone tone = RadarTone::secondary;
  int size = 14;
  std::optional<std::string> note;

  [[nodiscard]] static std::string_view rawValue(Context context);
  [[nodiscard]] static std::optional<Context> context(std::string_view rawValue);
  [[nodiscard]] static CloudRadarRecencyBadgeState make(const std::optional<CloudRadarRecency>& recency,
                                                        Context context);
  friend bool operator==(const CloudRadarRecencyBadgeState&, const CloudRadarRecencyBadgeState&) = default;
};

// The one-press return to freshest-first order.
struct CloudRadarFreshSortButtonState {
  static constexpr std::string_view kId = "cloud-sort-fresh";
  static constexpr std::string_view kTitle = "最新優先";
  static constexpr std::string_view kAccessibilityLabel = "最新更新優先";
  static constexpr std::string_view kCaption = "最近更新的房間排前面";
  static constexpr std::string_view kFresh = "fresh";

  bool fresh = false;
  std::string symbol;
  JixColourKey tint = JixColourKey::grey;
  std::string accessibilityValue;

  [[nodiscard]] static CloudRadarFreshSortButtonState make(std::string_view sort);
  friend bool operator==(const CloudRadarFreshSortButtonState&, const CloudRadarFreshSortButtonState&) = default;
};

}  // namespace jix::radar
