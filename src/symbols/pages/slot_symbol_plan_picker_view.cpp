/*
 * Builds the editor's GTK widget tree once in the constructor, then copies the model's computed
 * state into it on every refresh. Each user action goes through act, which runs one model command
 * and then refreshes; a change signalled by the store also refreshes. While refresh writes state
 * into widgets it sets rendering_, so the toggle, switch and expander handlers fired by those
 * writes send nothing back to the model. Cards are built once per profile symbol and matched to
 * state.cards by position, and the grid is laid out again only when the column count changes.
 */
#include "symbols/pages/slot_symbol_plan_picker_view.hpp"

#include "gtk/widget_support.hpp"
#include "platform/text.hpp"
#include "symbols/pages/slot_symbol_style_view.hpp"

namespace jix::symbols {

namespace {

using view::styleLabel;
using view::Weight;

// The small action style of the editor: gold, not prominent, compact.
const JixActionButtonStyle kSmallAction{JixColourKey::gold, false, true, 0.45};
// The main action: gold, prominent, full size, drawn at 45 % while disabled.
const JixActionButtonStyle kMainAction{JixColourKey::gold, true, false, 0.45};

// Sets the icon and text on every call, but builds the box and makes it the button's child only
// the first time. Repeated refreshes therefore reuse the same three widgets rather than appending
// copies.
void labelButton(JixActionButton& button, Gtk::Box& content, Gtk::Image& icon, Gtk::Label& label,
                 std::string_view symbol, std::string_view text) {
  gtk::setSymbol(icon, symbol);
  label.set_text(gtk::toUstring(text));
  // An empty content box means this button has not been labelled yet; from then on only the icon
  // and text change.
  if (content.get_first_child() == nullptr) {
    content.set_halign(Gtk::Align::CENTER);
    content.append(icon);
    content.append(label);
    button.set_child(content);
  }
}

// A button label of a symbol and a text, built once for a button whose label never changes.
void labelOnce(Gtk::Button& button, std::string_view symbol, std::string_view text) {
  // Managed widgets belong to their GTK parent once appended, and the button owns the box after
  // set_child, so nothing here is freed by hand.
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*icon, symbol);
  content->set_halign(Gtk::Align::CENTER);
  content->append(*icon);
  content->append(*Gtk::make_managed<Gtk::Label>(gtk::toUstring(text)));
  button.set_child(*content);
}

}  // namespace

