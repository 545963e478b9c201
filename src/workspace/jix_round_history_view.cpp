/*
 * Builds the round records page as one column parented directly to the view. The column holds a
 * header, a game filter row, a baccarat entry button and two notice rows, then the one content the
 * state names: the embedded baccarat history, a scrolling list of figure tiles and round cards, or
 * an empty state. Store changes, card clicks and layout switches only request the coalesced
 * redraw, whose later turn calls render. render asks JixRoundHistoryModel for a state built from
 * the source's rows, the requested and detected games, the open row and the last allocated height,
 * then applies it. Round cards are kept by position and rebound only when their data differ.
 */
#include "workspace/jix_round_history_view.hpp"

#include <algorithm>

#include "app/browser_session.hpp"
#include "baccarat/pages/baccarat_dock_content_model.hpp"
#include "baccarat/pages/baccarat_dock_content_view.hpp"
#include "gtk/jix_box_order.hpp"
#include "gtk/widget_support.hpp"
#include "kit/jix_panel_widget.hpp"

namespace jix::slots {

namespace {

// The baccarat panel's page of the public-round history.
constexpr int kBaccaratHistoryPage = 2;

// Makes a managed label, start-aligned and wrapping, with the given style classes; the box it is
// appended to becomes its owner.
Gtk::Label* label(std::string_view text, std::initializer_list<const char*> classes) {
  auto* result = Gtk::make_managed<Gtk::Label>(gtk::toUstring(text));
  for (const char* css : classes) result->add_css_class(css);
  result->set_xalign(0);
  result->set_wrap(true);
  return result;
}

// Makes a managed image of the symbol, coloured by the theme's tint class for the key.
Gtk::Image* image(std::string_view symbol, JixColourKey tint) {
  auto* result = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*result, symbol);
  result->add_css_class(JixTheme::tintClass(tint));
  return result;
}

// GTK widgets have margins, not padding, so the same margin on all four sides gives a child its
// inner spacing within a panel or the page.
void setPadding(Gtk::Widget& widget, int padding) {
  widget.set_margin_start(padding);
  widget.set_margin_end(padding);
  widget.set_margin_top(padding);
  widget.set_margin_bottom(padding);
}

// Fills a notice row with an orange icon and orange text. The icon aligns to the top so it stays
// beside the first line when the text wraps. The label takes the state's id as its widget name and
// expands to fill the row.
void noticeRow(Gtk::Box& row, Gtk::Image& icon, Gtk::Label& text, const char* id, const char* symbol) {
  gtk::setSymbol(icon, symbol);
  icon.add_css_class("jix-tint-orange");
  icon.set_valign(Gtk::Align::START);
  text.set_name(id);
  text.add_css_class("subheadline");
  text.add_css_class("jix-tint-orange");
  text.set_xalign(0);
  text.set_wrap(true);
  text.set_hexpand(true);
  row.append(icon);
  row.append(text);
}

}  // namespace

