/*
 * Declares the state of the switch-candidate confirmation sheet: the widget names and fixed texts
 * the view uses, and the fields `make` computes from the page inputs and the presentation.
 * Equality lets the view skip rebuilding when nothing changed.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "radar/pages/cloud_radar_page_inputs.hpp"
#include "radar/pages/cloud_radar_status_model.hpp"
#include "radar/pages/jix_room_explanation.hpp"

namespace jix::radar {

// Whether the game may take a machine switch now, as the slot reader's live reading tells it.
// The switch candidate confirmation sheet.
struct CloudRadarCandidateState {
  // Set as the sheet window's name.
  static constexpr std::string_view kId = "cloud-candidate-confirmation";
  static constexpr std::string_view kBadgeTitle = "確認換機";
  static constexpr std::string_view kReadyHint = "確認後會先同步遊戲，再切換機台。";
  static constexpr std::string_view kReadyHintId = "cloud-game-ready-hint";
  static constexpr std::string_view kSyncHintId = "cloud-game-sync-hint";
  static constexpr std::string_view kFeedbackId = "cloud-candidate-feedback";
  static constexpr std::string_view kRecheckId = "cloud-candidate-recheck";
  static constexpr std::string_view kRecheckTitle = "重新核對這台";
  static constexpr std::string_view kCancelId = "cloud-candidate-cancel";
  static constexpr std::string_view kConfirmId = "cloud-candidate-confirm";
  static constexpr std::string_view kOpenGameId = "cloud-candidate-open-game";

  static constexpr std::string_view kRecheckedFeedback = "已重新核對雷達資料，請確認後換機。";
  static constexpr std::string_view kRecheckRefusedFeedback = "目前無法重新核對，請稍後再試。";
  // `make` detects a failed confirm by the prefix "資料或連線", so rewording this text stops the
  // recheck button from appearing after a refusal.
  static constexpr std::string_view kApprovalRefusedFeedback = "資料或連線已變動，請重新核對這台。";

  struct Room {
    JixRoomExplanation explanation;
    CloudRadarRecencyBadgeState recency;
    friend bool operator==(const Room&, const Room&) = default;
  };

  std::string title;  // "機台 #42"
  // Absent when the candidate number has no room on the current page.
  std::optional<Room> room;
  bool gameCanSynchronize = false;
  std::string hint;
  // Empty when every check in `make` passes.
  std::optional<std::string> status;
  std::optional<std::string> feedback;
  // Whether a recheck is allowed; `showsRecheck` further requires a changed revision or selection,
  // or a failed confirm.
  bool candidateCanRecheck = false;
  bool showsRecheck = false;
  bool confirmEnabled = false;  // the confirm button shows only while the game can synchronize
  std::string openGameTitle;    // in place of confirm otherwise

  [[nodiscard]] static CloudRadarCandidateState make(const CloudRadarPageInputs& inputs,
                                                     const CloudRadarPresentation& presentation);
  friend bool operator==(const CloudRadarCandidateState&, const CloudRadarCandidateState&) = default;
};

}  // namespace jix::radar
