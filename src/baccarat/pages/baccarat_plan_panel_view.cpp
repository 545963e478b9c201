/*
 * Builds the GTK widgets of the betting plan panel and keeps them in step with the model's state.
 * Every user change goes through edit, which hands one draft mutation to the model and renders
 * model_.state() again. render skips a state equal to the last one shown. While it writes widgets,
 * it sets updating_ so that signals raised by its own set_text, set_active and set_selected calls
 * are not taken back as edits. Optional pieces are built by factory lambdas the first time
 * gtk::JixBoxOrder keeps them: header parts, balance lines, the pause button, the suggestion, the
 * running card, notices and ladder tiles.
 */
#include "baccarat/pages/baccarat_plan_panel_view.hpp"

#include <string>
#include <tuple>
#include <vector>

#include <gtkmm/image.h>
#include <gtkmm/progressbar.h>

#include "baccarat/pages/baccarat_panel_parts_widget.hpp"
#include "baccarat/store/jix_baccarat_plan_strategy.hpp"
#include "gtk/widget_support.hpp"
#include "platform/raw_value_enum.hpp"

namespace jix::baccarat {

namespace {

using Panel = BaccaratPlanPanelState;
using widgets::label;
using widgets::tint;

template <typename E>
Glib::RefPtr<Gtk::StringList> rawValueList() {
  std::vector<Glib::ustring> names;
  for (const auto& [value, raw] : platform::kRawValueCases<E>) names.push_back(gtk::toUstring(raw));
  return Gtk::StringList::create(names);
}

template <typename E>
guint indexOf(E value) {
  guint index = 0;
  for (const auto& [candidate, raw] : platform::kRawValueCases<E>) {
    if (candidate == value) return index;
    ++index;
  }
  // A value not among the cases maps to position 0.
  return 0;
}

template <typename E>
E valueAt(guint index) {
  // An index past the cases, such as GTK's invalid position when nothing is selected, reads as the
  // first case.
  return platform::kRawValueCases<E>.at(index < platform::kRawValueCases<E>.size() ? index : 0).first;
}

void setText(Gtk::Entry& entry, const std::string& text) {
  // Rewriting an unchanged field would move the caret while the user types.
  if (entry.get_text().raw() != text) entry.set_text(gtk::toUstring(text));
}

}  // namespace

// One stage of the ladder preview, named by its place in the ladder.
class BaccaratPlanPanel::LadderTile : public Gtk::Box {
 public:
  // Named from the preview id and a one-based position that renderForm assigns, for example
  // "baccarat-plan-ladder-preview-3".
  explicit LadderTile(std::size_t position)
      : Gtk::Box(Gtk::Orientation::VERTICAL, 3),
        title_(label("", {"caption-2"}, false)),
        amount_(label("", {"subheadline", "bold", "mono"}, false)) {
    set_name(Panel::kLadderPreviewId + std::string("-") + std::to_string(position));
    add_css_class("jix-plan-tile");
    title_.set_halign(Gtk::Align::CENTER);
    amount_.set_halign(Gtk::Align::CENTER);
    append(title_);
    append(amount_);
  }

  void bind(const BaccaratPlanLadderTile& tile) {
    // Only the mark moves: the box keeps the classes GTK gives it for its orientation.
    if (tile.current) {
      add_css_class("current");
    } else {
      remove_css_class("current");
    }
    title_.set_text(gtk::toUstring(tile.title));
    amount_.set_text(gtk::toUstring(tile.amount));
  }

 private:
  Gtk::Label& title_;
  Gtk::Label& amount_;
};

// The running plan: how it stands, the suggested stake while there is one, and its progress to
// the target.
class BaccaratPlanPanel::RunningCard : public JixPanelWidget {
 public:
  // Stacks the detail, the optional suggestion, the baseline and change row, the progress bar and
  // the distance line.
  RunningCard()
      : JixPanelWidget(Gtk::Orientation::VERTICAL, 0),
        detail_(label("", {})),
        baseline_(label("", {"caption"}, false)),
        change_(label("", {"caption", "mono"}, false)),
        distance_(label("", {"caption", "jix-secondary"})) {
    JixPanelWidget::render({.tint = JixColourKey::blue});
    box_.set_margin(12);
    box_.append(detail_);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    row->append(baseline_);
    row->append(widgets::spacer());
    row->append(change_);
    box_.append(*row);
    progress_.add_css_class(tint(JixColourKey::accent));
    box_.append(progress_);
    box_.append(distance_);
    append(box_);
  }

