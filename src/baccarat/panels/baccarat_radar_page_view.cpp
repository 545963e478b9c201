/*
 * Builds the radar page of the baccarat panel as a vertical box from a BaccaratRadarPageState:
 * filter controls, an optional priority panel, the rule line, a stage menu, the candidate status,
 * a grid of table cards and the footer items. render compares each new state with the last one
 * shown. An equal state changes nothing, a state that differs only in the cards' age texts
 * rewrites those labels in place, and any other change clears the box and builds every child
 * again. Every button and toggle calls the matching callback in Actions. While building, card()
 * records each card's age label in ageLabels_ so that the in-place path can find it by card index.
 */
#include "baccarat/panels/baccarat_radar_page_view.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include "baccarat/panels/baccarat_card_grid.hpp"
#include "baccarat/panels/baccarat_panel_parts_widget.hpp"
#include "gtk/jix_container_widget.hpp"
#include "gtk/widget_support.hpp"
#include "workspace/look/jix_button_styles_widget.hpp"
#include "workspace/look/jix_panel_widget.hpp"

namespace jix::baccarat {

namespace {

using widgets::label;
using widgets::tint;

// Whether the two pages differ in nothing but their cards' data ages.
bool onlyAgesDiffer(const BaccaratRadarPageState& shown, const BaccaratRadarPageState& wanted) {
  // ageLabels_ holds one slot per card position, so a different card count can never be patched in
  // place; returning early also skips the two copies below.
  if (shown.cards.size() != wanted.cards.size()) return false;
  // The copies keep the shown state intact; once ageText is blank on both sides, == compares every
  // other field, so any other difference between the cards leads to a full rebuild.
  BaccaratRadarPageState left = shown;
  BaccaratRadarPageState right = wanted;
  for (auto& card : left.cards) card.ageText.clear();
  for (auto& card : right.cards) card.ageText.clear();
  return left == right;
}

// A decorative, theme-tinted symbol. It is hidden from accessibility because the labels beside it
// carry the meaning.
Gtk::Image& symbol(std::string_view name, JixColourKey colour) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*image, name);
  image->add_css_class(tint(colour));
  gtk::hideFromAccessibility(*image);
  return *image;
}

// The table cards in rows that follow the width they are given (see `BaccaratCardGrid`). A flow
// box would spread a short list over columns it cannot fill and ignore the cards' maximum width.
class BaccaratRadarCardGridWidget : public JixContainerWidget {
 public:
  // minimum and maximum are the page state's card widths; START keeps the cards at the top when
  // the grid gets more height than it asked for.
  BaccaratRadarCardGridWidget(int minimum, int maximum) : minimum_(minimum), maximum_(maximum) {
    set_hexpand(true);
    set_valign(Gtk::Align::START);
  }

  // Cards are parented directly to the grid, and cards_ keeps the order in which
  // size_allocate_vfunc fills the rows; the class never removes a card, because render builds a
  // new grid on each rebuild.
  void append(Gtk::Widget& card) {
    card.set_parent(*this);
    cards_.push_back(&card);
  }

 protected:
  // The height depends on how many columns fit, so GTK is asked for the width first and then for
  // the height at that width.
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

