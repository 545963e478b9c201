/*
 * Builds the small baccarat widgets declared alongside: free helpers make managed labels, spacers
 * and icon labels, and each class takes a model state in its constructor and ends by calling its
 * own bind, so building and every later update take the same path. Each bind walks a box's
 * children in display order with gtk::JixBoxOrder: place for parts that always stand, keep with a
 * maker for parts the state calls for, drop for parts it does not, and rows to pair a vector of
 * child widgets with a list of data. The pointer members record what the last bind left in the
 * box. RoadStrip also hooks its own layout to keep its newest end in view.
 */
#include "baccarat/pages/baccarat_panel_parts_widget.hpp"

#include <tuple>

#include <gtkmm/adjustment.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stringlist.h>

#include "gtk/widget_support.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_panel_widget.hpp"
#include "platform/text.hpp"

namespace jix::baccarat::widgets {

// The class that gives text a theme colour; roadCellClasses also uses the same name with a "cell-"
// prefix.
std::string tint(JixColourKey key) { return JixTheme::tintClass(key); }

// The label is made managed, so the container it is appended to owns it; callers get a reference
// and never delete it.
Gtk::Label& label(std::string_view text, const std::vector<std::string>& classes, bool wrap) {
  auto* label = Gtk::make_managed<Gtk::Label>(gtk::toUstring(text));
  label->set_xalign(0);
  // A wrapping label takes the width it is given; a fixed one only its own.
  if (!wrap) label->set_halign(Gtk::Align::START);
  for (const auto& name : classes) label->add_css_class(name);
  // WORD_CHAR breaks between words and falls back to breaking inside a word only when one word is
  // wider than the line.
  if (wrap) {
    label->set_wrap(true);
    label->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
  }
  return *label;
}

// Unlike `label`, which adds classes one by one when it builds, this passes the whole list to
// gtk::setCssClasses on every bind, so callers give the complete list each time, base classes
// included.
void bindLabel(Gtk::Label& label, std::string_view text, const std::vector<std::string>& classes) {
  label.set_text(gtk::toUstring(text));
  gtk::setCssClasses(label, classes);
}

// The classes go on the inner label, the one that carries the text.
JixFittedLabel& fittedLabel(std::string_view text, double minimumScale, const std::vector<std::string>& classes) {
  auto* fitted = Gtk::make_managed<JixFittedLabel>(minimumScale, text);
  for (const auto& name : classes) fitted->label().add_css_class(name);
  return *fitted;
}

// The text wraps and expands to fill the row after the symbol; the style classes go on the box,
// not on the label.
IconLabel::IconLabel(std::string_view symbol, std::string_view text, const std::vector<std::string>& classes)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 6), text_(&label(text, {}, true)) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*image, symbol);
  // The symbol is decoration, so a screen reader meets only the text.
  gtk::hideFromAccessibility(*image);
  append(*image);
  text_->set_hexpand(true);
  append(*text_);
  for (const auto& name : classes) add_css_class(name);
}

// Only the text changes; the symbol and classes stay as built.
void IconLabel::setText(std::string_view text) { text_->set_text(gtk::toUstring(text)); }

IconLabel& iconLabel(std::string_view symbol, std::string_view text, const std::vector<std::string>& classes) {
  return *Gtk::make_managed<IconLabel>(symbol, text, classes);
}

// An empty box that grows horizontally, pushing the siblings after it in a horizontal box to the
// far end, as the headings do with their right-hand lines.
Gtk::Widget& spacer() {
  auto* space = Gtk::make_managed<Gtk::Box>();
  space->set_hexpand(true);
  return *space;
}

namespace {

// The colour appears twice: as the text tint and with a "cell-" prefix. Both the maker and the
// rebinding in RoadStrip::bind use this same list.
std::vector<std::string> roadCellClasses(const BaccaratRoadCell& cell) {
  return {"jix-baccarat-road-cell", tint(cell.colour), "cell-" + JixTheme::tintClass(cell.colour)};
}

}  // namespace

