/*
 * Shows the cloud radar page in a scrolled window and keeps it in step with its controller. Each
 * render asks the controller for a fresh page state, compares every section with the state shown
 * before, and rebuilds only the slots whose section differs. The filter controls, the room list
 * and its cards are made once and rebound, so focus and typed text survive. Redraws are requested
 * by the services' change signals, the controller's change signal, a five-second tick while mapped
 * and size changes, and `redraw_` runs them later. The candidate sheet is a separate window, made
 * on demand and dropped on a redraw.
 */
#include "radar/pages/cloud_radar_view.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <glib.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/revealer.h>
#include <gtkmm/root.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stringlist.h>

#include "gtk/jix_keyed_children.hpp"
#include "gtk/widget_support.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_data_pulse_widget.hpp"
#include "kit/jix_emblem_widget.hpp"
#include "kit/jix_game_logo_widget.hpp"
#include "kit/jix_game_select_card_widget.hpp"
#include "kit/jix_panel_widget.hpp"
#include "radar/pages/cloud_radar_parts_widget.hpp"
#include "radar/pages/cloud_radar_room_card_widget.hpp"

namespace jix::radar {
namespace {

using namespace parts;

// The period of the mapped page's tick, in milliseconds.
constexpr std::int64_t kRedrawEveryMs = 5'000;
// These three arrays go together by position with `fields_`: the i-th entry gives the i-th field's
// name, its title and the filter it edits.
constexpr std::string_view kFieldIds[] = {"cloud-return-min", "cloud-return-max", "cloud-volume-min"};
constexpr std::string_view kFieldTitles[] = {"返還率下限 %", "上限 %", "最低投注量"};
constexpr CloudRadarFilterField kFields[] = {CloudRadarFilterField::minimum, CloudRadarFilterField::maximum,
                                             CloudRadarFilterField::volume};

}  // namespace

// Room list -------------------------------------------------------------------------------------

// The list under the filters: a note, the room cards in a grid, the pager and a note on the
// figures; or, while a filter is applied, one line in their place. Made once; the cards are kept
// by room, and a card is made, bound, moved or dropped only as its room comes, changes, moves or
// goes.
class CloudRadarView::RoomList : public Gtk::Box {
 public:
  explicit RoomList(CloudRadarPageController& controller);
  void render(const CloudRadarRoomsState& state, int columnMinimum, std::optional<int> singleColumn);

 private:
  // The grid's column setup. It is compared as a whole, so a render with the same widths leaves
  // the grid alone.
  struct Columns {
    int minimum = 0;
    std::optional<int> single;
    friend bool operator==(const Columns&, const Columns&) = default;
  };

  void layOut(Columns columns);
  void renderCards(const std::vector<CloudRadarRoomCardState>& cards);
  // One column takes its capped width and several take the minimum. For example, a single width of
  // 360 gives 360, and no single width with a minimum of 300 gives 300. Before any layout the
  // width is 0.
  [[nodiscard]] int cardWidth() const { return columns_ ? columns_->single.value_or(columns_->minimum) : 0; }

  CloudRadarPageController& controller_;
  Gtk::Box pending_{Gtk::Orientation::HORIZONTAL, 10};
  Gtk::Spinner spinner_;
  Gtk::Label pendingText_;
  Gtk::Label note_;
  Gtk::Label empty_;
  Gtk::FlowBox grid_;
  Gtk::Box pager_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Button previous_{"上一頁"};
  Gtk::Button next_{"下一頁"};
  Gtk::Label position_;
  Gtk::Label returnNote_;
  // The cards on the grid in the page's order, kept by room id.
  gtk::JixKeyedChildren<std::string, CloudRadarRoomCard> cards_;
  // Empty until the first layout, so the first `layOut` always applies.
  std::optional<Columns> columns_;
};

CloudRadarView::RoomList::RoomList(CloudRadarPageController& controller)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12), controller_(controller) {
  set_hexpand(true);
  pending_.set_name(std::string(CloudRadarRoomsState::kPendingId));
  pending_.set_margin_top(18);
  pending_.set_margin_bottom(18);
  // The spinner runs from the start and is only put in or taken out by `arrange`. The fixed texts
  // are set here once.
  spinner_.start();
  setUpLabel(pendingText_, {"subheadline", "jix-secondary"});
  setUpLabel(note_, {"caption", "jix-secondary"});
  note_.set_text(gtk::toUstring(CloudRadarRoomsState::kHistoricalNote));
  note_.set_name(std::string(CloudRadarRoomsState::kHistoricalNoteId));
  setUpLabel(empty_, {"jix-radar-size-17", "bold"});
  empty_.set_text(gtk::toUstring(CloudRadarRoomsState::kEmptyText));
  empty_.set_margin_top(30);
  empty_.set_margin_bottom(30);

  grid_.set_selection_mode(Gtk::SelectionMode::NONE);
  grid_.set_homogeneous(true);
  grid_.set_column_spacing(12);
  grid_.set_row_spacing(12);
  grid_.set_min_children_per_line(1);
  grid_.set_max_children_per_line(12);
  grid_.set_valign(Gtk::Align::START);
  // The grid keeps the page's order by each card's place, so a room that moves is moved within
  // the grid and keeps its widgets and its focus.
  grid_.set_sort_func([](Gtk::FlowBoxChild* first, Gtk::FlowBoxChild* second) {
    const auto* a = dynamic_cast<const CloudRadarRoomCard*>(first->get_child());
    const auto* b = dynamic_cast<const CloudRadarRoomCard*>(second->get_child());
    // A child holding anything but a card sorts as equal to its neighbour.
    if (a == nullptr || b == nullptr) return 0;
    return a->position < b->position ? -1 : a->position > b->position ? 1 : 0;
  });

  pager_.add_css_class("jix-radar-pager");
  pager_.set_size_request(-1, 44);
  // The pager asks the controller for one page back or forward. Whether each button can be pressed
  // is set through its sensitivity on render.
  previous_.signal_clicked().connect([this] { controller_.turnPage(-1); });
  next_.signal_clicked().connect([this] { controller_.turnPage(1); });
  setUpLabel(position_, {"mono"}, false);
  position_.set_name("cloud-pager-position");
  pager_.append(previous_);
  pager_.append(spacer());
  pager_.append(position_);
  pager_.append(spacer());
  pager_.append(next_);
  setUpLabel(returnNote_, {"caption", "jix-secondary"});
  returnNote_.set_text(gtk::toUstring(CloudRadarRoomsState::kReturnNote));
}

