/*
 * Builds the baccarat radar page and keeps it in step with successive page states. The page diffs
 * each new state against the one it last showed and touches only the parts that changed. It lays
 * out, top to bottom, the controls, an optional priority panel, the rule, the stage row, the
 * candidate status, the grid of table cards, an optional empty note, an optional show-all button
 * and a footnote. Cards are matched by table and layout, so a card of an unchanged key is rebound
 * in place rather than made again. The card grid measures and places its cards itself, in rows
 * whose column count follows the width it is given.
 */
#include "baccarat/pages/baccarat_radar_page_view.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/popover.h>

#include "baccarat/pages/baccarat_card_grid.hpp"
#include "gtk/jix_container_widget.hpp"
#include "gtk/widget_support.hpp"
#include "kit/jix_panel_widget.hpp"

namespace jix::baccarat {

namespace {

using widgets::label;
using widgets::tint;

// Makes a managed symbol image tinted with `colour` and hidden from assistive technology, so a
// mark such as the star or eye is only visual.
Gtk::Image& symbol(std::string_view name, JixColourKey colour) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*image, name);
  image->add_css_class(tint(colour));
  gtk::hideFromAccessibility(*image);
  return *image;
}

// Selected filters are blue and prominent; unselected ones are grey and plain. Both are compact.
JixActionButtonStyle filterStyle(bool selected) {
  return {.tint = selected ? JixColourKey::blue : JixColourKey::grey, .prominent = selected, .compact = true};
}

// Whether a part showing `before` needs `after`'s `member`: always when nothing was shown.
template <typename State, typename Member>
bool differs(const State* before, const State& after, Member State::*member) {
  return before == nullptr || before->*member != after.*member;
}

}  // namespace

// The pattern block of a card: the match with its direction and reason, or why there is none.
class BaccaratRadarPage::PatternSummary : public Gtk::Box {
 public:
  // The box starts empty; `bind` makes the parts the first summary needs.
  explicit PatternSummary(const BaccaratPatternSummaryState& summary) : Gtk::Box(Gtk::Orientation::VERTICAL, 4) {
    bind(summary);
  }

  void bind(const BaccaratPatternSummaryState& summary) {
    gtk::JixBoxOrder order(*this);
    // With no match, only the empty-reason label is shown, and the row, direction and reason are
    // taken out.
    if (!summary.hasMatch) {
      order.drop(row_);
      order.drop(direction_);
      order.drop(reason_);
      order.keep(empty_, []() -> Gtk::Label& { return label("", {"subheadline", "jix-secondary"}); });
      empty_->set_text(gtk::toUstring(summary.emptyReason));
      return;
    }
    order.drop(empty_);
    // The factory builds the title row, storing the title and spacer pointers that the code below
    // and `marks` rely on.
    order.keep(row_, [this]() -> Gtk::Box& {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 2);
      title_ = &label("", {"headline", tint(JixColourKey::blue)}, false);
      row->append(*title_);
      spacer_ = &widgets::spacer();
      row->append(*spacer_);
      // A freshly made row holds no star, so `star_` must not keep pointing into an old row. The
      // star is added again below if the summary wants it.
      star_ = nullptr;
      return *row;
    });
    title_->set_text(gtk::toUstring(summary.title));
    // Marks go after the spacer, so the star sits at the trailing end of the title row.
    gtk::JixBoxOrder marks(*row_, *spacer_);
    if (summary.star) {
      marks.keep(star_, []() -> Gtk::Image& { return symbol("star.fill", JixColourKey::gold); });
    } else {
      marks.drop(star_);
    }
    order.keep(direction_, []() -> Gtk::Label& { return label("", {}); });
    widgets::bindLabel(*direction_, summary.direction, {"jix-baccarat-card-direction", tint(summary.directionColour)});
    order.keep(reason_, []() -> Gtk::Label& { return label("", {"caption", "jix-secondary"}); });
    reason_->set_text(gtk::toUstring(summary.reason));
  }

 private:
  Gtk::Label* empty_ = nullptr;
  Gtk::Box* row_ = nullptr;
  Gtk::Label* title_ = nullptr;
  Gtk::Widget* spacer_ = nullptr;
  Gtk::Image* star_ = nullptr;
  Gtk::Label* direction_ = nullptr;
  Gtk::Label* reason_ = nullptr;
};