// One round's card: a button with the round's title, date and result that opens to its details.
// A card is kept while the list shows its place, and bound to the round now in that place.
class JixRoundHistoryView::Card : public JixPanelWidget {
 public:
  // Creates every widget of the card once; bind afterwards only changes their content. The icon
  // and chevron are made from the first card's values and bind sets them again. The click handler
  // reads rowID_ when pressed, so a card rebound to another round reports that round's id.
  Card(const JixRoundHistoryCard& card, std::function<void(const std::string&)> onToggle)
      : column_(Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10)),
        button_(Gtk::make_managed<Gtk::Button>()),
        icon_(image(card.icon, card.iconTint)),
        title_(label("", {"headline"})),
        dateLine_(label("", {"caption", "jix-secondary"})),
        result_(label("", {})),
        chevron_(image(card.chevron, JixColourKey::secondary)) {
    // A blue panel that is never highlighted; the inner column carries 14 of margin on each side.
    JixPanelWidget::render({.tint = JixColourKey::blue, .highlighted = false});
    setPadding(*column_, 14);
    append(*column_);
    button_->add_css_class("flat");
    button_->add_css_class("jix-history-row");
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    // Keeps the pressable row at least 44 tall whatever its text.
    content->set_size_request(-1, 44);
    content->append(*icon_);
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    titles->append(*title_);
    titles->append(*dateLine_);
    titles->set_valign(Gtk::Align::CENTER);
    titles->set_hexpand(true);
    content->append(*titles);
    result_->set_wrap(false);
    content->append(*result_);
    content->append(*chevron_);
    button_->set_child(*content);
    // The cards are bound on the next turn, never inside the pressed button's own handler.
    button_->signal_clicked().connect([this, onToggle = std::move(onToggle)] { onToggle(rowID_); });
    column_->append(*button_);
    bind(card);
  }

  void bind(const JixRoundHistoryCard& card) {
    // An unchanged card touches no widget. On the first bind shown_ is empty, the comparison
    // fails, and every field is set.
    if (shown_ == card) return;
    // Kept for the click handler, which passes it to onToggle.
    rowID_ = card.rowID;
    button_->set_name(card.id);
    gtk::setAccessibleLabel(*button_, card.accessibilityLabel);
    gtk::setSymbol(*icon_, card.icon);
    gtk::setCssClasses(*icon_, {JixTheme::tintClass(card.iconTint)});
    title_->set_text(gtk::toUstring(card.title));
    dateLine_->set_text(gtk::toUstring(card.dateLine));
    result_->set_text(gtk::toUstring(card.result));
    gtk::setCssClasses(*result_, {"jix-history-result", "mono", JixTheme::tintClass(card.resultTint)});
    gtk::setSymbol(*chevron_, card.chevron);
    // Only an open card has details, and at most one is open: they are made again when they change.
    const bool detailsShown = shown_ && shown_->open && details_ != nullptr;
    // The details box survives only when one exists for the previous open card, the new card is
    // open too, and every field the details show is equal. Any other case drops the box and, if
    // the card is open, builds a new one.
    const bool sameDetails = detailsShown && card.open && shown_->reviewNotice == card.reviewNotice &&
                             shown_->cost == card.cost && shown_->payout == card.payout &&
                             shown_->after == card.after && shown_->roundNumber == card.roundNumber &&
                             shown_->room == card.room && shown_->serialNote == card.serialNote;
    // Updated before the early return, so the next bind compares against this card even when the
    // details were kept.
    shown_ = card;
    if (sameDetails) return;
    // The column's order starts after the button; the old details box is dropped, and an open card
    // gets one built by details(card).
    gtk::JixBoxOrder order(*column_, *button_);
    order.drop(details_);
    if (card.open) order.keep(details_, [&card]() -> Gtk::Box& { return details(card); });
  }

 private:
  // Builds an open card's details. A review notice replaces everything else, and only the gold
  // notice is shown. Otherwise it shows three figures for cost, payout and balance after
  // settlement, then the round number with the optional room, then an optional serial note.
  static Gtk::Box& details(const JixRoundHistoryCard& card) {
    auto* details = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
    if (card.reviewNotice) {
      details->append(*label(*card.reviewNotice, {"caption", "jix-tint-gold"}));
      return *details;
    }
    auto* amounts = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    // Homogeneous, so the three figures share the row's width equally.
    amounts->set_homogeneous(true);
    for (const auto& [title, value] :
         {std::pair{"投入", card.cost}, std::pair{"派彩", card.payout}, std::pair{"結算餘額", card.after}}) {
      auto* number = Gtk::make_managed<JixKeyNumberWidget>();
      number->render({.title = title, .value = value, .tint = JixColourKey::primary, .size = 17});
      amounts->append(*number);
    }
    details->append(*amounts);
    auto* roundLine = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
    roundLine->append(*label(card.roundNumber, {"caption", "jix-secondary"}));
    if (card.room) roundLine->append(*label(*card.room, {"caption", "jix-secondary"}));
    details->append(*roundLine);
    if (card.serialNote) details->append(*label(*card.serialNote, {"caption", "jix-secondary"}));
    return *details;
  }

  Gtk::Box* column_;
  Gtk::Button* button_;
  Gtk::Image* icon_;
  Gtk::Label* title_;
  Gtk::Label* dateLine_;
  Gtk::Label* result_;
  Gtk::Image* chevron_;
  Gtk::Box* details_ = nullptr;
  std::string rowID_;
  std::optional<JixRoundHistoryCard> shown_;
};