void CloudRadarView::RoomList::render(const CloudRadarRoomsState& state, int columnMinimum,
                                      std::optional<int> singleColumn) {
  const bool pending = state.pending.has_value();
  if (pending) {
    setText(pendingText_, state.pending->text);
    // The spinner shows beside the text only when the pending state asks for it.
    arrange(pending_, {{spinner_, state.pending->spinner}, {pendingText_}});
  }
  // The pager's texts are refreshed whenever a pager exists, even while the pending state keeps
  // the pager hidden.
  if (state.pager) {
    previous_.set_sensitive(state.pager->previousEnabled);
    next_.set_sensitive(state.pager->nextEnabled);
    setText(position_, state.pager->text);
  }
  // While a filter is pending, only the pending line is in the box. Otherwise the note, the grid
  // and the closing note always show, and the empty text and the pager follow the state.
  arrange(*this, {{pending_, pending},
                  {note_, !pending},
                  {empty_, !pending && state.showsEmpty},
                  {grid_, !pending},
                  {pager_, !pending && state.pager.has_value()},
                  {returnNote_, !pending}});
  // The cards wait off the page while a filter is applied: the rooms that stay are bound anew.
  if (pending) return;
  // The layout comes before the cards, so cards made in this render take the current width from
  // `cardWidth`.
  layOut({columnMinimum, singleColumn});
  renderCards(state.cards);
}

void CloudRadarView::RoomList::layOut(Columns columns) {
  if (columns_ == columns) return;
  columns_ = columns;
  // A lone column keeps to its cap in the middle; several share the width.
  grid_.set_max_children_per_line(columns.single ? 1 : 12);
  grid_.set_halign(columns.single ? Gtk::Align::CENTER : Gtk::Align::FILL);
  // Cards already on the grid are resized here; new cards get the width when they are made.
  for (CloudRadarRoomCard* card : cards_.children()) card->set_size_request(cardWidth(), -1);
}

void CloudRadarView::RoomList::renderCards(const std::vector<CloudRadarRoomCardState>& cards) {
  // Rooms that left the page go before any card takes its place; the grid holds each card in a
  // child of its own.
  std::vector<CloudRadarRoomCard*> added;
  // `show` keys the cards by room id. A new room makes a card that is sized, bound at once and
  // noted in `added`; a kept room's card is rebound; a room that left loses the grid child that
  // wraps its card.
  cards_.show(
      cards, [](const CloudRadarRoomCardState& card) { return card.id; },
      [this, &added](const CloudRadarRoomCardState& card) -> CloudRadarRoomCard& {
        auto* made = Gtk::make_managed<CloudRadarRoomCard>(controller_);
        made->set_size_request(cardWidth(), -1);
        made->render(card);
        added.push_back(made);
        return *made;
      },
      [](CloudRadarRoomCard& card, const CloudRadarRoomCardState& state) { card.render(state); },
      [this](CloudRadarRoomCard& card) { grid_.remove(*card.get_parent()); });
  // The cards are given their new places; whether a kept one moved past another decides whether
  // the grid is sorted again. The new cards stand in the list in the order they were made.
  bool moved = false;
  // The cards are walked in the page's new order, and each kept card still holds its old position.
  // If a kept card's old position is smaller than the kept card before it, the order changed. For
  // example, old positions 0, 2, 1 set `moved` at the third card.
  std::optional<std::size_t> lastKept;
  auto nextAdded = added.begin();
  for (std::size_t index = 0; index < cards_.children().size(); ++index) {
    CloudRadarRoomCard* card = cards_.children()[index];
    if (nextAdded != added.end() && *nextAdded == card) {
      ++nextAdded;
    } else {
      if (lastKept && card->position < *lastKept) moved = true;
      lastKept = card->position;
    }
    // The new position is written only after the old one has been read.
    card->position = index;
  }
  // A new card takes its place by the grid's order; the kept ones are already in theirs unless
  // one moved.
  for (CloudRadarRoomCard* card : added) grid_.insert(*card, -1);
  // Resorting is skipped when no kept card moved, which spares the grid a full reorder on an
  // ordinary rebind.
  if (moved) grid_.invalidate_sort();
}

