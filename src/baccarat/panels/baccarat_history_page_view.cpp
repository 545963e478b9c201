/*
 * Shows the recorded rounds as a recycled list, with a guide summary, a record count, a storage
 * notice with a retry button, a review notice and a count line above it, and a "more" button and
 * an empty text below it. The constructor builds every fixed widget once and connects clicks to
 * the Actions callbacks, so render only sets texts and visibilities. The list model holds nothing
 * but record ids. Each row reads its content from shownRecords_ and expandedID_, so render must
 * update both before it replaces the model. Activating a row asks the actions to toggle that
 * round's expansion.
 */
#include "baccarat/panels/baccarat_history_page_view.hpp"

#include <gtkmm/image.h>
#include <gtkmm/noselection.h>
#include <gtkmm/signallistitemfactory.h>

#include "baccarat/panels/baccarat_panel_parts_widget.hpp"
#include "gtk/widget_support.hpp"

namespace jix::baccarat {

namespace {

// The widgets of one row, made once per recycled row and filled on every bind.
struct RowWidgets {
  Gtk::Box* row = nullptr;
  Gtk::Label* heading = nullptr;
  Gtk::Label* winner = nullptr;
  Gtk::Label* points = nullptr;
  Gtk::Label* detail = nullptr;
};

}  // namespace

BaccaratHistoryPage::BaccaratHistoryPage(Actions actions)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 10),
      actions_(std::move(actions)),
      retry_(JixActionButtonStyle{.tint = JixColourKey::gold, .prominent = false, .compact = true}),
      rows_(Gtk::StringList::create({})),
      more_(JixActionButtonStyle{.prominent = false, .compact = true}) {
  set_name("baccarat-history");
  add_css_class("jix-baccarat-page");

  append(guide_);

  heading_.append(widgets::iconLabel("rectangle.stack", BaccaratHistoryPageState::kHeading, {"headline"}));
  heading_.append(widgets::spacer());
  count_.add_css_class("subheadline");
  count_.add_css_class("jix-secondary");
  heading_.append(count_);
  append(heading_);

  notice_.set_name(BaccaratHistoryPageState::kNoticeId);
  noticeText_.set_xalign(0);
  noticeText_.set_wrap(true);
  noticeText_.set_hexpand(true);
  noticeText_.add_css_class("caption");
  notice_.append(noticeText_);
  retry_.set_label("重試");
  retry_.set_name(BaccaratHistoryPageState::kRetryId);
  retry_.signal_clicked().connect([this] { actions_.retry(); });
  notice_.append(retry_);
  append(notice_);
  review_.set_xalign(0);
  review_.add_css_class("caption");
  review_.add_css_class(JixTheme::tintClass(JixColourKey::gold));
  append(review_);

  countLine_.set_name(BaccaratHistoryPageState::kCountId);
  countLine_.set_xalign(0);
  countLine_.add_css_class("caption");
  countLine_.add_css_class("jix-secondary");
  append(countLine_);

  // Setup runs once for each recycled list item. bindRow finds the labels again by walking
  // siblings, so this tree must stay as it is: the titles box (heading label, then observed
  // label), then points, then winner inside the line, and the detail label below the line.
  auto factory = Gtk::SignalListItemFactory::create();
  factory->signal_setup().connect([](const Glib::RefPtr<Gtk::ListItem>& item) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    row->add_css_class("jix-baccarat-history-row");
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3);
    titles->set_hexpand(true);
    titles->append(widgets::label("", {"mono"}, false));
    titles->append(widgets::label("", {"caption", "jix-secondary"}, false));
    auto& winner = widgets::label("", {"headline"}, false);
    auto& points = widgets::label("", {"caption", "jix-secondary", "mono"}, false);
    line->append(*titles);
    line->append(points);
    line->append(winner);
    row->append(*line);
    auto& detail = widgets::label("", {"caption", "jix-secondary", "mono"});
    row->append(detail);
    item->set_child(*row);
  });
  factory->signal_bind().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) { bindRow(item); });
  list_.set_factory(factory);
  // NoSelection keeps rows unselectable, so a click only reaches signal_activate.
  list_.set_model(Gtk::NoSelection::create(rows_));
  list_.set_name(BaccaratHistoryPageState::kListId);
  list_.add_css_class("jix-baccarat-history-list");
  // One click activates a row, with no double click, so expanding a round takes a single tap.
  list_.set_single_click_activate(true);
  list_.signal_activate().connect([this](guint position) {
    // The bound check skips an activation for a position past the records this page last rendered.
    if (position < shownRecords_.size()) actions_.toggleRow(shownRecords_[position].id());
  });
  scroller_.set_child(list_);
  scroller_.set_vexpand(true);
  // The list never scrolls sideways. It scrolls vertically only once its rows outgrow the page.
  scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
  append(scroller_);

  more_.set_name(BaccaratHistoryPageState::kMoreId);
  more_.set_hexpand(true);
  more_.signal_clicked().connect([this] { actions_.showMore(); });
  append(more_);
  empty_.add_css_class("jix-secondary");
  empty_.set_margin_top(12);
  empty_.set_margin_bottom(12);
  append(empty_);
}