  void bind(const BaccaratPlanRunningCard& card) {
    widgets::bindLabel(detail_, card.detail, {"subheadline", "bold", tint(card.detailColour)});
    // The suggestion label is built the first time a card has one, with its fixed name, and is
    // dropped from the box when the card has no suggested stake.
    gtk::JixBoxOrder order(box_, detail_);
    if (card.suggestion) {
      order.keep(suggestion_, []() -> Gtk::Label& {
        auto& suggestion = label("", {"jix-plan-suggestion"}, false);
        suggestion.set_name(Panel::kSuggestionId);
        return suggestion;
      });
      suggestion_->set_text(gtk::toUstring(*card.suggestion));
    } else {
      order.drop(suggestion_);
    }
    baseline_.set_text(gtk::toUstring(card.baseline));
    change_.set_text(gtk::toUstring(card.change));
    if (progress_.get_fraction() != card.progress) progress_.set_fraction(card.progress);
    distance_.set_text(gtk::toUstring(card.distance));
  }

 private:
  Gtk::Box box_{Gtk::Orientation::VERTICAL, 10};
  Gtk::Label& detail_;
  Gtk::Label* suggestion_ = nullptr;
  Gtk::Label& baseline_;
  Gtk::Label& change_;
  Gtk::ProgressBar progress_;
  Gtk::Label& distance_;
};

// Builds every permanent widget once and connects each input to edit, with a closure that writes
// one draft field. No text, visibility or selection comes from the model until render is first
// called.
BaccaratPlanPanel::BaccaratPlanPanel(BaccaratPlanPanelModel& model)
    : JixPanelWidget(Gtk::Orientation::VERTICAL, 0),
      model_(model),
      headerSpace_(widgets::spacer()),
      connection_(label("", {}, false)),
      balanceAmount_(label("", {"jix-plan-balance"}, false)) {
  set_name(Panel::kId);
  JixPanelWidget::render({.tint = JixColourKey::accent, .highlighted = false});
  content_.set_margin(16);
  append(content_);

  header_.append(headerSpace_);
  connection_.set_valign(Gtk::Align::CENTER);
  header_.append(connection_);
  content_.append(header_);

  platform_.set_model(rawValueList<JixBaccaratPlatform>());
  platform_.set_size_request(-1, 44);
  gtk::setAccessibleLabel(platform_, Panel::kPlatformTitle);
  platform_.property_selected().signal_changed().connect([this] {
    const auto platform = valueAt<JixBaccaratPlatform>(platform_.get_selected());
    // A new platform goes through the model's edit, which may stop a plan running for the old one.
    edit([platform](JixBaccaratBudgetDraft& draft) { draft.platform = platform; });
  });
  content_.append(platform_);

  balance_.render({.tint = JixColourKey::accent});
  balanceLines_.set_margin(14);
  balanceLines_.append(label("目前遊戲餘額", {"caption", "jix-secondary"}));
  balanceAmount_.set_name(Panel::kBalanceId);
  balanceLines_.append(balanceAmount_);
  balance_.append(balanceLines_);
  content_.append(balance_);

  start_.set_name(Panel::kStartId);
  start_.set_size_request(-1, 48);
  start_.set_hexpand(true);
  // The start result is not used here, and no render follows this click, unlike useBalance.
  start_.signal_clicked().connect([this] { model_.start(); });
  actions_.append(start_);
  content_.append(actions_);
  startReason_.set_name(Panel::kStartReasonId);
  startReason_.add_css_class("caption");
  startReason_.add_css_class(tint(JixColourKey::gold));
  startReason_.set_wrap(true);
  startReason_.set_xalign(0);
  content_.append(startReason_);

  buildField(capital_, Panel::kCapitalTitle, Panel::kCapitalId, &JixBaccaratBudgetDraft::capital);
  content_.append(capital_.box);
  useBalance_.set_label(gtk::toUstring(Panel::kUseBalanceTitle));
  useBalance_.set_name(Panel::kUseBalanceId);
  useBalance_.set_halign(Gtk::Align::START);
  useBalance_.set_size_request(-1, 44);
  useBalance_.signal_clicked().connect([this] {
    model_.useBalance();
    // Clearing shown_ makes the following render rewrite every widget, even if the new state
    // equals the last one shown.
    shown_.reset();
    render(model_.state());
  });
  content_.append(useBalance_);

  buildField(target_, Panel::kTargetTitle, Panel::kTargetId, &JixBaccaratBudgetDraft::target);
  buildField(loss_, Panel::kLossTitle, Panel::kLossId, &JixBaccaratBudgetDraft::loss);
  limits_.set_homogeneous(true);
  limits_.append(target_.box);
  limits_.append(loss_.box);
  content_.append(limits_);

  stake_.append(label(Panel::kSizingTitle, {"caption", "bold", "jix-secondary"}));
  sizing_.set_name(Panel::kSizingId);
  sizing_.add_css_class("linked");
  sizing_.set_homogeneous(true);
  sizing_.set_size_request(-1, 48);
  gtk::setAccessibleLabel(sizing_, Panel::kSizingTitle);
  // There is one toggle per slot of sizingButtons_, labelled with the stake style at the same
  // raw-case index.
  for (std::size_t index = 0; index < sizingButtons_.size(); ++index) {
    Gtk::ToggleButton& button = sizingButtons_.at(index);
    const auto style = valueAt<JixBaccaratStakeStyle>(static_cast<guint>(index));
    button.set_label(gtk::toUstring(platform::rawValue(style)));
    // Joining the first button's group makes the toggles exclusive: activating one deactivates the
    // others.
    if (index > 0) button.set_group(sizingButtons_.front());
    button.signal_toggled().connect([this, &button, style] {
      // Only the button turning on edits the draft, so the toggle-off of the previous button does
      // not send a second change.
      if (button.get_active()) edit([style](JixBaccaratBudgetDraft& draft) { draft.sizing = style; });
    });
    sizing_.append(button);
  }
  stake_.append(sizing_);
  buildField(percent_, Panel::kPercentTitle, Panel::kPercentId, &JixBaccaratBudgetDraft::percent);
  // The unit title starts empty; renderForm sets it from the state, which names it by stake style.
  buildField(unit_, "", Panel::kUnitId, &JixBaccaratBudgetDraft::unit);
  stake_.append(percent_.box);
  stake_.append(unit_.box);

  ladder_.append(label(Panel::kLadderTitle, {"caption", "bold", "jix-secondary"}));
  ladderText_.set_name(Panel::kLadderId);
  ladderText_.set_placeholder_text("1,2,3,4");
  ladderText_.add_css_class("jix-plan-field");
  ladderText_.set_size_request(-1, 48);
  ladderText_.signal_changed().connect([this] {
    const std::string text = ladderText_.get_text().raw();
    edit([text](JixBaccaratBudgetDraft& draft) { draft.ladder = text; });
  });
  ladder_.append(ladderText_);
  ladderRule_.set_name(Panel::kLadderRuleId);
  ladderRule_.set_model(rawValueList<JixBaccaratLadderRule>());
  ladderRule_.set_size_request(-1, 48);
  gtk::setAccessibleLabel(ladderRule_, Panel::kLadderRuleTitle);
  ladderRule_.property_selected().signal_changed().connect([this] {
    const auto rule = valueAt<JixBaccaratLadderRule>(ladderRule_.get_selected());
    edit([rule](JixBaccaratBudgetDraft& draft) { draft.ladderRule = rule; });
  });
  ladder_.append(ladderRule_);
  ladderNote_.add_css_class("caption");
  ladderNote_.add_css_class(tint(JixColourKey::gold));
  ladderNote_.set_wrap(true);
  ladderNote_.set_xalign(0);
  ladder_.append(ladderNote_);
  preview_.set_name(Panel::kLadderPreviewId);
  preview_.set_policy(Gtk::PolicyType::AUTOMATIC, Gtk::PolicyType::NEVER);
  preview_.set_child(previewTiles_);
  ladder_.append(preview_);
  stake_.append(ladder_);
  content_.append(stake_);

  strategy_.set_name(Panel::kStrategyId);
  strategy_.set_size_request(-1, 44);
  gtk::setAccessibleLabel(strategy_, Panel::kStrategyTitle);
  strategy_.property_selected().signal_changed().connect([this] {
    const guint index = strategy_.get_selected();
    // A position past the strategies shown, including the invalid position, changes nothing.
    if (index >= strategies_.size()) return;
    const JixBaccaratPlanStrategy strategy = strategies_.at(index);
    edit([strategy](JixBaccaratBudgetDraft& draft) { draft.strategy = strategy; });
  });
  content_.append(strategy_);
  content_.append(running_);
  content_.append(notices_);

  help_.set_label(gtk::toUstring(Panel::kHelpTitle));
  help_.add_css_class("caption");
  help_.add_css_class("jix-secondary");
  auto* helpText = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
  strategyNote_.set_wrap(true);
  strategyNote_.set_xalign(0);
  helpText->append(strategyNote_);
  helpText->append(label(Panel::kHelpManual, {"caption", "jix-secondary"}));
  helpText->append(label(Panel::kHelpLimits, {"caption", "jix-secondary"}));
  help_.set_child(*helpText);
  help_.property_expanded().signal_changed().connect([this] {
    // Skipped while render sets the expander. Otherwise the model flips its flag only when the
    // expander differs from the model's own help state.
    if (!updating_ && help_.get_expanded() != model_.state().showsHelp) model_.toggleHelp();
  });
  content_.append(help_);
}

// Each entry writes its text into the draft member given by the pointer-to-member. field is
// captured by reference, and every call here passes a panel member.
void BaccaratPlanPanel::buildField(Field& field, const char* title, const char* id,
                                   std::string JixBaccaratBudgetDraft::*text) {
  field.box.set_hexpand(true);
  field.title.set_text(gtk::toUstring(title));
  field.title.set_xalign(0);
  field.title.add_css_class("caption");
  field.title.add_css_class("bold");
  field.title.add_css_class("jix-secondary");
  field.entry.set_name(id);
  field.entry.set_placeholder_text("0");
  field.entry.add_css_class("jix-plan-field");
  field.entry.add_css_class("jix-plan-amount");
  field.entry.set_size_request(-1, 48);
  field.entry.signal_changed().connect([this, &field, text] {
    const std::string typed = field.entry.get_text().raw();
    edit([text, typed](JixBaccaratBudgetDraft& draft) { draft.*text = typed; });
  });
  field.box.append(field.title);
  field.box.append(field.entry);
}

void BaccaratPlanPanel::edit(const std::function<void(JixBaccaratBudgetDraft&)>& change) {
  // GTK raises changed, toggled and selected signals for programmatic updates too. Without this
  // guard, each render would feed its own values back into the model as edits.
  if (updating_) return;
  model_.edit(change);
  render(model_.state());
}

void BaccaratPlanPanel::render(const BaccaratPlanPanelState& state) {
  // shown_ is stored only after every section is written, so an equal state later finds all
  // widgets already up to date.
  if (shown_ == state) return;
  updating_ = true;
  renderHeader(state);
  renderBalance(state);
  renderActions(state);
  renderForm(state);
  renderRunning(state);
  const auto noticeClasses = [](const BaccaratPlanNotice& notice) {
    return std::vector<std::string>{"caption", tint(notice.colour)};
  };
  // Existing notice lines are rebound with new text and classes; extra notices get new lines.
  gtk::JixBoxOrder(notices_).rows(
      noticeLines_, state.notices,
      [&](const BaccaratPlanNotice& notice) -> Gtk::Label& { return label(notice.text, noticeClasses(notice)); },
      [&](Gtk::Label& line, const BaccaratPlanNotice& notice) {
        widgets::bindLabel(line, notice.text, noticeClasses(notice));
      });
  notices_.set_visible(!state.notices.empty());
  // Set while updating_ is true, so the expander's handler does not toggle the model back.
  help_.set_expanded(state.showsHelp);
  strategyNote_.set_text(gtk::toUstring(state.strategyNote));
  shown_ = state;
  updating_ = false;
}

void BaccaratPlanPanel::renderHeader(const BaccaratPlanPanelState& state) {
  gtk::JixBoxOrder order(header_);
  if (state.recognized) {
    // A recognised game shows the club mark and the detected line; otherwise a plain icon title
    // takes their place. The spacer and the connection label are then placed after either.
    order.drop(plainTitle_);
    order.keep(mark_, []() -> Gtk::Image& {
      auto* image = Gtk::make_managed<Gtk::Image>();
      gtk::setSymbol(*image, "suit.club.fill");
      image->set_pixel_size(26);
      image->add_css_class(tint(JixColourKey::accent));
      return *image;
    });
    order.keep(detected_, [this]() -> Gtk::Box& {
      auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3);
      titles->set_name(Panel::kDetectedId);
      titles->append(label(Panel::kTitle, {"title-3", "bold"}, false));
      detectedLine_ = &label("", {"caption", "jix-secondary"}, false);
      titles->append(*detectedLine_);
      return *titles;
    });
    // detectedLine_ is assigned only inside the detected_ factory, so this relies on the keep call
    // just above having built that box.
    detectedLine_->set_text(gtk::toUstring(state.detectedLine));
  } else {
    order.drop(mark_);
    order.drop(detected_);
    order.keep(plainTitle_, []() -> widgets::IconLabel& {
      return widgets::iconLabel("target", Panel::kTitle, {"title-3", "bold"});
    });
  }
  order.place(headerSpace_);
  order.place(connection_);
  widgets::bindLabel(connection_, state.connection, {"caption", "bold", tint(state.connectionColour)});
  platform_.set_visible(state.showsPlatformPicker);
  // The picker's selection follows the draft even while the picker is hidden.
  platform_.set_selected(indexOf(state.draft.platform));
}