// source_ reads rounds from the companion and slot-round stores. redraw_ calls render on a later
// turn whenever it is requested.
JixRoundHistoryView::JixRoundHistoryView(BrowserSession& session, platform::Scheduler& scheduler,
                                         JixRoundHistoryActions actions)
    : session_(session),
      scheduler_(scheduler),
      actions_(std::move(actions)),
      source_(session.companion(), session.rsgRounds()),
      redraw_(scheduler, [this] { render(); }) {
  set_name(JixRoundHistoryState::kId);
  add_css_class("jix-page");
  add_css_class("jix-round-history");
  set_hexpand(true);
  set_vexpand(true);
  set_overflow(Gtk::Overflow::HIDDEN);
  // The column is a child set by hand rather than appended to a box, so measure_vfunc and
  // size_allocate_vfunc place it themselves, and the destructor must unparent it.
  column_.set_parent(*this);

  column_.append(header_);

  gameFilter_.set_name(JixRoundHistoryState::kGameFilterId);
  filterPrefix_.set_text("查看：");
  filterPrefix_.add_css_class("subheadline");
  filterTitle_.add_css_class("subheadline");
  filterTitle_.add_css_class("bold");
  filterSpacer_.set_hexpand(true);
  clearFilter_.set_label(JixRoundHistoryState::kClearGameFilterTitle);
  clearFilter_.set_name(JixRoundHistoryState::kClearGameFilterId);
  clearFilter_.set_size_request(-1, 44);
  // Clearing the filter is left to the workspace, which owns the requested game and hands the new
  // value back through update.
  clearFilter_.signal_clicked().connect([this] { actions_.clearGame(); });
  gameFilter_.append(filterPrefix_);
  gameFilter_.append(filterTitle_);
  gameFilter_.append(filterSpacer_);
  gameFilter_.append(clearFilter_);
  column_.append(gameFilter_);

  baccaratEntry_.set_name(JixRoundHistoryState::kOpenBaccaratId);
  auto* entryContent = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
  auto* entryIcon = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*entryIcon, "rectangle.stack");
  entryContent->append(*entryIcon);
  entryContent->append(*Gtk::make_managed<Gtk::Label>(JixRoundHistoryState::kOpenBaccaratTitle));
  entryContent->set_halign(Gtk::Align::CENTER);
  baccaratEntry_.set_child(*entryContent);
  baccaratEntry_.set_size_request(-1, 44);
  baccaratEntry_.set_hexpand(true);
  baccaratEntry_.signal_clicked().connect([this] { actions_.openBaccarat(); });
  column_.append(baccaratEntry_);

  // Both notice rows start empty; render shows each only when the state carries its text.
  noticeRow(unresolvedRow_, unresolvedIcon_, unresolved_, JixRoundHistoryState::kUnresolvedId,
            "exclamationmark.circle");
  column_.append(unresolvedRow_);
  noticeRow(storageRow_, storageIcon_, storageNotice_, JixRoundHistoryState::kStorageNoticeId,
            "exclamationmark.triangle");
  column_.append(storageRow_);

  baccaratTitle_.set_text(JixRoundHistoryState::kBaccaratTitle);
  baccaratTitle_.add_css_class("headline");
  baccaratTitle_.set_xalign(0);
  baccaratBox_.append(baccaratTitle_);
  // Expands so the embedded baccarat content can take the height left in the column.
  baccaratBox_.set_vexpand(true);
  column_.append(baccaratBox_);

  caption_.add_css_class("subheadline");
  caption_.add_css_class("jix-secondary");
  caption_.set_xalign(0);
  caption_.set_wrap(true);
  list_.append(caption_);
  reviewNote_.set_text(JixRoundHistoryState::kReviewNote);
  reviewNote_.add_css_class("caption");
  reviewNote_.add_css_class("jix-tint-gold");
  reviewNote_.set_xalign(0);
  reviewNote_.set_wrap(true);
  list_.append(reviewNote_);
  // Equal-sized tiles, one to three per line, none selectable; a narrow page wraps them onto more
  // lines.
  tiles_.set_selection_mode(Gtk::SelectionMode::NONE);
  tiles_.set_homogeneous(true);
  tiles_.set_min_children_per_line(1);
  tiles_.set_max_children_per_line(3);
  tiles_.set_column_spacing(10);
  tiles_.set_row_spacing(10);
  // The three figures are made once inside fixed-width panels and only re-rendered afterwards.
  for (auto& number : tileNumbers_) {
    auto* panel = Gtk::make_managed<JixPanelWidget>();
    panel->render({.tint = JixColourKey::blue, .highlighted = false});
    panel->set_size_request(140, -1);
    setPadding(number, 12);
    panel->append(number);
    tiles_.append(*panel);
  }
  list_.append(tiles_);
  list_.append(cards_);
  // Scrolls vertically only; the list's width follows the page.
  listScroll_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
  listScroll_.set_vexpand(true);
  listScroll_.set_child(list_);
  column_.append(listScroll_);

  emptyEmblem_.set_halign(Gtk::Align::CENTER);
  emptyEmblem_.set_valign(Gtk::Align::CENTER);
  empty_.append(emptyEmblem_);
  emptyTitle_.add_css_class("headline");
  emptyTitle_.set_wrap(true);
  emptyDetail_.set_text(JixRoundHistoryState::kEmptyDetail);
  emptyDetail_.add_css_class("subheadline");
  emptyDetail_.add_css_class("jix-secondary");
  emptyDetail_.set_wrap(true);
  emptyTexts_.append(emptyTitle_);
  emptyTexts_.append(emptyDetail_);
  emptyTexts_.set_valign(Gtk::Align::CENTER);
  empty_.append(emptyTexts_);
  empty_.set_halign(Gtk::Align::CENTER);
  empty_.set_valign(Gtk::Align::CENTER);
  empty_.set_vexpand(true);
  column_.append(empty_);

  // A store signal only requests a redraw and never draws inside its handler.
  const auto redrawSoon = [this] { redraw_.request(); };
  storeConnections_.push_back(session_.companion().changed.connect(redrawSoon));
  storeConnections_.push_back(session_.rsgRounds().changed.connect(redrawSoon));
  storeConnections_.push_back(session_.baccarat().changed.connect(redrawSoon));
  // The first draw runs at once with no height yet, so the regular layout is used until the first
  // allocation.
  render();
}