// One table's card. A card shows one table for as long as it lives and keeps its layout (compact
// or full); a new state of that table is bound part by part, and a part whose state is the one it
// shows is not touched.
class BaccaratRadarPage::Card : public JixPanelWidget {
 public:
  // The pattern, signal board, round cards, candidate button and, in full layout, the road strip
  // are built from `state` here. This is why `show` does not bind them again on the first call.
  Card(const BaccaratRadarCardState& state, const Actions& actions)
      : JixPanelWidget(Gtk::Orientation::VERTICAL, 0),
        actions_(actions),
        shown_(state),
        preview_(Gtk::make_managed<Gtk::Button>()),
        texts_(Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, state.compact ? 4 : 8)),
        titleRow_(Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5)),
        title_(&label("", {state.compact ? "jix-baccarat-card-title-compact" : "jix-baccarat-card-title"}, false)),
        titleSpacer_(&widgets::spacer()),
        stageRow_(Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5)),
        stage_(&label("", {}, false)),
        pattern_(Gtk::make_managed<PatternSummary>(state.pattern)),
        modelNote_(&label("", {})),
        signal_(&widgets::signalBoard(state.signal)),
        roundCards_(&widgets::roundCards(state.roundCards)),
        candidate_(&widgets::candidateButton(state.candidate, pick())) {
    // The layout is read once; `keyOf` includes it, so a card never changes between compact and
    // full.
    const bool compact = state.compact;
    set_name("baccarat-card-" + std::to_string(state.tableID));
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, compact ? 9 : 10);
    content->set_margin(compact ? 10 : 12);
    append(*content);

    preview_->add_css_class("flat");
    preview_->add_css_class("jix-baccarat-preview");
    preview_->set_hexpand(true);
    // The table is read from `shown_` when the button is clicked, so a rebound card previews the
    // table it shows at that moment.
    preview_->signal_clicked().connect([this] { actions_.preview(shown_.tableID); });
    preview_->set_child(*texts_);

    titleRow_->append(*title_);
    auto& tableWord = label("桌", {compact ? "caption" : "subheadline"}, false);
    tableWord.set_valign(Gtk::Align::BASELINE);
    titleRow_->append(tableWord);
    titleRow_->append(*titleSpacer_);
    texts_->append(*titleRow_);
    // The full layout adds a coloured dot before the stage text. The compact layout leaves `dot_`
    // null, and `show` checks for that.
    if (!compact) {
      dot_ = &label("●", {}, false);
      stageRow_->append(*dot_);
    }
    stageRow_->append(*stage_);
    texts_->append(*stageRow_);
    // The road strip and age label exist only in the full layout; `show` touches them only when
    // the state is not compact.
    if (!compact) {
      road_ = &widgets::roadStrip(state.road);
      texts_->append(*road_);
      age_ = &label("", {"caption", "jix-secondary"}, false);
      gtk::setAccessibleLabel(*age_, BaccaratRadarCardState::kAgeLabel);
      texts_->append(*age_);
    }

    // In the compact layout, the candidate button sits beside the preview. In the full layout, it
    // comes last, after the round cards.
    if (compact) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
      row->append(*preview_);
      candidate_->set_valign(Gtk::Align::CENTER);
      row->append(*candidate_);
      content->append(*row);
    } else {
      content->append(*preview_);
    }
    content->append(*pattern_);
    content->append(*modelNote_);
    content->append(*signal_);
    content->append(*roundCards_);
    if (!compact) content->append(*candidate_);
    // Passing no previous state makes every `changed` check true, so all the text and styling
    // parts are set once.
    show(state, nullptr);
  }

  // Two states with the same table but different layouts give different keys, so the page makes a
  // new card instead of rebinding one.
  [[nodiscard]] static CardKey keyOf(const BaccaratRadarCardState& state) { return {state.tableID, state.compact}; }

  void bind(const BaccaratRadarCardState& state) {
    // An equal state changes nothing, so no part is touched.
    if (state == shown_) return;
    show(state, &shown_);
    // `shown_` is updated only after `show`, because `show` compares against the old state through
    // `before`.
    shown_ = state;
  }

 private:
  using State = BaccaratRadarCardState;

  // The action of the card's candidate button, for the table the card shows when it is pressed.
  [[nodiscard]] std::function<void()> pick() {
    return [this] { actions_.pick(shown_.tableID); };
  }

  // Binds what differs from `before`; without it, what the parts made from `state` did not show.
  void show(const State& state, const State* before) {
    // True for every member on the first call (`before` null), otherwise only for members that
    // differ.
    const auto changed = [&](auto member) { return differs(before, state, member); };
    // The parts made from the state show it already.
    const auto rebound = [&](auto member) { return before != nullptr && differs(before, state, member); };
    // The panel's tint and highlight are applied together, so a change in either re-renders both.
    if (changed(&State::tint) || changed(&State::highlighted)) {
      render({.tint = state.tint, .highlighted = state.highlighted});
    }
    if (changed(&State::previewId)) preview_->set_name(state.previewId);
    if (changed(&State::previewLabel)) gtk::setAccessibleLabel(*preview_, state.previewLabel);
    if (changed(&State::title)) title_->set_text(gtk::toUstring(state.title));

    // The mark is kept or dropped on every call, placed after the title spacer.
    gtk::JixBoxOrder marks(*titleRow_, *titleSpacer_);
    // Compact cards mark the active table with radio waves, and full cards mark the selected table
    // with an eye.
    if (state.compact ? state.active : state.selected) {
      marks.keep(mark_, [&]() -> Gtk::Image& {
        return state.compact ? symbol("dot.radiowaves.left.and.right", JixColourKey::accent)
                             : symbol("eye.fill", JixColourKey::accent);
      });
    } else {
      marks.drop(mark_);
    }

    // `dot_` is null in the compact layout, so the null check comes first.
    if (dot_ != nullptr && changed(&State::dotColour)) {
      gtk::setCssClasses(*dot_, {"jix-baccarat-dot", tint(state.dotColour)});
    }
    if (changed(&State::stageText)) stage_->set_text(gtk::toUstring(state.stageText));
    // A fresh stage uses accent ink in the compact layout and primary ink in the full one; a stale
    // stage uses secondary ink.
    if (changed(&State::fresh)) {
      const JixColourKey ink =
          state.fresh ? (state.compact ? JixColourKey::accent : JixColourKey::primary) : JixColourKey::secondary;
      gtk::setCssClasses(*stage_, {"jix-baccarat-stage", tint(ink)});
    }
    // The "current table" label appears only in the full layout, placed after the stage row inside
    // the preview texts.
    if (!state.compact) {
      gtk::JixBoxOrder order(*texts_, *stageRow_);
      if (state.active) {
        order.keep(current_, []() -> Gtk::Label& {
          return label("目前牌桌", {"caption", "bold", tint(JixColourKey::accent)}, false);
        });
      } else {
        order.drop(current_);
      }
      // `rebound` is false on the first call because the road strip was built from the same state.
      if (rebound(&State::road)) road_->bind(state.road);
      if (changed(&State::ageText)) age_->set_text(gtk::toUstring(state.ageText));
    }

    if (rebound(&State::pattern)) pattern_->bind(state.pattern);
    if (changed(&State::modelNote)) {
      widgets::bindLabel(*modelNote_, state.modelNote.text,
                         state.modelNote.forecast
                             ? std::vector<std::string>{"caption", "bold", "mono", tint(JixColourKey::accent)}
                             : std::vector<std::string>{"caption", "jix-secondary"});
    }
    if (rebound(&State::signal)) signal_->bind(state.signal);
    if (rebound(&State::roundCards)) roundCards_->bind(state.roundCards);
    // The button gets a new `pick` action along with its state; the action still reads the table
    // from `shown_` when pressed.
    if (rebound(&State::candidate)) candidate_->bind(state.candidate, pick());
  }

  const Actions& actions_;
  State shown_;
  Gtk::Button* preview_;
  Gtk::Box* texts_;
  Gtk::Box* titleRow_;
  Gtk::Label* title_;
  Gtk::Widget* titleSpacer_;
  Gtk::Image* mark_ = nullptr;
  Gtk::Box* stageRow_;
  Gtk::Label* dot_ = nullptr;
  Gtk::Label* stage_;
  Gtk::Label* current_ = nullptr;
  widgets::RoadStrip* road_ = nullptr;
  Gtk::Label* age_ = nullptr;
  PatternSummary* pattern_;
  Gtk::Label* modelNote_;
  widgets::SignalBoard* signal_;
  widgets::RoundCards* roundCards_;
  widgets::CandidateButton* candidate_;
};

