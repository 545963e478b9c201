/*
 * Shows a `StrategyStatusCardState` as GTK widgets, making each optional block the first time it
 * appears and rebinding it in place afterwards. `render` builds the state from the store and stops
 * if it equals the last shown state and the signal board is current. Otherwise it binds the top
 * row, then walks the card's blocks in display order through a `JixBoxOrder`, keeping or dropping
 * each one, and hands the rest to `bindCompact` or `bindRegular`. `shown_` holds the last rendered
 * state. `boardSignals_` holds the signals last bound to the board, since the state carries only
 * whether the board shows. The card's buttons call the store directly.
 */
#include "strategy/pages/strategy_status_card_view.hpp"

#include <utility>

#include "gtk/widget_support.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"

namespace jix::strategy {
namespace {

// The text of a block `layout::symbolText` made: its label comes after the symbol.
Gtk::Label& statusSymbolTextLabel(Gtk::Box& block) { return dynamic_cast<Gtk::Label&>(*block.get_last_child()); }

// A `layout::symbolText` block in the slot, named `id`, showing `value`.
Gtk::Box& statusSymbolText(gtk::JixBoxOrder& order, Gtk::Box*& slot, const char* symbol, const std::string& value,
                           layout::Font font, JixColourKey tint, const char* id) {
  // The builder names the block only when it is made. The text is set on every call because a kept
  // block may show a new value.
  Gtk::Box& block = order.keep(slot, [&]() -> Gtk::Box& {
    Gtk::Box& made = layout::symbolText(symbol, value, font, tint);
    made.set_name(id);
    return made;
  });
  layout::setText(statusSymbolTextLabel(block), value);
  return block;
}

}  // namespace

// The compact card is a plain column appended to this box. The regular card sits inside a panel,
// which is remembered so its tint can follow the status. `panel_` stays null when compact.
StrategyStatusCard::StrategyStatusCard(JixStrategyStore& store, platform::Scheduler& scheduler, bool compact)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0), store_(store), compact_(compact), pulse_(scheduler) {
  set_hexpand(true);
  if (compact_) {
    card_ = &layout::column(6);
    card_->set_name(StrategyStatusCardState::kId);
    append(*card_);
  } else {
    card_ = &layout::panel(*this, JixColourKey::accent, true, 18, 12, StrategyStatusCardState::kId);
    panel_ = dynamic_cast<JixPanelWidget*>(card_->get_parent());
  }
  top_ = &layout::row(8);
  pulse_.set_valign(Gtk::Align::CENTER);
  top_->append(pulse_);
  planTitle_ = &layout::text("", compact_ ? layout::Font::subheadlineBold : layout::Font::headline, std::nullopt, 1);
  top_->append(*planTitle_);
  // `bindTop` anchors the pace badge right after this fixed note, found as the next sibling of
  // `planTitle_`, so nothing may be inserted between them.
  top_->append(layout::text("僅觀察", layout::Font::captionBold, JixColourKey::secondary, 1));
  top_->append(layout::spacer());
  gameTitle_ = &layout::text("", layout::Font::caption, JixColourKey::secondary, 1);
  top_->append(*gameTitle_);
}