// Frees the baccarat content and its model first, then detaches the hand-parented column, which
// GTK requires before the parent goes.
JixRoundHistoryView::~JixRoundHistoryView() {
  showBaccarat(false);
  column_.unparent();
}

void JixRoundHistoryView::update(std::optional<strategy::JixStrategyGame> requested,
                                 std::optional<std::string> detected) {
  // Equal inputs draw nothing; a change draws at once rather than waiting for a later turn.
  if (requested == requested_ && detected == detected_) return;
  requested_ = requested;
  detected_ = std::move(detected);
  render();
}

void JixRoundHistoryView::renderNow() {
  // Settles any pending redraw request before drawing the current state directly.
  redraw_.flush();
  render();
}

Gtk::SizeRequestMode JixRoundHistoryView::get_request_mode_vfunc() const {
  // Heights are asked for a given width, and measure_vfunc passes that width to the column.
  return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH;
}

void JixRoundHistoryView::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                        int& minimumBaseline, int& naturalBaseline) const {
  column_.measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
  // The page takes whatever height it is given and picks its layout from it: asking for the
  // regular layout's height would keep it from ever seeing a height that calls for the compact
  // one.
  if (orientation == Gtk::Orientation::VERTICAL) minimum = 0;
  minimumBaseline = -1;
  naturalBaseline = -1;
}

