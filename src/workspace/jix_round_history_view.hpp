#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "companion/jix_round_history_model.hpp"
#include "companion/jix_round_history_source.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_emblem_widget.hpp"
#include "kit/jix_key_number_widget.hpp"
#include "kit/jix_module_header_widget.hpp"
#include "platform/coalesced_redraw.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"
#include "strategy/store/jix_strategy_game.hpp"

namespace jix {
class BrowserSession;
namespace baccarat {
class BaccaratDockContent;
class BaccaratDockContentModel;
}  // namespace baccarat
}  // namespace jix

namespace jix::slots {

// What the page's two buttons ask of the workspace, which owns the requested game.
struct JixRoundHistoryActions {
  std::function<void()> clearGame = [] {};
  std::function<void()> openBaccarat = [] {};
};

// The round records page of the workspace: the slot rounds of both ledgers in the last 30 days,
// or the public baccarat history. It redraws when one of its three stores changes or the
// workspace hands it another requested game, and picks its compact layout from the height it is
// given: it takes any height and lays its column out in it. Its only own state is the one open
// row.
class JixRoundHistoryView : public Gtk::Widget {
 public:
  JixRoundHistoryView(BrowserSession& session, platform::Scheduler& scheduler, JixRoundHistoryActions actions);
  ~JixRoundHistoryView() override;
  JixRoundHistoryView(const JixRoundHistoryView&) = delete;
  JixRoundHistoryView& operator=(const JixRoundHistoryView&) = delete;

  // The workspace's requested game and the session's detected game.
  void update(std::optional<strategy::JixStrategyGame> requested, std::optional<std::string> detected);
  // Draws the current state now instead of on the next turn.
  void renderNow();
  [[nodiscard]] const JixRoundHistoryState& shown() const { return shown_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                     int& naturalBaseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  void render();
  void renderList(const JixRoundHistoryState& state);
  void renderEmpty(const JixRoundHistoryState& state);
  void showBaccarat(bool shown);
  class Card;

  BrowserSession& session_;
  platform::Scheduler& scheduler_;
  JixRoundHistoryActions actions_;
  JixRoundHistorySource source_;
  std::optional<strategy::JixStrategyGame> requested_;
  std::optional<std::string> detected_;
  std::optional<std::string> expandedID_;
  double height_ = 0;
  JixRoundHistoryState shown_;
  bool rendered_ = false;

  // The page's one column; the view around it only measures the height it is given.
  Gtk::Box column_{Gtk::Orientation::VERTICAL, 18};
  JixModuleHeaderWidget header_;
  Gtk::Box gameFilter_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::Label filterPrefix_;
  Gtk::Label filterTitle_;
  Gtk::Box filterSpacer_;
  Gtk::Button clearFilter_;
  JixActionButton baccaratEntry_{
      {.tint = JixColourKey::accent, .prominent = false, .compact = true, .disabledOpacity = 0.45}};
  Gtk::Box unresolvedRow_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::Image unresolvedIcon_;
  Gtk::Label unresolved_;
  Gtk::Box storageRow_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::Image storageIcon_;
  Gtk::Label storageNotice_;

  // Baccarat content, made while shown.
  Gtk::Box baccaratBox_{Gtk::Orientation::VERTICAL, 8};
  Gtk::Label baccaratTitle_;
  std::unique_ptr<baccarat::BaccaratDockContentModel> baccaratModel_;
  std::unique_ptr<baccarat::BaccaratDockContent> baccaratContent_;

  // The list.
  Gtk::ScrolledWindow listScroll_;
  Gtk::Box list_{Gtk::Orientation::VERTICAL, 12};
  Gtk::Label caption_;
  Gtk::Label reviewNote_;
  Gtk::FlowBox tiles_;
  JixKeyNumberWidget tileNumbers_[3];
  Gtk::Box cards_{Gtk::Orientation::VERTICAL, 12};
  std::optional<std::vector<JixRoundHistoryCard>> shownCards_;
  std::vector<Card*> cardWidgets_;

  // The empty state.
  Gtk::Box empty_{Gtk::Orientation::VERTICAL, 18};
  JixEmblemWidget emptyEmblem_;
  Gtk::Box emptyTexts_{Gtk::Orientation::VERTICAL, 6};
  Gtk::Label emptyTitle_;
  Gtk::Label emptyDetail_;

  platform::CoalescedRedraw redraw_;
  std::vector<platform::Connection> storeConnections_;
};

}  // namespace jix::slots