RoadStrip::RoadStrip(const BaccaratRoadStrip& strip)
    : row_(Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4)) {
  // Horizontally no scrollbar is drawn, but the row keeps its full width and can still be
  // scrolled; vertically the strip never scrolls.
  set_policy(Gtk::PolicyType::EXTERNAL, Gtk::PolicyType::NEVER);
  add_css_class("jix-baccarat-road");
  set_child(*row_);
  // The newest results are the ones the guide and the patterns speak of: a strip longer than its
  // room shows its end, and shows it again whenever its room or its length changes. New results
  // in a strip of the same length leave it where the player scrolled it. Only a move made outside
  // the strip's own layout is the player's; scrolling back to the end follows the newest again.
  Gtk::Adjustment* adjustment = get_hadjustment().get();
  // The row counts as showing its newest end when the value reaches upper minus page size: with
  // upper 400 and page 150 the end is 250, so a value of 250 keeps following and 200 means the
  // player moved away. Changes made while allocating_ is set come from layout and are ignored.
  adjustment->signal_value_changed().connect([this, adjustment] {
    if (!allocating_) showsNewest_ = adjustment->get_value() >= adjustment->get_upper() - adjustment->get_page_size();
  });
  set_size_request(-1, 25);
  bind(strip);
}

// A new width re-pins the row to its newest end, whatever the player did before.
void RoadStrip::size_allocate_vfunc(int width, int height, int baseline) {
  if (width != width_) showsNewest_ = true;
  width_ = width;
  // Set before the base layout runs, so the value changes it causes do not clear showsNewest_
  // through the adjustment handler.
  allocating_ = true;
  Gtk::ScrolledWindow::size_allocate_vfunc(width, height, baseline);
  // The viewport places the row at the adjustment's old value before it reports the row's new
  // length, and a move made in answer to that report asks for a layout in the middle of this one,
  // which GTK drops: the row stayed at its oldest end until its size changed again. Placing the
  // row once more, here, shows the newest results in this very frame.
  const Glib::RefPtr<Gtk::Adjustment> adjustment = get_hadjustment();
  // With upper 400 and page 150 the end is 250; a row left at 0 is moved to 250 and laid out a
  // second time. When the value is already at the end the second pass is skipped.
  const double end = adjustment->get_upper() - adjustment->get_page_size();
  if (showsNewest_ && adjustment->get_value() != end) {
    adjustment->set_value(end);
    Gtk::ScrolledWindow::size_allocate_vfunc(width, height, baseline);
  }
  // Cleared only after both passes, so from here on value changes are the player's again.
  allocating_ = false;
}

void RoadStrip::bind(const BaccaratRoadStrip& strip) {
  // A strip that gained or lost cells follows its newest end again; one of the same length keeps
  // the player's scroll position.
  if (strip.cells.size() != cells_.size()) showsNewest_ = true;
  gtk::JixBoxOrder order(*row_);
  order.rows(
      cells_, strip.cells,
      [](const BaccaratRoadCell& cell) -> Gtk::Label& {
        auto& text = label(cell.text, roadCellClasses(cell), false);
        text.set_xalign(0.5);
        text.set_size_request(23, 23);
        return text;
      },
      [](Gtk::Label& text, const BaccaratRoadCell& cell) { bindLabel(text, cell.text, roadCellClasses(cell)); });
  // The strip is read as one element with the model's label, not cell by cell.
  gtk::setAccessibleLabel(*this, strip.accessibilityLabel);
}

RoadStrip& roadStrip(const BaccaratRoadStrip& strip) { return *Gtk::make_managed<RoadStrip>(strip); }

// The compact flag only sets the size and a class here; bind never changes it, so a card keeps the
// size it was built with.
PlayingCard::PlayingCard(const BaccaratCardFace& face, bool compact)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      rank_(&label(face.rank, {"rank"}, false)),
      suit_(&label(face.suit, {"suit"}, false)) {
  add_css_class("jix-baccarat-card");
  if (compact) add_css_class("compact");
  // The pair sits in the middle of the fixed face: the rank leans down, the suit up.
  rank_->set_halign(Gtk::Align::CENTER);
  rank_->set_vexpand(true);
  rank_->set_valign(Gtk::Align::END);
  suit_->set_halign(Gtk::Align::CENTER);
  suit_->set_vexpand(true);
  suit_->set_valign(Gtk::Align::START);
  append(*rank_);
  append(*suit_);
  // START alignment keeps the box at its requested size instead of stretching to its parent's
  // allocation, so the face stays fixed.
  set_valign(Gtk::Align::START);
  set_halign(Gtk::Align::START);
  // Compact faces are 24 by 36, the others 28 by 43.
  set_size_request(compact ? 24 : 28, compact ? 36 : 43);
  bind(face);
}

