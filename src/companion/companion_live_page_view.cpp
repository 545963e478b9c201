/*
 * Builds the dock's live page once as a vertical stack: gold cards for a record save failure, the
 * round review, unresolved rounds, a symbol conflict, the feature quote and the symbol settings
 * and setup, then the strategy status card and the live game dashboard. After that, render() only
 * shows, hides and refills these widgets from a CompanionLivePageState. Every button calls one
 * callback in the stored actions. The one widget that render() creates and drops is the symbol
 * status view, which is bound to a single game and inserted right after the setup card.
 */
#include "companion/companion_live_page_view.hpp"

#include "gtk/widget_support.hpp"
#include "symbols/pages/rsg_feature_quote_card_view.hpp"
#include "symbols/pages/slot_symbol_dock_status_view.hpp"
#include "symbols/store/slot_symbol_store.hpp"

namespace jix::slots {

namespace {

// Panel style given to each gold card built here: gold tint, not highlighted.
constexpr JixPanel kGoldCard{.tint = JixColourKey::gold, .highlighted = false};

// Adds the given CSS classes, left-aligns the label and lets it wrap, so long text grows the card
// downward instead of widening the page.
void wrapping(Gtk::Label& label, std::initializer_list<const char*> classes) {
  for (const char* css : classes) label.add_css_class(css);
  label.set_xalign(0);
  label.set_wrap(true);
}

// Centres an arrow icon and the shared reconnect title in a box, stretches the button across its
// card with a 44 px minimum height, names it with `id` and connects the click to `action`. Both
// the review card and the symbol conflict card use it, each bound to refreshReader.
void reconnectButton(JixActionButton& button, const char* id, std::function<void()> action) {
  button.set_name(id);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*icon, "arrow.clockwise");
  content->append(*icon);
  content->append(*Gtk::make_managed<Gtk::Label>(CompanionLivePageState::kReconnectTitle));
  content->set_halign(Gtk::Align::CENTER);
  button.set_child(*content);
  button.set_hexpand(true);
  button.set_size_request(-1, 44);
  button.signal_clicked().connect(std::move(action));
}

}  // namespace