// The priority table with its pattern and candidate button, or the note that its pattern broke.
// The kind and the narrow dock's two-row heading are its shape: a panel of another shape is made
// anew.
class BaccaratRadarPage::PriorityPanel : public JixPanelWidget {
 public:
  // The panel's shape is fixed here: the unavailable kind gets only a title and a note, while the
  // other kind gets the heading, number, match title, candidate, direction, reason, signal board
  // and round cards.
  PriorityPanel(const BaccaratPriorityPanelState& panel, const BaccaratPanelLayout& layout, const Actions& actions)
      : JixPanelWidget(Gtk::Orientation::VERTICAL, 8),
        actions_(actions),
        shown_(panel),
        layout_(layout),
        content_(Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8)) {
    // The panel is always gold and never highlighted, whatever its state.
    render({.tint = JixColourKey::gold, .highlighted = false});
    content_->set_margin(10);
    append(*content_);
    // This branch leaves `number_`, `matchTitle_`, `candidate_`, `reason_`, `signal_` and
    // `roundCards_` null, and `bind` checks for that.
    if (panel.kind == BaccaratPriorityPanelState::Kind::unavailable) {
      set_name(BaccaratPriorityPanelState::kUnavailableId);
      first_ = &label("", {"subheadline", "bold", tint(JixColourKey::gold)});
      content_->append(*first_);
      note_ = &label("", {"caption", "jix-secondary"});
      content_->append(*note_);
      // The note is the last fixed part, so the next button goes after it.
      last_ = note_;
      show(panel, layout);
      return;
    }

    set_name(BaccaratPriorityPanelState::kId);
    auto& heading = widgets::iconLabel("scope", BaccaratPriorityPanelState::kHeading,
                                       {"subheadline", "bold", tint(JixColourKey::gold)});
    number_ = &label("", {}, false);
    matchTitle_ = &label("", {"headline", tint(JixColourKey::blue)}, false);
    // This dereferences `panel.candidate`, which must be set for any panel that is not of the
    // unavailable kind.
    candidate_ = &widgets::candidateButton(*panel.candidate, pick());
    // A fixed 92-pixel width keeps the button the same size whatever its label.
    candidate_->set_size_request(92, -1);
    // The narrow dock splits the heading into two rows: the heading with the match title, then the
    // number pushed apart from the candidate button. The wide layout keeps everything in one row.
    if (layout.narrowDock) {
      auto* first = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
      first->append(heading);
      first->append(*matchTitle_);
      auto* second = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
      second->append(*number_);
      second->append(widgets::spacer());
      second->append(*candidate_);
      content_->append(*first);
      content_->append(*second);
    } else {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
      row->append(heading);
      row->append(widgets::spacer());
      row->append(*number_);
      row->append(*matchTitle_);
      row->append(*candidate_);
      content_->append(*row);
    }
    first_ = &label("", {});
    content_->append(*first_);
    reason_ = &label("", {});
    content_->append(*reason_);
    signal_ = &widgets::signalBoard(panel.signal);
    content_->append(*signal_);
    roundCards_ = &widgets::roundCards(panel.roundCards);
    content_->append(*roundCards_);
    // The stage line and the next button go after the round cards.
    last_ = roundCards_;
    show(panel, layout);
  }

  // Only the kind and the narrow-dock flag decide the built structure; other changes, including
  // `compactTables`, can be bound in place.
  [[nodiscard]] bool fits(const BaccaratPriorityPanelState& panel, const BaccaratPanelLayout& layout) const {
    return panel.kind == shown_.kind && layout.narrowDock == layout_.narrowDock;
  }

  // Call this only when `fits` holds. A panel of another shape has to be replaced rather than
  // rebound.
  void bind(const BaccaratPriorityPanelState& panel, const BaccaratPanelLayout& layout) {
    if (panel == shown_ && layout == layout_) return;
    shown_ = panel;
    layout_ = layout;
    // The null checks skip the parts that an unavailable panel never built. Their `bind` calls
    // receive the new state directly because those parts were made from a state too.
    if (signal_ != nullptr) signal_->bind(panel.signal);
    if (roundCards_ != nullptr) roundCards_->bind(panel.roundCards);
    if (candidate_ != nullptr) candidate_->bind(*panel.candidate, pick());
    show(panel, layout);
  }

 private:
  [[nodiscard]] std::function<void()> pick() {
    return [this] { actions_.pick(shown_.tableID); };
  }

  // Binds the texts and the trailing parts; the board, the cards and the button bind themselves.
  void show(const BaccaratPriorityPanelState& panel, const BaccaratPanelLayout& layout) {
    // Optional parts are ordered after `last_`: first the stage line, then the next button.
    gtk::JixBoxOrder order(*content_, *last_);
    // An unavailable panel always shows the next button, whatever `showsNext` says.
    if (panel.kind == BaccaratPriorityPanelState::Kind::unavailable) {
      first_->set_text(gtk::toUstring(panel.unavailableTitle));
      note_->set_text(gtk::toUstring(panel.unavailableNote));
      bindNext(order, panel);
      return;
    }
    std::vector<std::string> numberClasses{"jix-baccarat-priority-number"};
    // With compact tables the number gets an extra "compact" class, and the reason below drops
    // from subheadline to caption.
    if (layout.compactTables) numberClasses.emplace_back("compact");
    widgets::bindLabel(*number_, panel.tableNumber, numberClasses);
    matchTitle_->set_text(gtk::toUstring(panel.matchTitle));
    widgets::bindLabel(*first_, panel.direction, {"jix-baccarat-direction", tint(panel.directionColour)});
    widgets::bindLabel(*reason_, panel.reason, {layout.compactTables ? "caption" : "subheadline", "jix-secondary"});
    // The stage line is optional: it is made when first needed and taken out when the state has
    // none.
    if (panel.stageLine) {
      order.keep(stageLine_, []() -> Gtk::Label& { return label("", {"caption", "jix-secondary"}); });
      stageLine_->set_text(gtk::toUstring(*panel.stageLine));
    } else {
      order.drop(stageLine_);
    }
    if (panel.showsNext) {
      bindNext(order, panel);
    } else {
      order.drop(next_);
    }
  }

  // Both kinds share this: the button is made once with a fixed gold style and a 44-pixel height,
  // and only its label and sensitivity follow the state.
  void bindNext(gtk::JixBoxOrder& order, const BaccaratPriorityPanelState& panel) {
    order.keep(next_, [this]() -> JixActionButton& {
      auto* next = Gtk::make_managed<JixActionButton>(
          JixActionButtonStyle{.tint = JixColourKey::gold, .prominent = true, .compact = true});
      next->set_name(BaccaratPriorityPanelState::kNextId);
      next->set_size_request(-1, 44);
      next->set_halign(Gtk::Align::START);
      // The action takes no table, so pressing the button never depends on which table the panel
      // shows.
      next->signal_clicked().connect([this] { actions_.advancePriority(); });
      return *next;
    });
    next_->set_label(gtk::toUstring(panel.nextTitle));
    next_->set_sensitive(panel.nextEnabled);
  }

  const Actions& actions_;
  BaccaratPriorityPanelState shown_;
  BaccaratPanelLayout layout_;
  Gtk::Box* content_;
  // The direction of a table, the title of a broken pattern.
  Gtk::Label* first_ = nullptr;
  Gtk::Label* note_ = nullptr;
  // The last part always shown, after which the stage line and the button come.
  Gtk::Widget* last_ = nullptr;
  Gtk::Label* number_ = nullptr;
  Gtk::Label* matchTitle_ = nullptr;
  widgets::CandidateButton* candidate_ = nullptr;
  Gtk::Label* reason_ = nullptr;
  widgets::SignalBoard* signal_ = nullptr;
  widgets::RoundCards* roundCards_ = nullptr;
  Gtk::Label* stageLine_ = nullptr;
  JixActionButton* next_ = nullptr;
};

