/*
 * A modal GTK window that shows a `CloudRadarCandidateState`. `render` rebuilds the whole content
 * only when the state differs from the one last shown, and each button calls one of the `Actions`
 * given at construction. Closing the window is passed on as a dismiss instead of being handled by
 * GTK.
 */
#include "radar/pages/cloud_radar_candidate_sheet_view.hpp"

#include <string>

#include <gtkmm/scrolledwindow.h>

#include "gtk/widget_support.hpp"
#include "kit/jix_badge_widget.hpp"
#include "radar/pages/cloud_radar_parts_widget.hpp"

namespace jix::radar {

using namespace parts;

CloudRadarCandidateSheet::CloudRadarCandidateSheet(Actions actions) : actions_(std::move(actions)) {
  set_name(std::string(CloudRadarCandidateState::kId));
  add_css_class("jix-window");
  add_css_class("jix-sheet");
  set_modal(true);
  set_resizable(false);
  set_default_size(390, -1);
  set_title(std::string(CloudRadarCandidateState::kBadgeTitle));
  // The handler returns true, so GTK's default close does not run; the window closes only if
  // `dismiss` does it. Passing false connects the handler before the default one.
  signal_close_request().connect(
      [this] {
        actions_.dismiss();
        return true;
      },
      false);
}

void CloudRadarCandidateSheet::render(const CloudRadarCandidateState& state) {
  // An equal state leaves the current widgets alone; otherwise the whole content is replaced.
  if (shown_ == state) return;
  // A new scroller replaces the window's old child on each render.
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // No horizontal scrolling, vertical only when needed; propagating the natural height lets the
  // window grow to fit its content.
  scroller->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
  scroller->set_propagate_natural_height(true);
  scroller->set_child(content(state));
  scroller->set_size_request(390, -1);
  set_child(*scroller);
  shown_ = state;
}

Gtk::Widget& CloudRadarCandidateSheet::content(const CloudRadarCandidateState& state) {
  auto& box = column(16);
  box.set_margin(24);
  // Keeps at least 290 pixels of height, so the sheet does not shrink when rows are missing.
  box.set_size_request(-1, 290);
  auto* badge = Gtk::make_managed<JixBadgeWidget>();
  badge->render({.title = std::string(CloudRadarCandidateState::kBadgeTitle),
                 .icon = "arrow.left.arrow.right",
                 .tint = JixColourKey::gold});
  badge->set_halign(Gtk::Align::CENTER);
  box.append(*badge);
  auto& title = label(state.title, {"jix-radar-candidate-title"}, false);
  title.set_halign(Gtk::Align::CENTER);
  box.append(title);
  if (state.room) {
    auto& room = column(5);
    room.append(reasonList(state.room->explanation));
    room.append(recencyBadge(state.room->recency));
    box.append(room);
  }
  // A ready hint is secondary text; a hint that asks for action is orange and medium weight.
  auto& hint = label(state.hint, {"jix-radar-size-16", state.gameCanSynchronize ? "jix-secondary" : "jix-tint-orange"});
  if (!state.gameCanSynchronize) hint.add_css_class("jix-radar-medium");
  hint.set_justify(Gtk::Justification::CENTER);
  hint.set_xalign(0.5);
  // The widget name tells which of the two hints is shown.
  hint.set_name(std::string(state.gameCanSynchronize ? CloudRadarCandidateState::kReadyHintId
                                                     : CloudRadarCandidateState::kSyncHintId));
  box.append(hint);
  if (state.status) box.append(label(*state.status, {"jix-radar-size-14", "jix-radar-medium", "jix-tint-orange"}));
  if (state.feedback) {
    auto& feedback = label(*state.feedback, {"jix-radar-size-14", "jix-radar-medium", "jix-tint-gold"});
    feedback.set_name(std::string(CloudRadarCandidateState::kFeedbackId));
    box.append(feedback);
  }
  if (state.showsRecheck) {
    auto& recheck = actionButton(CloudRadarCandidateState::kRecheckTitle, "arrow.clockwise",
                                 {.tint = JixColourKey::blue, .prominent = false, .compact = true}, actions_.recheck);
    recheck.set_name(std::string(CloudRadarCandidateState::kRecheckId));
    recheck.set_hexpand(true);
    box.append(recheck);
  }
  auto& buttons = row(12);
  // Equal widths for the two buttons.
  buttons.set_homogeneous(true);
  auto& cancel = actionButton("取消", std::nullopt, {.prominent = false}, actions_.cancel);
  cancel.set_name(std::string(CloudRadarCandidateState::kCancelId));
  buttons.append(cancel);
  // Confirm and open-game take the same slot; confirm is shown only when the game can synchronize,
  // and `confirmEnabled` then decides whether it can be pressed.
  if (state.gameCanSynchronize) {
    auto& confirm =
        actionButton("確認換機", std::nullopt, {.tint = JixColourKey::gold, .prominent = true}, actions_.confirm);
    confirm.set_name(std::string(CloudRadarCandidateState::kConfirmId));
    confirm.set_sensitive(state.confirmEnabled);
    buttons.append(confirm);
  } else {
    auto& open = actionButton(state.openGameTitle, std::nullopt, {}, actions_.goToGame);
    open.set_name(std::string(CloudRadarCandidateState::kOpenGameId));
    buttons.append(open);
  }
  box.append(buttons);
  return box;
}

}  // namespace jix::radar
