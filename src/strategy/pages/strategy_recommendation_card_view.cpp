/*
 * Builds and refreshes the recommendation card for the selected game. The constructor adds only
 * the heading. Each bind asks StrategyRecommendationCardState::make for a snapshot from the
 * model's store, then passes one JixBoxOrder through bindTop, bindInterrupted and bindWarnings, so
 * those sections appear in that order. Each optional block sits in a member slot: its factory
 * makes it the first time it is kept, and it is dropped when the state lacks it. Comparison rows
 * are held in rows_ and matched to the state by plan kind, so a row whose kind is still listed is
 * rebound instead of rebuilt.
 */
#include "strategy/pages/strategy_recommendation_card_view.hpp"

#include <algorithm>

#include <gtkmm/separator.h>

#include "strategy/pages/strategy_layout_widget.hpp"

namespace jix::strategy {
namespace {

// A figure like the card's net amounts, made in the slot when it is empty and showing `value`.
void keepNetFigure(gtk::JixBoxOrder& order, Gtk::Label*& slot, const std::string& value) {
  // The factory runs only while the slot is empty, but setFigure runs on every call, so a kept
  // figure always shows the latest value.
  order.keep(slot, []() -> Gtk::Label& { return layout::figure("", 11, std::nullopt, false); });
  layout::setFigure(*slot, value, 11, false);
}

// The text of a block `layout::symbolText` made: its label comes after the symbol.
Gtk::Label& recommendationSymbolTextLabel(Gtk::Box& block) {
  // Precondition: the block's last child is a Gtk::Label. Any other widget there makes the
  // reference dynamic_cast throw std::bad_cast.
  return dynamic_cast<Gtk::Label&>(*block.get_last_child());
}

}  // namespace

StrategyRecommendationCard::StrategyRecommendationCard(StrategyPlanModel& model, StrategyDisclosureMemory& disclosures,
                                                       std::function<void()> openHistory)
    : model_(model), disclosures_(disclosures), openHistory_(std::move(openHistory)) {
  render(JixPanel{JixColourKey::accent, false});
  set_name(StrategyRecommendationCardState::kId);
  card_ = &layout::column(10);
  card_->set_margin(16);
  append(*card_);
  heading_ = &layout::symbolText("sparkles", "你的常用打法", layout::Font::headline, JixColourKey::accent);
  card_->append(*heading_);
}

void StrategyRecommendationCard::bind() {
  auto& store = model_.store();
  const JixStrategyGame game = model_.selectedGame();
  // Everything the sections show is read once here. Only the button callbacks reach the model
  // later, at click time.
  const auto s = StrategyRecommendationCardState::make(game, store.suggestions(game), store.currentMode(),
                                                       store.historySaveFailed(), model_.hasReview(),
                                                       store.latestInterrupted(game), store.canRetryHistorySave());
  // Placing starts after the heading, so the heading stays first and the three sections follow in
  // call order.
  gtk::JixBoxOrder order(*card_, *heading_);
  bindTop(order, s);
  bindInterrupted(order, s);
  bindWarnings(order, s);
}

void StrategyRecommendationCard::bindTop(gtk::JixBoxOrder& order, const StrategyRecommendationCardState& s) {
  // The open button is made once, so its callback reads topKind_ at click time. This way it opens
  // the current top plan, not the one it was made for.
  topKind_ = s.top ? std::optional(s.top->kind) : std::nullopt;
  if (!s.top) {
    for (Gtk::Label** slot : {&topTitle_, &topUsage_, &topTime_, &topNet_, &baccaratNote_, &topNote_})
      order.drop(*slot);
    order.drop(topOpen_);
    // rows_ holds pointers to widgets inside the expander, so it is emptied before the expander is
    // dropped.
    if (comparison_ != nullptr) rows_.clear();
    order.drop(comparison_);
    // With no top play, the card shows the empty text when the state has one, and otherwise shows
    // nothing of this section.
    if (s.emptyText) {
      order.keep(empty_,
                 []() -> Gtk::Label& { return layout::text("", layout::Font::subheadline, JixColourKey::secondary); });
      layout::setText(*empty_, *s.emptyText);
    } else {
      order.drop(empty_);
    }
    return;
  }
  order.drop(empty_);
  order.keep(topTitle_, []() -> Gtk::Label& { return layout::figure("", 17); });
  layout::setFigure(*topTitle_, s.top->title, 17);
  order.keep(topUsage_,
             []() -> Gtk::Label& { return layout::text("", layout::Font::subheadline, JixColourKey::secondary); });
  layout::setText(*topUsage_, s.top->usage);
  order.keep(topTime_, []() -> Gtk::Label& {
    Gtk::Label& time = layout::text("", layout::Font::caption, JixColourKey::secondary);
    time.set_name("strategy-history-time");
    return time;
  });
  layout::setText(*topTime_, s.topTime);
  if (s.top->net) {
    keepNetFigure(order, topNet_, *s.top->net);
  } else {
    order.drop(topNet_);
  }
  // The baccarat note is fixed text, so its factory fills it once and later binds set nothing on
  // it.
  if (s.baccaratNote) {
    order.keep(baccaratNote_, []() -> Gtk::Label& {
      return layout::text("百家樂只記錄公開開牌觀察，沒有計算個人下注輸贏。", layout::Font::caption,
                          JixColourKey::secondary);
    });
  } else {
    order.drop(baccaratNote_);
  }
  order.keep(topNote_, []() -> Gtk::Label& {
    return layout::text("依這台裝置近期使用次數排序；歷史結果不能預測下一局。", layout::Font::caption,
                        JixColourKey::secondary);
  });
  order.keep(topOpen_, [this]() -> Gtk::Button& {
    return layout::actionButton("查看打法", "arrow.down.circle", {JixColourKey::accent, false, true},
                                "strategy-history-open", [this] {
                                  if (topKind_) model_.openPlan(*topKind_);
                                });
  });
  // With nothing to compare, the expander goes, and rows_ is emptied first for the same reason as
  // above.
  if (s.comparison.empty()) {
    rows_.clear();
    order.drop(comparison_);
    return;
  }
  order.keep(comparison_, [this]() -> Gtk::Expander& {
    // The disclosure callback reads comparisonKey_ when toggled, so it records the state under the
    // game selected at that moment.
    Gtk::Expander& group = layout::disclosure(
        "比較其他打法", false, [this](bool open) { disclosures_.set(comparisonKey_, open); },
        "strategy-history-comparison");
    comparisonRows_ = &layout::column(8);
    comparisonRows_->set_margin_top(8);
    group.set_child(*comparisonRows_);
    return group;
  });
  // Each game remembers its own comparison disclosure.
  comparisonKey_ = "comparison:" + std::string(rawValue(model_.selectedGame()));
  const bool open = disclosures_.isOpen(comparisonKey_);
  // The expander takes the stored state for the current game, and it is set only when it differs
  // from what the expander already shows.
  if (comparison_->get_expanded() != open) comparison_->set_expanded(open);
  bindComparison(s.comparison);
}

// Builds one comparison row: a line at least 48 pixels tall holding title, usage and a chevron,
// wrapped in a plain button that opens `kind`'s plan through the model captured by reference. The
// separator is made here but placed by bindComparison, and the net label is left null for
// bindComparison to keep or drop.
StrategyRecommendationCard::Row StrategyRecommendationCard::makeRow(StrategyPlanModel& model, JixStrategyKind kind) {
  Row row{kind};
  Gtk::Box& line = layout::row(8);
  line.set_size_request(-1, 48);
  row.texts = &layout::column(4);
  row.texts->set_hexpand(true);
  row.title = &layout::text("", layout::Font::subheadlineBold);
  row.usage = &layout::text("", layout::Font::caption, JixColourKey::secondary);
  row.texts->append(*row.title);
  row.texts->append(*row.usage);
  line.append(*row.texts);
  line.append(layout::symbol("chevron.right", JixColourKey::accent));
  row.button = &layout::plainButton(line, "strategy-history-open-" + std::string(rawValue(kind)),
                                    [&model, kind] { model.openPlan(kind); });
  row.separator = Gtk::make_managed<Gtk::Separator>();
  return row;
}

// Rebuilds the list in state order while reusing rows by kind. Example: rows_ holds A, B, C and
// the states are C, A. C and A are taken out of rows_ and rebound, B stays in rows_ and is dropped
// after the loop, and rows_ becomes C, A. Placing each button and separator in turn moves a reused
// row to its new position.
void StrategyRecommendationCard::bindComparison(const std::vector<StrategyRecommendationCardState::Row>& states) {
  gtk::JixBoxOrder order(*comparisonRows_);
  std::vector<Row> rows;
  for (const auto& state : states) {
    const auto kept = std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return row.kind == state.kind; });
    Row row = kept != rows_.end() ? *kept : makeRow(model_, state.kind);
    // Erasing the match keeps it from being dropped by the loop below and from matching a second
    // state of the same kind.
    if (kept != rows_.end()) rows_.erase(kept);
    layout::setText(*row.title, state.title);
    layout::setText(*row.usage, state.usage);
    // A separate order inside the row's text column places the net line right after the usage.
    gtk::JixBoxOrder texts(*row.texts, *row.usage);
    if (state.net) {
      texts.keep(row.net,
                 []() -> Gtk::Label& { return layout::text("", layout::Font::caption, JixColourKey::secondary); });
      layout::setText(*row.net, *state.net);
    } else {
      texts.drop(row.net);
    }
    order.place(*row.button);
    order.place(*row.separator);
    rows.push_back(row);
  }
  for (Row& gone : rows_) {
    order.drop(gone.button);
    order.drop(gone.separator);
  }
  rows_ = std::move(rows);
}

