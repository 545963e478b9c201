/*
 * Turns a BaccaratGuideCardState into the live page's guide card, in the full or compact layout
 * fixed at construction. render returns early when the state equals the last one shown, raises
 * updating_ so refilling the strategy picker is not reported back as a pick, renders the manual
 * bet controls, then runs one layout's render. Each layout walks content_ with a JixBoxOrder in
 * on-screen order: keep gets a Parts slot and a factory for the part, and drop takes out what the
 * state hides. Because layout_ never changes, shared slots such as header, hint and side hold one
 * layout's widgets only.
 */
#include "baccarat/pages/baccarat_guide_card_view.hpp"

#include <gtkmm/image.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/stringlist.h>

#include "baccarat/pages/baccarat_panel_parts_widget.hpp"
#include "gtk/widget_support.hpp"
#include "kit/jix_badge_widget.hpp"
#include "kit/jix_button_styles_widget.hpp"

namespace jix::baccarat {

namespace {

using Card = BaccaratGuideCardState;
using widgets::label;
using widgets::tint;

// A step of the guide: a tinted chip with a check or an empty circle before its title.
class GuideStepChip : public Gtk::Box {
 public:
  // The image is hidden from accessibility because the title carries the step's meaning. The inner
  // box is centred so that icon and title sit together in the middle while the chip itself fills
  // its cell of the homogeneous steps row.
  explicit GuideStepChip(const BaccaratGuideStep& step) : Gtk::Box(Gtk::Orientation::HORIZONTAL, 4) {
    set_hexpand(true);
    set_halign(Gtk::Align::FILL);
    gtk::hideFromAccessibility(*image_);
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    inner->set_halign(Gtk::Align::CENTER);
    inner->set_hexpand(true);
    inner->append(*image_);
    inner->append(*title_);
    append(*inner);
    bind(step);
  }

  // done_ starts empty, so the first bind always sets the symbol; later binds change it only when
  // done flips. The classes and title are bound on every call.
  void bind(const BaccaratGuideStep& step) {
    gtk::setCssClasses(*this, {"jix-baccarat-guide-step", step.done ? tint(JixColourKey::accent) : "jix-secondary"});
    if (done_ != step.done) gtk::setSymbol(*image_, step.done ? "checkmark.circle.fill" : "circle");
    done_ = step.done;
    widgets::bindLabel(*title_, step.title, {});
  }

 private:
  // These initialisers run before the constructor body, so image_ and title_ exist when it appends
  // them.
  Gtk::Image* image_ = Gtk::make_managed<Gtk::Image>();
  Gtk::Label* title_ = &label("", {}, false);
  std::optional<bool> done_;
};

// Only a Box parent is handled; the destructor uses this to pull by-value children out of the
// managed rows holding them.
void detach(Gtk::Widget& widget) {
  if (auto* parent = dynamic_cast<Gtk::Box*>(widget.get_parent())) parent->remove(widget);
}

}  // namespace

// The full layout spaces content 12 and pads it 14; the compact layout uses 8 and 10.
BaccaratGuideCard::BaccaratGuideCard(BaccaratStore& store, Actions actions, BaccaratGuideLayout layout)
    : JixPanelWidget(Gtk::Orientation::VERTICAL, 0),
      actions_(std::move(actions)),
      layout_(layout),
      content_(Gtk::Orientation::VERTICAL, layout == BaccaratGuideLayout::full ? 12 : 8),
      manualBet_(store) {
  set_name(Card::kId);
  JixPanelWidget::render({.tint = JixColourKey::accent, .highlighted = false});
  content_.set_margin(layout == BaccaratGuideLayout::full ? 14 : 10);
  append(content_);
  strategy_.set_name(Card::kStrategyId);
  strategy_.set_size_request(-1, 44);
  gtk::setAccessibleLabel(strategy_, Card::kStrategyTitle);
  // updating_ drops the selection changes render itself makes. The bounds check also drops
  // GTK_INVALID_LIST_POSITION, reported when nothing is selected.
  strategy_.property_selected().signal_changed().connect([this] {
    const guint index = strategy_.get_selected();
    if (updating_ || index >= strategies_.size()) return;
    actions_.pickStrategy(strategies_.at(index));
  });
  // The group starts closed with every new card and is never stored.
  details_.set_name(Card::kDetailsId);
  // Only the title and its arrow take the accent; the group's content keeps its own colours.
  details_.set_label_widget(label(Card::kDetailsTitle, {"caption", tint(JixColourKey::accent)}, false));
  details_.add_css_class("jix-baccarat-guide-details");
  details_.set_expanded(false);
  detailsContent_.set_margin_top(6);
  details_.set_child(detailsContent_);
}

// strategy_ may sit in content_ or in detailsContent_, and manualBet_ in content_, so both are
// detached wherever they are. details_ also leaves content_ and lets go of detailsContent_, which
// is a member too.
BaccaratGuideCard::~BaccaratGuideCard() {
  // The by-value children leave the managed rows before both go.
  detach(strategy_);
  detach(manualBet_);
  if (details_.get_parent() == &content_) content_.remove(details_);
  details_.unset_child();
}

// Each button keeps a pointer to a member of actions_ and calls it at click time. The returned box
// goes into the caller's links slot, which keeps it made once.
Gtk::Widget& BaccaratGuideCard::linkButtons(const char* planTitle, int spacing) {
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, spacing);
  for (const auto& [title, action] :
       {std::pair{Card::kFindTable, &actions_.openRadar}, std::pair{planTitle, &actions_.openPlan}}) {
    auto* button = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{.prominent = false, .compact = true});
    button->set_label(gtk::toUstring(title));
    std::function<void()>* target = action;
    button->signal_clicked().connect([target] { (*target)(); });
    buttons->append(*button);
  }
  return *buttons;
}

