/*
 * Builds a vertical panel card once in the constructor and refreshes it from a
 * CompanionCloudRoomsState on each render call. The constructor lays out the rows in a fixed
 * order: the title row with icon, title, status and spinner, then the open button wired to the
 * given callback, the notice, the count row, the recency row, the switch row and a fixed caption.
 * Rows get the state's ids as widget names. render only sets text, tints and visibility, so it can
 * be called again with each new state; the state's optional fields decide which rows are shown.
 */
#include "companion/companion_cloud_rooms_card_view.hpp"

#include "gtk/widget_support.hpp"

namespace jix::slots {

namespace {

// Shared setup for every text label on the card: it adds each class, aligns the text left (xalign
// 0) and turns on wrapping, so long sentences break onto new lines instead of widening the card.
void line(Gtk::Label& label, std::initializer_list<const char*> classes) {
  for (const char* css : classes) label.add_css_class(css);
  label.set_xalign(0);
  label.set_wrap(true);
}

// Both tint classes are removed before the chosen one is added, so moving between orange and
// secondary across renders never leaves both on one widget. A tint other than these two would not
// be removed by a later call.
void setTint(Gtk::Widget& widget, const char* tint) {
  for (const char* css : {"jix-tint-orange", "jix-secondary"}) widget.remove_css_class(css);
  widget.add_css_class(tint);
}

}  // namespace

CompanionCloudRoomsCard::CompanionCloudRoomsCard(std::function<void()> open)
    : JixPanelWidget(Gtk::Orientation::VERTICAL, 0) {
  // The panel's own look is set once here, with the accent tint and not highlighted; render never
  // changes it.
  JixPanelWidget::render({.tint = JixColourKey::accent, .highlighted = false});
  set_name(CompanionCloudRoomsState::kId);
  add_css_class("jix-cloud-room-card");
  content_.set_margin(14);
  append(content_);

  gtk::setSymbol(scope_, "scope");
  scope_.add_css_class("jix-tint-accent");
  scope_.set_pixel_size(22);
  titleRow_.append(scope_);
  title_.set_text(CompanionCloudRoomsState::kTitle);
  line(title_, {"headline"});
  status_.set_name(CompanionCloudRoomsState::kStatusId);
  line(status_, {"caption"});
  titles_.append(title_);
  titles_.append(status_);
  titleRow_.append(titles_);
  titleSpacer_.set_hexpand(true);
  titleRow_.append(titleSpacer_);
  // The expanding spacer comes before the spinner, which pushes the spinner to the right end of
  // the title row.
  titleRow_.append(loading_);
  content_.append(titleRow_);

  open_.set_name(CompanionCloudRoomsState::kOpenId);
  auto* openContent = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
  auto* sliders = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*sliders, "slider.horizontal.3");
  openContent->append(*sliders);
  openContent->append(*Gtk::make_managed<Gtk::Label>(CompanionCloudRoomsState::kOpenTitle));
  openContent->set_halign(Gtk::Align::CENTER);
  open_.set_child(*openContent);
  // The callback is moved into the click signal; the card keeps no copy of it.
  open_.signal_clicked().connect(std::move(open));
  content_.append(open_);

  notice_.set_name(CompanionCloudRoomsState::kNoticeId);
  // The notice is always drawn in orange; only its text and visibility change in render.
  line(notice_, {"caption", "jix-tint-orange"});
  content_.append(notice_);

  countRow_.set_name(CompanionCloudRoomsState::kCountId);
  matched_.add_css_class("jix-cloud-room-matched");
  matched_.add_css_class("jix-tint-accent");
  // Baseline alignment lets the large matched number and the smaller caption share one text
  // baseline.
  matched_.set_valign(Gtk::Align::BASELINE);
  line(countCaption_, {"subheadline", "jix-secondary"});
  countCaption_.set_valign(Gtk::Align::BASELINE);
  countRow_.append(matched_);
  countRow_.append(countCaption_);
  content_.append(countRow_);

  recencyRow_.set_name(CompanionCloudRecency::kId);
  recencyIcon_.set_valign(Gtk::Align::START);
  line(recencyTitle_, {"jix-cloud-recency"});
  recencyTitle_.set_hexpand(true);
  recencyRow_.append(recencyIcon_);
  recencyRow_.append(recencyTitle_);
  content_.append(recencyRow_);

  switchRow_.set_name(CompanionCloudRoomsState::kSwitchId);
  gtk::setSymbol(switchIcon_, "arrow.left.arrow.right");
  switchIcon_.add_css_class("jix-tint-gold");
  line(switchHeadline_, {"subheadline", "bold", "jix-tint-gold"});
  switchRow_.append(switchIcon_);
  switchRow_.append(switchHeadline_);
  content_.append(switchRow_);

  caption_.set_text(CompanionCloudRoomsState::kCaption);
  line(caption_, {"caption", "jix-secondary"});
  content_.append(caption_);
}

void CompanionCloudRoomsCard::render(const CompanionCloudRoomsState& state) {
  status_.set_text(gtk::toUstring(state.status));
  // The status text turns orange while the radar warns and is secondary otherwise.
  setTint(status_, state.statusWarning ? "jix-tint-orange" : "jix-secondary");
  // The spinner is hidden and also stopped when not loading, so it does not keep animating while
  // out of view.
  loading_.set_visible(state.loading);
  if (state.loading) {
    loading_.start();
  } else {
    loading_.stop();
  }
  notice_.set_visible(state.notice.has_value());
  // An absent notice both hides the row and empties its text, so the label always matches the
  // state it was given.
  notice_.set_text(gtk::toUstring(state.notice.value_or("")));
  countRow_.set_visible(state.matched.has_value());
  matched_.set_text(gtk::toUstring(state.matched.value_or("")));
  countCaption_.set_text(gtk::toUstring(state.countCaption));
  // The count row is read out as one phrase: matched "3" with caption "房符合 · 共 12 房" gives "3 房符合
  // · 共 12 房". The label is empty when there is no count.
  gtk::setAccessibleLabel(countRow_, state.matched ? *state.matched + " " + state.countCaption : "");
  recencyRow_.set_visible(state.recency.has_value());
  // The recency widgets are only updated when a recency is present; when it is absent the row is
  // hidden but keeps its last icon, tint and text.
  if (state.recency) {
    gtk::setSymbol(recencyIcon_, state.recency->icon);
    const char* tint = state.recency->attention ? "jix-tint-orange" : "jix-secondary";
    setTint(recencyIcon_, tint);
    setTint(recencyTitle_, tint);
    recencyTitle_.set_text(gtk::toUstring(state.recency->title));
    gtk::setAccessibleLabel(recencyRow_, state.recency->title);
  }
  switchRow_.set_visible(state.roomSwitch.has_value());
  // The switch headline follows the same pattern as the notice: hidden and emptied when absent.
  switchHeadline_.set_text(gtk::toUstring(state.roomSwitch.value_or("")));
}

}  // namespace jix::slots
