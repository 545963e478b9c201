/*
 * Builds the smart guard card once and binds it to the model's guard settings on each render. The
 * constructor lays out a header, a grid for condition tiles, an expander holding the editors, the
 * start button and a footnote; each editor writes its change straight into the model. bind reads
 * the model back into the panel, the editors and the tiles. It adds the zero-limit and multiple
 * pickers and the amount warning only while their conditions hold. bindTiles reuses a tile whose
 * title is still shown, and rearranges the grid only when the panels or the column count change.
 */
#include "strategy/pages/strategy_guard_card_view.hpp"

#include <algorithm>

#include "gtk/jix_box_order.hpp"
#include "gtk/widget_support.hpp"
#include "kit/jix_emblem_widget.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"
#include "strategy/pages/strategy_plan_choices.hpp"

namespace jix::strategy {
namespace {

using Choices = StrategyPlanChoices;

// One tile's wanted contents; the title also matches it to a kept tile.
struct GuardTileState {
  std::string title, value, symbol;
  JixColourKey tint;
};

// The conditions the guard watches, in the order the card shows them.
std::vector<GuardTileState> guardTiles(const StrategyPlanModel& model) {
  // The round-limit tile is always first, and the others follow in this fixed order, each only
  // when set. For example, with a profit text and the big-win guard on, the tiles are 觀察, 停利 and
  // 整輪派彩.
  std::vector<GuardTileState> tiles{
      {"觀察", std::to_string(model.roundLimit()) + " 局", "flag.checkered", JixColourKey::blue}};
  // An empty amount text means no limit, so its tile is left out.
  if (!model.profitText().empty())
    tiles.push_back({"停利", model.profitText(), "arrow.up.right", JixColourKey::accent});
  if (!model.lossText().empty()) tiles.push_back({"停損", model.lossText(), "shield.fill", JixColourKey::pink});
  if (!model.spendText().empty()) tiles.push_back({"累計投入", model.spendText(), "sum", JixColourKey::gold});
  if (model.guardZeroPayout())
    tiles.push_back({"連空", std::to_string(model.zeroLimit()) + " 局", "bell.badge", JixColourKey::gold});
  if (model.guardBigWin())
    tiles.push_back(
        {"整輪派彩", strategy_money::whole(model.payoutMultiple()) + " 倍", "sparkles", JixColourKey::violet});
  return tiles;
}

}  // namespace

StrategyGuardCard::StrategyGuardCard(StrategyPlanModel& model)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0), model_(model) {
  set_name("strategy-card-sessionGuard");
  card_ = &layout::panel(*this, JixColourKey::accent, false, 18, 16, "smart-guard-card");
  // The card's panel is the content column's parent, kept so bind can re-render its highlight
  // while the guard runs.
  panel_ = dynamic_cast<JixPanelWidget*>(card_->get_parent());
  Gtk::Box& header = layout::row(12);
  auto* emblem = Gtk::make_managed<JixEmblemWidget>();
  emblem->render(JixEmblem{"shield.lefthalf.filled", JixColourKey::accent, 48});
  header.append(*emblem);
  Gtk::Box& titles = layout::column(4);
  titles.set_valign(Gtk::Align::CENTER);
  titles.append(layout::figure("智慧守護", 20));
  titles.append(layout::text("選條件 → 自動盯局 → 達標提醒", layout::Font::subheadline, JixColourKey::secondary));
  header.append(titles);
  card_->append(header);

  tileGrid_ = Gtk::make_managed<StrategyTileGrid>(10, true);
  card_->append(*tileGrid_);

  editor_ = &layout::disclosure(
      "自訂提醒", false, [this](bool open) { model_.setShowGuardSettings(open); }, "guard-settings");
  settings_ = &layout::column(14);
  settings_->set_margin_top(14);
  // The segment index picks from kRoundLimits, so the titles and the limits must stay in the same
  // order.
  roundLimit_ = Gtk::make_managed<StrategySegmented>(
      Choices::roundTitles(),
      [this](std::size_t i) { model_.setRoundLimit(static_cast<int>(Choices::kRoundLimits[i])); }, "guard-round-limit");
  settings_->append(StrategySegmented::labelled("觀察局數", *roundLimit_));
  profit_ = Gtk::make_managed<StrategyAmountField>("停利金額", "不設定", "guard-profit",
                                                   [this](std::string text) { model_.setProfitText(std::move(text)); });
  loss_ = Gtk::make_managed<StrategyAmountField>("停損金額", "不設定", "guard-loss",
                                                 [this](std::string text) { model_.setLossText(std::move(text)); });
  spend_ = Gtk::make_managed<StrategyAmountField>("累計投入", "不設定", "guard-spend",
                                                  [this](std::string text) { model_.setSpendText(std::move(text)); });
  amountNote_ =
      &layout::text("金額依遊戲點數；累計投入是各輪成本加總。", layout::Font::caption, JixColourKey::secondary);
  zeroToggle_ = Gtk::make_managed<StrategySwitchRow>(
      "連空時提醒", [this](bool on) { model_.setGuardZeroPayout(on); }, "guard-zero-toggle");
  bigWinToggle_ = Gtk::make_managed<StrategySwitchRow>(
      "大獎後提醒", [this](bool on) { model_.setGuardBigWin(on); }, "guard-big-win-toggle");
  // These editors keep this order; bind later inserts the zero-limit and multiple pickers among
  // them.
  for (Gtk::Widget* part :
       std::initializer_list<Gtk::Widget*>{profit_, loss_, spend_, amountNote_, zeroToggle_, bigWinToggle_}) {
    settings_->append(*part);
  }
  editor_->set_child(*settings_);
  card_->append(*editor_);

  start_ = &layout::actionButton(
      "啟用智慧守護", "bolt.shield.fill", {}, "strategy-start-sessionGuard", [this] { model_.startGuard(); }, true,
      "arrow.right");
  card_->append(*start_);
  footnote_ = &layout::text("免費局整輪入帳才計算；達標後請自行停手。", layout::Font::caption, JixColourKey::secondary);
  card_->append(*footnote_);
}