// Each append places a widget below the previous one, so the construction order is the on-screen
// order. Every section is built here and render() decides which ones are visible. The dashboard's
// callbacks capture this and call through actions_, which is declared before dashboard_ and is
// therefore initialised first.
CompanionLivePage::CompanionLivePage(symbols::SlotSymbolStore& symbols, strategy::JixStrategyStore& strategies,
                                     platform::Scheduler& scheduler, CompanionLivePageActions actions)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 14),
      symbols_(symbols),
      actions_(std::move(actions)),
      strategyCard_(strategies, scheduler, true),
      dashboard_(
          scheduler, [this] { actions_.openRecords(); }, [this] { actions_.openRadar(); }) {
  add_css_class("jix-live-page");

  saveFailure_.render(kGoldCard);
  saveFailure_.add_css_class("jix-live-card");
  gtk::setSymbol(saveFailureIcon_, "externaldrive.badge.exclamationmark");
  saveFailureIcon_.add_css_class("jix-tint-gold");
  saveFailure_.append(saveFailureIcon_);
  saveFailureText_.set_text(CompanionLivePageState::kSaveFailureText);
  wrapping(saveFailureText_, {"subheadline", "jix-tint-gold"});
  saveFailure_.append(saveFailureText_);
  append(saveFailure_);

  // Only the review card's ids and its reconnect button are fixed here; render() fills its title,
  // instructions and explanation.
  review_.render(kGoldCard);
  review_.add_css_class("jix-live-card");
  reviewTitle_.set_name(CompanionLivePageState::kReviewTitleId);
  wrapping(reviewTitle_, {"headline", "jix-tint-gold"});
  review_.append(reviewTitle_);
  reconnectButton(reviewReconnect_, CompanionLivePageState::kReviewReconnectId, [this] { actions_.refreshReader(); });
  review_.append(reviewReconnect_);
  reviewInstructions_.set_name(CompanionLivePageState::kReviewInstructionsId);
  wrapping(reviewInstructions_, {"subheadline", "jix-secondary"});
  review_.append(reviewInstructions_);
  reviewExplanation_.set_name(CompanionLivePageState::kReviewExplanationId);
  wrapping(reviewExplanation_, {"caption", "jix-secondary"});
  review_.append(reviewExplanation_);
  append(review_);

  // The title of this card (the count of unresolved rounds) comes from render(), and its caption
  // stays fixed.
  buildCardButton(incomplete_, CompanionLivePageState::kIncompleteId, "exclamationmark.circle.fill",
                  [this] { actions_.openRecords(); });
  incomplete_.caption.set_text(CompanionLivePageState::kIncompleteCaption);
  append(incomplete_.button);

  // A plain panel rather than a button; its text comes entirely from render().
  otherIncomplete_.render(kGoldCard);
  otherIncomplete_.add_css_class("jix-live-card");
  otherIncomplete_.set_name(CompanionLivePageState::kOtherIncompleteId);
  wrapping(otherIncompleteText_, {"subheadline", "jix-tint-gold"});
  otherIncomplete_.append(otherIncompleteText_);
  append(otherIncomplete_);

  symbolConflict_.render(kGoldCard);
  symbolConflict_.add_css_class("jix-live-card");
  symbolConflict_.set_name(CompanionLivePageState::kSymbolConflictId);
  symbolConflictTitle_.set_text(CompanionLivePageState::kSymbolConflictTitle);
  wrapping(symbolConflictTitle_, {"headline", "jix-tint-gold"});
  symbolConflict_.append(symbolConflictTitle_);
  reconnectButton(symbolReconnect_, CompanionLivePageState::kSymbolReconnectId, [this] { actions_.refreshReader(); });
  symbolConflict_.append(symbolReconnect_);
  wrapping(symbolConflictText_, {"caption", "jix-secondary"});
  symbolConflict_.append(symbolConflictText_);
  append(symbolConflict_);

  // Held by pointer because the header only forward-declares this type. Its place in the stack,
  // between the conflict card and the settings card, is fixed here.
  quote_ = std::make_unique<symbols::RsgFeatureQuoteCardView>();
  append(*quote_);
  // The settings error card and the setup card both open the symbols page; the settings caption is
  // set by render().
  buildCardButton(symbolSettings_, CompanionLivePageState::kSymbolSettingsErrorId, "exclamationmark.triangle.fill",
                  [this] { actions_.openSymbols(); });
  symbolSettings_.title.set_text(CompanionLivePageState::kSymbolSettingsErrorTitle);
  append(symbolSettings_.button);
  buildCardButton(symbolSetup_, CompanionLivePageState::kSymbolSetupId, "eye.fill", [this] { actions_.openSymbols(); });
  symbolSetup_.title.set_text(CompanionLivePageState::kSymbolSetupTitle);
  symbolSetup_.caption.set_text(CompanionLivePageState::kSymbolSetupCaption);
  append(symbolSetup_.button);

  // Appended last, so a status view inserted after the setup button lands above the strategy card.
  append(strategyCard_);
  append(dashboard_);
}

// Defined here rather than in the header because the unique_ptr members need their complete types
// to be destroyed.
CompanionLivePage::~CompanionLivePage() = default;

// The panel holds the icon, a vertical box with the title over the caption, an expanding spacer
// that pushes the chevron to the right edge, and the chevron. Title and caption start empty and
// each caller sets the ones it uses. The panel is at least 56 px high.
void CompanionLivePage::buildCardButton(CardButton& card, const char* id, const char* icon,
                                        std::function<void()> action) {
  card.button.set_name(id);
  card.button.add_css_class("flat");
  card.button.add_css_class("jix-card-button");
  card.panel.render(kGoldCard);
  card.panel.add_css_class("jix-live-card");
  card.panel.set_size_request(-1, 56);
  gtk::setSymbol(card.icon, icon);
  card.icon.add_css_class("jix-tint-gold");
  card.panel.append(card.icon);
  wrapping(card.title, {"headline"});
  card.text.append(card.title);
  wrapping(card.caption, {"caption", "jix-secondary"});
  card.text.append(card.caption);
  card.text.set_valign(Gtk::Align::CENTER);
  card.panel.append(card.text);
  card.spacer.set_hexpand(true);
  card.panel.append(card.spacer);
  gtk::setSymbol(card.chevron, "chevron.right");
  card.chevron.add_css_class("jix-tint-gold");
  card.panel.append(card.chevron);
  card.button.set_child(card.panel);
  card.button.signal_clicked().connect(std::move(action));
}