  void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                     int& naturalBaseline) const override {
    // Baselines are not supported. Horizontally the grid asks for one card's width, so one column
    // always fits.
    minimumBaseline = naturalBaseline = -1;
    const int narrowest = narrowestCard();
    if (orientation == Gtk::Orientation::HORIZONTAL) {
      // One column at the least; the page's width decides how many more there are.
      minimum = narrowest;
      natural = std::max(narrowest, maximum_);
      return;
    }
    // Without a known width (forSize -1) the height is measured for the narrowest width, which
    // gives the tallest arrangement. Rows are summed with kSpacing between them, so three rows of
    // 100, 120 and 90 give 310 plus two kSpacing.
    const BaccaratCardGrid grid = arrangement(forSize >= 0 ? forSize : narrowest, narrowest);
    minimum = natural = 0;
    for (int row = 0; row < grid.rows(cards_.size()); ++row) {
      const auto [rowMinimum, rowNatural] = rowHeights(grid, row);
      minimum += rowMinimum + (row > 0 ? BaccaratCardGrid::kSpacing : 0);
      natural += rowNatural + (row > 0 ? BaccaratCardGrid::kSpacing : 0);
    }
  }

  void size_allocate_vfunc(int width, int height, int) override {
    // Uses the same arrangement as measure_vfunc so that the allocation matches the height that
    // was asked for.
    const BaccaratCardGrid grid = arrangement(width, narrowestCard());
    std::vector<std::pair<int, int>> heights;
    int natural = 0;
    for (int row = 0; row < grid.rows(cards_.size()); ++row) {
      heights.push_back(rowHeights(grid, row));
      natural += heights.back().second + (row > 0 ? BaccaratCardGrid::kSpacing : 0);
    }
    // Rows take their natural height when the room allows it, as a box would.
    const bool roomy = natural <= height;
    int top = 0;
    for (std::size_t index = 0; index < cards_.size(); ++index) {
      // Cards fill row by row: with 2 columns, index 5 lands in row 2, column 1.
      const std::size_t row = index / static_cast<std::size_t>(grid.columns);
      const int column = static_cast<int>(index % static_cast<std::size_t>(grid.columns));
      // The top edge moves down once per new row, by the previous row's height plus kSpacing.
      if (column == 0 && row > 0) {
        top += (roomy ? heights[row - 1].second : heights[row - 1].first) + BaccaratCardGrid::kSpacing;
      }
      // leading is the grid's offset of the first column; each further column adds one card width
      // and one kSpacing.
      const int left = grid.leading + column * (grid.cardWidth + BaccaratCardGrid::kSpacing);
      cards_[index]->size_allocate(
          Gtk::Allocation(left, top, grid.cardWidth, roomy ? heights[row].second : heights[row].first), -1);
    }
  }

 private:
  // The cards' own minimum may exceed the page's: a card is never made narrower than its content.
  [[nodiscard]] int narrowestCard() const {
    // The result starts at the page's minimum and rises to the widest card's own minimum: a page
    // minimum of 160 and a card that needs 180 give 180.
    int narrowest = minimum_;
    for (Gtk::Widget* card : cards_) {
      int cardMinimum = 0;
      int ignored = 0;
      int baseline = -1;
      card->measure(Gtk::Orientation::HORIZONTAL, -1, cardMinimum, ignored, baseline, baseline);
      narrowest = std::max(narrowest, cardMinimum);
    }
    return narrowest;
  }
  [[nodiscard]] BaccaratCardGrid arrangement(int width, int narrowest) const {
    // The width is raised to at least narrowest, so a narrower allocation still gets one column,
    // and the maximum passed on is never below the minimum.
    return BaccaratCardGrid::at(std::max(width, narrowest), cards_.size(), narrowest, std::max(maximum_, narrowest));
  }
  // The minimum and natural height of a row: those of its tallest card at the grid's card width.
  [[nodiscard]] std::pair<int, int> rowHeights(const BaccaratCardGrid& grid, int row) const {
    // The last row may be short: with 5 cards in 2 columns, row 2 covers only index 4, so the loop
    // stops at the card count.
    std::pair<int, int> heights{0, 0};
    const auto columns = static_cast<std::size_t>(grid.columns);
    const std::size_t first = static_cast<std::size_t>(row) * columns;
    for (std::size_t index = first; index < std::min(cards_.size(), first + columns); ++index) {
      int cardMinimum = 0;
      int cardNatural = 0;
      int baseline = -1;
      cards_[index]->measure(Gtk::Orientation::VERTICAL, grid.cardWidth, cardMinimum, cardNatural, baseline, baseline);
      heights.first = std::max(heights.first, cardMinimum);
      heights.second = std::max(heights.second, cardNatural);
    }
    return heights;
  }

  int minimum_;
  int maximum_;
  // The cards belong to this grid through set_parent; these pointers only give the order and are
  // not freed here.
  std::vector<Gtk::Widget*> cards_;
};

}  // namespace

// Sections are 12 pixels apart; the widget name comes from the state's id constant.
BaccaratRadarPage::BaccaratRadarPage(Actions actions)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12), actions_(std::move(actions)) {
  set_name(BaccaratRadarPageState::kId);
  add_css_class("jix-baccarat-page");
}