void StrategyRecommendationCard::bindInterrupted(gtk::JixBoxOrder& order, const StrategyRecommendationCardState& s) {
  // With no interrupted run, all five parts of the section go.
  if (!s.interruptedTitle) {
    order.drop(interruptedSeparator_);
    order.drop(interruptedTitle_);
    order.drop(interruptedNet_);
    order.drop(interruptedNote_);
    order.drop(interruptedHistory_);
    return;
  }
  order.keep(interruptedSeparator_, []() -> Gtk::Widget& { return *Gtk::make_managed<Gtk::Separator>(); });
  order.keep(interruptedTitle_, []() -> Gtk::Box& {
    return layout::symbolText("pause.circle.fill", "", layout::Font::subheadlineBold, JixColourKey::gold);
  });
  // The block is made with empty text, and its label is rewritten with the current title on every
  // bind.
  layout::setText(recommendationSymbolTextLabel(*interruptedTitle_), *s.interruptedTitle);
  if (s.interruptedNet) {
    keepNetFigure(order, interruptedNet_, *s.interruptedNet);
  } else {
    order.drop(interruptedNet_);
  }
  order.keep(interruptedNote_, []() -> Gtk::Label& {
    return layout::text("只計入中斷前已核對的局數。", layout::Font::caption, JixColourKey::secondary);
  });
  order.keep(interruptedHistory_, [this]() -> Gtk::Button& {
    return layout::actionButton("查看逐局戰報", "chart.xyaxis.line", {JixColourKey::blue, false, true},
                                "strategy-interrupted-history", [this] { openHistory_(); });
  });
}