void PlayingCard::bind(const BaccaratCardFace& face) {
  rank_->set_text(gtk::toUstring(face.rank));
  suit_->set_text(gtk::toUstring(face.suit));
  // The class is removed as well as added, so a reused card that now shows a black suit loses the
  // red it had.
  if (face.red) {
    add_css_class("red");
  } else {
    remove_css_class("red");
  }
  gtk::setAccessibleLabel(*this, face.accessibilityLabel());
}

PlayingCard& playingCard(const BaccaratCardFace& face, bool compact) {
  return *Gtk::make_managed<PlayingCard>(face, compact);
}

// Existing cards are rebound in place; only new faces get a new card, built with `compact`. A card
// already in the row keeps its earlier size even if `compact` differs on this call.
void bindCards(Gtk::Box& row, std::vector<PlayingCard*>& cards, const std::vector<BaccaratCardFace>& faces,
               bool compact) {
  gtk::JixBoxOrder order(row);
  order.rows(
      cards, faces, [compact](const BaccaratCardFace& face) -> PlayingCard& { return playingCard(face, compact); },
      [](PlayingCard& card, const BaccaratCardFace& face) { card.bind(face); });
}

// The round line may shrink to 70% before it is cut, and the spacer pushes it to the right of the
// heading.
RoundCards::RoundCards(const BaccaratRoundCardsState& state)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 6),
      heading_(Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6)),
      roundLine_(&fittedLabel(state.roundLine, 0.7, {"caption-2", "mono", "jix-secondary"})) {
  set_hexpand(true);
  heading_->append(label(BaccaratRoundCardsState::kHeading, {"caption", "bold"}, false));
  heading_->append(spacer());
  heading_->append(*roundLine_);
  append(*heading_);
  bind(state);
}

// The heading is placed first on every bind so it stays the top child whichever block follows it.
void RoundCards::bind(const BaccaratRoundCardsState& state) {
  roundLine_->setText(state.roundLine);
  gtk::JixBoxOrder order(*this);
  order.place(*heading_);
  if (!state.presentable) {
    // Dropping the hands box takes the sides' rows and points labels with it, so the sides are
    // reset: a later presentable state then builds a new box and binds its cards from an empty
    // list.
    order.drop(hands_);
    player_ = {};
    banker_ = {};
    order.keep(reason_, [&]() -> Gtk::Label& {
      auto& reason = label(state.reason, {"caption", "jix-secondary"});
      reason.set_name(BaccaratRoundCardsState::kUnavailableId);
      return reason;
    });
    // Set again after keep because a reason label kept from an earlier bind still shows the old
    // text.
    reason_->set_text(gtk::toUstring(state.reason));
    return;
  }
  order.drop(reason_);
  order.keep(hands_, [&]() -> Gtk::Box& {
    auto* hands = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    hands->set_name(BaccaratRoundCardsState::kId);
    hands->set_homogeneous(true);
    // The maker fills player_ and banker_ through the side pointers, so both sides point into the
    // new box before the loop below binds them.
    for (auto [side, title, colour] :
         {std::tuple{&player_, "閒", JixColourKey::blue}, std::tuple{&banker_, "莊", JixColourKey::pink}}) {
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
      auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 3);
      titleRow->append(label(title, {"caption", "bold", tint(colour)}, false));
      side->points = &label("", {"caption", "bold"}, false);
      titleRow->append(*side->points);
      column->append(*titleRow);
      side->row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 3);
      column->append(*side->row);
      hands->append(*column);
    }
    return *hands;
  });
  for (auto [side, faces, points] : {std::tuple{&player_, &state.player, state.playerPoints},
                                     std::tuple{&banker_, &state.banker, state.bankerPoints}}) {
    // The points read as the formatted number followed by " 點", for example 7 becomes "7 點".
    side->points->set_text(gtk::toUstring(platform::text::formatInt(points) + " 點"));
    bindCards(*side->row, side->cards, *faces, true);
  }
}

RoundCards& roundCards(const BaccaratRoundCardsState& state) { return *Gtk::make_managed<RoundCards>(state); }

