#include "strategy/pages/strategy_status_card_view.hpp"

#include "gtk/widget_support.hpp"
#include "strategy/pages/gods_war_plan_picker_view.hpp"
#include "strategy/pages/strategy_page_widget.hpp"
#include "workspace/look/jix_key_number_widget.hpp"
#include "workspace/look/jix_panel_widget.hpp"

namespace jix::strategy {

StrategyStatusCard::StrategyStatusCard(JixStrategyStore& store, platform::Scheduler& scheduler, bool compact)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0), store_(store), compact_(compact), pulse_(scheduler) {
  set_hexpand(true);
}

void StrategyStatusCard::render(const std::optional<std::string>& place) {
  if (auto* parent = dynamic_cast<Gtk::Box*>(pulse_.get_parent())) parent->remove(pulse_);
  while (Gtk::Widget* child = get_first_child()) remove(*child);
  const auto s = StrategyStatusCardState::make(StrategyStatusInputs::of(store_), compact_, place);
  const auto& result = store_.result();

  Gtk::Box* card = nullptr;
  if (compact_) {
    card = &kit::column(6);
    card->set_name(StrategyStatusCardState::kId);
    append(*card);
  } else {
    card = &kit::panel(*this, s.statusTint, true, 18, 12, StrategyStatusCardState::kId);
  }

  Gtk::Box& top = kit::row(8);
  pulse_.render(JixDataPulse{s.pulseActive, s.pulseEvent, s.statusTint, "觀察資料已更新", s.pulseInactiveLabel});
  pulse_.set_valign(Gtk::Align::CENTER);
  top.append(pulse_);
  top.append(kit::text(s.planTitle, compact_ ? kit::Font::subheadlineBold : kit::Font::headline, std::nullopt, 1));
  top.append(kit::text("僅觀察", kit::Font::captionBold, JixColourKey::secondary, 1));
  if (s.paceBadge) {
    Gtk::Label& badge = kit::text(*s.paceBadge, kit::Font::captionBold, JixColourKey::blue, 1);
    badge.add_css_class("jix-badge");
    badge.set_name("baccarat-active-pace");
    top.append(badge);
  }
  top.append(kit::spacer());
  top.append(kit::text(s.gameTitle, kit::Font::caption, JixColourKey::secondary, 1));
  card->append(top);

  if (s.placeTitle && s.placeValue) {
    Gtk::Box& placeRow = kit::row(8);
    placeRow.set_name("strategy-current-place");
    placeRow.append(kit::text(*s.placeTitle, kit::Font::caption, JixColourKey::secondary, 1));
    placeRow.append(kit::figure(*s.placeValue, 19));
    card->append(placeRow);
  }
  Gtk::Label& headline =
      compact_ ? kit::text(s.headline, kit::Font::headline, s.statusTint) : kit::figure(s.headline, 16, s.statusTint);
  headline.set_wrap(true);
  headline.set_ellipsize(Pango::EllipsizeMode::NONE);
  headline.set_name("strategy-live-headline");
  card->append(headline);
  const auto small = compact_ ? kit::Font::caption : kit::Font::subheadline;
  if (s.continuityNotice) {
    Gtk::Box& notice = kit::symbolText("arrow.triangle.2.circlepath", *s.continuityNotice, small, JixColourKey::gold);
    notice.set_name("strategy-continuity-notice");
    card->append(notice);
  }
  if (s.excludedNotice) {
    Gtk::Box& notice =
        kit::symbolText("exclamationmark.circle.fill", "部分逐局紀錄待核對，未列入統計。", small, JixColourKey::gold);
    notice.set_name("strategy-excluded-history-notice");
    card->append(notice);
  }
  if (s.unsavedWarning) {
    card->append(kit::text("打法紀錄尚未保存，關閉程式可能遺失。", kit::Font::captionBold, JixColourKey::gold));
    if (s.retrySave) {
      Gtk::Button& retry = kit::actionButton("重試保存", {}, {JixColourKey::gold, false, true},
                                             "strategy-live-retry-save", [this] { store_.retryHistorySave(); });
      retry.set_halign(Gtk::Align::START);
      card->append(retry);
    }
  }
  if (s.endMessage) {
    Gtk::Label& message = kit::text(*s.endMessage, small, JixColourKey::secondary);
    message.set_name("strategy-observation-end-message");
    card->append(message);
  }
  if (s.suggestedStake) {
    Gtk::Box& stake =
        kit::symbolText("number.circle", *s.suggestedStake, kit::Font::subheadlineBold, JixColourKey::violet);
    stake.set_name("strategy-suggested-stake");
    card->append(stake);
  }
  if (s.stageConfirmation) {
    Gtk::Button& confirm = kit::actionButton(*s.stageConfirmation, {}, {JixColourKey::violet, false, true},
                                             "strategy-confirm-ladder-stage", [this] { store_.confirmLadderStage(); });
    confirm.set_halign(Gtk::Align::START);
    card->append(confirm);
  }
  if (s.modeText) {
    Gtk::Box& mode = kit::row(6);
    mode.set_name("gods-signal-mode");
    mode.append(kit::symbol(s.modeSymbol, s.modeTint));
    mode.append(kit::text(*s.modeText, kit::Font::subheadlineBold));
    card->append(mode);
  }

  if (compact_) {
    Gtk::Box& counters = kit::row(12);
    counters.append(kit::figure(s.roundsText, 12, std::nullopt, false));
    if (s.netText) counters.append(kit::figure(*s.netText, 12, s.netTint, false));
    card->append(counters);
    card->append(kit::text(s.detail, kit::Font::caption, JixColourKey::secondary, 2));
    if (s.signalBoard) card->append(godsWarSignalBoard(result, true));
    return;
  }

  Gtk::Box& figures = kit::row(16);
  figures.set_margin_top(4);
  figures.set_margin_bottom(4);
  for (const auto* figure : {&s.firstFigure, &s.secondFigure}) {
    auto* number = Gtk::make_managed<JixKeyNumberWidget>();
    number->render(JixKeyNumber{figure->title, figure->value, figure->tint, figure->size});
    if (figure->id) number->set_name(*figure->id);
    figures.append(*number);
  }
  card->append(figures);
  if (s.signalBoard) card->append(godsWarSignalBoard(result, false));
  if (s.guardBlock) {
    Gtk::Box& spend = kit::row(10);
    spend.set_name("guard-live-spend");
    spend.append(kit::symbolText("sum", "累計投入", kit::Font::subheadline, JixColourKey::secondary));
    spend.append(kit::figure(s.spendText, 18));
    card->append(spend);
    for (const auto& meter : s.meters) {
      Gtk::Box& block = kit::column(6);
      Gtk::Box& line = kit::row(6);
      Gtk::Label& title = kit::text(meter.title, kit::Font::caption, JixColourKey::secondary, 1);
      title.set_hexpand(true);
      line.append(title);
      line.append(kit::text(meter.text, kit::Font::caption, JixColourKey::secondary, 1));
      block.append(line);
      block.append(kit::bar(meter.fraction, meter.tint, 6));
      gtk::setAccessibleLabel(block, meter.title + " " + meter.text);
      card->append(block);
    }
  }
  if (s.progress) {
    Gtk::Box& progress = kit::column(6);
    progress.set_name("strategy-plan-progress");
    const std::string counts =
        std::to_string(s.progress->completed) + " / " + std::to_string(s.progress->total) + " 局";
    Gtk::Box& line = kit::row(6);
    Gtk::Label& title = kit::text(s.progress->title, kit::Font::caption, JixColourKey::secondary, 1);
    title.set_hexpand(true);
    line.append(title);
    line.append(kit::text(counts, kit::Font::caption, JixColourKey::secondary, 1));
    progress.append(line);
    Gtk::Widget& track = kit::bar(s.progress->fraction(), s.statusTint, 8);
    track.set_margin_top(4);
    track.set_margin_bottom(4);
    progress.append(track);
    gtk::setAccessibleLabel(progress, s.progress->title + "，" + counts);
    card->append(progress);
  }
  if (!s.detail.empty()) card->append(kit::text(s.detail, kit::Font::subheadline, JixColourKey::secondary));
  Gtk::Box& buttons = kit::row(8);
  buttons.append(kit::actionButton(s.pauseTitle, {}, {s.statusTint, false, true}, "strategy-pause",
                                   [this] { strategyStatusPauseAction(store_); }));
  buttons.append(
      kit::actionButton("結束", {}, {JixColourKey::grey, false, true}, "strategy-stop", [this] { store_.stop(); }));
  buttons.append(kit::spacer());
  card->append(buttons);
}

}  // namespace jix::strategy
