#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include "baccarat/panels/baccarat_guide_history_model.hpp"
#include "baccarat/panels/baccarat_panel_parts.hpp"
#include "baccarat/store/jix_baccarat_plan_strategy.hpp"
#include "gtk/jix_fitted_label.hpp"
#include "platform/jix_theme.hpp"

// Small widgets the baccarat pages share, each made from its state in the model. They are made
// managed and handed to a container: the pages rebuild them only when their state changed.
namespace jix::baccarat::widgets {

// A left-aligned label with the given style classes ("caption", "headline", "subheadline",
// "secondary", "bold", "mono", "jix-tint-…"). `wrap` lets long texts wrap instead of widening
// the page.
Gtk::Label& label(std::string_view text, const std::vector<std::string>& classes = {}, bool wrap = true);
// A one-line label that shrinks down to `minimumScale` of its size before it ends in an ellipsis;
// the style classes go on its inner label.
JixFittedLabel& fittedLabel(std::string_view text, double minimumScale, const std::vector<std::string>& classes = {});
// A label with a leading symbol.
Gtk::Box& iconLabel(std::string_view symbol, std::string_view text, const std::vector<std::string>& classes);
// A flexible space.
Gtk::Widget& spacer();
// The style class of a theme colour's text.
[[nodiscard]] std::string tint(JixColourKey key);

// A road as one row of circles that opens at its newest result.
Gtk::Widget& roadStrip(const BaccaratRoadStrip& strip);
Gtk::Widget& playingCard(const BaccaratCardFace& face, bool compact);
Gtk::Widget& roundCards(const BaccaratRoundCardsState& state);
Gtk::Widget& signalBoard(const BaccaratSignalBoardState& state);
// The hint comparison card with its counters, hint rows and recorded bets.
Gtk::Widget& guideHistory(const BaccaratGuideHistoryState& state);
Gtk::Widget& candidateButton(const BaccaratCandidateButtonState& state, std::function<void()> action);

struct CandidateStatusActions {
  std::function<void()> acknowledge;
  std::function<void()> clear;
};
// Appends the switch status, the confirmed candidate and the feedback line to `box`.
void appendCandidateStatus(Gtk::Box& box, const BaccaratCandidateStatusState& state,
                           const CandidateStatusActions& actions);

// Shows `strategies` by their titles in `picker` with `selected` chosen; `shown` remembers the list
// so that an unchanged list keeps the picker's model (and an open menu).
void showStrategies(Gtk::DropDown& picker, std::vector<JixBaccaratPlanStrategy>& shown,
                    const std::vector<JixBaccaratPlanStrategy>& strategies, JixBaccaratPlanStrategy selected);

// Removes every child of `box`.
void clear(Gtk::Box& box);

}  // namespace jix::baccarat::widgets