void StrategyStatusCard::render(const std::optional<std::string>& place) {
  const auto s = StrategyStatusCardState::make(StrategyStatusInputs::of(store_), compact_, place);
  // The signals are not in the state, so equality alone would miss a change on the board. This
  // check forces a redraw when they differ from those last bound.
  const bool boardCurrent = !s.signalBoard || store_.result().signals == boardSignals_;
  if (shown_ == s && boardCurrent) return;

  // The panel is re-rendered only on the first render or when the status tint changes.
  if (panel_ != nullptr && (!shown_ || shown_->statusTint != s.statusTint)) {
    panel_->render(JixPanel{s.statusTint, true});
  }
  bindTop(s);
  // Each `place`, `keep` or `drop` that follows goes in display order, so the order of these calls
  // is the order of the blocks on the card.
  gtk::JixBoxOrder order(*card_);
  order.place(*top_);

  if (s.placeTitle && s.placeValue) {
    order.keep(place_, [this]() -> Gtk::Box& {
      Gtk::Box& row = layout::row(8);
      row.set_name("strategy-current-place");
      placeTitle_ = &layout::text("", layout::Font::caption, JixColourKey::secondary, 1);
      placeValue_ = &layout::figure("", 19);
      row.append(*placeTitle_);
      row.append(*placeValue_);
      return row;
    });
    layout::setText(*placeTitle_, *s.placeTitle);
    layout::setFigure(*placeValue_, *s.placeValue, 19);
  } else {
    order.drop(place_);
  }
  order.keep(headline_, [this]() -> Gtk::Label& {
    // Compact headlines are text and regular ones are figures of size 16. Both wrap without
    // ellipsis, so a long headline shows in full. The setter below must match the kind made here.
    Gtk::Label& made = compact_ ? layout::text("", layout::Font::headline) : layout::figure("", 16);
    made.set_wrap(true);
    made.set_ellipsize(Pango::EllipsizeMode::NONE);
    made.set_name("strategy-live-headline");
    return made;
  });
  if (compact_) {
    layout::setText(*headline_, s.headline);
  } else {
    layout::setFigure(*headline_, s.headline, 16);
  }
  layout::setTint(*headline_, s.statusTint);

  const auto small = compact_ ? layout::Font::caption : layout::Font::subheadline;
  if (s.continuityNotice) {
    statusSymbolText(order, continuity_, "arrow.triangle.2.circlepath", *s.continuityNotice, small, JixColourKey::gold,
                     "strategy-continuity-notice");
  } else {
    order.drop(continuity_);
  }
  if (s.excludedNotice) {
    statusSymbolText(order, excluded_, "exclamationmark.circle.fill", "部分逐局紀錄待核對，未列入統計。", small,
                     JixColourKey::gold, "strategy-excluded-history-notice");
  } else {
    order.drop(excluded_);
  }
  if (s.unsavedWarning) {
    order.keep(unsaved_, []() -> Gtk::Label& {
      return layout::text("打法紀錄尚未保存，關閉程式可能遺失。", layout::Font::captionBold, JixColourKey::gold);
    });
  } else {
    order.drop(unsaved_);
  }
  if (s.unsavedWarning && s.retrySave) {
    order.keep(retry_, [this]() -> Gtk::Button& {
      Gtk::Button& retry = layout::actionButton("重試保存", {}, {JixColourKey::gold, false, true},
                                                "strategy-live-retry-save", [this] { store_.retryHistorySave(); });
      retry.set_halign(Gtk::Align::START);
      return retry;
    });
  } else {
    order.drop(retry_);
  }
  if (s.endMessage) {
    order.keep(endMessage_, [&]() -> Gtk::Label& {
      Gtk::Label& message = layout::text("", small, JixColourKey::secondary);
      message.set_name("strategy-observation-end-message");
      return message;
    });
    layout::setText(*endMessage_, *s.endMessage);
  } else {
    order.drop(endMessage_);
  }
  if (s.suggestedStake) {
    statusSymbolText(order, stake_, "number.circle", *s.suggestedStake, layout::Font::subheadlineBold,
                     JixColourKey::violet, "strategy-suggested-stake");
  } else {
    order.drop(stake_);
  }
  if (s.stageConfirmation) {
    const JixActionButtonStyle style{JixColourKey::violet, false, true};
    // The button is made with the first stage label. `setActionButton` then updates it on every
    // render, since the stage text can change from second to third.
    order.keep(confirm_, [&]() -> Gtk::Button& {
      Gtk::Button& confirm = layout::actionButton(*s.stageConfirmation, {}, style, "strategy-confirm-ladder-stage",
                                                  [this] { store_.confirmLadderStage(); });
      confirm.set_halign(Gtk::Align::START);
      return confirm;
    });
    layout::setActionButton(*confirm_, *s.stageConfirmation, style);
  } else {
    order.drop(confirm_);
  }
  if (s.modeText) {
    order.keep(mode_, [&]() -> Gtk::Box& {
      Gtk::Box& mode = layout::row(6);
      mode.set_name("gods-signal-mode");
      // The symbol must stay the first child and the label the last, because the rebinding below
      // finds them by position.
      mode.append(layout::symbol(s.modeSymbol, s.modeTint));
      mode.append(layout::text("", layout::Font::subheadlineBold));
      return mode;
    });
    layout::setSymbol(*mode_->get_first_child(), s.modeSymbol, s.modeTint);
    layout::setText(dynamic_cast<Gtk::Label&>(*mode_->get_last_child()), *s.modeText);
  } else {
    order.drop(mode_);
  }

  if (compact_) {
    bindCompact(s, order);
  } else {
    bindRegular(s, order);
  }
  // Recorded last, after every block is bound, so the early return compares against what is
  // actually shown.
  shown_ = s;
}

