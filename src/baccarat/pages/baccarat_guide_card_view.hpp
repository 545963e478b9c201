#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include "baccarat/pages/baccarat_guide_card_model.hpp"
#include "baccarat/pages/baccarat_manual_bet_view.hpp"
#include "gtk/jix_box_order.hpp"
#include "kit/jix_badge_widget.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_panel_widget.hpp"

namespace jix::baccarat {

// The guide card at the top of the live page, in its full or compact layout. The manual bet
// controls, the strategy picker and the compact layout's details group are held by value so that an
// open sheet, menu or group survives a redraw; the other parts are made when they first appear and
// bound to each new state in place.
class BaccaratGuideCard : public JixPanelWidget {
 public:
  struct Actions {
    std::function<void()> beginObservation;
    std::function<void(JixBaccaratPlanStrategy)> pickStrategy;
    std::function<void()> openRadar;
    std::function<void()> openPlan;
  };

  BaccaratGuideCard(BaccaratStore& store, Actions actions, BaccaratGuideLayout layout = BaccaratGuideLayout::full);
  ~BaccaratGuideCard() override;
  BaccaratGuideCard(const BaccaratGuideCard&) = delete;
  BaccaratGuideCard& operator=(const BaccaratGuideCard&) = delete;

  void render(const BaccaratGuideCardState& state);
  [[nodiscard]] BaccaratManualBetControls& manualBet() { return manualBet_; }

 private:
  void renderFull(const BaccaratGuideCardState& state);
  void renderCompact(const BaccaratGuideCardState& state);
  // The "找桌" and plan buttons, with the plan button's layout title.
  Gtk::Widget& linkButtons(const char* planTitle, int spacing);
  // The start button in `slot` with the state's title, or none without a title.
  void bindStart(gtk::JixBoxOrder& order, const std::optional<std::string>& title, bool enabled);
  // The strategy picker placed next when the state shows it, taken out otherwise.
  void bindStrategy(gtk::JixBoxOrder& order, bool shown);
  // A label in `slot` showing `text` with `classes`, made on its first appearance.
  static Gtk::Label& bindText(gtk::JixBoxOrder& order, Gtk::Label*& slot, std::string_view text,
                              const std::vector<std::string>& classes, bool wrap = true);

  // The parts of both layouts a render made; a part the state does not show is null.
  struct Parts {
    Gtk::Box* header = nullptr;
    JixBadgeWidget* badge = nullptr;
    Gtk::Label* compactHeader = nullptr;
    Gtk::Label* watchChip = nullptr;
    Gtk::Box* steps = nullptr;
    std::vector<Gtk::Box*> chips;
    Gtk::Box* tableRow = nullptr;
    Gtk::Label* tableLine = nullptr;
    Gtk::Label* strategyTitle = nullptr;
    Gtk::Label* reason = nullptr;
    Gtk::Box* hint = nullptr;
    Gtk::Label* side = nullptr;
    Gtk::Label* status = nullptr;
    Gtk::Label* stake = nullptr;
    Gtk::Label* entryReason = nullptr;
    Gtk::Label* roundLine = nullptr;
    Gtk::Label* keptHint = nullptr;
    Gtk::Label* pausedNote = nullptr;
    JixActionButton* start = nullptr;
    Gtk::Box* progressRow = nullptr;
    Gtk::Label* progressLeft = nullptr;
    Gtk::Label* progressRight = nullptr;
    Gtk::ProgressBar* bar = nullptr;
    Gtk::Label* advice = nullptr;
    Gtk::Widget* links = nullptr;
    Gtk::Label* footnote = nullptr;
    // The compact layout's details group.
    Gtk::Label* detailsRoundLine = nullptr;
    Gtk::Label* detailsEntryReason = nullptr;
    Gtk::Label* detailsKeptHint = nullptr;
    Gtk::Label* detailsAdvice = nullptr;
    Gtk::Widget* detailsLinks = nullptr;
    Gtk::Label* detailsFootnote = nullptr;
  };

  Actions actions_;
  BaccaratGuideLayout layout_;
  std::optional<BaccaratGuideCardState> shown_;
  bool updating_ = false;
  Gtk::Box content_;
  Gtk::Expander details_;
  Gtk::Box detailsContent_{Gtk::Orientation::VERTICAL, 8};
  Gtk::DropDown strategy_;
  std::vector<JixBaccaratPlanStrategy> strategies_;
  BaccaratManualBetControls manualBet_;
  Parts parts_;
};

}  // namespace jix::baccarat
