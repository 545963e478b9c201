/*
 * Builds one catalogue plan's card once and refreshes it from the model on each bind. The
 * constructor creates the panel, header, summary, start button and references disclosure, and
 * keeps pointers to them. bind retints the panel, adds or removes the running check and the amount
 * warning, and relabels the start button only when the running state flips. It also restores the
 * selected game's disclosure state and references. The disclosure's toggle writes under aboutKey_,
 * which bind sets, so the key follows the last bound game.
 */
#include "strategy/pages/strategy_catalogue_card_view.hpp"

#include "gtk/jix_box_order.hpp"
#include "kit/jix_emblem_widget.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"

namespace jix::strategy {

StrategyCatalogueCard::StrategyCatalogueCard(StrategyPlanModel& model, JixStrategyKind kind,
                                             StrategyDisclosureMemory& disclosures)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0), model_(model), kind_(kind), disclosures_(disclosures) {
  const JixColourKey tint = StrategyPlanRules::tint(kind);
  const std::string raw(rawValue(kind));
  set_name("strategy-card-" + raw);
  set_hexpand(true);
  card_ = &layout::panel(*this, tint, false, 18, 12);
  // `layout::panel` returns the content column inside a new JixPanelWidget, so the panel is
  // reached as that column's parent for later re-rendering.
  panel_ = dynamic_cast<JixPanelWidget*>(card_->get_parent());
  card_->set_vexpand(true);
  header_ = &layout::row(12);
  auto* emblem = Gtk::make_managed<JixEmblemWidget>();
  emblem->render(JixEmblem{std::string(StrategyPlanRules::symbol(kind)), tint, 44});
  header_->append(*emblem);
  Gtk::Label& name = layout::figure(title(kind), 17);
  name.set_hexpand(true);
  header_->append(name);
  name_ = &name;
  card_->append(*header_);
  summary_ = &layout::text("", layout::Font::body, JixColourKey::secondary);
  summary_->set_vexpand(true);
  summary_->set_valign(Gtk::Align::START);
  card_->append(*summary_);
  // The button starts this card's kind through the model; whether it is enabled is decided again
  // in bind.
  start_ = &layout::actionButton(
      "啟用觀察", {}, {tint, true, false}, "strategy-start-" + raw, [this] { model_.startCatalogue(kind_); }, true,
      "bolt.fill");
  card_->append(*start_);
  about_ = &layout::disclosure(
      "玩法與來源", false, [this](bool open) { disclosures_.set(aboutKey_, open); }, "strategy-sources-" + raw);
  aboutBody_ = &layout::column(12);
  aboutBody_->set_margin_top(10);
  aboutText_ = &layout::text("", layout::Font::subheadline);
  aboutBody_->append(*aboutText_);
  about_->set_child(*aboutBody_);
  card_->append(*about_);
}

void StrategyCatalogueCard::bind() {
  const JixStrategyGame game = model_.selectedGame();
  const bool active = model_.runningOnSelected(kind_);
  const JixColourKey tint = StrategyPlanRules::tint(kind_);
  const std::string raw(rawValue(kind_));
  panel_->render(JixPanel{tint, active});

  // The check mark is built by the factory lambda when the plan runs on the selected game; drop
  // takes it away when it does not.
  gtk::JixBoxOrder header(*header_, *name_);
  if (active) {
    header.keep(check_, [tint]() -> Gtk::Widget& { return layout::symbol("checkmark.circle.fill", tint, 20); });
  } else {
    header.drop(check_);
  }

  std::string text(summary(kind_));
  // Only the baccarat follow-two and oppose-two plans append the model's pace summary to their
  // text.
  if (game == JixStrategyGame::baccarat && (kind_ == JixStrategyKind::followTwo || kind_ == JixStrategyKind::opposeTwo))
    text += " " + summary(model_.pace()) + "。";
  layout::setText(*summary_, text);

  gtk::JixBoxOrder card(*card_, *summary_);
  if (!model_.validSettings()) {
    card.keep(warning_, [&raw]() -> Gtk::Label& {
      Gtk::Label& warning = layout::text("", layout::Font::caption, JixColourKey::gold);
      warning.set_name("strategy-amount-warning-" + raw);
      return warning;
    });
    // The wording follows whether the settings are shown: when open, it asks to fix the amounts
    // above; when closed, it asks to open the settings first.
    layout::setText(*warning_, model_.showSettings() ? "請修正上方的金額設定。" : "請開啟上方「設定」修正金額。");
  } else {
    card.drop(warning_);
  }
  card.place(*start_);
  // shownActive_ starts empty, so the first bind always writes the label and symbol; after that
  // they change only when the running state flips.
  if (shownActive_ != active) {
    layout::setActionButton(*start_, active ? "重新啟用觀察" : "啟用觀察", {tint, true, false});
    // The symbol is the last child of the button's content row, because actionButton was given an
    // empty leading symbol and appends the trailing one after the label.
    layout::setSymbol(*start_->get_child()->get_last_child(), active ? "arrow.clockwise" : "bolt.fill");
    shownActive_ = active;
  }
  start_->set_sensitive(model_.validSettings());

  // The key joins the game's and the plan's raw values, so one card remembers a separate open
  // state for each game it is shown under.
  aboutKey_ = "sources:" + std::string(rawValue(game)) + ":" + raw;
  const bool open = disclosures_.isOpen(aboutKey_);
  // Setting expanded runs the toggle callback, which writes the same state back under the current
  // key; the check avoids that write when nothing changed.
  if (about_->get_expanded() != open) about_->set_expanded(open);
  layout::setText(*aboutText_,
                  game == JixStrategyGame::baccarat
                      ? "依公開開牌自動核對條件。符合次數是觀察成績，不是你的下注勝率或實際輸贏。"
                      : "只使用已核對的完整付費循環；免費局派彩未結束時不提前計算。達條件後提醒，換機另由你確認。");
  // The references follow the selected game; an entry another game shows too stays as it is.
  gtk::JixBoxOrder entries(*aboutBody_, *aboutText_);
  // New entries are built as a link over its note; the update lambda does nothing to an entry that
  // is kept.
  sourceEntries_.show(
      entries, model_.sources(kind_), layout::sourceKey,
      [](const JixStrategySource& source) -> Gtk::Box& {
        Gtk::Box& entry = layout::column(5);
        entry.append(layout::sourceLink(source, layout::Font::subheadlineBold));
        entry.append(layout::text(source.note, layout::Font::caption, JixColourKey::secondary));
        return entry;
      },
      [](Gtk::Box&, const JixStrategySource&) {});
}

}  // namespace jix::strategy
