#pragma once

#include <memory>
#include <optional>

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include "baccarat/pages/baccarat_analysis_page_view.hpp"
#include "baccarat/pages/baccarat_candidate_sheet_view.hpp"
#include "baccarat/pages/baccarat_dock_content_model.hpp"
#include "baccarat/pages/baccarat_history_page_view.hpp"
#include "baccarat/pages/baccarat_live_page_view.hpp"
#include "baccarat/pages/baccarat_plan_panel_view.hpp"
#include "baccarat/pages/baccarat_radar_page_view.hpp"
#include "platform/coalesced_redraw.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"

namespace jix::baccarat {

// The baccarat panel: one of its pages over the store, redrawn once per main-loop turn after the
// store or the panel changed, and every second on the pages whose texts depend on the clock. The
// one-second timer runs only while the panel is on screen.
class BaccaratDockContent : public Gtk::Box {
 public:
  BaccaratDockContent(BaccaratDockContentModel& model, platform::Scheduler& scheduler, int page);
  ~BaccaratDockContent() override;
  BaccaratDockContent(const BaccaratDockContent&) = delete;
  BaccaratDockContent& operator=(const BaccaratDockContent&) = delete;

  void setPage(int page);
  // Draws the current state now instead of on the next turn.
  void renderNow();
  // The confirmation sheet while shown, for tests; nullptr otherwise.
  [[nodiscard]] Gtk::Window* candidateSheet() const { return sheet_.get(); }
  // Whether the one-second redraw is running.
  [[nodiscard]] bool ticking() const { return ticker_.pending(); }
  // The live page while shown, for tests; nullptr otherwise.
  [[nodiscard]] BaccaratLivePage* livePage() const { return live_; }

 private:
  void render();
  void buildPage();
  void updateTicker();
  void renderSheet();

  BaccaratDockContentModel& model_;
  platform::Scheduler& scheduler_;
  Gtk::ScrolledWindow scroller_;
  std::unique_ptr<Gtk::Widget> page_;
  BaccaratLivePage* live_ = nullptr;
  BaccaratRadarPage* radar_ = nullptr;
  BaccaratHistoryPage* history_ = nullptr;
  BaccaratAnalysisPage* analysis_ = nullptr;
  BaccaratPlanPanel* plan_ = nullptr;
  std::optional<int> builtPage_;
  std::int64_t builtFocus_ = 0;
  std::unique_ptr<BaccaratCandidateSheet> sheet_;
  std::optional<BaccaratCandidateSheetState> shownSheet_;
  platform::CoalescedRedraw redraw_;
  platform::TimerHandle ticker_;
  platform::Connection storeConnection_;
  platform::Connection modelConnection_;
};

}  // namespace jix::baccarat