// The tiles share the width equally and are each at least 58 high; the title leans down and the
// caption up, so the pair meets in the middle of the tile.
SignalBoard::SignalBoard(const BaccaratSignalBoardState& state)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 5), headline_(&label("", {"caption-2", "jix-secondary"}, false)) {
  set_name(BaccaratSignalBoardState::kId);
  add_css_class("jix-baccarat-signal");
  set_hexpand(true);
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
  heading->append(label(BaccaratSignalBoardState::kTitle, {"caption", "bold", tint(JixColourKey::accent)}, false));
  heading->append(spacer());
  heading->append(*headline_);
  append(*heading);
  auto* tiles = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 7);
  tiles->set_homogeneous(true);
  for (Tile* tile : {&player_, &banker_}) {
    tile->box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 2);
    tile->box->set_size_request(-1, 58);
    tile->box->set_hexpand(true);
    tile->title = &label("", {}, false);
    tile->caption = &label("", {}, false);
    for (Gtk::Label* text : {tile->title, tile->caption}) text->set_halign(Gtk::Align::CENTER);
    tile->title->set_vexpand(true);
    tile->title->set_valign(Gtk::Align::END);
    tile->caption->set_vexpand(true);
    tile->caption->set_valign(Gtk::Align::START);
    tile->box->append(*tile->title);
    tile->box->append(*tile->caption);
    // One element for a screen reader: the tile says its side and whether it is marked.
    gtk::hideFromAccessibility(*tile->title);
    gtk::hideFromAccessibility(*tile->caption);
    tiles->append(*tile->box);
  }
  append(*tiles);
  bind(state);
}

void SignalBoard::bind(const BaccaratSignalBoardState& state) {
  headline_->set_text(gtk::toUstring(state.headline()));
  for (auto [tile, data] : {std::pair{&player_, state.player()}, std::pair{&banker_, state.banker()}}) {
    // The tile's classes are rebuilt from scratch each bind: the base class, the side's tint
    // prefixed with "tile-", and "active" only when marked.
    std::vector<std::string> classes{"jix-baccarat-signal-tile", "tile-" + tint(data.colour)};
    if (data.active) classes.emplace_back("active");
    gtk::setCssClasses(*tile->box, classes);
    // An unmarked tile draws both lines with the "inactive" class instead of its colour.
    const std::string ink = data.active ? tint(data.colour) : "inactive";
    bindLabel(*tile->title, data.title, {"tile-title", ink});
    bindLabel(*tile->caption, data.caption, {"caption-2", "bold", ink});
    gtk::setAccessibleLabel(*tile->box, data.accessibilityLabel);
  }
}

SignalBoard& signalBoard(const BaccaratSignalBoardState& state) { return *Gtk::make_managed<SignalBoard>(state); }

// A hint or a recorded bet: a tinted panel with a title, a detail and, for a hint, its status.
class GuideHistory::Row : public JixPanelWidget {
 public:
  // `hint` decides whether the row has a status label and whether the inner spacing is 5 or 4;
  // status_ stays null for a bet row.
  Row(const BaccaratGuideHistoryRow& data, JixColourKey panelTint, bool hint)
      : JixPanelWidget(Gtk::Orientation::VERTICAL, 0),
        title_(&label(data.title, {"subheadline", "bold"}, false)),
        detail_(&label(data.detail, {"caption", "mono", "jix-secondary"})) {
    render({.tint = panelTint});
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, hint ? 5 : 4);
    inner->set_margin(10);
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    top->append(*title_);
    if (hint) {
      top->append(spacer());
      status_ = &label("", {}, false);
      top->append(*status_);
    }
    inner->append(*top);
    inner->append(*detail_);
    append(*inner);
    bind(data);
  }

  void bind(const BaccaratGuideHistoryRow& data) {
    // Rows are reused by position, so the name is set on every bind and follows whichever entry
    // the row now shows.
    set_name("baccarat-guide-history-row-" + data.id);
    title_->set_text(gtk::toUstring(data.title));
    detail_->set_text(gtk::toUstring(data.detail));
    // Only hint rows have a status label, so bet rows skip it.
    if (status_ != nullptr) bindLabel(*status_, data.status, {"caption", "bold", tint(data.statusColour)});
  }

 private:
  Gtk::Label* title_;
  Gtk::Label* detail_;
  Gtk::Label* status_ = nullptr;
};

