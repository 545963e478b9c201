/*
 * Builds the RSG game radar page. RsgGameRadarContent stacks the heading, the room notice, the
 * symbol-alert button, the 30-day summary card and the navigation buttons. RsgGameRadarView wraps
 * that content in a vertically scrolling window whose child is a CentredColumn, which caps the
 * content at the model's column width. Each allocation with a new width asks the coalesced
 * relayout for a deferred layout(), and layout() switches the content between its compact and
 * regular forms through setCompact.
 */
#include "companion/rsg_game_radar_view.hpp"

#include <algorithm>

#include <gtkmm/image.h>

#include "companion/rsg_game_radar_model.hpp"
#include "gtk/widget_support.hpp"

namespace jix::slots {
namespace {

// A column at most `maxWidth` wide, centred in the width it is given; its child fills it.
class CentredColumn : public Gtk::Widget {
 public:
  // The column only holds a reference to the child and becomes its parent, so the child must
  // outlive the column. The destructor unparents it again.
  CentredColumn(Gtk::Widget& child, int maxWidth) : child_(child), maxWidth_(maxWidth) {
    child_.set_parent(*this);
    set_hexpand(true);
  }
  ~CentredColumn() override { child_.unparent(); }
  CentredColumn(const CentredColumn&) = delete;
  CentredColumn& operator=(const CentredColumn&) = delete;

 protected:
  // The content's wrapping labels get taller as the width shrinks, so the height is asked for a
  // known width.
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

  void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                     int& naturalBaseline) const override {
    // Height queries measure the child at the width it will actually get. For example, forSize
    // 1000 with a 760 cap measures at 760. A forSize of -1 (no width known) passes through
    // unchanged.
    const int childSize =
        orientation == Gtk::Orientation::VERTICAL && forSize >= 0 ? std::min(forSize, maxWidth_) : forSize;
    child_.measure(orientation, childSize, minimum, natural, minimumBaseline, naturalBaseline);
    // The natural width is raised to at least the minimum and then capped at maxWidth_, so a wide
    // window never asks for more than one column.
    if (orientation == Gtk::Orientation::HORIZONTAL) natural = std::min(std::max(natural, minimum), maxWidth_);
    // The column offers no baseline to its parent.
    minimumBaseline = naturalBaseline = -1;
  }

  void size_allocate_vfunc(int width, int height, int) override {
    const int columnWidth = std::min(width, maxWidth_);
    // The child is centred horizontally. A width of 1000 with a 760 cap places it at x=120 with
    // width 760. Any width under the cap gives x=0 and the full width.
    child_.size_allocate(Gtk::Allocation((width - columnWidth) / 2, 0, columnWidth, height), -1);
  }

 private:
  Gtk::Widget& child_;
  int maxWidth_;
};

// Replaces the button's child with a centred icon-and-title row, and makes the button stretch
// horizontally with at least minHeight height.
void labelButton(JixActionButton& button, const char* name, const char* title, const char* symbol, int minHeight) {
  button.set_name(name);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*icon, symbol);
  content->append(*icon);
  content->append(*Gtk::make_managed<Gtk::Label>(title));
  content->set_halign(Gtk::Align::CENTER);
  button.set_child(*content);
  button.set_hexpand(true);
  button.set_size_request(-1, minHeight);
}

}  // namespace