// The heading and model rows appear only when the state asks for them. The filter buttons fill a
// grid of filterColumns equal-width columns.
Gtk::Widget& BaccaratRadarPage::controls(const BaccaratRadarPageState& state) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 12);
  if (state.showsHeading) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    row->append(widgets::iconLabel("scope", BaccaratRadarPageState::kHeading, {"headline"}));
    row->append(widgets::spacer());
    row->append(label(state.headingCount, {"subheadline", "jix-secondary"}, false));
    box->append(*row);
  }
  if (state.showsModelRow) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    row->set_name(BaccaratRadarPageState::kModelRowId);
    row->append(label(state.modelCoverage, {"caption", "bold", tint(JixColourKey::accent)}, false));
    row->append(widgets::spacer());
    auto* toggle = Gtk::make_managed<Gtk::CheckButton>(BaccaratRadarPageState::kOnlyCompleteTitle);
    toggle->add_css_class("caption");
    toggle->set_active(state.onlyCompleteModels);
    // The toggle passes its own new state on; the page does not change the check itself, and the
    // next render sets it from onlyCompleteModels.
    toggle->signal_toggled().connect([this, toggle] { actions_.setOnlyCompleteModels(toggle->get_active()); });
    row->append(*toggle);
    box->append(*row);
  }
  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_column_spacing(7);
  grid->set_row_spacing(7);
  grid->set_column_homogeneous(true);
  int index = 0;
  for (const BaccaratFilterButtonState& filter : state.filters) {
    auto* button = Gtk::make_managed<JixActionButton>(
        JixActionButtonStyle{.tint = filter.selected ? JixColourKey::blue : JixColourKey::grey,
                             .prominent = filter.selected,
                             .compact = true});
    button->set_label(gtk::toUstring(filter.title));
    button->set_name(filter.id);
    button->set_hexpand(true);
    button->set_size_request(10, -1);
    gtk::setAccessibleLabel(*button, filter.accessibilityLabel);
    gtk::setAccessibleValue(*button, filter.accessibilityValue);
    // The filter value is captured by copy, so each button keeps its own filter after the state is
    // gone.
    button->signal_clicked().connect([this, value = filter.filter] { actions_.selectFilter(value); });
    // Buttons fill the grid row by row: with 3 columns, index 4 goes to column 1, row 1.
    grid->attach(*button, index % state.filterColumns, index / state.filterColumns);
    ++index;
  }
  box->append(*grid);
  return *box;
}

// A gold panel. The unavailable kind shows only its title, note and the next button. Any other
// kind shows the table heading, direction, reason, signal board and round cards, and ends with an
// optional stage line and the next button.
Gtk::Widget& BaccaratRadarPage::priorityPanel(const BaccaratPriorityPanelState& panel,
                                              const BaccaratPanelLayout& layout) {
  auto* card = Gtk::make_managed<JixPanelWidget>(Gtk::Orientation::VERTICAL, 8);
  card->render({.tint = JixColourKey::gold, .highlighted = false});
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
  content->set_margin(10);
  card->append(*content);
  // Builds the next button where it is called, so it always comes last in the panel. It is enabled
  // by nextEnabled and calls advancePriority.
  const auto nextButton = [&] {
    auto* next = Gtk::make_managed<JixActionButton>(
        JixActionButtonStyle{.tint = JixColourKey::gold, .prominent = true, .compact = true});
    next->set_label(gtk::toUstring(panel.nextTitle));
    next->set_name(BaccaratPriorityPanelState::kNextId);
    next->set_size_request(-1, 44);
    next->set_halign(Gtk::Align::START);
    next->set_sensitive(panel.nextEnabled);
    next->signal_clicked().connect(actions_.advancePriority);
    content->append(*next);
  };

  if (panel.kind == BaccaratPriorityPanelState::Kind::unavailable) {
    card->set_name(BaccaratPriorityPanelState::kUnavailableId);
    content->append(label(panel.unavailableTitle, {"subheadline", "bold", tint(JixColourKey::gold)}));
    content->append(label(panel.unavailableNote, {"caption", "jix-secondary"}));
    nextButton();
    return *card;
  }

  card->set_name(BaccaratPriorityPanelState::kId);
  auto& heading = widgets::iconLabel("scope", BaccaratPriorityPanelState::kHeading,
                                     {"subheadline", "bold", tint(JixColourKey::gold)});
  auto& number = label(panel.tableNumber, {"jix-baccarat-priority-number"}, false);
  if (layout.compactTables) number.add_css_class("compact");
  auto& matchTitle = label(panel.matchTitle, {"headline", tint(JixColourKey::blue)}, false);
  // Outside the unavailable kind, panel.candidate must be set, because it is dereferenced here.
  auto& candidate = widgets::candidateButton(*panel.candidate, [this, id = panel.tableID] { actions_.pick(id); });
  candidate.set_size_request(92, -1);
  // A narrow dock splits the header into two rows, with the number on the left and the candidate
  // pushed to the right by a spacer.
  if (layout.narrowDock) {
    auto* first = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    first->append(heading);
    first->append(matchTitle);
    auto* second = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    second->append(number);
    second->append(widgets::spacer());
    second->append(candidate);
    content->append(*first);
    content->append(*second);
  } else {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    row->append(heading);
    row->append(widgets::spacer());
    row->append(number);
    row->append(matchTitle);
    row->append(candidate);
    content->append(*row);
  }
  content->append(label(panel.direction, {"jix-baccarat-direction", tint(panel.directionColour)}));
  content->append(label(panel.reason, {layout.compactTables ? "caption" : "subheadline", "jix-secondary"}));
  content->append(widgets::signalBoard(panel.signal));
  content->append(widgets::roundCards(panel.roundCards));
  if (panel.stageLine) content->append(label(*panel.stageLine, {"caption", "jix-secondary"}));
  if (panel.showsNext) nextButton();
  return *card;
}