// The table cards in rows that follow the width they are given (see `BaccaratCardGrid`). A flow
// box would spread a short list over columns it cannot fill and ignore the cards' maximum width.
class BaccaratRadarPage::CardGrid : public JixContainerWidget {
 public:
  // The grid fills the width and keeps to the top of its allocation, so it never stretches rows
  // vertically to fill extra height.
  CardGrid() {
    set_hexpand(true);
    set_valign(Gtk::Align::START);
  }

  // Only a real change requests a new layout, so rendering equal widths costs nothing.
  void setWidths(int minimum, int maximum) {
    if (minimum == minimum_ && maximum == maximum_) return;
    minimum_ = minimum;
    maximum_ = maximum;
    queue_resize();
  }

  // Takes `card` out of the grid (a managed card goes with it).
  void remove(Gtk::Widget& card) {
    // The card is dropped from the layout list and unparented; it must be a child of this grid.
    std::erase(cards_, &card);
    card.unparent();
    queue_resize();
  }

  // Shows `cards` in this order: a card new to the grid is added, and a card already in its place
  // is not moved. The cards left out were removed before.
  void show(const std::vector<Card*>& shown) {
    // The list is copied as widget pointers so it can be compared with `cards_`.
    const std::vector<Gtk::Widget*> cards(shown.begin(), shown.end());
    Gtk::Widget* previous = nullptr;
    for (Gtk::Widget* card : cards) {
      // `here` is the child now sitting where `card` belongs. If it is already `card`, nothing
      // moves.
      Gtk::Widget* here = previous == nullptr ? get_first_child() : previous->get_next_sibling();
      if (card != here) {
        if (previous == nullptr) {
          // Inserting a widget that is already a child moves it, so a reordered card keeps its
          // state. For example, going from A B C to A C B leaves A, then moves C after A, after
          // which B already follows C.
          card->insert_at_start(*this);
        } else {
          card->insert_after(*this, *previous);
        }
      }
      previous = card;
    }
    // A relayout is requested only when the order or membership changed.
    if (cards != cards_) {
      cards_ = cards;
      queue_resize();
    }
  }