SlotSymbolPlanPickerView::SlotSymbolPlanPickerView(SlotSymbolStore& store, JixSymbolProfile profile, bool compact)
    : JixPanelWidget(Gtk::Orientation::VERTICAL),
      store_(store),
      model_(store, std::move(profile), compact),
      pause_(kSmallAction),
      retryPause_(kSmallAction),
      preset_(kSmallAction),
      start_(kMainAction),
      startBottom_(kMainAction),
      pauseBottom_(kSmallAction),
      retryPauseBottom_(kSmallAction) {
  view::installStyle(*this);
  set_name(std::string(SlotSymbolPlanPickerState::kId));
  append(content_);

  // Header.
  title_.set_text(gtk::toUstring(SlotSymbolPlanPickerState::kTitle));
  title_.set_xalign(0);
  subtitle_.set_xalign(0);
  subtitle_.add_css_class("jix-secondary");
  titles_.set_valign(Gtk::Align::CENTER);
  titles_.append(title_);
  titles_.append(subtitle_);
  headerSpacer_.set_hexpand(true);
  pause_.set_label("暫停");
  pause_.set_name("symbol-pause");
  pause_.set_size_request(-1, 44);
  pause_.set_valign(Gtk::Align::CENTER);
  // Wrapped in act so the editor redraws straight after the pause command, whatever the store then
  // signals.
  pause_.signal_clicked().connect([this] { act([this] { model_.pause(); }); });
  header_.append(emblem_);
  header_.append(titles_);
  header_.append(headerSpacer_);
  header_.append(pause_);

  setUpIconLabel(readerStatus_, "link", "symbol-reader-state");
  setUpIconLabel(liveSummary_, "square.grid.3x3.fill", "symbol-live-summary");
  setUpIconLabel(settingsError_, "exclamationmark.triangle.fill", "symbol-settings-error");
  // This icon is always orange, so its class is set once here; the other icon labels get their
  // tint on each refresh.
  settingsError_.icon.add_css_class("jix-symbol-orange");
  labelOnce(retryPause_, "arrow.clockwise", "重試儲存暫停");
  retryPause_.set_name("symbol-retry-pause");
  retryPause_.set_size_request(-1, 44);
  retryPause_.signal_clicked().connect([this] { act([this] { model_.retryPause(); }); });
  settings_.append(settingsError_.box);
  settings_.append(retryPause_);

  // The segment positions 0, 1 and 2 are the indices passed to setMode and shown back through
  // state.modeIndex.
  setUpSegments(mode_, "偵測模式", "symbol-mode-picker", {"跟隨遊戲", "雷神", "賽特"},
                [this](int index) { model_.setMode(index); });
  labelOnce(preset_, "sparkles", "眼睛 5 個");
  preset_.set_name("symbol-eye-five");
  preset_.set_size_request(-1, 44);
  preset_.signal_clicked().connect([this] { act([this] { model_.preset(); }); });
  start_.set_name("symbol-start");
  start_.set_size_request(-1, 44);
  // The result of activate is dropped; the refresh that follows shows the outcome through the
  // button title and pending message.
  start_.signal_clicked().connect([this] { act([this] { (void)model_.activate(); }); });
  setUpIconLabel(pending_, "exclamationmark.circle.fill", "symbol-draft-pending");
  explanation_.set_text(gtk::toUstring(SlotSymbolPlanPickerState::kExplanation));
  explanation_.add_css_class("caption");
  explanation_.add_css_class("jix-secondary");
  explanation_.set_wrap(true);
  explanation_.set_xalign(0);
  grid_.set_column_homogeneous(true);
  grid_.set_column_spacing(10);
  grid_.set_row_spacing(10);

  // Conditions.
  conditionSpacer_.set_hexpand(true);
  clear_.set_label("清除");
  clear_.set_name("symbol-clear");
  clear_.set_size_request(-1, 44);
  clear_.signal_clicked().connect([this] { act([this] { model_.clear(); }); });
  conditionRow_.append(conditionCount_);
  conditionRow_.append(conditionSpacer_);
  conditionRow_.append(clear_);
  conditionCount_.set_valign(Gtk::Align::CENTER);
  std::vector<std::string> amounts;
  // Segment i stands for kSymbolAmounts[i]; setAmount maps index 1 to the second entry and any
  // other index to the first.
  for (const auto amount : kSymbolAmounts) amounts.emplace_back(title(amount));
  setUpSegments(amount_, "數量條件", "symbol-amount-picker", amounts, [this](int index) { model_.setAmount(index); });
  std::vector<std::string> matches;
  for (const auto match : kSymbolMatches) matches.emplace_back(title(match));
  setUpSegments(match_, "多圖案條件", "symbol-match-picker", matches, [this](int index) { model_.setMatch(index); });
  auto* optionsTitle = Gtk::make_managed<Gtk::Label>("提醒設定");
  styleLabel(*optionsTitle, 13, Weight::bold);
  options_.set_label_widget(*optionsTitle);
  // refresh calls set_expanded, which fires this signal, so the guard keeps a redraw from writing
  // back into the model.
  options_.property_expanded().signal_changed().connect([this] {
    if (!rendering_) act([this] { model_.setShowOptions(options_.get_expanded()); });
  });
  includeFreeLabel_.set_text("包含免費局盤面");
  includeFreeLabel_.set_hexpand(true);
  includeFreeLabel_.set_xalign(0);
  // Same guard as the expander: set_active in refresh fires this signal too.
  includeFree_.property_active().signal_changed().connect([this] {
    if (!rendering_) act([this] { model_.setIncludeFree(includeFree_.get_active()); });
  });
  includeFreeRow_.append(includeFreeLabel_);
  includeFreeRow_.append(includeFree_);
  optionsNote_.set_text(gtk::toUstring(SlotSymbolPlanPickerState::kOptionsNote));
  optionsNote_.add_css_class("caption");
  optionsNote_.add_css_class("jix-secondary");
  optionsNote_.set_wrap(true);
  optionsContent_.set_margin_top(10);
  optionsContent_.append(includeFreeRow_);
  optionsContent_.append(optionsNote_);
  options_.set_child(optionsContent_);
  conditions_.append(conditionRow_);
  conditions_.append(amount_.box);
  conditions_.append(match_.box);
  conditions_.append(options_);

  startBottom_.set_name("symbol-start-bottom");
  startBottom_.set_size_request(-1, 44);
  startBottom_.signal_clicked().connect([this] { act([this] { (void)model_.activate(); }); });
  pauseBottom_.set_name("symbol-pause-bottom");
  pauseBottom_.set_size_request(-1, 44);
  pauseBottom_.signal_clicked().connect([this] { act([this] { model_.pause(); }); });
  labelOnce(pauseBottom_, "pause.circle", "暫停原本提醒");
  settingsErrorBottom_.set_name("symbol-settings-error-bottom");
  settingsErrorBottom_.set_wrap(true);
  settingsErrorBottom_.set_xalign(0);
  labelOnce(retryPauseBottom_, "arrow.clockwise", "重試儲存暫停");
  retryPauseBottom_.set_name("symbol-retry-pause-bottom");
  retryPauseBottom_.set_size_request(-1, 44);
  retryPauseBottom_.signal_clicked().connect([this] { act([this] { model_.retryPause(); }); });
  countRule_.add_css_class("caption");
  countRule_.add_css_class("jix-secondary");
  countRule_.set_xalign(0);
  countRule_.set_wrap(true);
  setUpIconLabel(latest_, "bell.fill", "symbol-plan-latest");

  // Appending order is the top-to-bottom order of the editor; refresh only shows or hides these
  // widgets and never reorders them.
  for (Gtk::Widget* item : std::initializer_list<Gtk::Widget*>{
           &header_, &readerStatus_.box, &liveSummary_.box, &settings_, &mode_.box, &preset_, &start_, &pending_.box,
           &explanation_, &grid_, &conditions_, &startBottom_, &pauseBottom_, &settingsErrorBottom_, &retryPauseBottom_,
           &countRule_, &latest_.box}) {
    content_.append(*item);
  }

  // The cards, one per symbol in catalogue order.
  for (const auto& symbol : model_.profile().symbols) {
    // Held by unique_ptr so each card's widgets keep a fixed address while cards_ grows, as their
    // GTK parents hold them.
    auto card = std::make_unique<Card>();
    card->frame.add_css_class("jix-symbol-card");
    card->frame.set_hexpand(true);
    card->tick.add_css_class("jix-symbol-tick");
    card->tick.set_name("symbol-select-" + symbol.id);
    gtk::setAccessibleLabel(card->tick, symbol.title);
    card->check.set_pixel_size(23);
    card->check.set_halign(Gtk::Align::END);
    card->check.set_hexpand(true);
    card->checkRow.append(card->check);
    card->title.setText(symbol.title);
    styleLabel(card->title.label(), 17, Weight::bold);
    card->title.label().set_xalign(0.5);
    card->tickContent.append(card->checkRow);
    card->tickContent.append(card->art);
    card->tickContent.append(card->title);
    card->tick.set_child(card->tickContent);
    const std::string id = symbol.id;
    // The handler captures its own copy of the id, so it does not depend on the profile's symbol
    // entry staying alive.
    card->tick.signal_clicked().connect([this, id] { act([this, id] { model_.toggle(id); }); });
    gtk::setSymbol(card->minusIcon, "minus");
    gtk::setSymbol(card->plusIcon, "plus");
    card->minus.set_child(card->minusIcon);
    card->plus.set_child(card->plusIcon);
    card->minus.add_css_class("jix-symbol-stepper");
    card->plus.add_css_class("jix-symbol-stepper");
    card->minus.set_name("symbol-minus-" + id);
    card->plus.set_name("symbol-plus-" + id);
    gtk::setAccessibleLabel(card->minus, "減少" + symbol.title + "數量");
    gtk::setAccessibleLabel(card->plus, "增加" + symbol.title + "數量");
    card->minus.signal_clicked().connect([this, id] { act([this, id] { model_.decrement(id); }); });
    card->plus.signal_clicked().connect([this, id] { act([this, id] { model_.increment(id); }); });
    card->count.set_name("symbol-count-" + id);
    card->count.set_hexpand(true);
    card->steps.add_css_class("jix-symbol-steps");
    card->steps.append(card->minus);
    card->steps.append(card->count);
    card->steps.append(card->plus);
    card->live.set_size_request(-1, 20);
    card->frame.append(card->tick);
    card->frame.append(card->steps);
    card->frame.append(card->live);
    // Cards are not attached to the grid here; the first refresh does it, since gridColumns_
    // starts at 0 and never equals a layout's column count before then.
    cards_.push_back(std::move(card));
  }

  // Any store change, including ones not made from this editor, recomputes the state and redraws.
  connection_ = store_.changed.connect([this] { refresh(); });
  // The draft is the rule in force from the moment the editor is shown.
  model_.load();
  // This first pass places the cards in the grid and fills every widget from the loaded draft.
  refresh();
}