// Without a match only the empty reason is shown; otherwise a title row with an optional star,
// then the direction and the reason.
Gtk::Widget& BaccaratRadarPage::patternSummary(const BaccaratPatternSummaryState& summary) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
  if (!summary.hasMatch) {
    box->append(label(summary.emptyReason, {"subheadline", "jix-secondary"}));
    return *box;
  }
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 2);
  row->append(label(summary.title, {"headline", tint(JixColourKey::blue)}, false));
  row->append(widgets::spacer());
  if (summary.star) row->append(symbol("star.fill", JixColourKey::gold));
  box->append(*row);
  box->append(label(summary.direction, {"jix-baccarat-card-direction", tint(summary.directionColour)}));
  box->append(label(summary.reason, {"caption", "jix-secondary"}));
  return *box;
}

// Each card is a panel named by its table id, so table 12 gives "baccarat-card-12". Its title,
// stage and, on full cards, road and age sit inside one flat button that calls preview.
Gtk::Widget& BaccaratRadarPage::card(const BaccaratRadarCardState& card) {
  auto* panel = Gtk::make_managed<JixPanelWidget>(Gtk::Orientation::VERTICAL, 0);
  panel->render({.tint = card.tint, .highlighted = card.highlighted});
  panel->set_name("baccarat-card-" + std::to_string(card.tableID));
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, card.compact ? 9 : 10);
  content->set_margin(card.compact ? 10 : 12);
  panel->append(*content);

  auto* preview = Gtk::make_managed<Gtk::Button>();
  preview->add_css_class("flat");
  preview->add_css_class("jix-baccarat-preview");
  preview->set_name(card.previewId);
  preview->set_hexpand(true);
  gtk::setAccessibleLabel(*preview, card.previewLabel);
  preview->signal_clicked().connect([this, id = card.tableID] { actions_.preview(id); });
  auto* label_ = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, card.compact ? 4 : 8);
  preview->set_child(*label_);

  auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5);
  titleRow->append(
      label(card.title, {card.compact ? "jix-baccarat-card-title-compact" : "jix-baccarat-card-title"}, false));
  // The table word stays on the baseline of the larger title text beside it.
  auto& tableWord = label("桌", {card.compact ? "caption" : "subheadline"}, false);
  tableWord.set_valign(Gtk::Align::BASELINE);
  titleRow->append(tableWord);
  titleRow->append(widgets::spacer());
  // Compact cards mark the active table with an icon; full cards mark the selected table with an
  // eye and show the active table as text below.
  if (card.compact && card.active) titleRow->append(symbol("dot.radiowaves.left.and.right", JixColourKey::accent));
  if (!card.compact && card.selected) titleRow->append(symbol("eye.fill", JixColourKey::accent));
  label_->append(*titleRow);

  auto* stageRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5);
  if (!card.compact) {
    auto& dot = label("●", {"jix-baccarat-dot", tint(card.dotColour)}, false);
    stageRow->append(dot);
  }
  // A fresh stage is accent-tinted on compact cards and primary on full cards; a stale one is
  // secondary on both.
  stageRow->append(
      label(card.stageText,
            {"jix-baccarat-stage", card.compact ? tint(card.fresh ? JixColourKey::accent : JixColourKey::secondary)
                                                : tint(card.fresh ? JixColourKey::primary : JixColourKey::secondary)},
            false));
  label_->append(*stageRow);
  if (!card.compact) {
    if (card.active) label_->append(label("目前牌桌", {"caption", "bold", tint(JixColourKey::accent)}, false));
    label_->append(widgets::roadStrip(card.road));
    auto& age = label(card.ageText, {"caption", "jix-secondary"}, false);
    gtk::setAccessibleLabel(age, BaccaratRadarCardState::kAgeLabel);
    label_->append(age);
    // Each card pushes exactly one slot, so ageLabels_[i] always belongs to state.cards[i];
    // compact cards, which show no age, push nullptr.
    ageLabels_.push_back(&age);
  } else {
    ageLabels_.push_back(nullptr);
  }

  // The candidate button is built once and placed by layout: beside the preview on compact cards,
  // or last in the card at the end.
  auto& candidate = widgets::candidateButton(card.candidate, [this, id = card.tableID] { actions_.pick(id); });
  if (card.compact) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
    row->append(*preview);
    candidate.set_valign(Gtk::Align::CENTER);
    row->append(candidate);
    content->append(*row);
  } else {
    content->append(*preview);
  }
  content->append(patternSummary(card.pattern));
  // A forecast note stands out in bold monospace accent; any other note is a secondary caption.
  content->append(
      label(card.modelNote.text, card.modelNote.forecast
                                     ? std::vector<std::string>{"caption", "bold", "mono", tint(JixColourKey::accent)}
                                     : std::vector<std::string>{"caption", "jix-secondary"}));
  content->append(widgets::signalBoard(card.signal));
  content->append(widgets::roundCards(card.roundCards));
  if (!card.compact) content->append(candidate);
  return *panel;
}

