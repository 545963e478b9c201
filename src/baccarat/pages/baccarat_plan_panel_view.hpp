#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/expander.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stringlist.h>
#include <gtkmm/togglebutton.h>

#include "baccarat/pages/baccarat_plan_panel_model.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_panel_widget.hpp"

namespace jix::baccarat {

namespace widgets {
class IconLabel;
}

// The betting plan card. The form's fields are built once, so that typing keeps its place; the
// parts that only show the store's state are bound to each new state, and a line, button or card
// is made when it appears and removed when it goes. Every control calls one command of the model.
class BaccaratPlanPanel : public JixPanelWidget {
 public:
  explicit BaccaratPlanPanel(BaccaratPlanPanelModel& model);
  void render(const BaccaratPlanPanelState& state);

  class LadderTile;
  class RunningCard;

 private:
  struct Field {
    Gtk::Box box{Gtk::Orientation::VERTICAL, 6};
    Gtk::Label title;
    Gtk::Entry entry;
  };
  void buildField(Field& field, const char* title, const char* id, std::string JixBaccaratBudgetDraft::*text);
  void edit(const std::function<void(JixBaccaratBudgetDraft&)>& change);
  void renderHeader(const BaccaratPlanPanelState& state);
  void renderBalance(const BaccaratPlanPanelState& state);
  void renderActions(const BaccaratPlanPanelState& state);
  void renderForm(const BaccaratPlanPanelState& state);
  void renderRunning(const BaccaratPlanPanelState& state);

  BaccaratPlanPanelModel& model_;
  std::optional<BaccaratPlanPanelState> shown_;
  bool updating_ = false;

  Gtk::Box content_{Gtk::Orientation::VERTICAL, 12};
  Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 8};
  // The recognised platform's mark and titles, or the plain title; the parts not shown are null.
  Gtk::Image* mark_ = nullptr;
  Gtk::Box* detected_ = nullptr;
  Gtk::Label* detectedLine_ = nullptr;
  widgets::IconLabel* plainTitle_ = nullptr;
  Gtk::Widget& headerSpace_;
  Gtk::Label& connection_;
  Gtk::DropDown platform_;
  JixPanelWidget balance_{Gtk::Orientation::VERTICAL, 5};
  Gtk::Box balanceLines_{Gtk::Orientation::VERTICAL, 5};
  Gtk::Label& balanceAmount_;
  Gtk::Label* syncLine_ = nullptr;
  Gtk::Label* limitsLine_ = nullptr;
  Gtk::Label* walletStatus_ = nullptr;
  Gtk::Box actions_{Gtk::Orientation::HORIZONTAL, 10};
  JixActionButton start_;
  JixActionButton* pause_ = nullptr;
  Gtk::Label startReason_;
  Field capital_;
  JixActionButton useBalance_{JixActionButtonStyle{.prominent = false, .compact = true}};
  Gtk::Box limits_{Gtk::Orientation::HORIZONTAL, 12};
  Field target_;
  Field loss_;
  Gtk::Box stake_{Gtk::Orientation::VERTICAL, 10};
  Gtk::Box sizing_{Gtk::Orientation::HORIZONTAL, 0};
  std::array<Gtk::ToggleButton, 3> sizingButtons_;
  Field percent_;
  Field unit_;
  Gtk::Box ladder_{Gtk::Orientation::VERTICAL, 10};
  Gtk::Entry ladderText_;
  Gtk::DropDown ladderRule_;
  Gtk::Label ladderNote_;
  Gtk::ScrolledWindow preview_;
  Gtk::Box previewTiles_{Gtk::Orientation::HORIZONTAL, 8};
  std::vector<LadderTile*> ladderTiles_;
  Gtk::DropDown strategy_;
  std::vector<JixBaccaratPlanStrategy> strategies_;
  Gtk::Box running_{Gtk::Orientation::VERTICAL, 0};
  RunningCard* runningCard_ = nullptr;
  Gtk::Box notices_{Gtk::Orientation::VERTICAL, 4};
  std::vector<Gtk::Label*> noticeLines_;
  Gtk::Expander help_;
  Gtk::Label strategyNote_;
};

}  // namespace jix::baccarat
