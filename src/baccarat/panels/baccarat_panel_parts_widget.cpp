/*
 * Small builders shared by the baccarat pages. Each makes managed widgets from a view state and
 * returns a reference for the caller to append, so the parent container owns them. label,
 * fittedLabel and iconLabel set text, alignment and CSS classes. The larger builders compose these
 * into road strips, card faces, round cards, the signal board, the guide history card, candidate
 * buttons and candidate status rows. showStrategies and clear act on existing widgets instead: the
 * first refreshes a drop-down only when its strategy list changed, and the second empties a box.
 * Colours are carried as JixTheme tint classes.
 */
#include "baccarat/panels/baccarat_panel_parts_widget.hpp"

#include <gtkmm/adjustment.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stringlist.h>

#include "gtk/widget_support.hpp"
#include "platform/text.hpp"
#include "workspace/look/jix_button_styles_widget.hpp"
#include "workspace/look/jix_panel_widget.hpp"

namespace jix::baccarat::widgets {

std::string tint(JixColourKey key) { return JixTheme::tintClass(key); }

// The classes are added in the order given. A wrapping label breaks at words and falls back to
// single characters when a word does not fit, so Chinese text without spaces still wraps.
Gtk::Label& label(std::string_view text, const std::vector<std::string>& classes, bool wrap) {
  auto* label = Gtk::make_managed<Gtk::Label>(gtk::toUstring(text));
  label->set_xalign(0);
  // A wrapping label takes the width it is given; a fixed one only its own.
  if (!wrap) label->set_halign(Gtk::Align::START);
  for (const auto& name : classes) label->add_css_class(name);
  if (wrap) {
    label->set_wrap(true);
    label->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
  }
  return *label;
}

// The classes go on the inner label, since that is where the text is drawn. minimumScale bounds
// how far the text may shrink.
JixFittedLabel& fittedLabel(std::string_view text, double minimumScale, const std::vector<std::string>& classes) {
  auto* fitted = Gtk::make_managed<JixFittedLabel>(minimumScale, text);
  for (const auto& name : classes) fitted->label().add_css_class(name);
  return *fitted;
}

// The symbol image is hidden from screen readers, so only the text is read. The text wraps and
// takes the spare width. The classes go on the box, not the label.
Gtk::Box& iconLabel(std::string_view symbol, std::string_view text, const std::vector<std::string>& classes) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
  auto* image = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*image, symbol);
  gtk::hideFromAccessibility(*image);
  box->append(*image);
  auto& text_ = label(text, {}, true);
  text_.set_hexpand(true);
  box->append(text_);
  for (const auto& name : classes) box->add_css_class(name);
  return *box;
}

Gtk::Widget& spacer() {
  auto* space = Gtk::make_managed<Gtk::Box>();
  space->set_hexpand(true);
  return *space;
}

// Each outcome becomes a centred 23 by 23 label carrying the cell's tint class and a "cell-"
// variant of it. The strip scrolls sideways without a scrollbar (EXTERNAL) and never vertically.
Gtk::Widget& roadStrip(const BaccaratRoadStrip& strip) {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::PolicyType::EXTERNAL, Gtk::PolicyType::NEVER);
  scroller->add_css_class("jix-baccarat-road");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
  for (const BaccaratRoadCell& cell : strip.cells) {
    auto& text = label(
        cell.text, {"jix-baccarat-road-cell", tint(cell.colour), "cell-" + JixTheme::tintClass(cell.colour)}, false);
    text.set_xalign(0.5);
    text.set_size_request(23, 23);
    row->append(text);
  }
  scroller->set_child(*row);
  // The newest results are the ones the guide and the patterns speak of: a strip longer than its
  // room shows its end, and keeps showing it whenever its room or its length changes.
  Gtk::Adjustment* adjustment = scroller->get_hadjustment().get();
  // The adjustment belongs to the scroller, which lives as long as this handler. With upper 400
  // and page size 250, the value becomes 150, which shows the last 250 pixels.
  adjustment->signal_changed().connect(
      [adjustment] { adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size()); });
  // The 25-pixel height fits the 23-pixel cells.
  scroller->set_size_request(-1, 25);
  gtk::setAccessibleLabel(*scroller, strip.accessibilityLabel);
  return *scroller;
}