 protected:
  // Card heights depend on the column width, so the grid asks for its width before its height.
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

  void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                     int& naturalBaseline) const override {
    minimumBaseline = naturalBaseline = -1;
    // The narrowest card sets both the horizontal minimum and the column width used to measure
    // height when no width is given.
    const int narrowest = narrowestCard();
    if (orientation == Gtk::Orientation::HORIZONTAL) {
      // One column at the least; the page's width decides how many more there are.
      minimum = narrowest;
      natural = std::max(narrowest, maximum_);
      return;
    }
    // A width of -1 means "not yet known", so the height is measured as if one column of the
    // narrowest width were used.
    const BaccaratCardGrid grid = arrangement(forSize >= 0 ? forSize : narrowest, narrowest);
    minimum = natural = 0;
    // Rows are separated by `kSpacing`, so the total height of n rows adds n minus 1 gaps to the
    // row heights.
    for (int row = 0; row < grid.rows(cards_.size()); ++row) {
      const auto [rowMinimum, rowNatural] = rowHeights(grid, row);
      minimum += rowMinimum + (row > 0 ? BaccaratCardGrid::kSpacing : 0);
      natural += rowNatural + (row > 0 ? BaccaratCardGrid::kSpacing : 0);
    }
  }

  // The grid is worked out again from the allocated width. This must match what `measure_vfunc`
  // assumed for that width, or the rows overflow.
  void size_allocate_vfunc(int width, int height, int) override {
    const BaccaratCardGrid grid = arrangement(width, narrowestCard());
    std::vector<std::pair<int, int>> heights;
    int natural = 0;
    for (int row = 0; row < grid.rows(cards_.size()); ++row) {
      heights.push_back(rowHeights(grid, row));
      natural += heights.back().second + (row > 0 ? BaccaratCardGrid::kSpacing : 0);
    }
    // Rows take their natural height when the room allows it, as a box would.
    const bool roomy = natural <= height;
    // For example, with row naturals of 200 and 180, the rows get those heights when 380 plus one
    // `kSpacing` fits. Otherwise every row falls back to its minimum, not just the rows that
    // overflow.
    int top = 0;
    for (std::size_t index = 0; index < cards_.size(); ++index) {
      // Cards fill rows left to right; with 3 columns, index 4 lands in row 1, column 1.
      const std::size_t row = index / static_cast<std::size_t>(grid.columns);
      const int column = static_cast<int>(index % static_cast<std::size_t>(grid.columns));
      if (column == 0 && row > 0) {
        // A new row starts below the previous row's chosen height plus one gap.
        top += (roomy ? heights[row - 1].second : heights[row - 1].first) + BaccaratCardGrid::kSpacing;
      }
      // The card's left edge is `leading` plus one card width and one gap per column before it. In
      // column 1, that is `leading + cardWidth + kSpacing`.
      const int left = grid.leading + column * (grid.cardWidth + BaccaratCardGrid::kSpacing);
      cards_[index]->size_allocate(
          Gtk::Allocation(left, top, grid.cardWidth, roomy ? heights[row].second : heights[row].first), -1);
    }
  }

 private:
  // The cards' own minimum may exceed the page's: a card is never made narrower than its content.
  [[nodiscard]] int narrowestCard() const {
    // The page's minimum width is a floor. Each card is measured again here, so a wider card's own
    // minimum wins.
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
    // Both the width and the maximum are raised to at least the narrowest card, so the grid never
    // makes columns narrower than a card can be.
    return BaccaratCardGrid::at(std::max(width, narrowest), cards_.size(), narrowest, std::max(maximum_, narrowest));
  }
  // The minimum and natural height of a row: those of its tallest card at the grid's card width.
  [[nodiscard]] std::pair<int, int> rowHeights(const BaccaratCardGrid& grid, int row) const {
    // Row r covers indices r×columns up to the card count or the next row's start, whichever comes
    // first. With 5 cards in 3 columns, row 1 holds only indices 3 and 4.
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

  int minimum_ = 0;
  int maximum_ = 0;
  std::vector<Gtk::Widget*> cards_;
};