// Members are built in their declared order, and `controller_` reads `services_` after it has been
// moved in. So `services_` must stay declared before `controller_`, and `controller_` before
// `roomList_`.
CloudRadarView::CloudRadarView(Services services, CloudRadarPageController::Actions actions)
    : services_(std::move(services)),
      controller_(services_.commands, services_.read, std::move(actions)),
      redraw_(services_.scheduler, [this] { render(); }),
      roomList_(Gtk::make_managed<RoomList>(controller_)) {
  set_name(std::string(CloudRadarPageState::kId));
  add_css_class("jix-page");
  add_css_class("jix-cloud-radar");
  set_hexpand(true);
  set_vexpand(true);
  // A scrolled window allocates through this class itself (a box would hand it to its layout
  // manager), so the page learns its width here.
  set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
  set_child(content_);
  // The order of these appends is the order of the sections on the page.
  for (Gtk::Box* slot : {&stripSlot_, &currentSlot_, &backSlot_, &headingSlot_}) content_.append(*slot);
  content_.append(quickStart_);
  for (Gtk::Box* slot : {&gamesSlot_, &summarySlot_, &switchSlot_}) content_.append(*slot);
  content_.append(roomsSlot_);
  roomsSlot_.append(freshSlot_);
  roomsSlot_.append(controlsSlot_);
  roomsSlot_.append(listSlot_);
  listSlot_.append(*roomList_);
  quickStart_.set_halign(Gtk::Align::START);

  // The controls live as long as the page: a rebuilt field would drop the focus at every key.
  for (std::size_t i = 0; i < periods_.size(); ++i) {
    const auto& choice = CloudRadarPageModel::kPeriods[i];
    periods_[i].set_label(gtk::toUstring(choice.label));
    periods_[i].set_size_request(-1, 44);
    periods_[i].set_hexpand(true);
    // Every button after the first joins the first button's group, so only one period is active at
    // a time.
    if (i > 0) periods_[i].set_group(periods_[0]);
    // A radio group toggles both the old and the new button. Only the one turning active reports
    // its period, and only outside `syncing_`, so one click reports once.
    periods_[i].signal_toggled().connect([this, i, value = std::string(choice.value)] {
      if (!syncing_ && periods_[i].get_active()) controller_.selectPeriod(value);
    });
  }
  std::vector<Glib::ustring> sortLabels;
  for (const auto& choice : CloudRadarPageModel::kSorts) sortLabels.push_back(gtk::toUstring(choice.label));
  sort_.set_model(Gtk::StringList::create(sortLabels));
  sort_.set_name(std::string(CloudRadarFiltersState::kSortId));
  sort_.set_size_request(-1, 44);
  sort_.add_css_class("jix-radar-large");
  gtk::setAccessibleLabel(sort_, "排序");
  sort_.property_selected().signal_changed().connect([this] {
    const guint index = sort_.get_selected();
    // An index past the sort choices is ignored, such as the invalid position left by a cleared
    // selection. Any change made while syncing is ignored too.
    if (syncing_ || index >= std::size(CloudRadarPageModel::kSorts)) return;
    controller_.selectSort(std::string(CloudRadarPageModel::kSorts[index].value));
  });
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    Field& field = fields_[i];
    field.title.set_text(gtk::toUstring(kFieldTitles[i]));
    field.title.set_xalign(0);
    field.title.add_css_class("jix-radar-size-13");
    field.title.add_css_class("jix-secondary");
    field.entry.set_name(std::string(kFieldIds[i]));
    field.entry.set_placeholder_text("—");
    field.entry.set_size_request(-1, 44);
    field.entry.add_css_class("jix-radar-field");
    gtk::setAccessibleLabel(field.entry, kFieldTitles[i]);
    field.box.set_hexpand(true);
    field.box.append(field.title);
    field.box.append(field.entry);
    // Each keystroke sends the field's raw text to the controller, unless the change came from
    // `renderControls`.
    field.entry.signal_changed().connect([this, i] {
      if (!syncing_) controller_.editFilter(kFields[i], fields_[i].entry.get_text().raw());
    });
    auto focus = Gtk::EventControllerFocus::create();
    // Entering a field tells the controller which filter holds the focus; `applyFocus` relies on
    // this to leave that focus alone.
    focus->signal_enter().connect([this, i] { controller_.focusFilter(kFields[i]); });
    field.entry.add_controller(focus);
  }

  // Every outside change lets the controller observe its inputs and asks for one redraw. The
  // connections are kept so the destructor can cut them.
  for (platform::Signal<>* change : services_.changes) {
    connections_.push_back(change->connect([this] {
      controller_.observe();
      redraw_.request();
    }));
  }
  controllerConnection_ = controller_.changed.connect([this] {
    // A closed sheet leaves the screen before the page hands its approval on; the window itself
    // is dropped on the redraw, never inside one of its own handlers.
    if (!controller_.presentation().candidateSheet && sheet_) sheet_->hide();
    redraw_.request();
  });
  // Mapping and unmapping pair up, so the tick and the controller's appearance run only while the
  // page is on screen.
  signal_map().connect([this] {
    controller_.appear();
    // The ages and the five-minute limit advance while nothing is published: whether rooms may be
    // chosen can change with time alone, and the hooks see that too.
    tick_ = services_.scheduler.every(kRedrawEveryMs, [this] {
      controller_.observe();
      redraw_.request();
    });
    redraw_.request();
  });
  signal_unmap().connect([this] {
    // The tick is cancelled first, so it never observes a controller that has already been told it
    // disappeared.
    tick_.cancel();
    controller_.disappear();
  });
  // The first render happens at once, before any width is known.
  render();
}

CloudRadarView::~CloudRadarView() {
  // The tick and every signal are cut before the members they call into are destroyed.
  tick_.cancel();
  connections_.clear();
  controllerConnection_.disconnect();
  if (sheet_) sheet_->hide();
  sheet_.reset();
  // The fields, period buttons and sort box are members held by value, but they sit inside managed
  // rows. Taking them out first leaves no row holding them as the view is destroyed.
  for (Field& field : fields_) detach(field.box);
  for (auto& period : periods_) detach(period);
  detach(sort_);
}

// Lets the controller observe its inputs again and asks for a later redraw, as the change signals
// do.
void CloudRadarView::inputsChanged() {
  controller_.observe();
  redraw_.request();
}

// Flushes the pending redraw request and renders at once, so the page matches the controller by
// the time this returns.
void CloudRadarView::renderNow() {
  redraw_.flush();
  render();
}

// A sheet that exists but is hidden counts as no sheet.
Gtk::Window* CloudRadarView::candidateSheet() const { return sheet_ && sheet_->get_visible() ? sheet_.get() : nullptr; }

// Only records the width, and asks for a redraw when it matters: when the compact threshold is
// crossed, or when the lone-column width would differ from the one shown.
void CloudRadarView::size_allocate_vfunc(int width, int height, int baseline) {
  Gtk::ScrolledWindow::size_allocate_vfunc(width, height, baseline);
  width_ = width;
  // The layout follows on a later turn: widgets cannot be rebuilt while GTK allocates them.
  const bool compact = CloudRadarPageModel::compact(width);
  const int columnMinimum = shown_ ? shown_->gridColumnMinimum : 0;
  if (compact != compact_ || (shown_ && singleColumnWidth(width, columnMinimum) != shownSingleColumn_)) {
    redraw_.request();
  }
}

