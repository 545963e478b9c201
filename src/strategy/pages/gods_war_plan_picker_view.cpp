/*
 * Builds the Gods-of-War card once: a header, a grid of preset buttons and a rules disclosure. It
 * renders the card again from the model whenever the model or the store emits changed. Changes are
 * gathered into one idle callback. Each render repaints the card's panel, rebinds the tiles whose
 * state differs, and adds or removes the custom form through JixBoxOrder, anchored at the grid.
 * While the form is open its widgets are held in form_, and bindForm inserts or drops the
 * zero-limit stepper, the return-threshold picker and the invalid notice between the form's fixed
 * toggles.
 */
#include "strategy/pages/gods_war_plan_picker_view.hpp"

#include <algorithm>

#include <glibmm/main.h>

#include "gtk/jix_box_order.hpp"
#include "gtk/widget_support.hpp"
#include "kit/jix_emblem_widget.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"

namespace jix::strategy {

GodsWarPlanPicker::GodsWarPlanPicker(JixStrategyStore& store, bool compact, std::function<void()> onActivate,
                                     std::optional<JixStrategySource> providerSource)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      model_(store, std::move(onActivate)),
      compact_(compact),
      providerSource_(std::move(providerSource)) {
  // panel returns the inner box. Its parent is the panel widget that render repaints for the
  // running state, which is why it is kept in panel_.
  card_ = &layout::panel(*this, JixColourKey::gold, false, 18, 16, GodsWarPlanPickerModel::kId);
  panel_ = dynamic_cast<JixPanelWidget*>(card_->get_parent());

  Gtk::Box& header = layout::row(12);
  auto* emblem = Gtk::make_managed<JixEmblemWidget>();
  emblem->render(JixEmblem{"waveform.path", JixColourKey::gold, 52});
  header.append(*emblem);
  Gtk::Box& titles = layout::column(4);
  titles.append(layout::figure("雙神訊號", 21));
  titles.append(layout::text("選打法 · 自動盯局 · 達標亮燈", layout::Font::subheadline, JixColourKey::secondary));
  titles.set_valign(Gtk::Align::CENTER);
  header.append(titles);
  card_->append(header);

  auto* grid = Gtk::make_managed<StrategyTileGrid>(10, true);
  std::vector<Gtk::Widget*> buttons;
  // tiles_ is filled in the model's tile order, and render later pairs tiles_ with a fresh tile
  // list by that same index.
  for (const auto& state : model_.tiles()) {
    PresetTile tile{state.preset};
    Gtk::Box& content = layout::column(9);
    content.set_margin(14);
    content.set_size_request(-1, 143);
    content.set_valign(Gtk::Align::CENTER);
    Gtk::Box& top = layout::row(6);
    top.append(layout::symbol(state.icon, state.tint, 24));
    top.append(layout::spacer());
    tile.trailing = &layout::symbol(state.trailingSymbol, state.tint, 20);
    top.append(*tile.trailing);
    content.append(top);
    content.append(layout::fittedFigure(state.title, 16, 0.85, state.tint));
    tile.subtitle = &layout::text(state.subtitle, layout::Font::caption, JixColourKey::secondary, 2);
    content.append(*tile.subtitle);
    if (state.thresholds) content.append(layout::text(*state.thresholds, layout::Font::captionBold, state.tint, 1));
    tile.panel = Gtk::make_managed<JixPanelWidget>();
    tile.panel->append(content);
    tile.button =
        &layout::plainButton(*tile.panel, state.id, [this, preset = state.preset] { model_.tapPreset(preset); });
    tile.button->set_hexpand(true);
    gtk::setAccessibleLabel(*tile.button, state.title);
    buttons.push_back(tile.button);
    tiles_.push_back(tile);
  }
  // Two columns on the compact card, four otherwise.
  grid->arrange(buttons, GodsWarPlanPickerModel::columns(compact_));
  grid_ = grid;
  card_->append(*grid);

  auto& rules = layout::disclosure("規則與來源", false, {});
  Gtk::Box& body = layout::column(8);
  body.set_margin_top(10);
  body.append(
      layout::text("連空＝完整回合派彩為零。回收倍數＝整輪派彩 ÷ "
                   "實際整輪投入；購買免費局也使用整輪成本。免費局完整結束後才觸發一次。",
                   layout::Font::subheadline, JixColourKey::secondary));
  body.append(
      layout::text("雷神、賽特分開統計；切到其他模式時暫停指定模式的訊號。門檻是可調整的觀察條件，不是下一局預測。",
                   layout::Font::subheadline, JixColourKey::secondary));
  // The source link appears only when a provider source is given, and it takes its own title in
  // place of the source's.
  if (providerSource_) {
    JixStrategySource link = *providerSource_;
    link.title = "RSG 原廠遊戲介紹";
    body.append(layout::sourceLink(link, layout::Font::subheadline));
  }
  rules.set_child(body);
  card_->append(rules);

  // appear runs before the connections and the first render, so the first paint already shows a
  // running plan's settings and an open custom form.
  model_.appear();
  // A change renders on a later turn, once for the changes of one turn.
  const auto later = [this] {
    if (renderPending_) return;
    renderPending_ = true;
    // alive_ is owned only by this picker. Once the picker is destroyed the weak pointer cannot
    // lock, and the idle callback returns without touching it. The pending flag is cleared before
    // rendering, so a change made during render schedules another render.
    Glib::signal_idle().connect_once([this, alive = std::weak_ptr<int>(alive_)] {
      if (!alive.lock()) return;
      renderPending_ = false;
      render();
    });
  };
  modelConnection_ = model_.changed.connect(later);
  // Store changes also trigger a render, because which tile is selected depends on the plan the
  // store is running.
  storeConnection_ = store.changed.connect(later);
  render();
}

void GodsWarPlanPicker::render() {
  panel_->render(JixPanel{JixColourKey::gold, model_.running()});
  const auto states = model_.tiles();
  // Bounded by both sizes, so a shorter tile list leaves the extra tiles as they were.
  for (std::size_t i = 0; i < tiles_.size() && i < states.size(); ++i) bindTile(tiles_[i], states[i]);
  gtk::JixBoxOrder order(*card_, *grid_);
  if (model_.showCustom()) {
    order.keep(formPanel_, [this]() -> Gtk::Widget& { return makeForm(); });
    bindForm();
  } else {
    // The spin button's handler is disconnected and every pointer in form_ is cleared before the
    // form is dropped, so nothing refers to the removed widgets and the next opening builds a
    // fresh form.
    form_.zeroLimitChanged.disconnect();
    form_ = {};
    order.drop(formPanel_);
  }
}

void GodsWarPlanPicker::bindTile(PresetTile& tile, const GodsWarPresetTile& state) {
  // A tile whose state equals what it last showed is left untouched.
  if (tile.shown == state) return;
  tile.panel->render(JixPanel{state.tint, state.selected});
  layout::setSymbol(*tile.trailing, state.trailingSymbol, state.tint);
  layout::setText(*tile.subtitle, state.subtitle);
  // The accessible value is written on the first bind and afterwards only when the selection
  // flips.
  if (!tile.shown || tile.shown->selected != state.selected)
    gtk::setAccessibleValue(*tile.button, state.selected ? "已啟用" : "");
  tile.shown = state;
}

Gtk::Widget& GodsWarPlanPicker::makeForm() {
  // The form is made in the card and moved into its place by the render's order.
  Gtk::Box& form = layout::panel(*card_, JixColourKey::violet, false, 16, 14, "gods-custom-settings");
  form_.box = &form;
  form.append(layout::text("自訂偵測條件", layout::Font::title3));
  std::vector<std::string> modes;
  for (const auto mode : {JixGodsWarMode::automatic, JixGodsWarMode::thor, JixGodsWarMode::seth})
    modes.emplace_back(title(mode));
  form_.mode = Gtk::make_managed<StrategySegmented>(
      modes, [this](std::size_t i) { model_.setMode(static_cast<JixGodsWarMode>(i)); }, "gods-mode-picker");
  form.append(StrategySegmented::labelled("偵測模式", *form_.mode));
  form_.window = Gtk::make_managed<StrategySegmented>(
      std::vector<std::string>{"30 局", "50 局", "100 局"},
      [this](std::size_t i) { model_.setWindow(GodsWarPlanPickerModel::kWindows[i]); }, "gods-window-picker");
  form.append(StrategySegmented::labelled("觀察視窗", *form_.window));
  form_.zeroToggle = Gtk::make_managed<StrategySwitchRow>(
      "連空訊號", [this](bool on) { model_.setZeroEnabled(on); }, "gods-zero-toggle");
  form.append(*form_.zeroToggle);
  form_.returnToggle = Gtk::make_managed<StrategySwitchRow>(
      "整輪回收訊號", [this](bool on) { model_.setReturnEnabled(on); }, "gods-return-toggle");
  form.append(*form_.returnToggle);
  form_.freeToggle = Gtk::make_managed<StrategySwitchRow>(
      "免費局完整結算", [this](bool on) { model_.setFreeEnabled(on); }, "gods-free-toggle");
  form.append(*form_.freeToggle);
  form_.start = &layout::actionButton("啟用自訂訊號", "waveform.path", {JixColourKey::gold, true, false, 0.45},
                                      "gods-custom-start", [this] { model_.startCustom(); });
  form.append(*form_.start);
  return *form.get_parent();
}

void GodsWarPlanPicker::bindForm() {
  const auto& draft = model_.draft();
  form_.mode->bind(static_cast<std::size_t>(draft.godsWar.mode));
  std::optional<std::size_t> window;
  for (std::size_t i = 0; i < GodsWarPlanPickerModel::kWindows.size(); ++i)
    if (GodsWarPlanPickerModel::kWindows[i] == draft.roundLimit) window = i;
  form_.window->bind(window);
  form_.zeroToggle->bind(draft.godsWar.zeroEnabled);
  // Anchored at the zero toggle, so the stepper, when present, follows it.
  gtk::JixBoxOrder order(*form_.box, *form_.zeroToggle);
  if (draft.godsWar.zeroEnabled) {
    order.keep(form_.stepper, [this]() -> Gtk::Box& {
      Gtk::Box& stepper = layout::row(8);
      stepper.set_size_request(-1, 44);
      form_.stepperLabel = &layout::text("");
      form_.stepperLabel->set_hexpand(true);
      stepper.append(*form_.stepperLabel);
      auto* spin = Gtk::make_managed<Gtk::SpinButton>();
      spin->set_increments(1, 5);
      spin->set_name("gods-zero-limit");
      form_.zeroLimitChanged =
          spin->signal_value_changed().connect([this, spin] { model_.setZeroLimit(spin->get_value_as_int()); });
      form_.zeroLimit = spin;
      stepper.append(*spin);
      return stepper;
    });
    layout::setText(*form_.stepperLabel, "連續 " + std::to_string(draft.zeroLimit) + " 局零派彩");
    // The range and value are the draft's own: setting them is not a choice of the user's.
    const int most = std::max(1, draft.roundLimit);
    double lowest = 0;
    double highest = 0;
    form_.zeroLimit->get_range(lowest, highest);
    form_.zeroLimitChanged.block();
    // The range and the value are written only when they differ, so renders that change nothing
    // leave the spinner alone.
    if (lowest != 1 || highest != most) form_.zeroLimit->set_range(1, most);
    if (form_.zeroLimit->get_value_as_int() != std::min(draft.zeroLimit, most))
      form_.zeroLimit->set_value(std::min(draft.zeroLimit, most));
    form_.zeroLimitChanged.unblock();
  } else {
    // Disconnecting here is needed because the stepper is dropped with the spin button. Enabling
    // the zero signal again builds a new stepper and a new connection.
    form_.zeroLimitChanged.disconnect();
    order.drop(form_.stepper);
  }
  // Each place moves the order on, so the optional blocks land between the fixed rows in sequence.
  order.place(*form_.returnToggle);
  form_.returnToggle->bind(draft.godsWar.returnEnabled);
  if (draft.godsWar.returnEnabled) {
    std::vector<std::string> titles;
    std::optional<std::size_t> active;
    for (std::size_t i = 0; i < GodsWarPlanPickerModel::kMultiples.size(); ++i) {
      titles.push_back(JixGodsWarEvaluator::multiple(GodsWarPlanPickerModel::kMultiples[i]) + "×");
      // The match is an exact comparison of doubles, so a multiple outside kMultiples leaves no
      // segment active.
      if (GodsWarPlanPickerModel::kMultiples[i] == draft.payoutMultiple) active = i;
    }
    StrategySegmented::keepLabelled(
        order, form_.returnBlock, form_.returnLimit, "整輪回收門檻", titles,
        [this](std::size_t i) { model_.setMultiple(GodsWarPlanPickerModel::kMultiples[i]); }, active,
        "gods-return-limit");
  } else {
    order.drop(form_.returnBlock);
  }
  order.place(*form_.freeToggle);
  form_.freeToggle->bind(draft.godsWar.freeEnabled);
  if (!model_.valid()) {
    order.keep(form_.invalid, []() -> Gtk::Label& {
      return layout::text(GodsWarPlanPickerModel::kInvalidText, layout::Font::subheadline, JixColourKey::gold);
    });
  } else {
    order.drop(form_.invalid);
  }
  order.place(*form_.start);
  // The button is also disabled while the draft is invalid, although startCustom checks validity
  // again itself.
  form_.start->set_sensitive(model_.valid());
}

}  // namespace jix::strategy