// A compact face is 24 by 36 and a full one 28 by 43. The red class colours a red suit, and the
// face's accessible label replaces the two separate texts.
Gtk::Widget& playingCard(const BaccaratCardFace& face, bool compact) {
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
  card->add_css_class("jix-baccarat-card");
  if (compact) card->add_css_class("compact");
  if (face.red) card->add_css_class("red");
  auto& rank = label(face.rank, {"rank"}, false);
  auto& suit = label(face.suit, {"suit"}, false);
  // The pair sits in the middle of the fixed face: the rank leans down, the suit up.
  rank.set_halign(Gtk::Align::CENTER);
  rank.set_vexpand(true);
  rank.set_valign(Gtk::Align::END);
  suit.set_halign(Gtk::Align::CENTER);
  suit.set_vexpand(true);
  suit.set_valign(Gtk::Align::START);
  card->append(rank);
  card->append(suit);
  card->set_valign(Gtk::Align::START);
  card->set_halign(Gtk::Align::START);
  card->set_size_request(compact ? 24 : 28, compact ? 36 : 43);
  gtk::setAccessibleLabel(*card, face.accessibilityLabel());
  return *card;
}

// The heading and the round line are always shown. A state that is not presentable shows its
// reason under the heading and builds no cards. Otherwise the player and banker columns share the
// width equally, each with its points, for example "8 點", and compact cards.
Gtk::Widget& roundCards(const BaccaratRoundCardsState& state) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
  box->set_hexpand(true);
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
  heading->append(label(BaccaratRoundCardsState::kHeading, {"caption", "bold"}, false));
  heading->append(spacer());
  heading->append(fittedLabel(state.roundLine, 0.7, {"caption-2", "mono", "jix-secondary"}));
  box->append(*heading);
  if (!state.presentable) {
    auto& reason = label(state.reason, {"caption", "jix-secondary"});
    reason.set_name(BaccaratRoundCardsState::kUnavailableId);
    box->append(reason);
    return *box;
  }
  auto* hands = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  hands->set_name(BaccaratRoundCardsState::kId);
  hands->set_homogeneous(true);
  const auto side = [&](const char* title, const std::vector<BaccaratCardFace>& faces, std::int64_t points,
                        JixColourKey colour) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 3);
    titleRow->append(label(title, {"caption", "bold", tint(colour)}, false));
    titleRow->append(label(platform::text::formatInt(points) + " 點", {"caption", "bold"}, false));
    column->append(*titleRow);
    auto* cards = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 3);
    for (const auto& face : faces) cards->append(playingCard(face, true));
    column->append(*cards);
    hands->append(*column);
  };
  // The player column comes first and sits on the left; the banker column follows on the right.
  side("閒", state.player, state.playerPoints, JixColourKey::blue);
  side("莊", state.banker, state.bankerPoints, JixColourKey::pink);
  box->append(*hands);
  return *box;
}

// Builds two tiles, player first, then banker. An active tile takes its side's colour and the
// "active" class. An inactive one keeps its tile tint, but its texts take the "inactive" class
// instead of a colour.
Gtk::Widget& signalBoard(const BaccaratSignalBoardState& state) {
  auto* board = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 5);
  board->set_name(BaccaratSignalBoardState::kId);
  board->add_css_class("jix-baccarat-signal");
  board->set_hexpand(true);
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
  heading->append(label(BaccaratSignalBoardState::kTitle, {"caption", "bold", tint(JixColourKey::accent)}, false));
  heading->append(spacer());
  heading->append(label(state.headline(), {"caption-2", "jix-secondary"}, false));
  board->append(*heading);
  auto* tiles = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 7);
  tiles->set_homogeneous(true);
  // Each tile's title sits above the middle and its caption below, since both expand and lean
  // toward each other.
  for (const BaccaratSignalBoardState::Tile& data : {state.player(), state.banker()}) {
    auto* tile = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 2);
    tile->add_css_class("jix-baccarat-signal-tile");
    tile->add_css_class("tile-" + tint(data.colour));
    if (data.active) tile->add_css_class("active");
    tile->set_size_request(-1, 58);
    tile->set_hexpand(true);
    const std::string ink = data.active ? tint(data.colour) : "inactive";
    auto& title = label(data.title, {"tile-title", ink}, false);
    auto& caption = label(data.caption, {"caption-2", "bold", ink}, false);
    for (Gtk::Label* text : {&title, &caption}) text->set_halign(Gtk::Align::CENTER);
    title.set_vexpand(true);
    title.set_valign(Gtk::Align::END);
    caption.set_vexpand(true);
    caption.set_valign(Gtk::Align::START);
    tile->append(title);
    tile->append(caption);
    // One element for a screen reader: the tile says its side and whether it is marked.
    gtk::setAccessibleLabel(*tile, data.accessibilityLabel);
    gtk::hideFromAccessibility(title);
    gtk::hideFromAccessibility(caption);
    tiles->append(*tile);
  }
  board->append(*tiles);
  return *board;
}