void BaccaratPlanPanel::renderBalance(const BaccaratPlanPanelState& state) {
  balanceAmount_.set_text(gtk::toUstring(state.balance));
  gtk::JixBoxOrder order(balanceLines_, balanceAmount_);
  // The three optional lines are handled in fixed order. An absent line is dropped; a present one
  // is built with its classes on first need and then gets its text rewritten. Classes are set only
  // when a label is built.
  for (auto [slot, text, classes] :
       {std::tuple{&syncLine_, &state.syncLine, std::vector<std::string>{"caption", "jix-secondary"}},
        std::tuple{&limitsLine_, &state.limitsLine, std::vector<std::string>{"caption", "jix-secondary"}},
        std::tuple{&walletStatus_, &state.walletStatus,
                   std::vector<std::string>{"caption", tint(JixColourKey::gold)}}}) {
    if (!*text) {
      order.drop(*slot);
      continue;
    }
    order.keep(*slot, [&]() -> Gtk::Label& { return label(**text, classes); });
    (*slot)->set_text(gtk::toUstring(**text));
  }
}

void BaccaratPlanPanel::renderActions(const BaccaratPlanPanelState& state) {
  // The label is rewritten only when it differs from the state's title.
  if (start_.get_label().raw() != state.startTitle) start_.set_label(gtk::toUstring(state.startTitle));
  start_.set_sensitive(state.canStart);
  gtk::JixBoxOrder order(actions_, start_);
  if (state.showsPause) {
    // The pause button is built once, with its click handler, the first time a session shows.
    order.keep(pause_, [this]() -> JixActionButton& {
      auto* pause = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{.prominent = false});
      pause->set_label(gtk::toUstring(Panel::kPauseTitle));
      pause->set_size_request(-1, 48);
      pause->signal_clicked().connect([this] { model_.pause(); });
      return *pause;
    });
  } else {
    order.drop(pause_);
  }
  // With no reason, the text is cleared and the label hidden.
  startReason_.set_text(gtk::toUstring(state.startReason.value_or("")));
  startReason_.set_visible(state.startReason.has_value());
}