// The icon is hidden from accessibility so a screen reader reads only the text, and it is aligned
// to the top so it stays on the first line when the text wraps.
void SlotSymbolPlanPickerView::setUpIconLabel(IconLabel& label, std::string_view symbol, std::string_view id) {
  gtk::setSymbol(label.icon, symbol);
  gtk::hideFromAccessibility(label.icon);
  label.icon.set_valign(Gtk::Align::START);
  label.text.set_wrap(true);
  label.text.set_xalign(0);
  label.text.set_hexpand(true);
  label.box.set_name(std::string(id));
  label.box.append(label.icon);
  label.box.append(label.text);
}

// Each label becomes a toggle button grouped with the first one, so exactly one segment is active
// at a time. GTK emits toggled both for the button switched on and the one switched off; the
// handler acts only on the one switched on, and only outside a refresh.
void SlotSymbolPlanPickerView::setUpSegments(Segments& segments, std::string_view title, std::string_view id,
                                             const std::vector<std::string>& labels, std::function<void(int)> choose) {
  segments.title.set_text(gtk::toUstring(title));
  segments.title.set_xalign(0);
  segments.title.add_css_class("caption");
  segments.title.add_css_class("jix-secondary");
  segments.buttons.add_css_class("linked");
  segments.buttons.add_css_class("jix-symbol-segments");
  segments.buttons.set_homogeneous(true);
  segments.box.set_name(std::string(id));
  segments.box.append(segments.title);
  segments.box.append(segments.buttons);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    auto button = std::make_unique<Gtk::ToggleButton>(labels[i]);
    // Joining the first button's group gives radio behaviour: activating one segment deactivates
    // the rest.
    if (!segments.segments.empty()) button->set_group(*segments.segments.front());
    const int index = static_cast<int>(i);
    // The raw pointer stays valid because the button is owned by segments.segments for the life of
    // the view.
    button->signal_toggled().connect([this, raw = button.get(), index, choose] {
      if (rendering_ || !raw->get_active()) return;
      // Captures by reference are fine here: choose and index are members of the enclosing lambda
      // and outlive this synchronous call.
      act([&] { choose(index); });
    });
    segments.buttons.append(*button);
    segments.segments.push_back(std::move(button));
  }
}