// Builds a blue card with four counters (matched, missed, ties, still open), an optional save
// warning, and one blue row per hint with its coloured status. The hint note always follows, even
// after the empty text. The bets section, with gold rows and no status, is added only when there
// are bets.
Gtk::Widget& guideHistory(const BaccaratGuideHistoryState& state) {
  using State = BaccaratGuideHistoryState;
  auto* card = Gtk::make_managed<JixPanelWidget>(Gtk::Orientation::VERTICAL, 0);
  card->render({.tint = JixColourKey::blue});
  card->set_name(State::kId);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
  box->set_margin(12);
  box->append(iconLabel("checkmark.seal", State::kTitle, {"headline"}));
  auto* counters = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  counters->set_homogeneous(true);
  for (const auto& [title, count] : {std::pair{"符合", state.matched}, std::pair{"未符", state.missed},
                                     std::pair{"和局", state.ties}, std::pair{"待核對", state.open}}) {
    auto* metric = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3);
    metric->append(label(title, {"caption", "jix-secondary"}, false));
    metric->append(label(platform::text::formatInt(count), {"title-3", "bold", "mono"}, false));
    counters->append(*metric);
  }
  box->append(*counters);
  if (state.showsSaveWarning) {
    box->append(iconLabel("exclamationmark.triangle", State::kSaveWarning, {"caption", tint(JixColourKey::gold)}));
  }
  if (state.hints.empty()) box->append(label(State::kEmpty, {"caption", "jix-secondary"}));
  // Each row is named after its record id. Only hint rows carry the status on the right, and they
  // get one more pixel of spacing.
  const auto row = [](const BaccaratGuideHistoryRow& data, JixColourKey panelTint, bool hint) -> Gtk::Widget& {
    auto* panel = Gtk::make_managed<JixPanelWidget>(Gtk::Orientation::VERTICAL, 0);
    panel->render({.tint = panelTint});
    panel->set_name("baccarat-guide-history-row-" + data.id);
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, hint ? 5 : 4);
    inner->set_margin(10);
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    top->append(label(data.title, {"subheadline", "bold"}, false));
    if (hint) {
      top->append(spacer());
      top->append(label(data.status, {"caption", "bold", tint(data.statusColour)}, false));
    }
    inner->append(*top);
    inner->append(label(data.detail, {"caption", "mono", "jix-secondary"}));
    panel->append(*inner);
    return *panel;
  };
  for (const auto& hint : state.hints) box->append(row(hint, JixColourKey::blue, true));
  box->append(label(State::kHintNote, {"caption", "jix-secondary"}));
  if (!state.bets.empty()) {
    box->append(*Gtk::make_managed<Gtk::Separator>());
    box->append(iconLabel("hand.tap", State::kBetsTitle, {"headline"}));
    for (const auto& bet : state.bets) box->append(row(bet, JixColourKey::gold, false));
    box->append(label(State::kBetsNote, {"caption", "jix-secondary"}));
  }
  card->append(*box);
  return *card;
}

// shown remembers the list last put in the picker. The model is replaced only when the new list
// differs, so an unchanged redraw keeps the picker's model. Then the index of selected is chosen.
// If selected is missing, the selection stays as it was; if it appears twice, the last match wins.
void showStrategies(Gtk::DropDown& picker, std::vector<JixBaccaratPlanStrategy>& shown,
                    const std::vector<JixBaccaratPlanStrategy>& strategies, JixBaccaratPlanStrategy selected) {
  if (strategies != shown) {
    shown = strategies;
    std::vector<Glib::ustring> titles;
    for (const JixBaccaratPlanStrategy strategy : shown) titles.push_back(gtk::toUstring(title(strategy)));
    picker.set_model(Gtk::StringList::create(titles));
  }
  for (guint index = 0; index < shown.size(); ++index) {
    if (shown[index] == selected) picker.set_selected(index);
  }
}