std::optional<int> CloudRadarView::singleColumnWidth(double width, int columnMinimum) const {
  // No width yet means no single column. Otherwise both page margins come off first, so a 400-wide
  // page with a margin of 16 asks the model about 368.
  if (width <= 0) return std::nullopt;
  const double margin = shown_ ? shown_->margin : 0;
  return CloudRadarPageModel::singleColumnWidth(width - 2 * margin, columnMinimum);
}

void CloudRadarView::render() {
  // Until the first allocation, `compact_` keeps its starting value.
  if (width_ > 0) compact_ = CloudRadarPageModel::compact(width_);
  // Each section below is rebuilt, by clearing its slot and making it again, only when its part of
  // the state differs from the one shown before, or on the first render.
  const CloudRadarPageState state = controller_.state(compact_);
  const CloudRadarPageState* shown = shown_ ? &*shown_ : nullptr;
  content_.set_spacing(state.spacing);
  content_.set_margin(state.margin);

  if (!shown || shown->strip != state.strip || shown->compact != state.compact) {
    clear(stripSlot_);
    stripSlot_.append(strip(state.strip));
  }
  if (!shown || shown->currentRoom != state.currentRoom) {
    clear(currentSlot_);
    if (state.currentRoom) currentSlot_.append(currentRoom(*state.currentRoom));
    // An absent section also hides its slot, so the slot leaves no gap between the sections around
    // it.
    currentSlot_.set_visible(state.currentRoom.has_value());
  }
  if (!shown || shown->showsBack != state.showsBack) {
    clear(backSlot_);
    if (state.showsBack) {
      auto& back = actionButton(CloudRadarPageState::kBackTitle, "arrow.uturn.backward",
                                {.prominent = false, .compact = true}, [this] { controller_.backToGameRadar(); });
      back.set_name(std::string(CloudRadarPageState::kBackId));
      back.set_hexpand(true);
      backSlot_.append(back);
    }
    backSlot_.set_visible(state.showsBack);
  }
  if (!shown || shown->heading != state.heading) {
    clear(headingSlot_);
    headingSlot_.append(heading(state.heading));
  }
  // The quick-start guide is handed its step on every render, with no comparison here.
  quickStart_.render({.current = state.quickStartStep});
  if (!shown || shown->games != state.games || shown->compact != state.compact) {
    clear(gamesSlot_);
    gamesSlot_.append(games(state.games, state.compact));
  }
  if (!shown || shown->summary != state.summary) {
    clear(summarySlot_);
    summarySlot_.append(summary(state.summary));
  }
  if (!shown || shown->switchPanel != state.switchPanel) {
    clear(switchSlot_);
    if (state.switchPanel) switchSlot_.append(switchPanel(*state.switchPanel));
    switchSlot_.set_visible(state.switchPanel.has_value());
  }
  roomsSlot_.set_visible(state.rooms.has_value());
  const double margin = state.margin;
  // Worked out with this state's margin, which may differ from the shown state's margin that
  // `singleColumnWidth` uses during allocation.
  const std::optional<int> singleColumn =
      width_ > 0 ? CloudRadarPageModel::singleColumnWidth(width_ - 2 * margin, state.gridColumnMinimum) : std::nullopt;
  if (state.rooms) {
    const auto* shownRooms = shown && shown->rooms ? &*shown->rooms : nullptr;
    // The fresh-sort row is remade only when its button state changes.
    if (!shownRooms || shownRooms->freshSort != state.rooms->freshSort) {
      clear(freshSlot_);
      const auto& fresh = state.rooms->freshSort;
      auto& line = row(10);
      auto& button = actionButton(CloudRadarFreshSortButtonState::kTitle, fresh.symbol,
                                  {.tint = fresh.tint, .prominent = fresh.fresh, .compact = true},
                                  [this] { controller_.chooseFreshSort(); });
      button.set_name(std::string(CloudRadarFreshSortButtonState::kId));
      gtk::setAccessibleLabel(button, CloudRadarFreshSortButtonState::kAccessibilityLabel);
      gtk::setAccessibleValue(button, fresh.accessibilityValue);
      line.append(button);
      auto& caption = label(CloudRadarFreshSortButtonState::kCaption, {"caption", "jix-secondary"});
      caption.set_hexpand(true);
      line.append(caption);
      freshSlot_.append(line);
    }
    // The controls are handed the state every time; `renderControls` decides for itself whether to
    // rebuild.
    renderControls(*state.rooms, state.compact);
    // The room list is bound again only when its rooms, pager, emptiness or pending state change,
    // or when the column widths do. The shown state always exists when `shownRooms` does.
    if (!shownRooms || shownRooms->pending != state.rooms->pending ||
        shownRooms->showsEmpty != state.rooms->showsEmpty || shownRooms->cards != state.rooms->cards ||
        shownRooms->pager != state.rooms->pager || shown->gridColumnMinimum != state.gridColumnMinimum ||
        singleColumn != shownSingleColumn_) {
      roomList_->render(*state.rooms, state.gridColumnMinimum, singleColumn);
    }
  }
  // Both values are stored before the sheet and the focus are handled. Those two steps go by the
  // controller's presentation, not by the page state.
  shown_ = state;
  shownSingleColumn_ = singleColumn;
  renderSheet();
  applyFocus();
}