void JixRoundHistoryView::size_allocate_vfunc(int width, int height, int) {
  // Until the compact layout is drawn the column may need more than the height given; it is laid
  // out at its own minimum and clipped for that moment.
  int minimum = 0;
  int natural = 0;
  int ignored = 0;
  // The column's minimum height at this width. For example, a column needing 900 inside a 600
  // allocation is laid out 900 tall, and the hidden overflow set in the constructor clips it.
  column_.measure(Gtk::Orientation::VERTICAL, width, minimum, natural, ignored, ignored);
  column_.size_allocate(Gtk::Allocation(0, 0, width, std::max(height, minimum)), -1);
  // The compact layout follows the height given; the switch is drawn on the next turn, never
  // inside the allocation.
  const bool compact = height < JixRoundHistoryState::kCompactBelowHeight;
  // Kept for render, which passes it to the model as the available height.
  height_ = height;
  // Only a change between compact and regular asks for a redraw; a resize that keeps the layout
  // draws nothing new.
  if (compact != shown_.compact) redraw_.request();
}

// Builds the whole state from the stores and the view's own inputs, then applies it. Widgets for
// content the state does not name are hidden rather than cleared.
void JixRoundHistoryView::render() {
  const auto& baccaratStore = session_.baccarat();
  const auto state = JixRoundHistoryModel::state(
      {.rows = source_.rows(requested_, session_.clock().nowMs()),
       .requested = requested_,
       .detected = detected_,
       .baccaratHasHistory =
           !baccaratStore.records().empty() || baccaratStore.historySaveFailed() || baccaratStore.historyHasConflicts(),
       .unresolvedCount = source_.unresolvedCount(requested_),
       .ledgerUnreadable = source_.ledgerUnreadable(requested_),
       .expandedID = expandedID_,
       // Before the first allocation the page has no height yet; it starts regular.
       .availableHeight = height_ > 0 ? height_ : JixRoundHistoryState::kCompactBelowHeight});

  // Spacing and padding come from the state, so they follow the compact layout.
  column_.set_spacing(state.spacing);
  setPadding(column_, state.padding);
  header_.render(state.header);
  gameFilter_.set_visible(state.filterGameTitle.has_value());
  // Hidden labels still get text, an empty string when the state has none.
  filterTitle_.set_text(gtk::toUstring(state.filterGameTitle.value_or("")));
  baccaratEntry_.set_visible(state.showsBaccaratEntry);
  unresolvedRow_.set_visible(state.unresolved.has_value());
  unresolved_.set_text(gtk::toUstring(state.unresolved.value_or("")));
  storageRow_.set_visible(state.storageNotice.has_value());
  storageNotice_.set_text(gtk::toUstring(state.storageNotice.value_or("")));

  // Each content is shown only when the state names it; showBaccarat also builds or frees the
  // baccarat content here.
  showBaccarat(state.content == JixRoundHistoryContent::baccarat);
  listScroll_.set_visible(state.content == JixRoundHistoryContent::list);
  empty_.set_visible(state.content == JixRoundHistoryContent::empty);
  // Only the visible content is rendered; the hidden ones keep whatever they last showed.
  if (state.content == JixRoundHistoryContent::list) renderList(state);
  if (state.content == JixRoundHistoryContent::empty) renderEmpty(state);
  // size_allocate_vfunc compares against shown_.compact to decide whether the layout must switch.
  shown_ = state;
  rendered_ = true;
}

