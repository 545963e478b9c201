#pragma once

#include <array>
#include <optional>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/separator.h>

#include "baccarat/pages/baccarat_analysis_page_model.hpp"
#include "gtk/jix_keyed_rows.hpp"
#include "kit/jix_badge_widget.hpp"

namespace jix {
class JixBaccaratReferenceBarWidget;
}

namespace jix::baccarat {

namespace widgets {
class IconLabel;
}

// Page 3 of the baccarat panel: the shoe model's forecast or the reference odds, the record of
// the followed shoe and the cards observed. It has no controls. A new forecast or a dealt card
// changes a few figures of a long page, so the page binds each state to the parts it shows and
// makes or removes only a block that appears or goes.
class BaccaratAnalysisPage : public Gtk::Box {
 public:
  BaccaratAnalysisPage();
  void render(const BaccaratAnalysisPageState& state);

  class ForecastPanel;
  class OddsTile;
  class SideBet;
  class ForecastRow;
  class ObservationFigure;
  class RankChart;

 private:
  void renderOdds(gtk::JixBoxOrder& order, const BaccaratAnalysisPageState& state);
  void renderProgress(gtk::JixBoxOrder& order, const BaccaratAnalysisPageState& state);
  void renderForecastRows(gtk::JixBoxOrder& order, const BaccaratAnalysisPageState& state);
  void renderObservation(gtk::JixBoxOrder& order, const BaccaratAnalysisPageState& state);

  // The parts a render made; a part the state does not show is null.
  struct Parts {
    ForecastPanel* forecast = nullptr;
    Gtk::Label* status = nullptr;
    Gtk::Box* calculating = nullptr;
    JixBaccaratReferenceBarWidget* bar = nullptr;
    Gtk::Box* tiles = nullptr;
    std::array<OddsTile*, 3> tileParts{};
    Gtk::Label* modelNote = nullptr;
    Gtk::Box* sideBets = nullptr;
    std::array<SideBet*, 3> sideBetParts{};
    widgets::IconLabel* previousShoe = nullptr;
    Gtk::ProgressBar* progress = nullptr;
    Gtk::Box* progressRow = nullptr;
    Gtk::Label* progressRounds = nullptr;
    Gtk::Label* progressCards = nullptr;
    Gtk::Label* missingRounds = nullptr;
    Gtk::Separator* checkSeparator = nullptr;
    Gtk::Label* checkHeading = nullptr;
    Gtk::Label* checkNote = nullptr;
    Gtk::Separator* observationSeparator = nullptr;
    Gtk::Box* observationRow = nullptr;
    Gtk::Label* observationTitle = nullptr;
    Gtk::Label* observationCards = nullptr;
    Gtk::Box* figures = nullptr;
    std::array<ObservationFigure*, 3> figureParts{};
    RankChart* chart = nullptr;
    Gtk::Label* observationNote = nullptr;
  };

  std::optional<BaccaratAnalysisPageState> shown_;
  Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 8};
  JixBadgeWidget badge_;
  Gtk::Label& coverage_;
  Parts parts_;
  gtk::JixKeyedRows<std::string, ForecastRow> forecastRows_;
};

}  // namespace jix::baccarat