// The constructor makes the fixed parts. Optional ones, such as the heading, model row, priority
// panel, grid and buttons, are made later by `render` when a state asks for them.
BaccaratRadarPage::BaccaratRadarPage(Actions actions)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12),
      actions_(std::move(actions)),
      rule_(&label("", {"caption", "jix-secondary"})),
      matchCount_(&label("", {"subheadline", "bold"}, false)),
      stageMenuTitle_(&widgets::iconLabel("line.3.horizontal.decrease", "", {})),
      footnote_(&label(BaccaratRadarPageState::kFootnote, {"caption", "jix-secondary"})) {
  set_name(BaccaratRadarPageState::kId);
  add_css_class("jix-baccarat-page");

  // Homogeneous columns give every filter button the same width.
  filters_.set_column_spacing(7);
  filters_.set_row_spacing(7);
  filters_.set_column_homogeneous(true);
  controls_.append(filters_);

  rule_->set_name(BaccaratRadarPageState::kRuleId);

  stageRow_.append(*matchCount_);
  stageRow_.append(widgets::spacer());
  stageMenu_.set_name(BaccaratRadarPageState::kStageMenuId);
  stageMenu_.set_child(*stageMenuTitle_);
  // The stage menu uses the compact, non-prominent action button classes so it matches the other
  // small buttons.
  gtk::setCssClasses(stageMenu_, JixActionButtonStyle{.prominent = false, .compact = true}.cssClasses());
  auto* popover = Gtk::make_managed<Gtk::Popover>();
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
  // There are two fixed items: all stages (false) and only open stages (true).
  for (const auto& [title, on] :
       {std::pair{BaccaratRadarPageState::kAllStages, false}, std::pair{BaccaratRadarPageState::kOnlyOpenItem, true}}) {
    auto* item = Gtk::make_managed<Gtk::Button>(title);
    item->add_css_class("flat");
    // The popover is closed before the action runs, and the value is captured per item.
    item->signal_clicked().connect([this, popover, value = on] {
      popover->popdown();
      actions_.setOnlyOpen(value);
    });
    items->append(*item);
  }
  popover->set_child(*items);
  stageMenu_.set_popover(*popover);
  stageRow_.append(stageMenu_);
}

