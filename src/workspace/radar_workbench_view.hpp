#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "baccarat/pages/baccarat_dock_content_model.hpp"
#include "baccarat/pages/baccarat_dock_content_view.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_metric_widget.hpp"
#include "platform/coalesced_redraw.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"
#include "workspace/radar_workbench_model.hpp"

namespace jix {

class BrowserSession;

namespace slots {
class RsgThirtyDaySummary;
class RoomScoutView;
}  // namespace slots

// The workspace's radar page of a live-baccarat game, which also covers every other state of the
// session: a connection strip and a heading over the live-baccarat counters, tabs and panel; the
// local 30-day report of an RSG game whose display is read; the scan counters and the room scout
// panel of a slot game whose rooms are scanned; or a waiting card. Its only state is the tab.
class RadarWorkbench : public Gtk::Box {
 public:
  // `roomCommand` receives the scan commands of the room scout panel.
  RadarWorkbench(BrowserSession& browser, platform::Scheduler& scheduler, std::function<void()> openGame,
                 std::function<void(std::string)> roomCommand);
  ~RadarWorkbench() override;
  RadarWorkbench(const RadarWorkbench&) = delete;
  RadarWorkbench& operator=(const RadarWorkbench&) = delete;

  [[nodiscard]] baccarat::BaccaratDockContentModel& panelModel() { return model_; }
  [[nodiscard]] int baccaratPage() const { return page_; }
  [[nodiscard]] RadarWorkbenchContent shownContent() const { return shownContent_; }
  void select(int page);
  // Redraws at once instead of on the next turn of the main loop.
  void renderNow();

 private:
  void render();
  void showContent(RadarWorkbenchContent content);
  Gtk::Box& makeCounters();
  void buildBaccarat();
  void buildRsgDisplay();
  void buildRoomScout();
  void buildWaiting();
  void clearContent();

  BrowserSession& browser_;
  platform::Scheduler& scheduler_;
  std::function<void()> openGame_;
  std::function<void(std::string)> roomCommand_;
  baccarat::BaccaratDockContentModel model_;
  platform::CoalescedRedraw redraw_;
  std::vector<platform::Connection> connections_;
  int page_ = RadarWorkbenchModel::kFirstPage;
  RadarWorkbenchContent shownContent_ = RadarWorkbenchContent::waiting;
  bool built_ = false;

  Gtk::Box strip_{Gtk::Orientation::HORIZONTAL, 10};
  Gtk::Box dot_;
  Gtk::Label site_;
  Gtk::Button openGameButton_;
  Gtk::Box heading_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Label eyebrow_;
  Gtk::Label title_;
  Gtk::Label subtitle_;
  Gtk::Image symbol_;
  Gtk::Box contentArea_{Gtk::Orientation::VERTICAL, 18};

  // The parts of the content shown now; the others are null.
  std::array<JixMetricWidget*, 3> counters_{};
  std::array<JixActionButton*, 3> tabs_{};
  std::unique_ptr<baccarat::BaccaratDockContent> panel_;
  std::unique_ptr<slots::RsgThirtyDaySummary> summary_;
  std::unique_ptr<slots::RoomScoutView> roomScout_;
  Gtk::Label* waitingHeadline_ = nullptr;
};

}  // namespace jix