// The summary card is built with the inputs' game, which is always set here because
// RsgGameRadarInputs::game is a plain string.
RsgGameRadarContent::RsgGameRadarContent(const RsgGameRadarInputs& inputs, RsgRoundStore& rounds,
                                         platform::Scheduler& scheduler)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 20), summary_(rounds, scheduler, inputs.game) {
  add_css_class("jix-rsg-radar-content");

  heading_.set_name(kGameId);
  logoFrame_.append(logo_);
  logo_.set_hexpand(true);
  logo_.render({.game = inputs.game});
  logoFrame_.set_valign(Gtk::Align::CENTER);
  // The logo keeps its frame; the names take the rest of the row.
  logoFrame_.set_hexpand(false);
  heading_.append(logoFrame_);
  auto* names = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
  auto* eyebrow = Gtk::make_managed<Gtk::Label>("目前遊戲");
  eyebrow->add_css_class("caption");
  eyebrow->add_css_class("jix-rsg-radar-eyebrow");
  eyebrow->set_xalign(0);
  names->append(*eyebrow);
  title_.set_text(gtk::toUstring(inputs.title));
  title_.add_css_class("jix-rsg-radar-title");
  title_.set_xalign(0);
  title_.set_wrap(true);
  names->append(title_);
  names->set_valign(Gtk::Align::CENTER);
  names->set_hexpand(true);
  heading_.append(*names);
  // The row is read as one element: the eyebrow and the title together.
  gtk::setAccessibleLabel(heading_, "目前遊戲 " + inputs.title);
  // The eyebrow and title would otherwise be read a second time after the row's own label.
  gtk::hideFromAccessibility(*names);
  append(heading_);

  append(notice_);

  labelButton(symbols_, kSymbolsId, "設定圖案提醒", "bell.badge.fill", 48);
  // The button is always built and wired; canSetSymbols only decides whether it shows.
  symbols_.set_visible(inputs.canSetSymbols);
  symbols_.signal_clicked().connect(inputs.openPlans);
  append(symbols_);

  append(summary_);

  labelButton(history_, kHistoryId, "查看戰報", "chart.xyaxis.line", 44);
  history_.signal_clicked().connect(inputs.openHistory);
  labelButton(returnGame_, kReturnGameId, "回到遊戲", "gamecontroller.fill", 44);
  returnGame_.signal_clicked().connect(inputs.openGame);
  // pair_ chooses between side-by-side and stacked buttons by itself during allocation, so
  // setCompact never touches it.
  pair_.set_name(kButtonRowId);
  pair_.append(history_);
  pair_.append(returnGame_);
  append(pair_);

  labelButton(seth_, kSethId, "查看賽特選房", "scope", 44);
  seth_.signal_clicked().connect(inputs.openSethRadar);
  append(seth_);

  compact_ = true;  // so that the call below applies the regular form
  setCompact(false);
}

void RsgGameRadarContent::setCompact(bool compact) {
  // Repeated calls with the same form change nothing. This is why the constructor has to set
  // compact_ to the opposite value before its first call.
  if (compact == compact_) return;
  compact_ = compact;
  set_spacing(compact ? 14 : 20);
  // Padding is 16 when compact and 22 when regular, applied as the margin on all four edges.
  const int padding = static_cast<int>(RsgGameRadarModel::padding(compact));
  set_margin(padding);
  logoFrame_.set_size_request(compact ? 60 : 80, compact ? 44 : 56);
  // The logo height follows the frame's requested height: 44 inside 60×44 when compact, 56 inside
  // 80×56 when regular.
  logo_.setHeight(compact ? 44 : 56);
  if (compact) {
    title_.add_css_class("compact");
  } else {
    title_.remove_css_class("compact");
  }
}

// content_ is built first, and column_ then takes a reference to it. relayout_ captures this, so a
// deferred layout() runs against the fully built view.
RsgGameRadarView::RsgGameRadarView(const RsgGameRadarInputs& inputs, RsgRoundStore& rounds,
                                   platform::Scheduler& scheduler)
    : content_(inputs, rounds, scheduler),
      column_(std::make_unique<CentredColumn>(content_, static_cast<int>(RsgGameRadarModel::kColumnMaxWidth))),
      relayout_(scheduler, [this] { layout(); }) {
  set_name(kId);
  add_css_class("jix-page");
  add_css_class("jix-rsg-game-radar");
  // There is no horizontal scrolling. The window's width reaches CentredColumn, which does the
  // centring, while the height scrolls when needed.
  set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
  set_hexpand(true);
  set_vexpand(true);
  // START keeps the column at the top when the content is shorter than the viewport.
  column_->set_valign(Gtk::Align::START);
  set_child(*column_);
}

// The column is detached from the scroller before the members go. column_ is destroyed before
// content_ and unparents it in its own destructor.
RsgGameRadarView::~RsgGameRadarView() { unset_child(); }

void RsgGameRadarView::size_allocate_vfunc(int width, int height, int baseline) {
  Gtk::ScrolledWindow::size_allocate_vfunc(width, height, baseline);
  // The compact form depends on the width alone; it is changed on the next turn, since changing
  // it inside an allocation would ask GTK for another one in the middle of this one. The bottom
  // buttons find their arrangement themselves, in the allocation.
  if (width > 0 && width != width_) {
    // width_ starts at -1, so the first positive allocation always requests a layout. Zero widths
    // are ignored.
    width_ = width;
    relayout_.request();
  }
}

void RsgGameRadarView::layoutNow() {
  // Requesting first gives flush a pending layout to run, even when no allocation has asked for
  // one.
  relayout_.request();
  relayout_.flush();
}

void RsgGameRadarView::layout() {
  // layout() reads the widget's current width rather than width_, so it uses the latest
  // allocation. Before any allocation, the width is not positive and the form stays unchanged.
  const int width = get_width();
  if (width <= 0) return;
  content_.setCompact(RsgGameRadarModel::compact(width));
}

}  // namespace jix::slots