// This orders the controls box as heading row, model row, then the filter grid. The optional rows
// are made on first use and taken out when the state hides them.
void BaccaratRadarPage::bindControls(const BaccaratRadarPageState& state) {
  gtk::JixBoxOrder order(controls_);
  if (state.showsHeading) {
    order.keep(headingRow_, [this]() -> Gtk::Box& {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
      row->append(widgets::iconLabel("scope", BaccaratRadarPageState::kHeading, {"headline"}));
      row->append(widgets::spacer());
      // The factory stores the count label, which is set on every call below.
      headingCount_ = &label("", {"subheadline", "jix-secondary"}, false);
      row->append(*headingCount_);
      return *row;
    });
    headingCount_->set_text(gtk::toUstring(state.headingCount));
  } else {
    order.drop(headingRow_);
  }
  if (state.showsModelRow) {
    order.keep(modelRow_, [this]() -> Gtk::Box& {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
      row->set_name(BaccaratRadarPageState::kModelRowId);
      modelCoverage_ = &label("", {"caption", "bold", tint(JixColourKey::accent)}, false);
      row->append(*modelCoverage_);
      row->append(widgets::spacer());
      onlyCompleteModels_ = Gtk::make_managed<Gtk::CheckButton>(BaccaratRadarPageState::kOnlyCompleteTitle);
      onlyCompleteModels_->add_css_class("caption");
      // `set_active` below also emits `toggled`. While `rendering_` is true, that echo is ignored,
      // so only a user's click reaches the action.
      onlyCompleteModels_->signal_toggled().connect([this] {
        if (!rendering_) actions_.setOnlyCompleteModels(onlyCompleteModels_->get_active());
      });
      row->append(*onlyCompleteModels_);
      return *row;
    });
    modelCoverage_->set_text(gtk::toUstring(state.modelCoverage));
    // This runs inside `render` with `rendering_` set, so it does not call back into the actions.
    onlyCompleteModels_->set_active(state.onlyCompleteModels);
  } else {
    order.drop(modelRow_);
  }
  // The filter grid always comes after whichever optional rows are shown.
  order.place(filters_);
  bindFilters(state);
}

void BaccaratRadarPage::bindFilters(const BaccaratRadarPageState& state) {
  // A new number of columns lays the buttons out anew; otherwise each keeps its cell.
  if (state.filterColumns != filterColumns_ || state.filters.size() != filterButtons_.size()) {
    // All buttons are removed from the grid and made again below, so each one is attached at its
    // new cell.
    for (JixActionButton* button : filterButtons_) filters_.remove(*button);
    filterButtons_.clear();
    filterColumns_ = state.filterColumns;
  }
  // When the buttons were kept, the previous state's filter at the same index serves as `before`,
  // and an equal filter is skipped.
  for (std::size_t index = 0; index < state.filters.size(); ++index) {
    const BaccaratFilterButtonState& filter = state.filters[index];
    const BaccaratFilterButtonState* before = nullptr;
    if (index < filterButtons_.size()) {
      // `shown_` holds the previous state here. Its filters match the button count, since a
      // different count cleared the buttons above.
      before = &shown_->filters[index];
      if (*before == filter) continue;
    } else {
      // A new button gets its style from the filter now; `before` stays null, so each `differs`
      // check below sets every text and label.
      auto* button = Gtk::make_managed<JixActionButton>(filterStyle(filter.selected));
      button->set_hexpand(true);
      button->set_size_request(10, -1);
      // The filter is read when the button is pressed: the button keeps its cell across renders.
      button->signal_clicked().connect([this, index] { actions_.selectFilter(shown_->filters[index].filter); });
      const auto cell = static_cast<int>(index);
      // The index fills the grid row by row: with 3 columns, index 4 goes to column 1, row 1.
      filters_.attach(*button, cell % filterColumns_, cell / filterColumns_);
      filterButtons_.push_back(button);
    }
    JixActionButton& button = *filterButtons_[index];
    // A kept button is restyled only when its selection flips. A new button already has the right
    // style.
    if (before != nullptr && before->selected != filter.selected) {
      button.setStyle(filterStyle(filter.selected));
    }
    if (differs(before, filter, &BaccaratFilterButtonState::title)) button.set_label(gtk::toUstring(filter.title));
    if (differs(before, filter, &BaccaratFilterButtonState::id)) button.set_name(filter.id);
    if (differs(before, filter, &BaccaratFilterButtonState::accessibilityLabel)) {
      gtk::setAccessibleLabel(button, filter.accessibilityLabel);
    }
    if (differs(before, filter, &BaccaratFilterButtonState::accessibilityValue)) {
      gtk::setAccessibleValue(button, filter.accessibilityValue);
    }
  }
}