void StrategyGuardCard::bind(double pageWidth) {
  const bool running = model_.runningOnSelected(JixStrategyKind::sessionGuard);
  panel_->render(JixPanel{JixColourKey::accent, running});
  bindTiles(pageWidth);

  // Setting expanded runs the toggle callback into setShowGuardSettings, so it is only set when
  // the two differ.
  if (editor_->get_expanded() != model_.showGuardSettings()) editor_->set_expanded(model_.showGuardSettings());
  roundLimit_->bind(Choices::indexOf(Choices::kRoundLimits, model_.roundLimit()));
  profit_->bind(model_.profitText());
  loss_->bind(model_.lossText());
  spend_->bind(model_.spendText());
  zeroToggle_->bind(model_.guardZeroPayout());
  bigWinToggle_->bind(model_.guardBigWin());
  // The order starts at the zero toggle for the zero-limit picker. place then moves it to the
  // big-win toggle for the multiple picker and its note.
  gtk::JixBoxOrder settings(*settings_, *zeroToggle_);
  if (model_.guardZeroPayout()) {
    // The block and picker pointers are passed by reference so the picker is kept across binds,
    // together with the index of the model's current limit.
    StrategySegmented::keepLabelled(
        settings, zeroLimitBlock_, zeroLimit_, "連空局數", Choices::zeroTitles(),
        [this](std::size_t i) { model_.setZeroLimit(static_cast<int>(Choices::kZeroLimits[i])); },
        Choices::indexOf(Choices::kZeroLimits, model_.zeroLimit()));
  } else {
    settings.drop(zeroLimitBlock_);
  }
  settings.place(*bigWinToggle_);
  if (model_.guardBigWin()) {
    StrategySegmented::keepLabelled(
        settings, multipleBlock_, multiple_, "整輪派彩倍數", Choices::multipleTitles(),
        [this](std::size_t i) { model_.setPayoutMultiple(Choices::kMultiples[i]); },
        Choices::indexOf(Choices::kMultiples, model_.payoutMultiple()));
    settings.keep(multipleNote_, []() -> Gtk::Label& {
      return layout::text("倍數＝整輪派彩 ÷ 整輪投入。", layout::Font::caption, JixColourKey::secondary);
    });
  } else {
    settings.drop(multipleBlock_);
    settings.drop(multipleNote_);
  }

  gtk::JixBoxOrder card(*card_, *editor_);
  if (!model_.validGuard()) {
    card.keep(warning_, []() -> Gtk::Label& {
      Gtk::Label& warning = layout::text("", layout::Font::caption, JixColourKey::gold);
      warning.set_name("guard-amount-warning");
      return warning;
    });
    // When the editor is open, the warning states the amount rule; when it is closed, it asks the
    // user to open the editor.
    layout::setText(*warning_, model_.showGuardSettings() ? "金額需大於 0，最多兩位小數；也可以留空。"
                                                          : "請展開「自訂提醒」修正金額。");
  } else {
    card.drop(warning_);
  }
  card.place(*start_);
  // The label is set on every bind; setActionButton rewrites only a label whose text differs.
  layout::setActionButton(*start_, running ? "重新啟用守護" : "啟用智慧守護", {});
  // Invalid amounts disable the start button while the warning explains why.
  start_->set_sensitive(model_.validGuard());
}