void StrategyRecommendationCard::bindWarnings(gtk::JixBoxOrder& order, const StrategyRecommendationCardState& s) {
  if (s.saveWarning) {
    order.keep(saveWarning_, []() -> Gtk::Label& {
      return layout::text("這次紀錄尚未保存；關閉程式可能遺失，請檢查儲存空間後重試。", layout::Font::caption,
                          JixColourKey::gold);
    });
  } else {
    order.drop(saveWarning_);
  }
  // The retry button appears only alongside the save warning, even when the store allows a retry.
  if (s.saveWarning && s.retrySave) {
    order.keep(retrySave_, [this]() -> Gtk::Button& {
      return layout::actionButton("重試保存", {}, {JixColourKey::gold, false, true}, "strategy-retry-history-save",
                                  [this] { model_.store().retryHistorySave(); });
    });
  } else {
    order.drop(retrySave_);
  }
  // The review warning and its history button come and go together.
  if (s.reviewWarning) {
    order.keep(reviewWarning_, []() -> Gtk::Label& {
      return layout::text("部分舊紀錄待核對，未納入推薦。已保存的資料仍保留。", layout::Font::caption,
                          JixColourKey::gold);
    });
    order.keep(reviewHistory_, [this]() -> Gtk::Button& {
      return layout::actionButton("查看遊戲戰報", "chart.xyaxis.line", {JixColourKey::gold, false, true},
                                  "strategy-review-history", [this] { openHistory_(); });
    });
  } else {
    order.drop(reviewWarning_);
    order.drop(reviewHistory_);
  }
}

}  // namespace jix::strategy
