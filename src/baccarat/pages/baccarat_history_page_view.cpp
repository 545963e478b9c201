/*
 * Builds the history page's widgets once in the constructor and, on each render, sets their text
 * and visibility from a BaccaratHistoryPageState, then copies the shown slice of the store's
 * records into the page. The rows are a Gtk::StringList of round ids behind a Gtk::ListView. A
 * list item factory makes one HistoryRowWidget per recycled item, and bindRow fills it from
 * shownRecords_ and expandedID_ by the item's position. Presses leave through Actions: a row
 * header calls toggleRow with the id it is bound to, and the retry and more buttons call retry and
 * showMore. Because bindRow reads records by position, shownRecords_ must stay in step with the
 * string list.
 */
#include "baccarat/pages/baccarat_history_page_view.hpp"

#include <tuple>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/noselection.h>
#include <gtkmm/signallistitemfactory.h>

#include "baccarat/pages/baccarat_panel_parts_widget.hpp"
#include "gtk/jix_fitted_label.hpp"
#include "gtk/widget_support.hpp"
#include "kit/jix_panel_widget.hpp"

namespace jix::baccarat {

namespace {

// One recycled row: the header button that opens and closes it and the open row's hands. The
// widgets are made once per recycled row and filled on every bind; `boundId` says which record
// the row shows now, so that a press toggles that record and no earlier one.
class HistoryRowWidget : public JixPanelWidget {
 public:
  // Builds the fixed widget tree a single time; `toggle` is kept and is called by the header with
  // whatever id the row holds at the moment of the press.
  explicit HistoryRowWidget(std::function<void(const std::string&)> toggle)
      : JixPanelWidget(Gtk::Orientation::VERTICAL, 0), toggle_(std::move(toggle)) {
    add_css_class("jix-baccarat-history-row");
    content_.set_margin(10);
    append(content_);

    header_.add_css_class("jix-baccarat-history-header");
    header_.set_size_request(-1, 44);
    line_.append(badge_);
    badge_.add_css_class("jix-baccarat-history-badge");
    badge_.set_size_request(32, 32);
    badge_.set_valign(Gtk::Align::CENTER);
    titles_.append(table_);
    titles_.append(observed_);
    titles_.set_valign(Gtk::Align::CENTER);
    table_.set_xalign(0);
    table_.add_css_class("subheadline");
    table_.add_css_class("bold");
    observed_.set_xalign(0);
    observed_.add_css_class("caption");
    observed_.add_css_class("jix-secondary");
    line_.append(titles_);
    line_.append(widgets::spacer());
    for (const char* name : {"subheadline", "bold", "mono"}) points_.label().add_css_class(name);
    line_.append(points_);
    chevron_.add_css_class("jix-secondary");
    gtk::hideFromAccessibility(chevron_);
    line_.append(chevron_);
    header_.set_child(line_);
    // The lambda reads boundId_ when pressed, not when connected, so a recycled row toggles the
    // record it shows now.
    header_.signal_clicked().connect([this] { toggle_(boundId_); });
    content_.append(header_);

    hands_.set_valign(Gtk::Align::START);
    // Two columns, player then banker, each a tinted title over its hand's card row; the rows are
    // members of the Hand values, and only the columns are made managed.
    for (auto [hand, title, colour] :
         {std::tuple{&player_, "閒", JixColourKey::blue}, std::tuple{&banker_, "莊", JixColourKey::pink}}) {
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 5);
      column->set_hexpand(true);
      column->append(widgets::label(title, {"caption", "bold", widgets::tint(colour)}, false));
      column->append(hand->row);
      hands_.append(*column);
    }
    content_.append(hands_);
    round_.set_xalign(0);
    round_.set_selectable(true);
    round_.add_css_class("caption");
    round_.add_css_class("mono");
    round_.add_css_class("jix-secondary");
    content_.append(round_);
  }

