/*
 * Implements the settings panel. The constructor builds the round-limit picker and the note, which
 * are always present, and bind refreshes both from the model. bind shows the zero and multiple
 * pickers and the loss field after the round block only while the model uses ledger limits, adds a
 * warning while the settings are invalid, and places the note last. Each picker's choose callback
 * maps a segment index through its Choices table into a model setter.
 */
#include "strategy/pages/strategy_settings_panel_view.hpp"

#include "gtk/jix_box_order.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"
#include "strategy/pages/strategy_plan_choices.hpp"

namespace jix::strategy {
namespace {

using Choices = StrategyPlanChoices;

}  // namespace

StrategySettingsPanel::StrategySettingsPanel(StrategyPlanModel& model) : model_(model) {
  render(JixPanel{JixColourKey::violet, false});
  box_ = &layout::column(14);
  box_->set_margin(16);
  append(*box_);
  // Index i is valid for kRoundLimits only if roundTitles gives one title per entry, in the same
  // order.
  roundLimit_ = Gtk::make_managed<StrategySegmented>(Choices::roundTitles(), [this](std::size_t i) {
    model_.setRoundLimit(static_cast<int>(Choices::kRoundLimits[i]));
  });
  roundBlock_ = &StrategySegmented::labelled("觀察上限", *roundLimit_);
  box_->append(*roundBlock_);
  note_ = &layout::text("", layout::Font::caption, JixColourKey::secondary);
  box_->append(*note_);
}

void StrategySettingsPanel::bind() {
  // indexOf's result becomes the active segment; when bind gets no index, no segment is lit.
  roundLimit_->bind(Choices::indexOf(Choices::kRoundLimits, model_.roundLimit()));
  // Placing starts after the round block, which stays first.
  gtk::JixBoxOrder order(*box_, *roundBlock_);
  if (model_.usesLedgerLimits()) {
    StrategySegmented::keepLabelled(
        order, zeroBlock_, zeroLimit_, "連空提醒", Choices::zeroTitles(),
        [this](std::size_t i) { model_.setZeroLimit(static_cast<int>(Choices::kZeroLimits[i])); },
        Choices::indexOf(Choices::kZeroLimits, model_.zeroLimit()));
    StrategySegmented::keepLabelled(
        order, multipleBlock_, multiple_, "大獎門檻", Choices::multipleTitles(),
        [this](std::size_t i) { model_.setPayoutMultiple(Choices::kMultiples[i]); },
        Choices::indexOf(Choices::kMultiples, model_.payoutMultiple()));
    // The loss field is made once and then only rebound, so its text is not rebuilt while typing.
    order.keep(loss_, [this]() -> StrategyAmountField& {
      return *Gtk::make_managed<StrategyAmountField>("虧損提醒（選填）", "不設定", "strategy-loss-boundary",
                                                     [this](std::string text) { model_.setLossText(std::move(text)); });
    });
    loss_->bind(model_.lossText());
  } else {
    order.drop(zeroBlock_);
    order.drop(multipleBlock_);
    order.drop(loss_);
  }
  if (!model_.validSettings()) {
    order.keep(invalid_, []() -> Gtk::Label& {
      return layout::text("金額需大於 0，最多兩位小數；也可以留空。", layout::Font::caption, JixColourKey::gold);
    });
  } else {
    order.drop(invalid_);
  }
  // Placing the note after the optional parts keeps it last, whichever of them are shown.
  order.place(*note_);
  layout::setText(*note_, model_.selectedGame() == JixStrategyGame::baccarat
                              ? "只核對公開開牌，不估算你的注單輸贏。"
                              : "設定套用至下次啟用；30／50 局方案依卡片局數執行。");
}

}  // namespace jix::strategy