// The four counter titles are in the same order as the counts bind writes: matched, missed, ties,
// open. Reordering one list without the other puts numbers under the wrong titles.
GuideHistory::GuideHistory(const BaccaratGuideHistoryState& state)
    : JixPanelWidget(Gtk::Orientation::VERTICAL, 0),
      box_(Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10)),
      title_(&iconLabel("checkmark.seal", BaccaratGuideHistoryState::kTitle, {"headline"})),
      counters_(Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8)),
      hintNote_(&label(BaccaratGuideHistoryState::kHintNote, {"caption", "jix-secondary"})) {
  render({.tint = JixColourKey::blue});
  set_name(BaccaratGuideHistoryState::kId);
  box_->set_margin(12);
  counters_->set_homogeneous(true);
  for (const char* title : {"符合", "未符", "和局", "待核對"}) {
    auto* metric = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3);
    metric->append(label(title, {"caption", "jix-secondary"}, false));
    counts_.push_back(&label("", {"title-3", "bold", "mono"}, false));
    metric->append(*counts_.back());
    counters_->append(*metric);
  }
  append(*box_);
  bind(state);
}

// The children end up in this order: title, counters, save warning, empty note, hint rows, hint
// note, then the bets' separator, title, rows and note.
void GuideHistory::bind(const BaccaratGuideHistoryState& state) {
  using State = BaccaratGuideHistoryState;
  std::size_t index = 0;
  for (const std::int64_t count : {state.matched, state.missed, state.ties, state.open}) {
    counts_[index++]->set_text(gtk::toUstring(platform::text::formatInt(count)));
  }
  gtk::JixBoxOrder order(*box_);
  order.place(*title_);
  order.place(*counters_);
  if (state.showsSaveWarning) {
    order.keep(saveWarning_, []() -> IconLabel& {
      return iconLabel("exclamationmark.triangle", State::kSaveWarning, {"caption", tint(JixColourKey::gold)});
    });
  } else {
    order.drop(saveWarning_);
  }
  // The empty note stands in for the hint rows only when there are no hints.
  if (state.hints.empty()) {
    order.keep(empty_, []() -> Gtk::Label& { return label(State::kEmpty, {"caption", "jix-secondary"}); });
  } else {
    order.drop(empty_);
  }
  // Hint rows and bet rows share this rebinding; they differ only in how they are made, blue with
  // a status or gold without.
  const auto bindRow = [](Row& row, const BaccaratGuideHistoryRow& data) { row.bind(data); };
  order.rows(
      hints_, state.hints,
      [](const BaccaratGuideHistoryRow& data) -> Row& {
        return *Gtk::make_managed<Row>(data, JixColourKey::blue, true);
      },
      bindRow);
  order.place(*hintNote_);
  // The bets' block stands only while there are bets; its rows go with it.
  const bool showsBets = !state.bets.empty();
  if (showsBets) {
    order.keep(betsSeparator_, []() -> Gtk::Widget& { return *Gtk::make_managed<Gtk::Separator>(); });
    order.keep(betsTitle_, []() -> IconLabel& { return iconLabel("hand.tap", State::kBetsTitle, {"headline"}); });
  } else {
    order.drop(betsSeparator_);
    order.drop(betsTitle_);
  }
  order.rows(
      bets_, state.bets,
      [](const BaccaratGuideHistoryRow& data) -> Row& {
        return *Gtk::make_managed<Row>(data, JixColourKey::gold, false);
      },
      bindRow);
  // The bets' note follows the bet rows, so it is kept after rows places them.
  if (showsBets) {
    order.keep(betsNote_, []() -> Gtk::Label& { return label(State::kBetsNote, {"caption", "jix-secondary"}); });
  } else {
    order.drop(betsNote_);
  }
}

GuideHistory& guideHistory(const BaccaratGuideHistoryState& state) { return *Gtk::make_managed<GuideHistory>(state); }