// With no priority state, the panel is taken out. Otherwise a panel of the same shape is rebound,
// and one of another shape is replaced.
void BaccaratRadarPage::bindPriority(gtk::JixBoxOrder& order, const BaccaratRadarPageState& state) {
  if (!state.priority) {
    order.drop(priority_);
    return;
  }
  // A panel that no longer fits is dropped first, so `keep` below makes one of the new shape from
  // the state.
  if (priority_ != nullptr && !priority_->fits(*state.priority, state.layout)) order.drop(priority_);
  if (priority_ != nullptr) priority_->bind(*state.priority, state.layout);
  // The factory builds the panel from the current state, so a new panel needs no separate bind.
  order.keep(priority_, [&]() -> PriorityPanel& {
    return *Gtk::make_managed<PriorityPanel>(*state.priority, state.layout, actions_);
  });
}

// With no cards, the grid is removed. Otherwise the grid is kept and its cards are matched to the
// state by `keyOf`.
void BaccaratRadarPage::bindCards(gtk::JixBoxOrder& order, const BaccaratRadarPageState& state) {
  if (state.cards.empty()) {
    // The grid takes its cards along.
    order.drop(grid_);
    // The cards have already gone with the grid, so they are forgotten rather than removed from it
    // one by one.
    cards_.forget();
    return;
  }
  // The grid is made on the first state that has cards.
  order.keep(grid_, []() -> CardGrid& {
    auto* grid = Gtk::make_managed<CardGrid>();
    grid->set_name("baccarat-radar-cards");
    return *grid;
  });
  // The widths are set before the cards change, so one resize covers both.
  grid_->setWidths(state.cardMinimumWidth, state.cardMaximumWidth);

  // The callbacks, in order, make a card for a new key, rebind the card of a kept key, and remove
  // the card of a vanished key from the grid.
  cards_.show(
      state.cards, &Card::keyOf,
      [this](const BaccaratRadarCardState& card) -> Card& { return *Gtk::make_managed<Card>(card, actions_); },
      [](Card& card, const BaccaratRadarCardState& cardState) { card.bind(cardState); },
      [this](Card& card) { grid_->remove(card); });
  // The grid then shows the kept and new cards in the state's order.
  grid_->show(cards_.children());
}

// Each part is placed in a fixed top-to-bottom order through `order`. Optional parts are kept or
// dropped in that same sequence.
void BaccaratRadarPage::render(const BaccaratRadarPageState& state) {
  // An equal state returns before anything is touched, so `rendering_` and `shown_` stay as they
  // are.
  if (shown_ == state) return;
  // This flag mutes control callbacks that fire because the page itself sets their values.
  rendering_ = true;
  gtk::JixBoxOrder order(*this);
  bindControls(state);
  // The controls are bound before they are placed, so the box places an up-to-date controls row.
  order.place(controls_);
  bindPriority(order, state);
  rule_->set_text(gtk::toUstring(state.rule));
  order.place(*rule_);
  matchCount_->set_text(gtk::toUstring(state.matchCount));
  stageMenuTitle_->setText(state.stageMenuTitle);
  order.place(stageRow_);
  // The candidate status places its own part after the stage row and gets the acknowledge and
  // clear-candidate actions.
  candidateStatus_.bind(order, state.candidateStatus, {actions_.acknowledge, actions_.clearCandidate});
  bindCards(order, state);
  // The empty note is made on first use, and only its text follows the state.
  if (state.emptyText) {
    order.keep(empty_, []() -> widgets::IconLabel& {
      auto& empty = widgets::iconLabel("antenna.radiowaves.left.and.right", "", {"jix-secondary"});
      empty.set_name(BaccaratRadarPageState::kEmptyId);
      empty.set_margin_top(16);
      empty.set_margin_bottom(16);
      return empty;
    });
    empty_->setText(*state.emptyText);
  } else {
    order.drop(empty_);
  }
  // The show-all button's label comes from the state, and its presence depends on that title being
  // set.
  if (state.showAllTitle) {
    order.keep(showAll_, [this]() -> JixActionButton& {
      auto* all = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{.prominent = false, .compact = true});
      all->set_name(BaccaratRadarPageState::kShowAllId);
      all->set_halign(Gtk::Align::START);
      all->signal_clicked().connect([this] { actions_.toggleShowAllTables(); });
      return *all;
    });
    showAll_->set_label(gtk::toUstring(*state.showAllTitle));
  } else {
    order.drop(showAll_);
  }
  // The footnote is fixed text and always comes last.
  order.place(*footnote_);
  // `shown_` is updated only after every part is bound. The filter bind above compares against the
  // previous state, and filter clicks read this one.
  shown_ = state;
  rendering_ = false;
}

}  // namespace jix::baccarat