// An index outside the buttons, such as -1 or 2 for a two-button row, leaves the current selection
// as it is. Setting one grouped button active switches off the others, and rendering_ keeps that
// from reaching the model.
void SlotSymbolPlanPickerView::renderSegments(Segments& segments, int active) {
  if (active >= 0 && static_cast<std::size_t>(active) < segments.segments.size()) {
    segments.segments[static_cast<std::size_t>(active)]->set_active(true);
  }
}

// Shared by the top and bottom start buttons so both always show the same title, icon and enabled
// state.
void SlotSymbolPlanPickerView::renderActivation(JixActionButton& button, Gtk::Box& content, Gtk::Image& icon,
                                                Gtk::Label& label, const SlotSymbolPlanPickerState& state) {
  labelButton(button, content, icon, label, state.activationIcon, state.activationTitle);
  button.set_sensitive(state.activationEnabled);
  button.setStyle(kMainAction);
}

// Refreshing after every command shows the new draft even when the command only changes the model
// and the store emits nothing.
void SlotSymbolPlanPickerView::act(const std::function<void()>& command) {
  command();
  refresh();
}

void SlotSymbolPlanPickerView::refresh() {
  // The whole state is computed once up front, so every widget below is drawn from the same
  // snapshot.
  const auto state = model_.state();
  rendering_ = true;
  const auto& layout = state.layout;
  JixPanelWidget::render({JixColourKey::gold, state.highlighted});
  content_.set_spacing(layout.spacing);
  content_.set_margin(layout.padding);
  emblem_.render({"eye.fill", JixColourKey::gold, static_cast<double>(layout.emblemSize)});
  styleLabel(title_, layout.titleSize, Weight::bold);
  subtitle_.set_text(gtk::toUstring(layout.subtitle));
  styleLabel(subtitle_, layout.captionSubtitle ? 11 : 13, Weight::regular, &JixTheme::secondary);
  pause_.set_visible(state.pauseVisible);

  readerStatus_.box.set_visible(state.readerStatus.has_value());
  if (state.readerStatus) {
    // A warning status overrides the colour key with orange, for the text here and the icon class
    // below.
    const auto& colour = state.readerStatus->warning ? view::kOrange : view::colourOf(state.readerStatus->colour);
    gtk::setSymbol(readerStatus_.icon, state.readerStatus->icon);
    readerStatus_.text.set_text(gtk::toUstring(state.readerStatus->text));
    styleLabel(readerStatus_.text, 13, Weight::bold, &colour);
    // setCssClasses replaces the icon's classes, so a tint left from an earlier state does not
    // linger.
    gtk::setCssClasses(readerStatus_.icon, {state.readerStatus->warning ? "jix-symbol-orange" : "jix-tint-accent"});
  }
  liveSummary_.box.set_visible(state.liveSummary.has_value());
  if (state.liveSummary) {
    liveSummary_.text.set_text(gtk::toUstring(*state.liveSummary));
    styleLabel(liveSummary_.text, 13, Weight::bold, &JixTheme::accent);
    gtk::setCssClasses(liveSummary_.icon, {"jix-tint-accent"});
  }
  // A settings error shows in two places, the block near the top and the caption at the bottom,
  // both with the same text.
  settings_.set_visible(state.settingsError.has_value());
  settingsErrorBottom_.set_visible(state.settingsError.has_value());
  if (state.settingsError) {
    settingsError_.text.set_text(gtk::toUstring(*state.settingsError));
    styleLabel(settingsError_.text, 13, Weight::bold, &view::kOrange);
    settingsErrorBottom_.set_text(gtk::toUstring(*state.settingsError));
    styleLabel(settingsErrorBottom_, 11, Weight::bold, &view::kOrange);
  }
  retryPause_.set_visible(state.retryPauseVisible);
  retryPauseBottom_.set_visible(state.retryPauseVisible);
  mode_.box.set_visible(state.modePickerVisible);
  renderSegments(mode_, state.modeIndex);
  preset_.set_visible(state.presetVisible);
  renderActivation(start_, startContent_, startIcon_, startLabel_, state);
  pending_.box.set_visible(state.pendingMessage.has_value());
  if (state.pendingMessage) {
    pending_.text.set_text(gtk::toUstring(*state.pendingMessage));
    styleLabel(pending_.text, 13, Weight::bold, &JixTheme::gold);
    gtk::setCssClasses(pending_.icon, {"jix-tint-gold"});
  }

  // Cards flow row by row. For example, six cards in four columns fill row 0 at columns 0 to 3 and
  // row 1 at columns 0 and 1; with three columns they form two rows of three. Cards are detached
  // only if already attached, which is not the case on the first pass.
  if (gridColumns_ != layout.gridColumns) {
    for (auto& card : cards_) {
      if (card->frame.get_parent() != nullptr) grid_.remove(card->frame);
    }
    for (std::size_t i = 0; i < cards_.size(); ++i) {
      const int column = static_cast<int>(i) % layout.gridColumns;
      const int row = static_cast<int>(i) / layout.gridColumns;
      grid_.attach(cards_[i]->frame, column, row);
    }
    gridColumns_ = layout.gridColumns;
  }
  // Widgets and state cards are paired by position, stopping at the shorter list, so state.cards
  // must follow the profile's symbol order.
  for (std::size_t i = 0; i < cards_.size() && i < state.cards.size(); ++i) {
    const auto& model = state.cards[i];
    auto& card = *cards_[i];
    if (model.ticked) {
      card.frame.add_css_class("ticked");
    } else {
      card.frame.remove_css_class("ticked");
    }
    gtk::setSymbol(card.check, model.ticked ? "checkmark.circle.fill" : "circle");
    gtk::setCssClasses(card.check, {model.ticked ? "jix-tint-gold" : "jix-secondary"});
    card.art.render(store_, model_.profile().game, model.id, model.variant, layout.imageHeight);
    gtk::setAccessibleValue(card.tick, model.accessibilityValue);
    // The stepper appears only for a ticked symbol; the count and button states are still written
    // while it is hidden.
    card.steps.set_visible(model.ticked);
    card.count.set_text(gtk::toUstring(platform::text::formatInt(model.count)));
    styleLabel(card.count, 25, Weight::bold, &JixTheme::gold);
    card.minus.set_sensitive(model.minusEnabled);
    // A disabled stepper button is dimmed to 40 % on top of being insensitive.
    card.minus.set_opacity(model.minusEnabled ? 1 : 0.4);
    card.plus.set_sensitive(model.plusEnabled);
    card.plus.set_opacity(model.plusEnabled ? 1 : 0.4);
    card.live.set_text(gtk::toUstring(model.liveText));
    // Only ticked cards carry a named live-count label; unticked ones have their name cleared.
    card.live.set_name(model.ticked ? "symbol-live-count-" + model.id : "");
    styleLabel(card.live, 13, Weight::medium, model.liveWarning ? &view::kOrange : &JixTheme::secondary);
  }

  conditions_.set_visible(state.conditionsVisible);
  conditionCount_.set_text(gtk::toUstring(state.conditionCountText));
  styleLabel(conditionCount_, 13, Weight::bold);
  renderSegments(amount_, state.amountIndex);
  match_.box.set_visible(state.matchVisible);
  renderSegments(match_, state.matchIndex);
  // Writes the model's showOptions back, which fires the guarded expander handler.
  options_.set_expanded(state.showOptions);
  includeFreeRow_.set_visible(state.includeFreeVisible);
  includeFree_.set_active(state.includeFree);

  // At most one of the bottom activation and pause buttons is visible, as state.bottom holds a
  // single choice.
  startBottom_.set_visible(state.bottom == SlotSymbolPlanPickerState::Bottom::activation);
  // Drawn even while hidden so the bottom button is current as soon as it appears.
  renderActivation(startBottom_, startBottomContent_, startBottomIcon_, startBottomLabel_, state);
  pauseBottom_.set_visible(state.bottom == SlotSymbolPlanPickerState::Bottom::pause);
  countRule_.set_text(gtk::toUstring(state.countRule));
  latest_.box.set_visible(state.latestAlert.has_value());
  if (state.latestAlert) {
    latest_.text.set_text(gtk::toUstring(*state.latestAlert));
    styleLabel(latest_.text, 13, Weight::bold, &JixTheme::gold);
    gtk::setCssClasses(latest_.icon, {"jix-tint-gold"});
  }
  // From here on, toggles, the switch and the expander again pass user changes to the model.
  rendering_ = false;
}

}  // namespace jix::symbols