void showStrategies(Gtk::DropDown& picker, std::vector<JixBaccaratPlanStrategy>& shown,
                    const std::vector<JixBaccaratPlanStrategy>& strategies, JixBaccaratPlanStrategy selected) {
  // The model is replaced only when the list changed, so an equal list leaves the picker's model,
  // and an open menu, alone.
  if (strategies != shown) {
    shown = strategies;
    std::vector<Glib::ustring> titles;
    for (const JixBaccaratPlanStrategy strategy : shown) titles.push_back(gtk::toUstring(title(strategy)));
    picker.set_model(Gtk::StringList::create(titles));
  }
  // The loop does not stop at a match: if `selected` is listed twice the last one is chosen, and
  // if it is missing the picker keeps its previous selection.
  for (guint index = 0; index < shown.size(); ++index) {
    if (shown[index] == selected) picker.set_selected(index);
  }
}

// The title may shrink to 75% before it is cut; a disabled button stays at 0.85 opacity.
CandidateButton::CandidateButton(const BaccaratCandidateButtonState& state, std::function<void()> action)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 4),
      button_(Gtk::make_managed<JixActionButton>(JixActionButtonStyle{
          .tint = JixColourKey::gold, .prominent = false, .compact = true, .disabledOpacity = 0.85})),
      title_(&fittedLabel(state.title, 0.75)) {
  // The title keeps to one line: a long one shrinks before it is cut, centred in the button.
  title_->label().set_xalign(0.5);
  button_->set_child(*title_);
  // The handler reads action_ when clicked, so a later bind with a new action changes what a click
  // does without reconnecting; an empty action does nothing.
  button_->signal_clicked().connect([this] {
    if (action_) action_();
  });
  append(*button_);
  bind(state, std::move(action));
}

void CandidateButton::bind(const BaccaratCandidateButtonState& state, std::function<void()> action) {
  action_ = std::move(action);
  title_->setText(state.title);
  button_->set_name(state.id);
  button_->set_sensitive(state.enabled);
  gtk::setAccessibleLabel(*button_, state.accessibilityLabel);
  button_->set_tooltip_text(gtk::toUstring(state.accessibilityHint));
  // A screen reader reads the hint as the button's description; the tooltip shows it to the eye.
  gtk_accessible_update_property(GTK_ACCESSIBLE(button_->gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                 state.accessibilityHint.c_str(), -1);
  // The explanation, when there is one, is kept in this box along with the button.
  gtk::JixBoxOrder order(*this, *button_);
  if (state.explanation) {
    // The maker leaves the text empty; it is set right after so a kept label shows the new
    // explanation too.
    order.keep(explanation_, []() -> Gtk::Label& { return label("", {"caption", "jix-secondary"}); });
    explanation_->set_text(gtk::toUstring(*state.explanation));
  } else {
    order.drop(explanation_);
  }
}

CandidateButton& candidateButton(const BaccaratCandidateButtonState& state, std::function<void()> action) {
  return *Gtk::make_managed<CandidateButton>(state, std::move(action));
}

// The stage switch's progress: a spinner while busy, else an information mark, beside two lines.
class CandidateStatus::SwitchRow : public Gtk::Box {
 public:
  // texts_ is not appended here; bind places it after the spinner or mark, so the row shows no
  // text until bind runs. CandidateStatus::bind calls it straight after keep.
  SwitchRow()
      : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8),
        texts_(Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3)),
        headline_(&label("", {"subheadline", "bold"})),
        detail_(&label("", {"caption", "jix-secondary"})) {
    set_name(BaccaratCandidateStatusState::kSwitchId);
    texts_->append(*headline_);
    texts_->append(*detail_);
  }

  void bind(const BaccaratCandidateStatusState& state) {
    gtk::JixBoxOrder order(*this);
    // A busy switch swaps the information mark for a spinner, started when made, and a finished
    // one swaps back; only one of the two is ever in the row.
    if (state.switchBusy) {
      order.drop(mark_);
      order.keep(spinner_, []() -> Gtk::Spinner& {
        auto* spinner = Gtk::make_managed<Gtk::Spinner>();
        spinner->start();
        return *spinner;
      });
    } else {
      order.drop(spinner_);
      order.keep(mark_, []() -> Gtk::Image& {
        auto* image = Gtk::make_managed<Gtk::Image>();
        gtk::setSymbol(*image, "info.circle.fill");
        image->add_css_class(tint(JixColourKey::gold));
        image->set_valign(Gtk::Align::START);
        return *image;
      });
    }
    order.place(*texts_);
    headline_->set_text(gtk::toUstring(state.switchHeadline));
    detail_->set_text(gtk::toUstring(state.switchDetail));
  }

 private:
  Gtk::Spinner* spinner_ = nullptr;
  Gtk::Image* mark_ = nullptr;
  Gtk::Box* texts_;
  Gtk::Label* headline_;
  Gtk::Label* detail_;
};