// Without a title the start button is dropped. Otherwise the factory builds it on first use:
// compact style in the compact layout, 48 high in the full one, clicks running beginObservation.
// Title and sensitivity are bound on every call, and the label is set only when its text differs.
void BaccaratGuideCard::bindStart(gtk::JixBoxOrder& order, const std::optional<std::string>& title, bool enabled) {
  if (!title) {
    order.drop(parts_.start);
    return;
  }
  order.keep(parts_.start, [this]() -> JixActionButton& {
    const bool full = layout_ == BaccaratGuideLayout::full;
    auto* start = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{.compact = !full});
    start->set_name(Card::kStartId);
    if (full) start->set_size_request(-1, 48);
    start->signal_clicked().connect(actions_.beginObservation);
    return *start;
  });
  if (parts_.start->get_label().raw() != *title) parts_.start->set_label(gtk::toUstring(*title));
  parts_.start->set_sensitive(enabled);
}

// The picker is a member, so it is placed rather than kept. drop is handed a local pointer, so the
// slot it clears is not strategy_, and it is called only while the picker has a parent.
void BaccaratGuideCard::bindStrategy(gtk::JixBoxOrder& order, bool shown) {
  if (shown) {
    order.place(strategy_);
  } else if (strategy_.get_parent() != nullptr) {
    Gtk::DropDown* picker = &strategy_;
    order.drop(picker);
  }
}

// The factory runs only while the slot is empty; bindLabel then sets text and classes on every
// render.
Gtk::Label& BaccaratGuideCard::bindText(gtk::JixBoxOrder& order, Gtk::Label*& slot, std::string_view text,
                                        const std::vector<std::string>& classes, bool wrap) {
  order.keep(slot, [&]() -> Gtk::Label& { return label(text, classes, wrap); });
  widgets::bindLabel(*slot, text, classes);
  return *slot;
}

// updating_ stays raised for the whole render. The picker's list is refreshed only while it is
// shown.
void BaccaratGuideCard::render(const BaccaratGuideCardState& state) {
  if (shown_ == state) return;
  shown_ = state;
  updating_ = true;
  if (state.showsStrategyPicker) {
    widgets::showStrategies(strategy_, strategies_, state.strategies, state.selectedStrategy);
  }
  manualBet_.render(state.manualBet);
  if (layout_ == BaccaratGuideLayout::full) {
    renderFull(state);
  } else {
    renderCompact(state);
  }
  updating_ = false;
}