// Visibility is set on every call, but the content is made only when going from hidden to shown
// and freed on the reverse. A shown page therefore keeps one model and one view across redraws.
void JixRoundHistoryView::showBaccarat(bool shown) {
  baccaratBox_.set_visible(shown);
  // The content's presence is what marks the baccarat history as shown.
  if (shown == static_cast<bool>(baccaratContent_)) return;
  if (!shown) {
    baccaratBox_.remove(*baccaratContent_);
    baccaratContent_.reset();
    baccaratModel_.reset();
    return;
  }
  // The model gets fixed inputs: radar heading shown, regular tables and a wide dock. Its
  // callbacks do nothing, so stage switches and page requests raised by the content have no effect
  // on this page.
  baccaratModel_ = std::make_unique<baccarat::BaccaratDockContentModel>(
      session_.baccarat(), session_.defaults(), session_.clock(),
      baccarat::BaccaratDockContentModel::Inputs{
          .layout = {.showsRadarHeading = true, .compactTables = false, .narrowDock = false},
          .didStartStageSwitch = [] {},
          .pageRequested = [](int) {}});
  // The content opens on the public-round history page.
  baccaratContent_ = std::make_unique<baccarat::BaccaratDockContent>(*baccaratModel_, scheduler_, kBaccaratHistoryPage);
  baccaratContent_->set_vexpand(true);
  baccaratBox_.append(*baccaratContent_);
}

void JixRoundHistoryView::renderList(const JixRoundHistoryState& state) {
  caption_.set_text(gtk::toUstring(state.caption));
  reviewNote_.set_visible(state.showsReviewNote);
  // One figure per tile in the state; tileNumbers_ holds three, so the loop relies on the state
  // giving at most three tiles.
  for (std::size_t index = 0; index < state.tiles.size(); ++index) {
    const auto& tile = state.tiles[index];
    tileNumbers_[index].render({.title = tile.title, .value = tile.value, .tint = tile.tint, .size = 24});
  }
  // At most a hundred cards, bound again only when what they show changed, not on every store
  // change; a new round binds each kept card to the round now in its place.
  if (!shownCards_ || *shownCards_ != state.cards) {
    // Matches cardWidgets_ to state.cards by position. A new place gets a card from the first
    // callback, and a kept place is rebound by the second.
    gtk::JixBoxOrder(cards_).rows(
        cardWidgets_, state.cards,
        [this](const JixRoundHistoryCard& card) -> Card& {
          return *Gtk::make_managed<Card>(card, [this](const std::string& id) {
            // The model toggles the open row, and the change is drawn on a later turn, so no card
            // is rebound inside its own click handler.
            expandedID_ = JixRoundHistoryModel::toggled(expandedID_, id);
            redraw_.request();
          });
        },
        [](Card& shown, const JixRoundHistoryCard& card) { shown.bind(card); });
    // Remembered, so an equal card list on the next render skips the binding pass entirely.
    shownCards_ = state.cards;
  }
}

void JixRoundHistoryView::renderEmpty(const JixRoundHistoryState& state) {
  // Compact places the emblem beside the texts; regular stacks them above each other.
  empty_.set_orientation(state.compact ? Gtk::Orientation::HORIZONTAL : Gtk::Orientation::VERTICAL);
  // Spacing is 12 for compact and raised to 18 for regular.
  empty_.set_spacing(12);
  if (!state.compact) empty_.set_spacing(18);
  emptyEmblem_.render({.icon = "chart.xyaxis.line", .tint = JixColourKey::blue, .size = state.emblemSize});
  // Compact texts are start-aligned and left-justified; regular texts are centred.
  const float align = state.compact ? 0.0F : 0.5F;
  for (Gtk::Label* text : {&emptyTitle_, &emptyDetail_}) {
    text->set_xalign(align);
    text->set_justify(state.compact ? Gtk::Justification::LEFT : Gtk::Justification::CENTER);
  }
  emptyTexts_.set_halign(state.compact ? Gtk::Align::START : Gtk::Align::CENTER);
  emptyTitle_.set_text(gtk::toUstring(state.emptyTitle));
}

}  // namespace jix::slots