// Rebuilds the controls slot around the persistent controls. They are first taken out of the rows
// they sat in and the slot is cleared; then fresh rows are made and the same fields, period
// buttons and sort box are put into them.
void CloudRadarView::arrangeControls(const CloudRadarFiltersState& filters, bool compact, PanelMotion motion) {
  for (Field& field : fields_) detach(field.box);
  for (auto& period : periods_) detach(period);
  detach(sort_);
  clear(controlsSlot_);

  auto& periodRow = row(0);
  periodRow.add_css_class("linked");
  for (auto& period : periods_) periodRow.append(period);
  gtk::setAccessibleLabel(periodRow, "資料期間");
  // Compact layout: the periods get their own row, then the filter toggle shares a row with the
  // sort, then the fields sit in a panel only while it is expanded or closing. Wide layout: the
  // periods and sort share one row, and all three fields sit in an even row beneath.
  if (compact) {
    controlsSlot_.append(periodRow);
    auto& line = row(10);
    auto& toggle = actionButton(filters.toggleTitle, "slider.horizontal.3", {.prominent = false, .compact = true},
                                [this] { controller_.toggleFilters(); });
    toggle.set_name(std::string(CloudRadarFiltersState::kToggleId));
    line.append(toggle);
    line.append(spacer());
    line.append(sort_);
    controlsSlot_.append(line);
    // A closing panel keeps what it showed while it slides out.
    const bool closing = motion == PanelMotion::closing && shownControls_;
    if (filters.expanded || closing) {
      Gtk::Box* inside = nullptr;
      auto& card = panel(JixColourKey::accent, false, 14, 12, inside);
      if (closing ? shownControls_->showsClear : filters.showsClear) {
        auto& clearRow = row(0);
        clearRow.append(spacer());
        auto* clearButton = Gtk::make_managed<Gtk::Button>("清除條件");
        clearButton->set_name(std::string(CloudRadarFiltersState::kClearId));
        clearButton->set_size_request(-1, 44);
        clearButton->signal_clicked().connect([this] { controller_.clearFilters(); });
        clearRow.append(*clearButton);
        inside->append(clearRow);
      }
      auto& rates = row(12);
      // The two rate fields share one row, and the volume field takes its own line.
      rates.append(fields_[0].box);
      rates.append(fields_[1].box);
      inside->append(rates);
      inside->append(fields_[2].box);
      // A panel the user has just opened slides in and one just closed slides out; one already
      // open when the layout is rebuilt is simply there. The revealer keeps still when
      // animations are off.
      auto* reveal = Gtk::make_managed<Gtk::Revealer>();
      reveal->set_transition_type(Gtk::RevealerTransitionType::SLIDE_DOWN);
      reveal->set_child(card);
      if (motion == PanelMotion::none) {
        reveal->set_reveal_child(true);
      } else {
        reveal->set_reveal_child(closing);
        // The revealer starts in the opposite state and flips once it is mapped, so the change
        // animates. An opening panel starts hidden and then reveals; a closing panel starts
        // revealed and then hides.
        reveal->signal_map().connect([reveal, closing] { reveal->set_reveal_child(!closing); });
      }
      controlsSlot_.append(*reveal);
    }
  } else {
    auto& line = row(8);
    periodRow.set_size_request(180, -1);
    periodRow.set_hexpand(false);
    line.append(periodRow);
    line.append(spacer());
    line.append(sort_);
    controlsSlot_.append(line);
    auto& fieldsRow = row(12);
    fieldsRow.set_homogeneous(true);
    for (Field& field : fields_) fieldsRow.append(field.box);
    controlsSlot_.append(fieldsRow);
  }
}

void CloudRadarView::renderControls(const CloudRadarRoomsState& rooms, bool compact) {
  const auto& filters = rooms.filters;
  // The layout counts as the same when the compact mode, the expansion, the clear button and the
  // toggle title all match what was shown. Any difference rebuilds the controls.
  const bool sameLayout =
      shownControls_ && shownControlsCompact_ == compact && shownControls_->expanded == filters.expanded &&
      shownControls_->showsClear == filters.showsClear && shownControls_->toggleTitle == filters.toggleTitle;
  PanelMotion motion = PanelMotion::none;
  // There is motion only when the expansion changes within one mode. Switching between compact and
  // wide rebuilds with no slide.
  if (shownControls_ && shownControlsCompact_ == compact && shownControls_->expanded != filters.expanded) {
    motion = filters.expanded ? PanelMotion::opening : PanelMotion::closing;
  }
  if (!sameLayout) arrangeControls(filters, compact, motion);
  shownControls_ = filters;
  shownControlsCompact_ = compact;

  // While `syncing_` is set, the handlers connected in the constructor send nothing to the
  // controller, so writing the controls here does not come back as user edits.
  syncing_ = true;
  for (std::size_t i = 0; i < periods_.size(); ++i) {
    periods_[i].set_active(CloudRadarPageModel::kPeriods[i].value == filters.period);
  }
  // When no sort matches, the invalid position is kept, which clears the selection. An index equal
  // to the one already selected is not set again.
  guint selected = GTK_INVALID_LIST_POSITION;
  for (guint i = 0; i < std::size(CloudRadarPageModel::kSorts); ++i) {
    if (CloudRadarPageModel::kSorts[i].value == filters.sort) selected = i;
  }
  if (sort_.get_selected() != selected) sort_.set_selected(selected);
  // Index-aligned with `fields_`: minimum, maximum, then volume.
  const std::string* texts[] = {&filters.minimum, &filters.maximum, &filters.volume};
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // Only a text changed from outside is written back, so the cursor stays where the user types.
    if (fields_[i].entry.get_text().raw() != *texts[i]) fields_[i].entry.set_text(gtk::toUstring(*texts[i]));
  }
  syncing_ = false;
}

void CloudRadarView::applyFocus() {
  // While the controller names a focused filter, the focus is left where it is. Otherwise any
  // focus inside a filter field is taken away, so the view's focus follows the controller.
  if (controller_.presentation().focusedFilter) return;
  Gtk::Root* root = get_root();
  if (root == nullptr) return;
  // An entry hands the focus to the text inside it, so the focus is looked for below each field.
  Gtk::Widget* focus = root->get_focus();
  if (focus == nullptr) return;
  for (Field& field : fields_) {
    if (focus == &field.entry || focus->is_ancestor(field.entry)) {
      root->unset_focus();
      return;
    }
  }
}

