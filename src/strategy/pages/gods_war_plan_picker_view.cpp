#include "strategy/pages/gods_war_plan_picker_view.hpp"

#include <algorithm>

#include <glibmm/main.h>
#include <gtkmm/grid.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinbutton.h>

#include "gtk/jix_fixed_width.hpp"
#include "gtk/widget_support.hpp"
#include "strategy/pages/strategy_page_widget.hpp"
#include "workspace/look/jix_emblem_widget.hpp"
#include "workspace/look/jix_panel_widget.hpp"

namespace jix::strategy {
namespace {

Gtk::Widget& presetTile(const GodsWarPresetTile& tile, std::function<void()> action) {
  Gtk::Box& content = kit::column(9);
  content.set_margin(14);
  content.set_size_request(-1, 143);
  content.set_valign(Gtk::Align::CENTER);
  Gtk::Box& top = kit::row(6);
  top.append(kit::symbol(tile.icon, tile.tint, 24));
  top.append(kit::spacer());
  top.append(kit::symbol(tile.trailingSymbol, tile.tint, 20));
  content.append(top);
  content.append(kit::fittedFigure(tile.title, 16, 0.85, tile.tint));
  content.append(kit::text(tile.subtitle, kit::Font::caption, JixColourKey::secondary, 2));
  if (tile.thresholds) content.append(kit::text(*tile.thresholds, kit::Font::captionBold, tile.tint, 1));
  auto* card = Gtk::make_managed<JixPanelWidget>();
  card->render(JixPanel{tile.tint, tile.selected});
  card->append(content);
  Gtk::Button& button = kit::plainButton(*card, tile.id, std::move(action));
  button.set_hexpand(true);
  gtk::setAccessibleLabel(button, tile.title);
  gtk::setAccessibleValue(button, tile.selected ? "已啟用" : "");
  return button;
}

}  // namespace

GodsWarPlanPicker::GodsWarPlanPicker(JixStrategyStore& store, bool compact, std::function<void()> onActivate,
                                     std::optional<JixStrategySource> providerSource)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      model_(store, std::move(onActivate)),
      compact_(compact),
      providerSource_(std::move(providerSource)) {
  model_.appear();
  // Redraws run on a later turn: a tile's own click handler must not destroy the tile.
  const auto later = [this] {
    Glib::signal_idle().connect_once([this, alive = std::weak_ptr<int>(alive_)] {
      if (alive.lock()) render();
    });
  };
  modelConnection_ = model_.changed.connect(later);
  storeConnection_ = store.changed.connect(later);
  render();
}

void GodsWarPlanPicker::render() {
  while (Gtk::Widget* child = get_first_child()) remove(*child);
  Gtk::Box& card = kit::panel(*this, JixColourKey::gold, model_.running(), 18, 16, GodsWarPlanPickerModel::kId);

  Gtk::Box& header = kit::row(12);
  auto* emblem = Gtk::make_managed<JixEmblemWidget>();
  emblem->render(JixEmblem{"waveform.path", JixColourKey::gold, 52});
  header.append(*emblem);
  Gtk::Box& titles = kit::column(4);
  titles.append(kit::figure("雙神訊號", 21));
  titles.append(kit::text("選打法 · 自動盯局 · 達標亮燈", kit::Font::subheadline, JixColourKey::secondary));
  titles.set_valign(Gtk::Align::CENTER);
  header.append(titles);
  card.append(header);

  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_column_spacing(10);
  grid->set_row_spacing(10);
  grid->set_column_homogeneous(true);
  const int columns = GodsWarPlanPickerModel::columns(compact_);
  int index = 0;
  for (const auto& tile : model_.tiles()) {
    grid->attach(presetTile(tile, [this, preset = tile.preset] { model_.tapPreset(preset); }), index % columns,
                 index / columns);
    ++index;
  }
  card.append(*grid);

  if (model_.showCustom()) {
    Gtk::Box& form = kit::panel(card, JixColourKey::violet, false, 16, 14, "gods-custom-settings");
    const auto& draft = model_.draft();
    form.append(kit::text("自訂偵測條件", kit::Font::title3));
    std::vector<std::string> modes;
    for (const auto mode : {JixGodsWarMode::automatic, JixGodsWarMode::thor, JixGodsWarMode::seth})
      modes.emplace_back(title(mode));
    form.append(kit::labelledSegmented(
        "偵測模式", modes, static_cast<std::size_t>(draft.godsWar.mode),
        [this](std::size_t i) { model_.setMode(static_cast<JixGodsWarMode>(i)); }, "gods-mode-picker"));
    std::optional<std::size_t> window;
    for (std::size_t i = 0; i < GodsWarPlanPickerModel::kWindows.size(); ++i)
      if (GodsWarPlanPickerModel::kWindows[i] == draft.roundLimit) window = i;
    form.append(kit::labelledSegmented(
        "觀察視窗", {"30 局", "50 局", "100 局"}, window,
        [this](std::size_t i) { model_.setWindow(GodsWarPlanPickerModel::kWindows[i]); }, "gods-window-picker"));
    form.append(kit::switchRow(
        "連空訊號", draft.godsWar.zeroEnabled, [this](bool on) { model_.setZeroEnabled(on); }, "gods-zero-toggle"));
    if (draft.godsWar.zeroEnabled) {
      Gtk::Box& stepper = kit::row(8);
      stepper.set_size_request(-1, 44);
      Gtk::Label& label = kit::text("連續 " + std::to_string(draft.zeroLimit) + " 局零派彩");
      label.set_hexpand(true);
      stepper.append(label);
      auto* spin = Gtk::make_managed<Gtk::SpinButton>();
      spin->set_range(1, std::max(1, draft.roundLimit));
      spin->set_increments(1, 5);
      spin->set_value(std::min(draft.zeroLimit, std::max(1, draft.roundLimit)));
      spin->set_name("gods-zero-limit");
      spin->signal_value_changed().connect([this, spin] { model_.setZeroLimit(spin->get_value_as_int()); });
      stepper.append(*spin);
      form.append(stepper);
    }
    form.append(kit::switchRow(
        "整輪回收訊號", draft.godsWar.returnEnabled, [this](bool on) { model_.setReturnEnabled(on); },
        "gods-return-toggle"));
    if (draft.godsWar.returnEnabled) {
      std::vector<std::string> titles;
      std::optional<std::size_t> active;
      for (std::size_t i = 0; i < GodsWarPlanPickerModel::kMultiples.size(); ++i) {
        titles.push_back(JixGodsWarEvaluator::multiple(GodsWarPlanPickerModel::kMultiples[i]) + "×");
        if (GodsWarPlanPickerModel::kMultiples[i] == draft.payoutMultiple) active = i;
      }
      form.append(kit::labelledSegmented(
          "整輪回收門檻", titles, active,
          [this](std::size_t i) { model_.setMultiple(GodsWarPlanPickerModel::kMultiples[i]); }, "gods-return-limit"));
    }
    form.append(kit::switchRow(
        "免費局完整結算", draft.godsWar.freeEnabled, [this](bool on) { model_.setFreeEnabled(on); },
        "gods-free-toggle"));
    if (!model_.valid())
      form.append(kit::text(GodsWarPlanPickerModel::kInvalidText, kit::Font::subheadline, JixColourKey::gold));
    form.append(kit::actionButton(
        "啟用自訂訊號", "waveform.path", {JixColourKey::gold, true, false, 0.45}, "gods-custom-start",
        [this] { model_.startCustom(); }, model_.valid()));
  }

  auto& rules = kit::disclosure("規則與來源", rulesOpen_, [this](bool open) { rulesOpen_ = open; });
  Gtk::Box& body = kit::column(8);
  body.set_margin_top(10);
  body.append(
      kit::text("連空＝完整回合派彩為零。回收倍數＝整輪派彩 ÷ "
                "實際整輪投入；購買免費局也使用整輪成本。免費局完整結束後才觸發一次。",
                kit::Font::subheadline, JixColourKey::secondary));
  body.append(
      kit::text("雷神、賽特分開統計；切到其他模式時暫停指定模式的訊號。門檻是可調整的觀察條件，不是下一局預測。",
                kit::Font::subheadline, JixColourKey::secondary));
  if (providerSource_) {
    JixStrategySource link = *providerSource_;
    link.title = "RSG 原廠遊戲介紹";
    body.append(kit::sourceLink(link, kit::Font::subheadline));
  }
  rules.set_child(body);
  card.append(rules);
}

Gtk::Widget& godsWarSignalBoard(const JixStrategyResult& result, bool compact) {
  Gtk::Box& board = kit::column(10);
  board.set_name("gods-signal-board");
  if (!result.signals.empty()) {
    auto* grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_column_spacing(compact ? 8 : 10);
    grid->set_row_spacing(10);
    grid->set_column_homogeneous(!compact);
    const int columns =
        compact ? static_cast<int>(result.signals.size()) : std::min<int>(3, static_cast<int>(result.signals.size()));
    int index = 0;
    for (const auto& signal : result.signals) {
      const JixColourKey c = signal.triggered ? JixColourKey::gold : JixColourKey::accent;
      auto* tile = Gtk::make_managed<JixPanelWidget>();
      tile->render(JixPanel{c, signal.triggered});
      tile->set_name("gods-signal-" + std::string(signal.id()));
      Gtk::Box& content = kit::column(8);
      content.set_margin(12);
      Gtk::Box& top = kit::row(6);
      Gtk::Label& name = kit::text(signal.title, kit::Font::captionBold);
      name.set_hexpand(true);
      top.append(name);
      top.append(kit::symbol(signal.triggered ? "checkmark.circle.fill" : "waveform.path", c));
      content.append(top);
      content.append(kit::fittedFigure(signal.value, compact ? 15 : 18, 0.7, c));
      content.append(kit::bar(signal.progress, c, 4));
      if (!compact) content.append(kit::text(signal.condition, kit::Font::caption, JixColourKey::secondary));
      tile->append(content);
      tile->set_hexpand(!compact);
      // In the scrolling row every tile keeps exactly its width: a long figure shrinks instead of
      // widening its tile.
      Gtk::Widget& cell = compact ? *Gtk::make_managed<JixFixedWidth>(150, *tile) : static_cast<Gtk::Widget&>(*tile);
      grid->attach(cell, index % columns, index / columns);
      ++index;
    }
    if (compact) {
      auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
      scroller->set_policy(Gtk::PolicyType::AUTOMATIC, Gtk::PolicyType::NEVER);
      scroller->set_child(*grid);
      board.append(*scroller);
    } else {
      board.append(*grid);
    }
  }
  if (!result.signalEvents.empty()) {
    const auto& event = result.signalEvents.back();
    Gtk::Box& latest = kit::panel(board, JixColourKey::gold, false, 12, 5, "gods-latest-signal");
    latest.append(
        kit::symbolText("bell.badge.fill", "最近達標 · " + event.title, kit::Font::headline, JixColourKey::gold));
    latest.append(
        kit::text(event.detail, compact ? kit::Font::caption : kit::Font::subheadline, JixColourKey::secondary));
  }
  return board;
}

}  // namespace jix::strategy
