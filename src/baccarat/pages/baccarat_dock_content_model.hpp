#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "baccarat/pages/baccarat_analysis_page_model.hpp"
#include "baccarat/pages/baccarat_history_page_model.hpp"
#include "baccarat/pages/baccarat_live_page_model.hpp"
#include "baccarat/pages/baccarat_panel_state.hpp"
#include "baccarat/pages/baccarat_plan_panel_model.hpp"
#include "baccarat/pages/baccarat_radar_page_model.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "platform/observable.hpp"

namespace jix::baccarat {

class BaccaratStore;

// The confirmation sheet of a picked candidate.
struct BaccaratCandidateSheetState {
  static constexpr const char* kId = "baccarat-candidate-sheet";
  static constexpr const char* kCancelTitle = "取消";
  static constexpr const char* kCancelId = "baccarat-candidate-cancel";
  static constexpr const char* kConfirmId = "baccarat-candidate-confirm";

  std::string title;
  std::string message;
  std::string confirmTitle;
  friend bool operator==(const BaccaratCandidateSheetState&, const BaccaratCandidateSheetState&) = default;
};

// The baccarat panel over the one store: which page it shows, the presentation state its pages
// share, and the one command behind each of their controls. Pages are built on demand from the
// store and `now`; the panel itself owns nothing the store owns.
class BaccaratDockContentModel {
 public:
  static constexpr const char* kRoadFilterKey = "jix.baccarat.roadFilter";
  static constexpr int kLivePage = 0;
  static constexpr int kRadarPage = 1;
  static constexpr int kHistoryPage = 2;
  static constexpr int kAnalysisPage = 3;
  static constexpr int kPlanPage = 4;

  struct Inputs {
    BaccaratPanelLayout layout{};
    std::function<void()> didStartStageSwitch{};
    std::function<void(int)> pageRequested{};
  };

  // The panel follows the road filter stored in `defaults` as it changes, whichever panel changed
  // it, so two open panels never disagree about it.
  BaccaratDockContentModel(BaccaratStore& store, platform::Defaults& defaults, platform::Clock& clock, Inputs inputs);

  // Emitted once after every command that changed the presentation state.
  platform::Signal<> changed;

  // Any page number outside 0 to 4 shows the live page.
  [[nodiscard]] static int resolvedPage(int page);
  // The live, radar and analysis pages show clocks and freshness and redraw every second.
  [[nodiscard]] static bool redrawsEverySecond(int page);

  [[nodiscard]] int page() const { return page_; }
  // Shows `page`; opening the analysis page asks the store for the reference odds every time.
  void show(int page);

  [[nodiscard]] const BaccaratPanelState& state() const { return state_; }
  [[nodiscard]] const BaccaratPanelLayout& layout() const { return inputs_.layout; }
  // The host's width decides `narrowDock` and may cross its edge while a page is shown; the
  // pages read the layout on every build, so they follow on the next redraw.
  void setNarrowDock(bool narrow);
  [[nodiscard]] BaccaratStore& store() const { return store_; }

  // The pages at the clock's time. Building the radar page first lets the priority selection
  // follow the ranking: it is updated with every build, which is the same as updating it whenever
  // the ranked ids or the filter change, since an update with unchanged inputs changes nothing.
  [[nodiscard]] BaccaratLivePageState livePage() const;
  [[nodiscard]] BaccaratRadarPageState radarPage();
  [[nodiscard]] BaccaratHistoryPageState historyPage() const;
  [[nodiscard]] BaccaratAnalysisPageState analysisPage() const;
  [[nodiscard]] std::optional<BaccaratCandidateSheetState> candidateSheet() const;
  // The betting plan card of page 4; it lives as long as the panel so that the form keeps its
  // help disclosure between visits.
  [[nodiscard]] BaccaratPlanPanelModel& planPanel() { return plan_; }

  // Radar controls.
  void selectFilter(BaccaratRoadFilter filter);
  void setOnlyOpen(bool on);
  void setOnlyCompleteModels(bool on);
  void toggleShowAllTables();
  void advancePriority();
  void preview(std::int64_t tableID);
  // The candidate flow.
  void pick(std::int64_t tableID);
  void cancelCandidate();
  void confirmCandidate();
  // Live page controls.
  void followGame();
  void acknowledgeSwitch();
  void clearCandidate();
  void requestPage(int page) const;
  // Guide card controls.
  void beginGuideObservation();
  void pickGuideStrategy(JixBaccaratPlanStrategy strategy);
  // History controls.
  void showMoreHistory();
  void toggleHistoryRow(const std::string& id);
  void retryHistorySave();

 private:
  void change(const std::function<void()>& mutate);
  [[nodiscard]] std::int64_t now() const { return clock_.nowMs(); }
  void refreshPriority();
  // Takes the filter stored in the defaults, as another panel may have changed it.
  void followStoredFilter();

  BaccaratStore& store_;
  platform::Defaults& defaults_;
  platform::Clock& clock_;
  Inputs inputs_;
  BaccaratPanelState state_;
  BaccaratPlanPanelModel plan_;
  int page_ = kLivePage;
  bool shown_ = false;
  platform::Connection defaultsConnection_;
};

}  // namespace jix::baccarat
