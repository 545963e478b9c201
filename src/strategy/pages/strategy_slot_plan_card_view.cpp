/*
 * Implements the slot plan card for one plan kind. The constructor builds the parts every card
 * shows, plus either the ladder's stage grid and win-multiple field or the tail's flat field and
 * note, leaving the other kind's members null. Each bind reads the model's running state, parsed
 * settings and draft, then walks one JixBoxOrder over the card: it places the fixed parts and
 * keeps or drops the notices, so the layout comes out in the same sequence every time. Amount
 * fields are only rebound, and each writes back through editDraft with its own draft key.
 */
#include "strategy/pages/strategy_slot_plan_card_view.hpp"

#include <algorithm>

#include "kit/jix_emblem_widget.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"
#include "strategy/pages/strategy_plan_choices.hpp"

namespace jix::strategy {

StrategySlotPlanCard::StrategySlotPlanCard(StrategyPlanModel& model, JixStrategyKind kind)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0), model_(model), kind_(kind) {
  const std::string raw(rawValue(kind));
  set_name("strategy-card-" + raw);
  card_ = &layout::panel(*this, JixColourKey::violet, false, 18, 12, "slot-plan-" + raw);
  // card_'s parent is the panel that layout::panel made; bind renders it again to show whether the
  // plan is running.
  panel_ = dynamic_cast<JixPanelWidget*>(card_->get_parent());
  Gtk::Box& header = layout::row(12);
  auto* emblem = Gtk::make_managed<JixEmblemWidget>();
  emblem->render(JixEmblem{std::string(StrategyPlanRules::symbol(kind)), JixColourKey::violet, 44});
  header.append(*emblem);
  Gtk::Box& titles = layout::column(4);
  titles.set_valign(Gtk::Align::CENTER);
  titles.set_hexpand(true);
  titles.append(layout::figure(title(kind), 17));
  titles.append(layout::text(summary(kind), layout::Font::caption, JixColourKey::secondary));
  header.append(titles);
  header_ = &header;
  Gtk::Box& how = layout::symbolText("info.circle", "設定想觀察的注額與局數；啟用後顯示進度和提醒，仍需自行操作遊戲。",
                                     layout::Font::subheadline, JixColourKey::secondary);
  how.set_name("slot-plan-how-it-works");
  how_ = &how;
  if (kind == JixStrategyKind::ladder) {
    stages_ = Gtk::make_managed<StrategyTileGrid>(10, true);
    stageFields_ = {&field("第 1 段 · 50 局", SlotDraftField::base, "slot-ladder-base"),
                    &field("第 2 段 · 前 20 局", SlotDraftField::probe1, "slot-ladder-probe1"),
                    &field("第 2 段 · 後 20 局", SlotDraftField::probe2, "slot-ladder-probe2"),
                    &field("第 3 段 · 30 局", SlotDraftField::attack, "slot-ladder-attack")};
    winMultiple_ = &field("第三段大獎提醒倍數（可留空）", SlotDraftField::winMultiple, "slot-ladder-win-multiple");
  } else {
    flat_ = &field("平轉單注 · 最多 50 局", SlotDraftField::flat, "slot-tail-stake");
    tailNote_ = &layout::text("80–95% 與未開轉數是文章的歷史篩選條件；來源未提供時不推測，不能用來判定快出獎。",
                              layout::Font::caption, JixColourKey::secondary);
  }
  loss_ = &field("虧損提醒（可留空）", SlotDraftField::loss, "slot-" + raw + "-loss");
  start_ = &layout::actionButton(
      "啟用觀察", {}, {JixColourKey::violet, true, false}, "strategy-start-" + raw,
      [this] { model_.startSlotPlan(kind_); }, true, "arrow.right");
  footnote_ = &layout::text("目前只會計算與提醒；不會自動改注、下注、換機或買免費局。", layout::Font::caption,
                            JixColourKey::secondary);
  // Every part the card always holds is in it from the start; `bind` adds the rest in its place.
  for (Gtk::Widget* part : {header_, how_, static_cast<Gtk::Widget*>(stages_), static_cast<Gtk::Widget*>(winMultiple_),
                            static_cast<Gtk::Widget*>(flat_), tailNote_, static_cast<Gtk::Widget*>(loss_),
                            static_cast<Gtk::Widget*>(start_), footnote_}) {
    // Members that belong to the other kind are still null and are skipped here.
    if (part != nullptr) card_->append(*part);
  }
}

StrategyAmountField& StrategySlotPlanCard::field(std::string_view title, SlotDraftField key, std::string_view id) {
  // A title containing the optional marker gets the optional placeholder; every other field asks
  // for a stake.
  const bool optional = title.find("可留空") != std::string_view::npos;
  return *Gtk::make_managed<StrategyAmountField>(
      title, optional ? "可留空" : "輸入注額", id,
      [this, key](std::string text) { model_.editDraft(key, std::move(text)); }, layout::Font::caption);
}