// Builds a blue card with a status dot, the game's logo when there is one, the title and an
// optional second line, plus a button that opens the game.
Gtk::Widget& CloudRadarView::strip(const CloudRadarStripState& state) {
  Gtk::Box* inside = nullptr;
  auto& card = panel(JixColourKey::blue, false, state.margin, 10, inside);
  card.set_name(std::string(CloudRadarStripState::kId));

  // The strip takes the first of its two arrangements that fits: the button beside the texts, or
  // under them at full width.
  const auto makeInfo = [&state]() -> Gtk::Box& {
    auto& info = row(8);
    auto* dot = Gtk::make_managed<Gtk::DrawingArea>();
    dot->set_content_width(8);
    dot->set_content_height(8);
    dot->set_valign(Gtk::Align::CENTER);
    gtk::hideFromAccessibility(*dot);
    // The dot fills a circle centred in its area, with half the smaller side as its radius. For
    // example, an 8 by 8 area gives radius 4 at (4, 4).
    dot->set_draw_func([tone = state.dot](const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) {
      paintTone(cairo, tone);
      cairo->arc(width / 2.0, height / 2.0, std::min(width, height) / 2.0, 0, 2 * M_PI);
      cairo->fill();
    });
    info.append(*dot);
    if (state.logoGame) {
      auto* logo = Gtk::make_managed<JixGameLogoWidget>();
      logo->setHeight(JixGameLogo::kBarHeight);
      logo->set_size_request(JixGameLogo::kBarWidth, JixGameLogo::kBarHeight);
      logo->render({.game = state.logoGame});
      logo->set_hexpand(false);
      logo->set_halign(Gtk::Align::START);
      logo->set_valign(Gtk::Align::CENTER);
      info.append(*logo);
    }
    auto& texts = column(2);
    texts.set_hexpand(true);
    texts.set_valign(Gtk::Align::CENTER);
    auto& title = label(state.title, {"jix-radar-size-14", "bold"}, false);
    title.set_ellipsize(Pango::EllipsizeMode::END);
    texts.append(title);
    if (state.second) {
      // The machine line shrinks to three quarters before it ends in an ellipsis; the hint of
      // an unopened game keeps its size.
      if (state.second->id.empty()) {
        auto& second = label(state.second->text, {"jix-radar-size-12", toneClass(state.second->tone)}, false);
        second.set_ellipsize(Pango::EllipsizeMode::END);
        texts.append(second);
      } else {
        // The id is passed as the fitted label's name, which also serves as its accessibility id.
        texts.append(fittedLabel(state.second->text, 0.75, {"jix-radar-size-12", toneClass(state.second->tone)},
                                 state.second->id));
      }
    }
    info.append(texts);
    // The row is spoken as the title, followed by the second line when there is one.
    gtk::setAccessibleLabel(info, state.second ? state.title + " " + state.second->text : state.title);
    return info;
  };
  const auto makeButton = [this, &state]() -> JixActionButton& {
    auto& button = actionButton(state.buttonTitle, "arrow.up.right", {.prominent = true, .compact = true},
                                [this] { controller_.openGame(); });
    gtk::setAccessibleLabel(button, state.buttonAccessibilityLabel);
    return button;
  };
  inside->append(besideOrUnder(makeInfo(), makeButton(), {.besideSpacing = 10, .underSpacing = 10, .gap = 4}));
  return card;
}

// Builds the followed room's card: a header with a refresh button, then the month and today rates
// with their recency or a loading line, then any notice.
Gtk::Widget& CloudRadarView::currentRoom(const CloudRadarCurrentRoomState& state) {
  Gtk::Box* inside = nullptr;
  auto& card = panel(JixColourKey::accent, false, state.compact ? 12 : 16, 10, inside);
  card.set_name(std::string(CloudRadarCurrentRoomState::kId));
  auto& header = row(8);
  auto& title = iconLabel("location.fill", state.header,
                          {state.compact ? "jix-radar-size-16" : "jix-radar-size-18", "bold", "jix-tint-accent"});
  title.set_hexpand(true);
  header.append(title);
  // The refresh button shows only a symbol, so it gets a spoken label and a 44 by 44 size.
  auto* refresh = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{.prominent = false, .compact = true});
  refresh->set_child(symbol("arrow.clockwise"));
  refresh->set_size_request(44, 44);
  refresh->set_name(std::string(CloudRadarCurrentRoomState::kRefreshId));
  refresh->set_sensitive(state.refreshEnabled);
  gtk::setAccessibleLabel(*refresh, CloudRadarCurrentRoomState::kRefreshLabel);
  refresh->signal_clicked().connect([this] { controller_.refreshFollowedRoom(); });
  header.append(*refresh);
  inside->append(header);
  if (state.figures) {
    auto& metrics = row(12);
    // The pairs hold references to the state's strings, which outlive the loop. Both metric
    // columns expand, so they share the row's spare width.
    for (const auto& [metricTitle, value] :
         {std::pair<std::string_view, const std::string&>{"近 30 天返還率", state.figures->month},
          {"今日返還率", state.figures->today}}) {
      auto& metric = column(4);
      metric.set_hexpand(true);
      metric.append(label(metricTitle, {"caption", "jix-secondary"}));
      metric.append(fittedLabel(value, 0.65, {"jix-radar-metric"}));
      metrics.append(metric);
    }
    inside->append(metrics);
    inside->append(recencyBadge(state.figures->recency));
    if (state.figures->stale)
      inside->append(label("雲端資料已過期，請等更新。", {"caption", "bold", "jix-tint-orange"}));
    if (state.figures->captured) inside->append(label(*state.figures->captured, {"caption", "jix-secondary"}));
  } else if (state.loading) {
    inside->append(iconLabel("arrow.triangle.2.circlepath", "正在查詢目前機台…", {"subheadline", "jix-secondary"}));
  }
  if (state.notice) inside->append(label(*state.notice, {"caption", "bold", "jix-tint-orange"}));
  return card;
}