void BaccaratPlanPanel::renderForm(const BaccaratPlanPanelState& state) {
  const JixBaccaratBudgetDraft& draft = state.draft;
  setText(capital_.entry, draft.capital);
  useBalance_.set_visible(state.showsUseBalance);
  setText(target_.entry, draft.target);
  setText(loss_.entry, draft.loss);
  // Activating the draft's style deactivates the other grouped toggles. Their toggled handlers run
  // under updating_ and send no edit.
  sizingButtons_.at(indexOf(draft.sizing)).set_active(true);
  const bool percent = draft.sizing == JixBaccaratStakeStyle::percent;
  // Only one of the percent and unit fields shows, and the stake style picks which.
  percent_.box.set_visible(percent);
  unit_.box.set_visible(!percent);
  unit_.title.set_text(gtk::toUstring(state.unitTitle));
  setText(percent_.entry, draft.percent);
  setText(unit_.entry, draft.unit);
  ladder_.set_visible(draft.sizing == JixBaccaratStakeStyle::ladder);
  setText(ladderText_, draft.ladder);
  ladderRule_.set_selected(indexOf(draft.ladderRule));
  ladderNote_.set_text(gtk::toUstring(state.ladderRuleNote));

  preview_.set_visible(!state.ladderTiles.empty());
  // A tile is named by its place, so a new one is named after the tiles already shown.
  std::size_t placed = ladderTiles_.size();
  gtk::JixBoxOrder(previewTiles_)
      .rows(
          ladderTiles_, state.ladderTiles,
          [&placed](const BaccaratPlanLadderTile& tile) -> LadderTile& {
            // With three tiles shown and five wanted, the new tiles are numbered 4 and 5.
            auto* made = Gtk::make_managed<LadderTile>(++placed);
            made->bind(tile);
            return *made;
          },
          [](LadderTile& shown, const BaccaratPlanLadderTile& tile) { shown.bind(tile); });

  widgets::showStrategies(strategy_, strategies_, state.strategies, draft.strategy);
}

void BaccaratPlanPanel::renderRunning(const BaccaratPlanPanelState& state) {
  // With no running plan, the container is hidden and its card dropped. Otherwise one card is
  // built on first need and rebound to each new state.
  running_.set_visible(state.running.has_value());
  gtk::JixBoxOrder order(running_);
  if (!state.running) {
    order.drop(runningCard_);
    return;
  }
  order.keep(runningCard_, []() -> RunningCard& { return *Gtk::make_managed<RunningCard>(); }).bind(*state.running);
}

}  // namespace jix::baccarat