void StrategySlotPlanCard::bind(double pageWidth) {
  const bool active = model_.runningOnSelected(kind_);
  const auto settings = model_.cardSettings(kind_);
  const SlotStakeDraft draft = model_.draft();
  panel_->render(JixPanel{JixColourKey::violet, active});

  // The card's sequence is header, how-it-works, kind parts, loss, notices, start button,
  // footnote, then source links.
  gtk::JixBoxOrder order(*card_);
  order.place(*header_);
  order.place(*how_);
  if (kind_ == JixStrategyKind::ladder) {
    bindLadder(order, draft, settings, pageWidth);
  } else {
    bindTail(order, draft, settings);
  }
  order.place(*loss_);
  loss_->bind(draft.loss);
  // settings is empty when the draft does not read as valid settings; then the invalid notice
  // shows and the start button below is disabled.
  if (!settings) {
    order.keep(invalid_, []() -> Gtk::Label& {
      return layout::text("請輸入大於 0 的金額，最多兩位小數。", layout::Font::caption, JixColourKey::gold);
    });
  } else {
    order.drop(invalid_);
  }
  if (model_.slotDraftSaveFailed()) {
    order.keep(saveWarning_, []() -> Gtk::Label& {
      Gtk::Label& warning = layout::text("設定尚未保存，請確認輸入格式。", layout::Font::caption, JixColourKey::gold);
      warning.set_name("slot-draft-save-warning");
      return warning;
    });
  } else {
    order.drop(saveWarning_);
  }
  if (model_.draftChanged(kind_)) {
    order.keep(changedNotice_, []() -> Gtk::Label& {
      Gtk::Label& notice =
          layout::text("設定已變更，請重新啟用觀察以套用。", layout::Font::caption, JixColourKey::gold);
      notice.set_name("slot-draft-changed-notice");
      return notice;
    });
  } else {
    order.drop(changedNotice_);
  }
  order.place(*start_);
  // The label switches to the restart wording while this plan runs on the selected game.
  layout::setActionButton(*start_, active ? "重新啟用觀察" : "啟用觀察", {JixColourKey::violet, true, false});
  start_->set_sensitive(settings.has_value());
  order.place(*footnote_);

  // The references follow the selected game; a link another game shows too stays as it is.
  std::vector<JixStrategySource> linked = model_.sources(kind_);
  // Sources without a url are left out before any link is made.
  std::erase_if(linked, [](const JixStrategySource& source) { return !source.url; });
  // Links are keyed by layout::sourceKey. The update callback does nothing, so a link already
  // shown under the same key is left as it was, and only new keys get a widget.
  sourceLinks_.show(
      order, linked, layout::sourceKey,
      [](const JixStrategySource& source) -> Gtk::Widget& { return layout::sourceLink(source, layout::Font::caption); },
      [](Gtk::Widget&, const JixStrategySource&) {});
}

void StrategySlotPlanCard::bindLadder(gtk::JixBoxOrder& order, const SlotStakeDraft& draft,
                                      const std::optional<JixStrategySettings>& settings, double pageWidth) {
  // For example, pageWidth 1000 gives 920, a non-positive width gives 820, and 250 gives 170,
  // which is raised to 200.
  const double available = std::max(200.0, pageWidth > 0 ? pageWidth - 80 : 820);
  const int columns = std::min(4, StrategyPlanChoices::adaptiveColumns(available, 125, 10));
  // The grid is rearranged only when the column count changes; the same field widgets move, so
  // their contents stay.
  if (columns != stageColumns_) {
    stages_->arrange({stageFields_.begin(), stageFields_.end()}, columns);
    stageColumns_ = columns;
  }
  // The order matches stageFields_: base, probe1, probe2, attack.
  const std::string* values[] = {&draft.base, &draft.probe1, &draft.probe2, &draft.attack};
  for (std::size_t i = 0; i < stageFields_.size(); ++i) stageFields_[i]->bind(*values[i]);
  order.place(*stages_);
  // The planned total shows only when the settings read.
  bindPlanned(order, settings
                         ? std::optional("照設定全部完成，預計投入 " +
                                         StrategyPlanRules::plannedTotal(kind_, *settings) + "；未包含購買免費局。")
                         : std::nullopt);
  order.place(*winMultiple_);
  winMultiple_->bind(draft.winMultiple);
}

void StrategySlotPlanCard::bindPlanned(gtk::JixBoxOrder& order, const std::optional<std::string>& text) {
  if (!text) {
    order.drop(planned_);
    return;
  }
  order.keep(planned_,
             []() -> Gtk::Label& { return layout::text("", layout::Font::caption, JixColourKey::secondary); });
  layout::setText(*planned_, *text);
}

void StrategySlotPlanCard::bindTail(gtk::JixBoxOrder& order, const SlotStakeDraft& draft,
                                    const std::optional<JixStrategySettings>& settings) {
  order.place(*flat_);
  flat_->bind(draft.flat);
  bindPlanned(order, settings ? std::optional("50 局預計投入 " + StrategyPlanRules::plannedTotal(kind_, *settings) +
                                              "；含免費局時在整輪結算後提醒。")
                              : std::nullopt);
  order.place(*tailNote_);
  const JixStrategyGame game = model_.selectedGame();
  // Only seth1 and seth2 get the room filter button and its note; other games get the no-data note
  // instead. The other set is dropped first, so only one set shows.
  if (game == JixStrategyGame::seth1 || game == JixStrategyGame::seth2) {
    order.drop(noRoomData_);
    order.keep(roomFilter_, [this]() -> Gtk::Button& {
      return layout::actionButton("篩選今日 80–95% 房間", "scope", {JixColourKey::accent, false, true},
                                  "slot-tail-room-filter", [this] { model_.openTailRoomFilter(); });
    });
    order.keep(roomFilterNote_, []() -> Gtk::Label& {
      return layout::text("僅套用返還率範圍；未開轉數尚未加入篩選。", layout::Font::caption, JixColourKey::secondary);
    });
  } else {
    order.drop(roomFilter_);
    order.drop(roomFilterNote_);
    order.keep(noRoomData_, []() -> Gtk::Label& {
      return layout::text("這款遊戲目前沒有已核對的全房資料。", layout::Font::caption, JixColourKey::secondary);
    });
  }
}

}  // namespace jix::strategy