Gtk::Widget& CloudRadarView::heading(const CloudRadarHeadingState& state) {
  auto& line = row(12);
  line.set_name(std::string(CloudRadarHeadingState::kId));
  auto& texts = column(5);
  texts.set_hexpand(true);
  texts.append(label(CloudRadarHeadingState::kKicker, {"jix-radar-kicker"}, false));
  // The title's size class is built from the number. For example, a size of 28 gives
  // `jix-radar-size-28`.
  texts.append(
      fittedLabel(state.title, 0.75, {"jix-radar-title", "jix-radar-size-" + std::to_string(state.titleSize)}));
  texts.append(label(state.subtitle, {"subheadline", "jix-secondary"}));
  line.append(texts);
  auto* emblem = Gtk::make_managed<JixEmblemWidget>();
  emblem->render({.icon = "scope", .tint = JixColourKey::accent, .size = static_cast<double>(state.emblemSize)});
  emblem->set_valign(Gtk::Align::CENTER);
  line.append(*emblem);
  return line;
}

Gtk::Widget& CloudRadarView::games(const std::vector<CloudRadarGameChoiceState>& games, bool compact) {
  auto& line = row(8);
  line.set_margin_top(2);
  line.set_margin_bottom(2);
  line.set_halign(Gtk::Align::START);
  // The cards keep their size and scroll sideways on a page too narrow for them, without a bar.
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_name("cloud-game");
  // EXTERNAL lets the row scroll sideways without showing a scrollbar. The natural size is passed
  // up, so the scroller is only as wide as its cards when they fit.
  scroller->set_policy(Gtk::PolicyType::EXTERNAL, Gtk::PolicyType::NEVER);
  scroller->set_propagate_natural_width(true);
  scroller->set_propagate_natural_height(true);
  scroller->set_has_frame(false);
  scroller->set_hexpand(true);
  scroller->set_child(line);
  for (const auto& game : games) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->add_css_class("flat");
    button->set_hexpand(false);
    auto* card = Gtk::make_managed<JixGameSelectCardWidget>();
    card->render({.game = game.game, .selected = game.selected, .compact = compact, .detected = game.detected});
    button->set_child(*card);
    button->set_name(game.id);
    gtk::setAccessibleLabel(*button, game.accessibilityLabel);
    gtk::setAccessibleValue(*button, game.accessibilityValue);
    // Each button reports its game id, copied into the handler, when pressed.
    button->signal_clicked().connect([this, id = game.game] { controller_.selectGame(id); });
    line.append(*button);
  }
  return *scroller;
}