// Full order: header with badge, step chips, table row, then either the reason alone or the hint
// block with its texts, picker, start button, progress, manual bet, links and footnote.
void BaccaratGuideCard::renderFull(const BaccaratGuideCardState& state) {
  Parts& p = parts_;
  gtk::JixBoxOrder order(content_);
  order.keep(p.header, [&p]() -> Gtk::Box& {
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    header->append(widgets::iconLabel("scope", Card::kTitle, {"headline"}));
    p.badge = Gtk::make_managed<JixBadgeWidget>();
    p.badge->set_valign(Gtk::Align::CENTER);
    header->append(*p.badge);
    return *header;
  });
  p.badge->render({.title = state.watchChip, .tint = state.watchColour});

  order.keep(p.steps, []() -> Gtk::Box& {
    auto* steps = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    steps->set_homogeneous(true);
    return *steps;
  });
  // The steps box has its own order. Every chip comes from this factory as a GuideStepChip, which
  // is what makes the cast in the binder valid.
  gtk::JixBoxOrder(*p.steps).rows(
      p.chips, state.steps,
      [](const BaccaratGuideStep& step) -> Gtk::Box& { return *Gtk::make_managed<GuideStepChip>(step); },
      [](Gtk::Box& chip, const BaccaratGuideStep& step) { static_cast<GuideStepChip&>(chip).bind(step); });

  order.keep(p.tableRow, [&p]() -> Gtk::Box& {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    p.tableLine = &label("", {"jix-baccarat-table-title"}, false);
    row->append(*p.tableLine);
    row->append(widgets::spacer());
    p.strategyTitle = &label("", {"subheadline", "bold", tint(JixColourKey::blue)}, false);
    p.strategyTitle->set_valign(Gtk::Align::CENTER);
    row->append(*p.strategyTitle);
    return *row;
  });
  widgets::bindLabel(*p.tableLine, state.tableLine, {"jix-baccarat-table-title"});
  widgets::bindLabel(*p.strategyTitle, state.strategyTitle, {"subheadline", "bold", tint(JixColourKey::blue)});

  // A reason means no entry, so every entry-only part leaves the card; with no reason, the reason
  // label leaves instead.
  if (state.reason) {
    bindText(order, p.reason, *state.reason, {"subheadline", "jix-secondary"});
    for (Gtk::Label** gone : {&p.entryReason, &p.roundLine, &p.keptHint, &p.pausedNote}) order.drop(*gone);
    order.drop(p.hint);
  } else {
    order.drop(p.reason);
    order.keep(p.hint, [&p]() -> Gtk::Box& {
      auto* hint = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
      auto* left = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3);
      left->append(label(Card::kFixedTitle, {"caption", "jix-secondary"}, false));
      p.side = &label("", {}, false);
      left->append(*p.side);
      hint->append(*left);
      hint->append(widgets::spacer());
      auto* right = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
      right->set_valign(Gtk::Align::CENTER);
      p.status = &label("", {}, false);
      p.status->set_halign(Gtk::Align::END);
      p.stake = &label("", {}, false);
      p.stake->set_halign(Gtk::Align::END);
      right->append(*p.status);
      right->append(*p.stake);
      hint->append(*right);
      return *hint;
    });
    // The hint block is built once, but its side, status and stake labels are rebound on every
    // render, the side colour included.
    widgets::bindLabel(*p.side, state.side, {"jix-baccarat-guide-side", tint(state.sideColour)});
    widgets::bindLabel(*p.status, state.status, {"subheadline", "bold", tint(JixColourKey::gold)});
    widgets::bindLabel(*p.stake, state.stakeLine, {"subheadline", "bold", "mono"});
    bindText(order, p.entryReason, state.entryReason, {"subheadline"});
    bindText(order, p.roundLine, state.roundLine, {"caption", "mono", "jix-secondary"});
    if (state.showsKeptHint) {
      bindText(order, p.keptHint, Card::kKeptHint, {"caption", tint(JixColourKey::gold)});
    } else {
      order.drop(p.keptHint);
    }
    if (state.showsPausedNote) {
      bindText(order, p.pausedNote, Card::kPausedNote, {"caption", "jix-secondary"});
    } else {
      order.drop(p.pausedNote);
    }
  }

  bindStrategy(order, state.showsStrategyPicker);
  bindStart(order, state.startTitle, state.startEnabled);

  // The progress row, bar and advice appear together only while progressLeft is set. The fraction
  // is written only when it changed.
  if (state.progressLeft) {
    order.keep(p.progressRow, [&p]() -> Gtk::Box& {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
      p.progressLeft = &label("", {"caption", "mono"}, false);
      row->append(*p.progressLeft);
      row->append(widgets::spacer());
      p.progressRight = &label("", {"caption", "mono"}, false);
      row->append(*p.progressRight);
      return *row;
    });
    widgets::bindLabel(*p.progressLeft, *state.progressLeft, {"caption", "mono"});
    widgets::bindLabel(*p.progressRight, state.progressRight, {"caption", "mono"});
    order.keep(p.bar, []() -> Gtk::ProgressBar& {
      auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
      bar->add_css_class(tint(JixColourKey::accent));
      return *bar;
    });
    if (p.bar->get_fraction() != state.progress) p.bar->set_fraction(state.progress);
    bindText(order, p.advice, state.adviceDetail, {"caption", "bold", tint(JixColourKey::gold)});
  } else {
    order.drop(p.progressRow);
    order.drop(p.bar);
    order.drop(p.advice);
  }

  // Manual bet controls always follow progress. The links are made once, and the footnote is a
  // constant.
  order.place(manualBet_);
  order.keep(p.links, [this]() -> Gtk::Widget& { return linkButtons(Card::kOpenPlan, 10); });
  bindText(order, p.footnote, Card::kFootnote, {"caption", "jix-secondary"});
}