  // Sets every header field on each bind, because a recycled row may still hold another record's
  // text and tint; boundId_ comes first so a press after this bind targets this record.
  void bind(const BaccaratHistoryRowState& state) {
    boundId_ = state.id;
    JixPanelWidget::render({.tint = state.sideColour, .highlighted = false});
    header_.set_name(state.widgetId);
    gtk::setAccessibleLabel(header_, state.accessibilityLabel);
    gtk::setAccessibleValue(header_, state.accessibilityValue);
    badge_.set_text(gtk::toUstring(state.winnerTitle));
    // The class list is replaced whole, so the previous record's tint cannot linger; a blue record
    // gets both tint(blue) and "cell-" + tint(blue).
    gtk::setCssClasses(badge_, {"jix-baccarat-history-badge", "headline", widgets::tint(state.sideColour),
                                "cell-" + widgets::tint(state.sideColour)});
    table_.set_text(gtk::toUstring(state.tableLine));
    observed_.set_text(gtk::toUstring(state.observed));
    points_.setText(state.points);
    gtk::setSymbol(chevron_, state.chevron);

    hands_.set_visible(state.expanded);
    round_.set_visible(state.expanded);
    // A closed row keeps the cards it last showed, hidden: they are bound again when it opens.
    if (!state.expanded) return;
    // Each Hand keeps its own `cards` vector across binds and passes it to bindCards together with
    // its row.
    widgets::bindCards(player_.row, player_.cards, state.playerCards, false);
    widgets::bindCards(banker_.row, banker_.cards, state.bankerCards, false);
    round_.set_text(gtk::toUstring(state.roundLine));
  }

 private:
  // One open hand's regular-size card faces, under its title in the hand's colour.
  struct Hand {
    Gtk::Box row{Gtk::Orientation::HORIZONTAL, 4};
    std::vector<widgets::PlayingCard*> cards;
  };

  std::function<void(const std::string&)> toggle_;
  // The id of the record last bound; the header passes it to toggle_.
  std::string boundId_;
  Gtk::Box content_{Gtk::Orientation::VERTICAL, 10};
  Gtk::Button header_;
  Gtk::Box line_{Gtk::Orientation::HORIZONTAL, 10};
  Gtk::Label badge_;
  Gtk::Box titles_{Gtk::Orientation::VERTICAL, 3};
  Gtk::Label table_;
  Gtk::Label observed_;
  // The points keep to one line: a narrow row shrinks them before it cuts them.
  JixFittedLabel points_{0.8};
  Gtk::Image chevron_;
  Gtk::Box hands_{Gtk::Orientation::HORIZONTAL, 12};
  Hand player_;
  Hand banker_;
  Gtk::Label round_;
};

}  // namespace

// saveWarning_ and review_ are references to the boxes returned by iconLabel, so they must be set
// in the initialiser list; the appends below fix the page's order: guide, heading, notice, count
// line, list, more button, empty text.
BaccaratHistoryPage::BaccaratHistoryPage(Actions actions)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 10),
      actions_(std::move(actions)),
      saveWarning_(widgets::iconLabel("exclamationmark.triangle.fill", BaccaratHistoryPageState::kSaveWarning,
                                      {"caption", "jix-tint-orange"})),
      retry_(JixActionButtonStyle{.prominent = false, .compact = true}),
      review_(widgets::iconLabel("exclamationmark.triangle.fill", BaccaratHistoryPageState::kReviewWarning,
                                 {"caption", "jix-tint-orange"})),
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
  noticeText_.add_css_class("caption");
  noticeText_.add_css_class("jix-secondary");
  notice_.append(noticeText_);
  // Hidden until a render reports a failed write; render also decides the retry button's
  // visibility.
  saveWarning_.set_visible(false);
  notice_.append(saveWarning_);
  retry_.set_label(BaccaratHistoryPageState::kRetryTitle);
  retry_.set_name(BaccaratHistoryPageState::kRetryId);
  retry_.set_halign(Gtk::Align::START);
  retry_.signal_clicked().connect([this] { actions_.retry(); });
  notice_.append(retry_);
  review_.set_name(BaccaratHistoryPageState::kReviewId);
  notice_.append(review_);
  append(notice_);

  countLine_.set_name(BaccaratHistoryPageState::kCountId);
  countLine_.set_xalign(0);
  countLine_.add_css_class("caption");
  countLine_.add_css_class("jix-secondary");
  append(countLine_);

  // Setup runs once per recycled list item and makes its row widget; bind runs each time the item
  // shows a new position and fills that widget.
  auto factory = Gtk::SignalListItemFactory::create();
  factory->signal_setup().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
    // The item itself does not activate; the row's header button takes the press.
    item->set_activatable(false);
    item->set_child(*Gtk::make_managed<HistoryRowWidget>([this](const std::string& id) { actions_.toggleRow(id); }));
  });
  factory->signal_bind().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) { bindRow(item); });
  list_.set_factory(factory);
  // The list model only wraps the id list: rows are not selectable.
  list_.set_model(Gtk::NoSelection::create(rows_));
  list_.set_name(BaccaratHistoryPageState::kListId);
  list_.add_css_class("jix-baccarat-history-list");
  scroller_.set_child(list_);
  scroller_.set_vexpand(true);
  // The list scrolls only vertically, and only when its rows overflow.
  scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
  append(scroller_);

  more_.set_name(BaccaratHistoryPageState::kMoreId);
  more_.set_hexpand(true);
  more_.set_size_request(-1, 44);
  moreContent_.set_halign(Gtk::Align::CENTER);
  moreContent_.append(moreTitle_);
  gtk::setSymbol(moreIcon_, "chevron.down");
  gtk::hideFromAccessibility(moreIcon_);
  moreContent_.append(moreIcon_);
  more_.set_child(moreContent_);
  more_.signal_clicked().connect([this] { actions_.showMore(); });
  append(more_);
  empty_.add_css_class("jix-secondary");
  empty_.set_margin_top(12);
  empty_.set_margin_bottom(12);
  append(empty_);
}