// Visibility follows the state, but some texts are refreshed even while their section is hidden.
// `symbolGame` selects the game for the feature quote and the symbol status view, and `compact`
// only affects the quote card.
void CompanionLivePage::render(const CompanionLivePageState& state, const JixLiveGameVisualsState& dashboard,
                               const JixSettledTraceState& trace, const std::optional<std::string>& symbolGame,
                               bool compact) {
  saveFailure_.set_visible(state.showsSaveFailure);
  review_.set_visible(state.review.has_value());
  // With no review the card is hidden and keeps its last texts.
  if (state.review) {
    reviewTitle_.set_text(gtk::toUstring(state.review->title));
    reviewReconnect_.set_visible(state.review->showsReconnect);
    reviewInstructions_.set_text(gtk::toUstring(state.review->instructions));
    reviewExplanation_.set_text(gtk::toUstring(state.review->explanation));
  }
  incomplete_.button.set_visible(state.incompleteTitle.has_value());
  // value_or("") empties the title whenever there are no unresolved rounds.
  incomplete_.title.set_text(gtk::toUstring(state.incompleteTitle.value_or("")));
  otherIncomplete_.set_visible(state.otherIncomplete.has_value());
  otherIncompleteText_.set_text(gtk::toUstring(state.otherIncomplete.value_or("")));

  using enum CompanionSymbolSection;
  symbolConflict_.set_visible(state.symbols == conflict);
  // Set apart from the section choice; it is only seen when the conflict card that contains it is
  // visible.
  symbolReconnect_.set_visible(state.symbolShowsReconnect);
  symbolConflictText_.set_text(gtk::toUstring(state.symbolConflictText));
  // The lookup runs only when the state asks for the quote and a symbol game is known; otherwise
  // the card hides.
  const auto quote =
      state.showsFeatureQuote && symbolGame ? symbols_.visibleFeatureQuote(*symbolGame, std::nullopt) : std::nullopt;
  quote_->set_visible(quote.has_value());
  if (quote) quote_->render(symbols::RsgFeatureQuoteCard::make(*quote, compact));
  symbolSettings_.button.set_visible(state.symbols == settingsError);
  symbolSettings_.caption.set_text(gtk::toUstring(state.symbolSettingsNotice));
  symbolSetup_.button.set_visible(state.symbols == setup);
  const bool wantsStatus = state.symbols == status && symbolGame;
  // The status view is bound to one game when it is built, so it is destroyed when the status
  // section goes away or the game changes. For example, a switch from game A to game B removes A's
  // view here, and the next block builds B's view.
  if (!wantsStatus || symbolStatusGame_ != symbolGame) {
    if (symbolStatus_) remove(*symbolStatus_);
    symbolStatus_.reset();
    symbolStatusGame_.reset();
  }
  // Built only when no view is left from the previous render, which avoids recreating it on every
  // call for the same game.
  if (wantsStatus && !symbolStatus_) {
    symbolStatus_ = std::make_unique<symbols::SlotSymbolDockStatusView>(symbols_, *symbolGame, false,
                                                                        [this] { actions_.openSymbols(); });
    symbolStatusGame_ = symbolGame;
    insert_child_after(*symbolStatus_, symbolSetup_.button);
  }
  // The strategy card is rendered only while it is shown; the dashboard below is rendered on every
  // call.
  strategyCard_.set_visible(state.showsStrategyCard);
  if (state.showsStrategyCard) strategyCard_.render(state.strategyPlace);
  dashboard_.render(dashboard, trace);
}

}  // namespace jix::slots