void StrategyStatusCard::bindTop(const StrategyStatusCardState& s) {
  // Rendered on every pass. The widget is kept across renders, so it decides itself whether the
  // event key is new.
  pulse_.render(JixDataPulse{s.pulseActive, s.pulseEvent, s.statusTint, "觀察資料已更新", s.pulseInactiveLabel});
  layout::setText(*planTitle_, s.planTitle);
  // The badge stands between the observing note and the spacer.
  gtk::JixBoxOrder order(*top_, *planTitle_->get_next_sibling());
  if (s.paceBadge) {
    order.keep(paceBadge_, []() -> Gtk::Label& {
      Gtk::Label& badge = layout::text("", layout::Font::captionBold, JixColourKey::blue, 1);
      badge.add_css_class("jix-badge");
      badge.set_name("baccarat-active-pace");
      return badge;
    });
    layout::setText(*paceBadge_, *s.paceBadge);
  } else {
    order.drop(paceBadge_);
  }
  layout::setText(*gameTitle_, s.gameTitle);
}

void StrategyStatusCard::bindCompact(const StrategyStatusCardState& s, gtk::JixBoxOrder& order) {
  // The counters row holds rounds first. The nested order is anchored after `rounds_`, so the net
  // figure always follows it.
  order.keep(counters_, [this]() -> Gtk::Box& {
    Gtk::Box& counters = layout::row(12);
    rounds_ = &layout::figure("", 12, std::nullopt, false);
    counters.append(*rounds_);
    return counters;
  });
  layout::setFigure(*rounds_, s.roundsText, 12, false);
  gtk::JixBoxOrder counters(*counters_, *rounds_);
  if (s.netText) {
    counters.keep(net_, []() -> Gtk::Label& { return layout::figure("", 12, std::nullopt, false); });
    layout::setFigure(*net_, *s.netText, 12, false);
    layout::setTint(*net_, s.netTint);
  } else {
    counters.drop(net_);
  }
  order.keep(compactDetail_,
             []() -> Gtk::Label& { return layout::text("", layout::Font::caption, JixColourKey::secondary, 2); });
  layout::setText(*compactDetail_, s.detail);
  bindBoard(s.signalBoard, order);
}

