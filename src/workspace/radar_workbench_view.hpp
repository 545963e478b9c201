#pragma once

#include <array>
#include <functional>
#include <memory>

#include <gtkmm/box.h>

#include "baccarat/panels/baccarat_dock_content_model.hpp"
#include "baccarat/panels/baccarat_dock_content_view.hpp"
#include "platform/scheduler.hpp"
#include "workspace/look/jix_button_styles_widget.hpp"

namespace jix {

// The workspace's live-baccarat radar page: a row of page buttons over the baccarat panel, which
// opens on its multi-table radar. A started table switch brings the game page to the front.
class RadarWorkbench : public Gtk::Box {
 public:
  static constexpr const char* kId = "jix-radar-workbench";
  static constexpr std::array<const char*, 5> kPageTitles{"即時牌桌", "多桌雷達", "開牌紀錄", "機率分析", "投注計畫"};

  RadarWorkbench(baccarat::BaccaratStore& store, platform::Defaults& defaults, platform::Clock& clock,
                 platform::Scheduler& scheduler, std::function<void()> openGame);
  ~RadarWorkbench() override;
  RadarWorkbench(const RadarWorkbench&) = delete;
  RadarWorkbench& operator=(const RadarWorkbench&) = delete;

  [[nodiscard]] baccarat::BaccaratDockContent& panel() { return *panel_; }
  [[nodiscard]] baccarat::BaccaratDockContentModel& panelModel() { return model_; }
  void select(int page);

 private:
  void renderSelector();

  baccarat::BaccaratDockContentModel model_;
  Gtk::Box selector_{Gtk::Orientation::HORIZONTAL, 8};
  std::array<JixActionButton*, 5> buttons_{};
  std::unique_ptr<baccarat::BaccaratDockContent> panel_;
  int page_ = baccarat::BaccaratDockContentModel::kRadarPage;
};

}  // namespace jix
