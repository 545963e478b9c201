#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/widget.h>

#include "baccarat/pages/baccarat_guide_history_model.hpp"
#include "baccarat/pages/baccarat_panel_parts.hpp"
#include "baccarat/store/jix_baccarat_plan_strategy.hpp"
#include "gtk/jix_box_order.hpp"
#include "gtk/jix_fitted_label.hpp"
#include "kit/jix_panel_widget.hpp"
#include "platform/jix_theme.hpp"

// Small widgets the baccarat pages share, each made from its state in the model. They are made
// managed and handed to a container. A page that keeps one binds each new state to it in place:
// the labels, classes and sensitivity change, and only a part whose shape changed (a card dealt,
// a block appearing) is made or removed, so a player's scroll position and focus survive.
namespace jix::baccarat::widgets {

// A left-aligned label with the given style classes ("caption", "headline", "subheadline",
// "secondary", "bold", "mono", "jix-tint-…"). `wrap` lets long texts wrap instead of widening
// the page.
Gtk::Label& label(std::string_view text, const std::vector<std::string>& classes = {}, bool wrap = true);
// Shows `text` with `classes` on a label made by `label`.
void bindLabel(Gtk::Label& label, std::string_view text, const std::vector<std::string>& classes);
// A one-line label that shrinks down to `minimumScale` of its size before it ends in an ellipsis;
// the style classes go on its inner label.
JixFittedLabel& fittedLabel(std::string_view text, double minimumScale, const std::vector<std::string>& classes = {});

// A label with a leading symbol.
class IconLabel : public Gtk::Box {
 public:
  IconLabel(std::string_view symbol, std::string_view text, const std::vector<std::string>& classes);
  void setText(std::string_view text);

 private:
  Gtk::Label* text_;
};
IconLabel& iconLabel(std::string_view symbol, std::string_view text, const std::vector<std::string>& classes);
// A flexible space.
Gtk::Widget& spacer();
// The style class of a theme colour's text.
[[nodiscard]] std::string tint(JixColourKey key);

// A road as one row of circles that opens at its newest result. A new state of the same length
// changes the circles in place and leaves the row scrolled where the player put it.
class RoadStrip : public Gtk::ScrolledWindow {
 public:
  explicit RoadStrip(const BaccaratRoadStrip& strip);
  void bind(const BaccaratRoadStrip& strip);

 protected:
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  Gtk::Box* row_;
  std::vector<Gtk::Label*> cells_;
  // Whether the row keeps to its newest end; false once the player scrolled away from it.
  bool showsNewest_ = true;
  bool allocating_ = false;
  int width_ = 0;
};
RoadStrip& roadStrip(const BaccaratRoadStrip& strip);

class PlayingCard : public Gtk::Box {
 public:
  PlayingCard(const BaccaratCardFace& face, bool compact);
  void bind(const BaccaratCardFace& face);

 private:
  Gtk::Label* rank_;
  Gtk::Label* suit_;
};
PlayingCard& playingCard(const BaccaratCardFace& face, bool compact);
// Shows `faces` in `row`, one card each, keeping the cards already there.
void bindCards(Gtk::Box& row, std::vector<PlayingCard*>& cards, const std::vector<BaccaratCardFace>& faces,
               bool compact);

class RoundCards : public Gtk::Box {
 public:
  explicit RoundCards(const BaccaratRoundCardsState& state);
  void bind(const BaccaratRoundCardsState& state);

 private:
  struct Side {
    Gtk::Label* points = nullptr;
    Gtk::Box* row = nullptr;
    std::vector<PlayingCard*> cards;
  };
  Gtk::Box* heading_;
  JixFittedLabel* roundLine_;
  Gtk::Label* reason_ = nullptr;
  Gtk::Box* hands_ = nullptr;
  Side player_;
  Side banker_;
};
RoundCards& roundCards(const BaccaratRoundCardsState& state);

class SignalBoard : public Gtk::Box {
 public:
  explicit SignalBoard(const BaccaratSignalBoardState& state);
  void bind(const BaccaratSignalBoardState& state);

 private:
  struct Tile {
    Gtk::Box* box = nullptr;
    Gtk::Label* title = nullptr;
    Gtk::Label* caption = nullptr;
  };
  Gtk::Label* headline_;
  Tile player_;
  Tile banker_;
};
SignalBoard& signalBoard(const BaccaratSignalBoardState& state);

// The hint comparison card with its counters, hint rows and recorded bets.
class GuideHistory : public JixPanelWidget {
 public:
  explicit GuideHistory(const BaccaratGuideHistoryState& state);
  void bind(const BaccaratGuideHistoryState& state);

  class Row;

 private:
  Gtk::Box* box_;
  Gtk::Widget* title_;
  Gtk::Box* counters_;
  std::vector<Gtk::Label*> counts_;
  IconLabel* saveWarning_ = nullptr;
  Gtk::Label* empty_ = nullptr;
  std::vector<Row*> hints_;
  Gtk::Label* hintNote_;
  Gtk::Widget* betsSeparator_ = nullptr;
  IconLabel* betsTitle_ = nullptr;
  std::vector<Row*> bets_;
  Gtk::Label* betsNote_ = nullptr;
};
GuideHistory& guideHistory(const BaccaratGuideHistoryState& state);

// The button that makes a table the candidate; `action` is the one of the state last bound.
class CandidateButton : public Gtk::Box {
 public:
  CandidateButton(const BaccaratCandidateButtonState& state, std::function<void()> action);
  void bind(const BaccaratCandidateButtonState& state, std::function<void()> action);

 private:
  Gtk::Button* button_;
  JixFittedLabel* title_;
  Gtk::Label* explanation_ = nullptr;
  std::function<void()> action_;
};
CandidateButton& candidateButton(const BaccaratCandidateButtonState& state, std::function<void()> action);

struct CandidateStatusActions {
  std::function<void()> acknowledge;
  std::function<void()> clear;
};
// The switch status, the confirmed candidate and the feedback line, as children of a page's box.
// A button takes its action when it is made.
class CandidateStatus {
 public:
  void bind(gtk::JixBoxOrder& order, const BaccaratCandidateStatusState& state, const CandidateStatusActions& actions);
  // Takes every part out of the page.
  void drop(gtk::JixBoxOrder& order);

  class SwitchRow;
  class ConfirmedRow;

 private:
  SwitchRow* switch_ = nullptr;
  Gtk::Button* acknowledge_ = nullptr;
  ConfirmedRow* confirmed_ = nullptr;
  Gtk::Label* feedback_ = nullptr;
};

// Shows `strategies` by their titles in `picker` with `selected` chosen; `shown` remembers the list
// so that an unchanged list keeps the picker's model (and an open menu).
void showStrategies(Gtk::DropDown& picker, std::vector<JixBaccaratPlanStrategy>& shown,
                    const std::vector<JixBaccaratPlanStrategy>& strategies, JixBaccaratPlanStrategy selected);

}  // namespace jix::baccarat::widgets