void StrategyGuardCard::bindTiles(double pageWidth) {
  const std::vector<GuardTileState> states = guardTiles(model_);
  std::vector<Tile> tiles;
  for (const GuardTileState& state : states) {
    // Kept tiles are found by title among the last shown ones, so a condition switched off and on
    // again gets a new panel.
    const auto kept = std::find_if(tiles_.begin(), tiles_.end(), [&](const Tile& t) { return t.title == state.title; });
    Tile tile;
    if (kept != tiles_.end()) {
      tile = *kept;
    } else {
      tile.title = state.title;
      tile.panel = Gtk::make_managed<JixPanelWidget>();
      // Each tile is highlighted in its own tint from the start; later binds change only its value
      // text.
      tile.panel->render(JixPanel{state.tint, true});
      Gtk::Box& content = layout::column(7);
      content.set_margin(12);
      content.append(layout::symbolText(state.symbol, state.title, layout::Font::caption, state.tint));
      tile.value = &layout::fittedFigure("", 17, 0.55);
      content.append(*tile.value);
      tile.panel->append(content);
    }
    // A new tile always gets its text; a kept one only when the value differs, and the accessible
    // label is refreshed with it.
    if (kept == tiles_.end() || tile.value->label().get_text().raw() != state.value) {
      tile.value->setText(state.value);
      gtk::setAccessibleLabel(*tile.panel, state.title + " " + state.value);
    }
    tiles.push_back(tile);
  }
  // The width used is the page width less 80, or 820 before a width is known, and never below 200.
  // For example, a 500-point page gives 420.
  const double available = std::max(200.0, pageWidth > 0 ? pageWidth - 80 : 820);
  // Tiles are 130 points with 10-point gaps, and the column count never exceeds the tile count.
  const int columns = std::min<int>(static_cast<int>(states.size()), Choices::adaptiveColumns(available, 130, 10));
  // Panels are compared by pointer in order, so any tile added, removed or reordered causes a
  // rearrange.
  const bool sameTiles = std::equal(tiles.begin(), tiles.end(), tiles_.begin(), tiles_.end(),
                                    [](const Tile& a, const Tile& b) { return a.panel == b.panel; });
  if (!sameTiles || columns != tileColumns_) {
    std::vector<Gtk::Widget*> widgets;
    for (const Tile& tile : tiles) widgets.push_back(tile.panel);
    tileGrid_->arrange(widgets, columns);
    tileColumns_ = columns;
  }
  // The new list replaces the old one, so tiles left out are no longer tracked here.
  tiles_ = std::move(tiles);
}

}  // namespace jix::strategy
