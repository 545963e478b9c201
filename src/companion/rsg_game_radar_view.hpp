#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "companion/rsg_room_unavailable_notice_view.hpp"
#include "companion/rsg_thirty_day_summary_view.hpp"
#include "gtk/jix_first_fitting_arrangement.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_game_logo_widget.hpp"
#include "platform/coalesced_redraw.hpp"

namespace jix::slots {

class RsgRoundStore;

// What the workspace hands the RSG game radar: the game in view and the page switches.
struct RsgGameRadarInputs {
  std::string game;
  std::string title;
  bool canSetSymbols = false;
  std::function<void()> openGame = [] {};
  std::function<void()> openPlans = [] {};
  std::function<void()> openHistory = [] {};
  std::function<void()> openSethRadar = [] {};
};

// The content column of the RSG game radar, regular or compact.
class RsgGameRadarContent : public Gtk::Box {
 public:
  static constexpr const char* kGameId = "rsg-radar-game";
  static constexpr const char* kSymbolsId = "rsg-radar-open-symbols";
  static constexpr const char* kHistoryId = "rsg-radar-open-history";
  static constexpr const char* kReturnGameId = "rsg-radar-return-game";
  static constexpr const char* kSethId = "rsg-radar-open-seth";
  static constexpr const char* kButtonRowId = "rsg-radar-button-pair";

  RsgGameRadarContent(const RsgGameRadarInputs& inputs, RsgRoundStore& rounds, platform::Scheduler& scheduler);

  void setCompact(bool compact);
  [[nodiscard]] bool compact() const { return compact_; }
  // Whether the last allocation left room for the two bottom buttons side by side.
  [[nodiscard]] bool buttonsSideBySide() const { return pair_.chosen() == 0; }

 private:
  bool compact_ = false;
  Gtk::Box heading_{Gtk::Orientation::HORIZONTAL, 12};
  Gtk::Box logoFrame_;
  JixGameLogoWidget logo_;
  Gtk::Label title_;
  RsgRoomUnavailableNotice notice_{false, {}};
  JixActionButton symbols_{{.tint = JixColourKey::gold, .prominent = true, .compact = false}};
  RsgThirtyDaySummary summary_;
  JixActionButton history_{{.tint = JixColourKey::accent, .prominent = false, .compact = true}};
  JixActionButton returnGame_{{.tint = JixColourKey::accent, .prominent = false, .compact = true}};
  // The round records and back-to-game buttons: side by side when both fit at their natural
  // widths, else stacked. Declared after the two, so that it lets them go before they go away.
  JixFirstFittingArrangement pair_{{{Gtk::Orientation::HORIZONTAL, 10}, {Gtk::Orientation::VERTICAL, 10}}};
  JixActionButton seth_{{.tint = JixColourKey::accent, .prominent = false, .compact = true}};
};

// The workspace's radar page while an RSG game is in view: the game, the note that it has no room
// data, the symbol alerts, the local 30-day report and the ways on. Compact below 600 points.
class RsgGameRadarView : public Gtk::ScrolledWindow {
 public:
  static constexpr const char* kId = "rsg-game-radar";

  RsgGameRadarView(const RsgGameRadarInputs& inputs, RsgRoundStore& rounds, platform::Scheduler& scheduler);
  ~RsgGameRadarView() override;
  RsgGameRadarView(const RsgGameRadarView&) = delete;
  RsgGameRadarView& operator=(const RsgGameRadarView&) = delete;

  [[nodiscard]] RsgGameRadarContent& content() { return content_; }
  // Lays the page out for its current width now instead of on the next turn of the main loop.
  void layoutNow();

 protected:
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  void layout();

  RsgGameRadarContent content_;
  std::unique_ptr<Gtk::Widget> column_;
  platform::CoalescedRedraw relayout_;
  int width_ = -1;
};

}  // namespace jix::slots