// Compact chooses its hint block by hasEntry, not by whether a reason is set. Without an entry the
// reason label shows the reason, or an empty string when it is absent.
void BaccaratGuideCard::renderCompact(const BaccaratGuideCardState& state) {
  Parts& p = parts_;
  gtk::JixBoxOrder order(content_);
  order.keep(p.header, [&p]() -> Gtk::Box& {
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    p.compactHeader = &label("", {"subheadline", "bold"}, false);
    header->append(*p.compactHeader);
    header->append(widgets::spacer());
    p.watchChip = &label("", {}, false);
    header->append(*p.watchChip);
    return *header;
  });
  widgets::bindLabel(*p.compactHeader, state.compactHeader, {"subheadline", "bold"});
  widgets::bindLabel(*p.watchChip, state.watchChip, {"caption", "bold", tint(state.watchColour)});

  // Caps a label at two lines ending in an ellipsis; it is reapplied to the same labels on each
  // render.
  const auto twoLines = [](Gtk::Label& text) {
    text.set_lines(2);
    text.set_ellipsize(Pango::EllipsizeMode::END);
  };
  if (state.hasEntry) {
    order.drop(p.reason);
    order.keep(p.hint, [&p]() -> Gtk::Box& {
      auto* hint = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 14);
      p.side = &label("", {}, false);
      p.side->set_valign(Gtk::Align::CENTER);
      hint->append(*p.side);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
      texts->set_valign(Gtk::Align::CENTER);
      p.status = &label("", {}, false);
      p.stake = &label("", {}, false);
      texts->append(*p.status);
      texts->append(*p.stake);
      hint->append(*texts);
      hint->append(widgets::spacer());
      return *hint;
    });
    widgets::bindLabel(*p.side, state.side, {"jix-baccarat-guide-side", "compact", tint(state.sideColour)});
    widgets::bindLabel(*p.status, state.status, {"caption", "bold", tint(JixColourKey::gold)});
    widgets::bindLabel(*p.stake, state.compactStakeLine, {"caption", "bold", "mono"});
    twoLines(bindText(order, p.entryReason, state.entryReason, {"caption", "jix-secondary"}));
    // With an entry the start button goes; compactStartTitle is only set without one.
    order.drop(p.start);
  } else {
    order.drop(p.hint);
    order.drop(p.entryReason);
    twoLines(bindText(order, p.reason, state.reason.value_or(""), {"caption", "jix-secondary"}));
    bindStart(order, state.compactStartTitle, state.startEnabled);
  }
  order.place(manualBet_);
  // The details expander is always placed. Its content keeps its own order: picker, round line,
  // entry reason, kept hint, advice, links and footnote.
  order.place(details_);

  gtk::JixBoxOrder details(detailsContent_);
  bindStrategy(details, state.showsStrategyPicker);
  if (state.hasEntry) {
    bindText(details, p.detailsRoundLine, state.compactRoundLine, {"caption", "mono"});
    bindText(details, p.detailsEntryReason, state.entryReason, {"caption"});
  } else {
    details.drop(p.detailsRoundLine);
    details.drop(p.detailsEntryReason);
  }
  // The kept hint is shown only with an entry, even when showsKeptHint is set.
  if (state.hasEntry && state.showsKeptHint) {
    bindText(details, p.detailsKeptHint, Card::kKeptHint, {"caption", tint(JixColourKey::gold)});
  } else {
    details.drop(p.detailsKeptHint);
  }
  if (state.progressLeft) {
    bindText(details, p.detailsAdvice, state.adviceDetail, {"caption", tint(JixColourKey::gold)});
  } else {
    details.drop(p.detailsAdvice);
  }
  details.keep(p.detailsLinks, [this]() -> Gtk::Widget& { return linkButtons(Card::kCompactOpenPlan, 8); });
  bindText(details, p.detailsFootnote, Card::kCompactFootnote, {"caption", "jix-secondary"});
}

}  // namespace jix::baccarat