Gtk::Widget& candidateButton(const BaccaratCandidateButtonState& state, std::function<void()> action) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
  auto* button = Gtk::make_managed<JixActionButton>(
      JixActionButtonStyle{.tint = JixColourKey::gold, .prominent = false, .compact = true, .disabledOpacity = 0.85});
  // The title keeps to one line: a long one shrinks before it is cut, centred in the button.
  auto& title = fittedLabel(state.title, 0.75);
  title.label().set_xalign(0.5);
  button->set_child(title);
  button->set_name(state.id);
  button->set_sensitive(state.enabled);
  gtk::setAccessibleLabel(*button, state.accessibilityLabel);
  button->set_tooltip_text(gtk::toUstring(state.accessibilityHint));
  // A screen reader reads the hint as the button's description; the tooltip shows it to the eye.
  gtk_accessible_update_property(GTK_ACCESSIBLE(button->gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                 state.accessibilityHint.c_str(), -1);
  button->signal_clicked().connect(std::move(action));
  box->append(*button);
  if (state.explanation) box->append(label(*state.explanation, {"caption", "jix-secondary"}));
  return *box;
}

// Appends up to three parts to the caller's box, in this order: the switch row, the
// confirmed-candidate row with its clear button, and the feedback line.
void appendCandidateStatus(Gtk::Box& box, const BaccaratCandidateStatusState& state,
                           const CandidateStatusActions& actions) {
  if (state.showsSwitch) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    row->set_name(BaccaratCandidateStatusState::kSwitchId);
    // A spinner shows while the switch is busy. Once it is done, a gold info icon takes its place.
    if (state.switchBusy) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      row->append(*spinner);
    } else {
      auto* image = Gtk::make_managed<Gtk::Image>();
      gtk::setSymbol(*image, "info.circle.fill");
      image->add_css_class(tint(JixColourKey::gold));
      image->set_valign(Gtk::Align::START);
      row->append(*image);
    }
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3);
    texts->append(label(state.switchHeadline, {"subheadline", "bold"}));
    texts->append(label(state.switchDetail, {"caption", "jix-secondary"}));
    row->append(*texts);
    box.append(*row);
    // The acknowledge button sits inside the switch branch, so showsAcknowledge alone shows
    // nothing without showsSwitch.
    if (state.showsAcknowledge) {
      auto* button = Gtk::make_managed<JixActionButton>(
          JixActionButtonStyle{.tint = JixColourKey::gold, .prominent = true, .compact = true});
      button->set_label(BaccaratCandidateStatusState::kAcknowledgeTitle);
      button->set_name(BaccaratCandidateStatusState::kAcknowledgeId);
      // The 44-pixel height gives the button a large enough target to press.
      button->set_size_request(-1, 44);
      button->set_halign(Gtk::Align::START);
      button->signal_clicked().connect(actions.acknowledge);
      box.append(*button);
    }
  }
  if (state.showsConfirmed) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    row->set_name(BaccaratCandidateStatusState::kConfirmedId);
    auto* image = Gtk::make_managed<Gtk::Image>();
    gtk::setSymbol(*image, "bookmark.fill");
    image->add_css_class(tint(JixColourKey::gold));
    image->set_valign(Gtk::Align::START);
    row->append(*image);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3);
    texts->append(label(state.confirmedTitle, {"subheadline", "bold"}));
    texts->append(label(state.confirmedNote, {"caption", "jix-secondary"}));
    row->append(*texts);
    row->append(spacer());
    auto* clearButton = Gtk::make_managed<JixIconButton>("xmark", JixIconButtonStyle{.tint = JixColourKey::grey});
    clearButton->set_name("baccarat-clear-candidate");
    gtk::setAccessibleLabel(*clearButton, BaccaratCandidateStatusState::kClearLabel);
    clearButton->signal_clicked().connect(actions.clear);
    row->append(*clearButton);
    box.append(*row);
  }
  if (state.feedback) {
    auto& line = label(*state.feedback, {"caption", tint(JixColourKey::gold)});
    line.set_name(BaccaratCandidateStatusState::kFeedbackId);
    box.append(line);
  }
}

void clear(Gtk::Box& box) {
  while (Gtk::Widget* child = box.get_first_child()) box.remove(*child);
}

}  // namespace jix::baccarat::widgets