// Fills a recycled row with the record at the item's position. The text and expansion come from
// BaccaratHistoryRowState::make, which is given the record and expandedID_. The method returns
// without changes if the child is not the box built in setup, or if the position lies past
// shownRecords_.
void BaccaratHistoryPage::bindRow(const Glib::RefPtr<Gtk::ListItem>& item) {
  const guint position = item->get_position();
  auto* row = dynamic_cast<Gtk::Box*>(item->get_child());
  if (row == nullptr || position >= shownRecords_.size()) return;
  const BaccaratHistoryRowState state = BaccaratHistoryRowState::make(shownRecords_[position], expandedID_);
  // This walk mirrors the setup handler's layout exactly. Each cast assumes that tree: line, then
  // titles, then heading and observed, then points and winner after titles, then detail after
  // line.
  auto* line = dynamic_cast<Gtk::Box*>(row->get_first_child());
  auto* titles = dynamic_cast<Gtk::Box*>(line->get_first_child());
  auto* heading = dynamic_cast<Gtk::Label*>(titles->get_first_child());
  auto* observed = dynamic_cast<Gtk::Label*>(heading->get_next_sibling());
  auto* points = dynamic_cast<Gtk::Label*>(titles->get_next_sibling());
  auto* winner = dynamic_cast<Gtk::Label*>(points->get_next_sibling());
  auto* detail = dynamic_cast<Gtk::Label*>(line->get_next_sibling());
  heading->set_text(gtk::toUstring(state.heading));
  observed->set_text(gtk::toUstring(state.observed));
  points->set_text(gtk::toUstring(state.points));
  winner->set_text(gtk::toUstring(state.winnerTitle));
  // The winner's whole class list is set to headline plus the current tint, so a recycled row that
  // last showed another winner does not keep that winner's colour.
  gtk::setCssClasses(*winner, {"headline", JixTheme::tintClass(state.winnerColour)});
  detail->set_text(gtk::toUstring(state.detail));
  // The detail line shows only on the expanded row. Toggling a row changes expandedID_, and render
  // rebinds the rows on screen.
  detail->set_visible(state.expanded);
  // The row's name carries the record id, so each visible row can be told apart by name.
  row->set_name("baccarat-history-row-" + state.id);
}

// Refreshes the header texts on every call. It then copies the window of records from firstShown,
// visible items long, and rebuilds the list only when that window or the expanded id changed. For
// example, firstShown 20 and visible 10 copy records 20 to 29. firstShown plus visible must not
// pass records.size().
void BaccaratHistoryPage::render(const BaccaratHistoryPageState& state, const std::vector<T9BaccaratRound>& records,
                                 const std::optional<std::string>& expandedID) {
  // The guide summary is rebuilt only when its state changed. Otherwise the same card stays in
  // place across renders.
  if (shownGuide_ != state.guideHistory) {
    shownGuide_ = state.guideHistory;
    widgets::clear(guide_);
    guide_.append(widgets::guideHistory(state.guideHistory));
  }
  count_.set_text(gtk::toUstring(state.recordCount));
  noticeText_.set_text(gtk::toUstring(state.storageNotice));
  retry_.set_visible(state.showsRetry);
  review_.set_visible(state.reviewNotice.has_value());
  review_.set_text(gtk::toUstring(state.reviewNotice.value_or("")));
  countLine_.set_visible(state.countLine.has_value());
  countLine_.set_text(gtk::toUstring(state.countLine.value_or("")));
  more_.set_visible(state.moreTitle.has_value());
  more_.set_label(gtk::toUstring(state.moreTitle.value_or("")));
  empty_.set_visible(state.emptyText.has_value());
  empty_.set_text(gtk::toUstring(state.emptyText.value_or("")));
  // The list is hidden when the page shows no records, which leaves room for the empty text.
  scroller_.set_visible(state.visible > 0);

  const auto first = records.begin() + static_cast<std::ptrdiff_t>(state.firstShown);
  std::vector<T9BaccaratRound> shown(first, first + static_cast<std::ptrdiff_t>(state.visible));
  // With the same records and the same expanded row, the model is left alone and no row is
  // rebound.
  if (shown == shownRecords_ && expandedID == expandedID_) return;
  // Both members are set before splice, because splice triggers binds that read them.
  shownRecords_ = std::move(shown);
  expandedID_ = expandedID;
  // Replacing the items rebinds only the rows on screen.
  std::vector<Glib::ustring> ids;
  ids.reserve(shownRecords_.size());
  for (const auto& record : shownRecords_) ids.emplace_back(record.id());
  // Every item is removed and the new ids are inserted in one splice, which emits one change for
  // the whole list.
  rows_->splice(0, rows_->get_n_items(), ids);
}

}  // namespace jix::baccarat