// The item's position indexes shownRecords_, because rows_ holds the same records' ids in the same
// order.
void BaccaratHistoryPage::bindRow(const Glib::RefPtr<Gtk::ListItem>& item) {
  const guint position = item->get_position();
  auto* row = dynamic_cast<HistoryRowWidget*>(item->get_child());
  // A child that is not a HistoryRowWidget, or a position past the shown records, leaves the row
  // as it was.
  if (row == nullptr || position >= shownRecords_.size()) return;
  // The row state is made anew on every bind from the record and the current expanded id.
  row->bind(BaccaratHistoryRowState::make(shownRecords_[position], expandedID_));
}

void BaccaratHistoryPage::render(const BaccaratHistoryPageState& state, const std::vector<T9BaccaratRound>& records,
                                 const std::optional<std::string>& expandedID) {
  // The first render creates the guide card and appends it; later renders rebind it only when its
  // state differs from the last one shown.
  if (guideHistory_ == nullptr) {
    guideHistory_ = &widgets::guideHistory(state.guideHistory);
    guide_.append(*guideHistory_);
  } else if (shownGuide_ != state.guideHistory) {
    guideHistory_->bind(state.guideHistory);
  }
  shownGuide_ = state.guideHistory;
  count_.set_text(gtk::toUstring(state.recordCount));
  noticeText_.set_text(gtk::toUstring(state.notice.text));
  saveWarning_.set_visible(state.notice.showsSaveWarning);
  retry_.set_visible(state.notice.showsSaveWarning);
  // While the retry's write is in hand, the button shows the retrying title and is insensitive, so
  // a second press cannot start another write.
  retry_.set_label(state.notice.retrying ? BaccaratHistoryPageState::kRetryingTitle
                                         : BaccaratHistoryPageState::kRetryTitle);
  retry_.set_sensitive(!state.notice.retrying);
  review_.set_visible(state.notice.showsReview);
  countLine_.set_visible(state.countLine.has_value());
  countLine_.set_text(gtk::toUstring(state.countLine.value_or("")));
  more_.set_visible(state.moreTitle.has_value());
  moreTitle_.set_text(gtk::toUstring(state.moreTitle.value_or("")));
  empty_.set_visible(state.emptyText.has_value());
  empty_.set_text(gtk::toUstring(state.emptyText.value_or("")));
  // With no visible rows the list is hidden, leaving the empty text and the more button to speak
  // for the page.
  scroller_.set_visible(state.visible > 0);

  // Takes records [firstShown, firstShown + visible), so firstShown + visible must not exceed
  // records.size(); with 250 records and visible 100, firstShown is 150 and rows 150 through 249
  // are shown.
  const auto first = records.begin() + static_cast<std::ptrdiff_t>(state.firstShown);
  std::vector<T9BaccaratRound> shown(first, first + static_cast<std::ptrdiff_t>(state.visible));
  // When neither the records nor the expanded id changed, the splice is skipped, so a redraw does
  // not rebind the rows on screen.
  if (shown == shownRecords_ && expandedID == expandedID_) return;
  // shownRecords_ and expandedID_ are stored before the splice, because the splice makes the list
  // bind rows, and bindRow reads both.
  shownRecords_ = std::move(shown);
  expandedID_ = expandedID;
  // Replacing the items rebinds only the rows on screen.
  std::vector<Glib::ustring> ids;
  ids.reserve(shownRecords_.size());
  for (const auto& record : shownRecords_) ids.emplace_back(record.id());
  // Removes every old item and inserts the new ids in their place, in one change.
  rows_->splice(0, rows_->get_n_items(), ids);
}

}  // namespace jix::baccarat