void StrategyStatusCard::bindRegular(const StrategyStatusCardState& s, gtk::JixBoxOrder& order) {
  // Both figure widgets are made once with the row and rebound on every render. A figure without
  // an id gets an empty name.
  order.keep(figures_, [this]() -> Gtk::Box& {
    Gtk::Box& figures = layout::row(16);
    figures.set_margin_top(4);
    figures.set_margin_bottom(4);
    firstFigure_ = Gtk::make_managed<JixKeyNumberWidget>();
    secondFigure_ = Gtk::make_managed<JixKeyNumberWidget>();
    figures.append(*firstFigure_);
    figures.append(*secondFigure_);
    return figures;
  });
  for (const auto& [number, figure] :
       {std::pair{firstFigure_, &s.firstFigure}, std::pair{secondFigure_, &s.secondFigure}}) {
    number->render(JixKeyNumber{figure->title, figure->value, figure->tint, figure->size});
    number->set_name(figure->id.value_or(""));
  }
  // Placed here so the signal board sits under the figures and above the guard blocks.
  bindBoard(s.signalBoard, order);

  if (s.guardBlock) {
    order.keep(spend_, [this]() -> Gtk::Box& {
      Gtk::Box& spend = layout::row(10);
      spend.set_name("guard-live-spend");
      spend.append(layout::symbolText("sum", "累計投入", layout::Font::subheadline, JixColourKey::secondary));
      spendText_ = &layout::figure("", 18);
      spend.append(*spendText_);
      return spend;
    });
    layout::setFigure(*spendText_, s.spendText, 18);
  } else {
    order.drop(spend_);
  }
  // No guard block means zero meters. Widgets grow one at a time as the index reaches the pool
  // size, and the surplus is dropped from the back. For example, going from 3 meters to 1 drops
  // two.
  const std::size_t meters = s.guardBlock ? s.meters.size() : 0;
  for (std::size_t index = 0; index < meters; ++index) {
    if (index == meters_.size()) meters_.push_back(makeMeter(6));
    const auto& meter = s.meters[index];
    bindMeter(meters_[index], meter.title, meter.text, meter.fraction, meter.tint);
    gtk::setAccessibleLabel(*meters_[index].block, meter.title + " " + meter.text);
    order.place(*meters_[index].block);
  }
  while (meters_.size() > meters) {
    order.drop(meters_.back().block);
    meters_.pop_back();
  }

  if (s.progress) {
    // The progress meter is made once, with a taller bar and a fixed name. Later renders only
    // rebind it.
    if (progress_.block == nullptr) {
      progress_ = makeMeter(8);
      progress_.block->set_name("strategy-plan-progress");
      progress_.bar->set_margin_top(4);
      progress_.bar->set_margin_bottom(4);
    }
    // Reads like "3 / 10 局". The same text also forms the accessible label.
    const std::string counts =
        std::to_string(s.progress->completed) + " / " + std::to_string(s.progress->total) + " 局";
    bindMeter(progress_, s.progress->title, counts, s.progress->fraction(), s.statusTint);
    gtk::setAccessibleLabel(*progress_.block, s.progress->title + "，" + counts);
    order.place(*progress_.block);
  } else {
    order.drop(progress_.block);
  }

  if (!s.detail.empty()) {
    order.keep(detail_,
               []() -> Gtk::Label& { return layout::text("", layout::Font::subheadline, JixColourKey::secondary); });
    layout::setText(*detail_, s.detail);
  } else {
    order.drop(detail_);
  }
  const JixActionButtonStyle pauseStyle{s.statusTint, false, true};
  // The row is made once. Only the pause button's title and style follow the state, and the stop
  // button never changes.
  order.keep(buttons_, [&]() -> Gtk::Box& {
    Gtk::Box& buttons = layout::row(8);
    pause_ = &layout::actionButton(s.pauseTitle, {}, pauseStyle, "strategy-pause",
                                   [this] { strategyStatusPauseAction(store_); });
    buttons.append(*pause_);
    buttons.append(layout::actionButton("結束", {}, {JixColourKey::grey, false, true}, "strategy-stop",
                                        [this] { store_.stop(); }));
    buttons.append(layout::spacer());
    return buttons;
  });
  layout::setActionButton(*pause_, s.pauseTitle, pauseStyle);
}

// Hiding the board clears `boardSignals_`, so the next time it shows it is bound again.
void StrategyStatusCard::bindBoard(bool shown, gtk::JixBoxOrder& order) {
  if (!shown) {
    order.drop(board_);
    boardSignals_.clear();
    return;
  }
  // Checked before `keep` fills `board_`, so a freshly made board is always bound.
  const bool made = board_ == nullptr;
  order.keep(board_, [this]() -> GodsWarSignalBoard& { return *Gtk::make_managed<GodsWarSignalBoard>(compact_); });
  const auto& signals = store_.result().signals;
  // Binding only when the board is new or the signals changed spares the board from rebuilding on
  // unrelated renders.
  if (made || signals != boardSignals_) {
    board_->bind(store_.result());
    boardSignals_ = signals;
  }
}

// The title expands to push the figure text to the right edge. The bar starts empty in accent, and
// the block is returned unparented for the caller to place.
StrategyStatusCard::Meter StrategyStatusCard::makeMeter(int barHeight) {
  Meter meter;
  meter.block = &layout::column(6);
  Gtk::Box& line = layout::row(6);
  meter.title = &layout::text("", layout::Font::caption, JixColourKey::secondary, 1);
  meter.title->set_hexpand(true);
  line.append(*meter.title);
  meter.text = &layout::text("", layout::Font::caption, JixColourKey::secondary, 1);
  line.append(*meter.text);
  meter.block->append(line);
  meter.bar = &layout::bar(0, JixColourKey::accent, barHeight);
  meter.block->append(*meter.bar);
  return meter;
}

void StrategyStatusCard::bindMeter(Meter& meter, const std::string& title, const std::string& text, double fraction,
                                   JixColourKey tint) {
  layout::setText(*meter.title, title);
  layout::setText(*meter.text, text);
  layout::setBar(*meter.bar, fraction, tint);
}

}  // namespace jix::strategy