// Builds the summary card: the status banner with its read button and notice, then the read
// progress, then the match count, recency and source when a page exists.
Gtk::Widget& CloudRadarView::summary(const CloudRadarSummaryState& state) {
  Gtk::Box* inside = nullptr;
  auto& card = panel(JixColourKey::blue, false, state.compact ? 12 : 16, state.compact ? 9 : 12, inside);
  card.set_name(std::string(CloudRadarSummaryState::kId));

  const auto& banner = state.banner;
  auto& bannerBox = column(8);
  bannerBox.set_name(std::string(CloudRadarStatusBannerState::kId));
  auto& statusRow = row(8);
  auto* pulse = Gtk::make_managed<JixDataPulseWidget>(services_.scheduler);
  pulse->render(banner.pulse());
  pulse->set_valign(Gtk::Align::CENTER);
  statusRow.append(*pulse);
  auto& status = label(banner.statusText, {"bold", banner.compact ? "jix-radar-size-15" : "jix-radar-size-16",
                                           toneClass(banner.statusTone)});
  // At most two lines: a longer status ends in an ellipsis.
  status.set_lines(2);
  status.set_ellipsize(Pango::EllipsizeMode::END);
  status.set_hexpand(true);
  statusRow.append(status);
  bannerBox.append(statusRow);
  auto& refresh = actionButton(banner.buttonTitle, banner.buttonSymbol,
                               {.tint = JixColourKey::accent, .prominent = true, .compact = true},
                               [this] { controller_.readAllRooms(); });
  refresh.set_name(std::string(CloudRadarStatusBannerState::kButtonId));
  refresh.set_size_request(-1, 48);
  refresh.set_hexpand(true);
  refresh.set_sensitive(banner.buttonEnabled);
  gtk::setAccessibleLabel(refresh, banner.buttonAccessibilityLabel);
  bannerBox.append(refresh);
  if (banner.notice) {
    bannerBox.append(
        iconLabel("exclamationmark.triangle.fill", *banner.notice, {"jix-radar-size-14", "bold", "jix-tint-orange"}));
    bannerBox.append(label(banner.noticeFollowUp, {"jix-radar-size-14", "jix-radar-soft"}));
  } else if (banner.showsExpired) {
    auto& expired = label("目前顯示上次資料，更新後才能換機。", {"jix-radar-size-14", "jix-radar-soft"});
    expired.set_name(std::string(CloudRadarStatusBannerState::kExpiredId));
    bannerBox.append(expired);
  }
  inside->append(bannerBox);

  const auto& progress = state.progress;
  const std::string small = progress.compact ? "jix-radar-size-12" : "jix-radar-size-13";
  const std::string body = progress.compact ? "jix-radar-size-13" : "jix-radar-size-14";
  // The branches follow the progress state's parts; a state with none of them adds nothing here.
  if (progress.sharedSource) {
    auto& note = label(CloudRadarReadProgressState::kSharedSourceText, {body, "jix-secondary"});
    note.set_name(std::string(CloudRadarReadProgressState::kSharedSourceId));
    inside->append(note);
  } else if (progress.scan) {
    const auto& scan = *progress.scan;
    auto& box = column(8);
    box.set_name(std::string(CloudRadarReadProgressState::kScanId));
    auto& top = row(8);
    auto& title = iconLabel("arrow.triangle.2.circlepath", scan.title, {body, "bold", toneClass(scan.titleTone)});
    title.set_hexpand(true);
    // The title and the percentage share their baseline; the symbol keeps to the title's middle.
    title.set_valign(Gtk::Align::BASELINE);
    title.get_last_child()->set_valign(Gtk::Align::BASELINE);
    top.append(title);
    auto& percent = label(scan.percentText, {"jix-radar-percent", progress.compact ? "compact" : "wide"}, false);
    percent.set_valign(Gtk::Align::BASELINE);
    top.append(percent);
    box.append(top);
    // A gradient bar 7 high, whose fill turns orange while the scan is delayed.
    auto& track = bar(scan.fraction, scan.delayed, 7, true);
    gtk::setAccessibleLabel(track, scan.barLabel);
    gtk::setAccessibleValue(track, scan.percentText);
    box.append(track);
    box.append(label(scan.counts, {small, "jix-secondary"}));
    box.append(label(scan.note, {small, toneClass(scan.noteTone)}));
    inside->append(box);
  } else if (progress.indeterminate) {
    auto& box = column(8);
    box.set_name(std::string(CloudRadarReadProgressState::kIndeterminateId));
    box.append(label(CloudRadarReadProgressState::kIndeterminateText, {body}));
    box.append(indeterminateBar());
    inside->append(box);
  } else if (progress.complete) {
    auto& box = column(6);
    box.set_name(std::string(CloudRadarReadProgressState::kCompleteId));
    auto& top = row(8);
    auto& title = label(progress.complete->title, {body, "bold"});
    title.set_hexpand(true);
    top.append(title);
    top.append(label(progress.complete->percentText,
                     {"jix-radar-percent", "jix-radar-percent-done", progress.compact ? "compact" : "wide"}, false));
    box.append(top);
    // A complete read shows a full, flat bar 8 high.
    box.append(bar(1, false, 8, false));
    box.append(label(progress.complete->collected, {small, "jix-secondary"}));
    box.append(label(progress.complete->note, {small, "jix-secondary"}));
    inside->append(box);
  }

  if (state.hasPage) {
    if (state.matched) {
      auto& match = row(8);
      match.set_name(std::string(CloudRadarSummaryState::kMatchId));
      auto& count = label(*state.matched, {"jix-radar-match", state.compact ? "compact" : "wide"}, false);
      // The count of matching rooms counts from the one shown before, in whole rooms.
      countUp(count, shownMatched_, static_cast<double>(state.matchedCount),
              [&count](double value) { count.set_text(std::to_string(std::llround(value))); });
      // The first time, `shownMatched_` is empty, so the figure appears without counting. Later it
      // counts from the last figure shown, say 12 up to 15, each frame rounded to whole rooms; the
      // count's callback id is not kept.
      shownMatched_ = static_cast<double>(state.matchedCount);
      count.set_valign(Gtk::Align::BASELINE);
      match.append(count);
      auto& rest = label(state.matchRest, {state.compact ? "jix-radar-size-13" : "jix-radar-size-15",
                                           "jix-radar-medium", "jix-secondary"});
      rest.set_valign(Gtk::Align::BASELINE);
      match.append(rest);
      // The row is spoken as the count followed directly by the rest of the sentence, with no
      // space added.
      gtk::setAccessibleLabel(match, *state.matched + state.matchRest);
      inside->append(match);
    }
    if (state.overview) inside->append(recencyBadge(*state.overview));
    if (state.collectedRange) inside->append(iconLabel("clock", *state.collectedRange, {"caption", "jix-secondary"}));
    inside->append(label(CloudRadarSummaryState::kSource, {"caption", "jix-secondary"}));
  }
  return card;
}

// Builds the gold highlighted card for a switch under way: a spinner while busy, otherwise a
// symbol in its tone, then the headline, the detail and an optional button back to the game.
Gtk::Widget& CloudRadarView::switchPanel(const CloudRadarSwitchPanelState& state) {
  Gtk::Box* inside = nullptr;
  auto& card = panel(JixColourKey::gold, true, 14, 12, inside);
  card.set_name(std::string(CloudRadarSwitchPanelState::kId));
  auto& line = row(10);
  if (state.busy) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    line.append(*spinner);
  } else {
    line.append(symbol(state.symbol, {toneClass(state.symbolTone)}));
  }
  auto& texts = column(4);
  texts.set_hexpand(true);
  texts.append(label(state.headline, {"jix-radar-size-18", "bold"}));
  texts.append(label(state.detail, {"caption", "jix-secondary"}));
  line.append(texts);
  inside->append(line);
  if (state.showsCheckGame) {
    auto& check = actionButton("回遊戲查看", "arrow.up.right", {.prominent = false, .compact = true},
                               [this] { controller_.openGame(); });
    check.set_name(std::string(CloudRadarSwitchPanelState::kCheckGameId));
    check.set_hexpand(true);
    inside->append(check);
  }
  return card;
}

void CloudRadarView::renderSheet() {
  if (!controller_.presentation().candidateSheet) {
    // Dropped on a redraw, never inside one of its own button handlers.
    if (sheet_) {
      sheet_->hide();
      sheet_.reset();
    }
    return;
  }
  // The sheet is made on first need, and its buttons only call the controller. It is made
  // transient for the window holding the page, when the page's root is a window.
  if (!sheet_) {
    sheet_ = std::make_unique<CloudRadarCandidateSheet>(CloudRadarCandidateSheet::Actions{
        .recheck = [this] { controller_.recheck(); },
        .cancel = [this] { controller_.cancelCandidate(); },
        .confirm = [this] { controller_.confirm(); },
        .goToGame = [this] { controller_.goToGame(); },
        .dismiss = [this] { controller_.dismissSheet(); },
    });
    if (auto* parent = dynamic_cast<Gtk::Window*>(get_root())) sheet_->set_transient_for(*parent);
  }
  // The sheet is bound to the current candidate on every render but presented only while hidden,
  // so it is not raised again on each redraw.
  sheet_->render(controller_.candidate());
  if (!sheet_->get_visible()) sheet_->present();
}

}  // namespace jix::radar