// The confirmed candidate with its button that clears it.
class CandidateStatus::ConfirmedRow : public Gtk::Box {
 public:
  // The clear action is connected once, when the row is made; a later bind of CandidateStatus with
  // a different clear action does not reach this button.
  explicit ConfirmedRow(const std::function<void()>& clear)
      : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8),
        title_(&label("", {"subheadline", "bold"})),
        note_(&label("", {"caption", "jix-secondary"})) {
    set_name(BaccaratCandidateStatusState::kConfirmedId);
    auto* image = Gtk::make_managed<Gtk::Image>();
    gtk::setSymbol(*image, "bookmark.fill");
    image->add_css_class(tint(JixColourKey::gold));
    image->set_valign(Gtk::Align::START);
    append(*image);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3);
    texts->append(*title_);
    texts->append(*note_);
    append(*texts);
    append(spacer());
    auto* clearButton = Gtk::make_managed<JixIconButton>("xmark", JixIconButtonStyle{.tint = JixColourKey::grey});
    clearButton->set_name("baccarat-clear-candidate");
    gtk::setAccessibleLabel(*clearButton, BaccaratCandidateStatusState::kClearLabel);
    clearButton->signal_clicked().connect(clear);
    append(*clearButton);
  }

  void bind(const BaccaratCandidateStatusState& state) {
    title_->set_text(gtk::toUstring(state.confirmedTitle));
    note_->set_text(gtk::toUstring(state.confirmedNote));
  }

 private:
  Gtk::Label* title_;
  Gtk::Label* note_;
};

// The parts are kept or dropped in the page's own order, so they land among the page's other
// children as switch row, acknowledge button, confirmed row, feedback line.
void CandidateStatus::bind(gtk::JixBoxOrder& order, const BaccaratCandidateStatusState& state,
                           const CandidateStatusActions& actions) {
  if (state.showsSwitch) {
    // The row is rebound on every call, whether keep made it now or found it from before.
    order.keep(switch_, []() -> SwitchRow& { return *Gtk::make_managed<SwitchRow>(); }).bind(state);
  } else {
    order.drop(switch_);
  }
  // The acknowledge button needs both flags: with showsAcknowledge set but no switch shown it is
  // dropped.
  if (state.showsSwitch && state.showsAcknowledge) {
    order.keep(acknowledge_, [&]() -> Gtk::Button& {
      auto* button = Gtk::make_managed<JixActionButton>(
          JixActionButtonStyle{.tint = JixColourKey::gold, .prominent = true, .compact = true});
      button->set_label(BaccaratCandidateStatusState::kAcknowledgeTitle);
      button->set_name(BaccaratCandidateStatusState::kAcknowledgeId);
      button->set_size_request(-1, 44);
      button->set_halign(Gtk::Align::START);
      // Like the clear button, the acknowledge action is connected only when the button is made.
      button->signal_clicked().connect(actions.acknowledge);
      return *button;
    });
  } else {
    order.drop(acknowledge_);
  }
  if (state.showsConfirmed) {
    order.keep(confirmed_, [&]() -> ConfirmedRow& { return *Gtk::make_managed<ConfirmedRow>(actions.clear); })
        .bind(state);
  } else {
    order.drop(confirmed_);
  }
  if (state.feedback) {
    order.keep(feedback_, []() -> Gtk::Label& {
      auto& line = label("", {"caption", tint(JixColourKey::gold)});
      line.set_name(BaccaratCandidateStatusState::kFeedbackId);
      return line;
    });
    // The maker leaves the text empty; it is set here on every bind so a kept line shows the new
    // feedback.
    feedback_->set_text(gtk::toUstring(*state.feedback));
  } else {
    order.drop(feedback_);
  }
}

// Each pointer is handed to drop, the same call bind uses to take a part out.
void CandidateStatus::drop(gtk::JixBoxOrder& order) {
  order.drop(switch_);
  order.drop(acknowledge_);
  order.drop(confirmed_);
  order.drop(feedback_);
}

}  // namespace jix::baccarat::widgets