void BaccaratRadarPage::render(const BaccaratRadarPageState& state) {
  // An equal state keeps every widget, so focus, hover and any open popover stay as they were.
  if (shown_ == state) return;
  // Only the age texts changed: equal card counts make the indices line up, and shown_ takes the
  // new state so that the next comparison uses the new ages.
  if (shown_ && onlyAgesDiffer(*shown_, state)) {
    for (std::size_t index = 0; index < state.cards.size(); ++index) {
      if (ageLabels_[index] != nullptr) ageLabels_[index]->set_text(gtk::toUstring(state.cards[index].ageText));
    }
    shown_ = state;
    return;
  }
  shown_ = state;
  // The old labels go with the old widgets; emptying the list first lets card() refill it from
  // index 0.
  ageLabels_.clear();
  widgets::clear(*this);
  append(controls(state));
  if (state.priority) append(priorityPanel(*state.priority, state.layout));
  auto& rule = label(state.rule, {"caption", "jix-secondary"});
  rule.set_name(BaccaratRadarPageState::kRuleId);
  append(rule);

  auto* stageRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  stageRow->append(label(state.matchCount, {"subheadline", "bold"}, false));
  stageRow->append(widgets::spacer());
  auto* menu = Gtk::make_managed<Gtk::MenuButton>();
  menu->set_name(BaccaratRadarPageState::kStageMenuId);
  menu->set_child(widgets::iconLabel("line.3.horizontal.decrease", state.stageMenuTitle, {}));
  gtk::setCssClasses(*menu, JixActionButtonStyle{.prominent = false, .compact = true}.cssClasses());
  auto* popover = Gtk::make_managed<Gtk::Popover>();
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
  // Two stage items: all stages passes false and only open passes true. The popover closes before
  // the callback runs.
  for (const auto& [title, on] :
       {std::pair{BaccaratRadarPageState::kAllStages, false}, std::pair{BaccaratRadarPageState::kOnlyOpenItem, true}}) {
    auto* item = Gtk::make_managed<Gtk::Button>(title);
    item->add_css_class("flat");
    item->signal_clicked().connect([this, popover, value = on] {
      popover->popdown();
      actions_.setOnlyOpen(value);
    });
    items->append(*item);
  }
  popover->set_child(*items);
  menu->set_popover(*popover);
  stageRow->append(*menu);
  append(*stageRow);

  // The candidate status is added directly to the page, with its two callbacks copied from
  // Actions.
  widgets::appendCandidateStatus(*this, state.candidateStatus, {actions_.acknowledge, actions_.clearCandidate});

  // The card grid, the empty text and the show-all button are independent, so more than one of
  // them can appear.
  if (!state.cards.empty()) {
    auto* grid = Gtk::make_managed<BaccaratRadarCardGridWidget>(state.cardMinimumWidth, state.cardMaximumWidth);
    grid->set_name("baccarat-radar-cards");
    for (const auto& cardState : state.cards) grid->append(card(cardState));
    append(*grid);
  }
  if (state.emptyText) {
    auto& empty = widgets::iconLabel("antenna.radiowaves.left.and.right", *state.emptyText, {"jix-secondary"});
    empty.set_name(BaccaratRadarPageState::kEmptyId);
    empty.set_margin_top(16);
    empty.set_margin_bottom(16);
    append(empty);
  }
  if (state.showAllTitle) {
    auto* all = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{.prominent = false, .compact = true});
    all->set_label(gtk::toUstring(*state.showAllTitle));
    all->set_name(BaccaratRadarPageState::kShowAllId);
    all->set_halign(Gtk::Align::START);
    all->signal_clicked().connect(actions_.toggleShowAllTables);
    append(*all);
  }
  // The footnote is always the last child.
  append(label(BaccaratRadarPageState::kFootnote, {"caption", "jix-secondary"}));
}

}  // namespace jix::baccarat
