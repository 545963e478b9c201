/*
 * Rebuilds the whole analysis page from a BaccaratAnalysisPageState each time the state differs
 * from the last one shown. render empties the box and appends sections in a fixed order: the
 * header with its badge, the forecast panel or the status line, then either a spinner or the
 * reference bar with odds tiles and side bets, the coverage line, and the optional previous-shoe,
 * progress, forecast-check and observation sections. oddsTile and fitted build the odds tiles,
 * whose figures shrink to fit, and RankChart draws the observed ranks as bars. Every widget is
 * made anew on each change, so nothing inside the page, such as focus, carries over from one state
 * to the next.
 */
#include "baccarat/panels/baccarat_analysis_page_view.hpp"

#include <gtkmm/drawingarea.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include "baccarat/panels/baccarat_panel_parts_widget.hpp"
#include "gtk/jix_fitted_label.hpp"
#include "gtk/widget_support.hpp"
#include "workspace/look/jix_baccarat_reference_bar_widget.hpp"
#include "workspace/look/jix_badge_widget.hpp"
#include "workspace/look/jix_panel_widget.hpp"

namespace jix::baccarat {

namespace {

using widgets::label;
using widgets::tint;

// The thirteen rank bars: the counts and labels are labels, the bars are painted from the
// heights the model computed.
class RankChart : public Gtk::Box {
 public:
  // The box is homogeneous, so each bar's column gets the same width. Each column is aligned to
  // the end, so bars of different heights all rise from the same bottom edge.
  explicit RankChart(const std::array<BaccaratRankBar, 13>& bars) : Gtk::Box(Gtk::Orientation::HORIZONTAL, 3) {
    set_name(BaccaratAnalysisPageState::kChartId);
    set_size_request(-1, 86);
    set_homogeneous(true);
    gtk::setAccessibleLabel(*this, BaccaratAnalysisPageState::kChartLabel);
    for (const BaccaratRankBar& bar : bars) {
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
      column->set_valign(Gtk::Align::END);
      auto& count = label(bar.count, {"jix-baccarat-rank-count"}, false);
      count.set_halign(Gtk::Align::CENTER);
      column->append(count);
      auto* area = Gtk::make_managed<Gtk::DrawingArea>();
      // The height is rounded to the nearest pixel by adding 0.5 before truncating, so 12.6
      // becomes 13 and 12.4 becomes 12.
      area->set_content_height(static_cast<int>(bar.height + 0.5));
      area->set_hexpand(true);
      // The lambda captures nothing and fills whatever size the area is given with a rounded
      // rectangle of radius 3 in the accent colour at 70% opacity. The bar's height therefore
      // comes only from the content height set above.
      area->set_draw_func([](const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) {
        gtk::roundedRectanglePath(cairo, 0, 0, width, height, 3);
        gtk::setSourceColour(cairo, JixColourKey::accent, 0.7);
        cairo->fill();
      });
      column->append(*area);
      auto& rank = label(bar.label, {"jix-baccarat-rank-label"}, false);
      rank.set_halign(Gtk::Align::CENTER);
      column->append(rank);
      append(*column);
    }
  }
};

// These are the smallest fractions of full size that a fitted label may shrink to. The probability
// figure may go down to 45%, while the expected value stops at 60%.
constexpr double kProbabilityMinimumScale = 0.45;
constexpr double kExpectedValueMinimumScale = 0.6;

// The CSS classes go on the inner label rather than the wrapper, so the styles reach the text. The
// widget is managed, so the container it is appended to owns it.
JixFittedLabel& fitted(std::string_view text, double minimumScale, const std::vector<std::string>& classes) {
  auto* result = Gtk::make_managed<JixFittedLabel>(minimumScale, text);
  for (const auto& name : classes) result->label().add_css_class(name);
  return *result;
}

// Each tile is a panel tinted with the tile's own colour. It expands horizontally so that the
// tiles in the homogeneous row split the width evenly.
Gtk::Widget& oddsTile(const BaccaratOddsTileState& tile) {
  auto* panel = Gtk::make_managed<JixPanelWidget>(Gtk::Orientation::VERTICAL, 6);
  panel->render({.tint = tile.colour, .highlighted = false});
  panel->set_hexpand(true);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
  content->set_margin(10);
  content->append(label(tile.title, {"subheadline", "bold", tint(tile.colour)}, false));
  // Three tiles share a row, so a narrow panel shrinks the figures before it cuts them.
  content->append(fitted(tile.probability, kProbabilityMinimumScale, {"jix-baccarat-odds"}));
  content->append(
      fitted(tile.expectedValue, kExpectedValueMinimumScale, {"jix-baccarat-ev", tint(tile.expectedValueColour)}));
  panel->append(*content);
  return *panel;
}

}  // namespace

// The page stays empty until the first render.
BaccaratAnalysisPage::BaccaratAnalysisPage() : Gtk::Box(Gtk::Orientation::VERTICAL, 14) {
  add_css_class("jix-baccarat-page");
}

void BaccaratAnalysisPage::render(const BaccaratAnalysisPageState& state) {
  // An equal state leaves the existing widgets untouched, so a repeated render with the same data
  // costs nothing and keeps the page as it is.
  if (shown_ == state) return;
  shown_ = state;
  // The state is recorded before the rebuild, and every child appended by the previous render is
  // discarded.
  widgets::clear(*this);

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  header->append(widgets::iconLabel("chart.bar.xaxis", BaccaratAnalysisPageState::kHeading, {"headline"}));
  header->append(widgets::spacer());
  auto* badge = Gtk::make_managed<JixBadgeWidget>();
  badge->render({.title = state.badgeTitle, .icon = "checkmark.shield", .tint = JixColourKey::blue});
  header->append(*badge);
  append(*header);

  // Exactly one of the two is shown: the forecast panel when a forecast exists, otherwise the
  // plain status line.
  if (state.showsForecast) {
    auto* panel = Gtk::make_managed<JixPanelWidget>(Gtk::Orientation::VERTICAL, 6);
    panel->render({.tint = JixColourKey::blue, .highlighted = false});
    panel->set_name(BaccaratAnalysisPageState::kForecastId);
    panel->set_halign(Gtk::Align::START);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    content->set_margin(12);
    content->append(label(state.forecastSide, {"jix-baccarat-forecast", tint(state.forecastColour)}, false));
    content->append(label(state.forecastLine, {"caption", "bold"}));
    content->append(label(state.forecastRound, {"caption", "mono", "jix-secondary"}));
    panel->append(*content);
    append(*panel);
  } else {
    append(label(state.statusLine, {"subheadline"}));
  }

  // While the odds are not ready, a running spinner with the calculating text takes the place of
  // the reference bar, the tiles, the model note and the side bets. The coverage line below is
  // shown in both cases.
  if (!state.hasOdds) {
    auto* progress = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    progress->append(*spinner);
    progress->append(label(BaccaratAnalysisPageState::kCalculating, {"jix-secondary"}, false));
    append(*progress);
  } else {
    auto* bar = Gtk::make_managed<JixBaccaratReferenceBarWidget>();
    bar->render({.banker = state.banker, .player = state.player, .tie = state.tie, .isReference = state.isReference});
    append(*bar);
    auto* tiles = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    tiles->set_homogeneous(true);
    for (const auto& tile : state.tiles) tiles->append(oddsTile(tile));
    append(*tiles);
    append(label(BaccaratAnalysisPageState::kModelNote, {"caption", "jix-secondary"}));
    auto* sideBets = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    sideBets->set_homogeneous(true);
    for (const auto& bet : state.sideBets) {
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
      column->append(label(bet.title, {"caption", "jix-secondary"}, false));
      column->append(label(bet.probability, {"subheadline", "bold", "mono"}, false));
      sideBets->append(*column);
    }
    append(*sideBets);
  }
  auto& coverage = label(state.coverage, {"subheadline", "bold", tint(JixColourKey::gold)});
  coverage.set_name(BaccaratAnalysisPageState::kCoverageId);
  append(coverage);

  if (state.previousShoe) {
    append(widgets::iconLabel("checkmark.seal.fill", *state.previousShoe, {"caption", tint(JixColourKey::accent)}));
  }
  if (state.showsProgress) {
    auto* progress = Gtk::make_managed<Gtk::ProgressBar>();
    progress->add_css_class("jix-progress");
    // The fraction is the ratio of the two counts taken as doubles, so 30 of 60 gives 0.5.
    progress->set_fraction(static_cast<double>(state.progressValue) / static_cast<double>(state.progressTotal));
    append(*progress);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    row->append(label(state.progressRounds, {"caption", "mono"}, false));
    row->append(widgets::spacer());
    row->append(label(state.progressCards, {"caption", "mono"}, false));
    append(*row);
    // The missing-rounds note is only ever shown together with the progress bar.
    if (state.missingRounds) append(label(*state.missingRounds, {"caption", "jix-secondary"}));
  }
  if (!state.forecastRows.empty()) {
    append(*Gtk::make_managed<Gtk::Separator>());
    append(label(BaccaratAnalysisPageState::kCheckHeading, {"headline"}));
    append(label(BaccaratAnalysisPageState::kCheckNote, {"caption", "jix-secondary"}));
    for (const auto& row : state.forecastRows) {
      auto* panel = Gtk::make_managed<JixPanelWidget>(Gtk::Orientation::HORIZONTAL, 8);
      panel->render({.tint = JixColourKey::blue, .highlighted = false});
      // Each row's panel gets a widget name built from its id, for example "baccarat-forecast-"
      // plus "r12".
      panel->set_name("baccarat-forecast-" + row.id);
      auto* left = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
      left->set_margin(9);
      left->append(label(row.roundID, {"caption", "mono"}, false));
      left->append(label(row.advice, {"subheadline", "bold"}, false));
      panel->append(*left);
      panel->append(widgets::spacer());
      auto* right = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
      right->set_margin(9);
      right->append(label(row.result, {"caption"}, false));
      // The paper figure and its colour appear only when the row carries one.
      if (row.paper) right->append(label(*row.paper, {"caption", "mono", tint(row.paperColour)}, false));
      panel->append(*right);
      append(*panel);
    }
  }
  if (state.showsObservation) {
    append(*Gtk::make_managed<Gtk::Separator>());
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    row->append(label(state.observationTitle, {"headline"}, false));
    row->append(widgets::spacer());
    row->append(label(state.observationCards, {"jix-baccarat-observed-cards"}, false));
    append(*row);
    auto* figures = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    figures->set_homogeneous(true);
    for (const auto& [title, count] : state.observationFigures) {
      auto* figure = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
      figure->append(label(title, {"subheadline", "jix-secondary"}, false));
      figure->append(label(count, {"subheadline", "bold"}, false));
      figures->append(*figure);
    }
    append(*figures);
    // The chart takes the thirteen bar values from the state as they are and does no scaling of
    // its own.
    append(*Gtk::make_managed<RankChart>(state.rankBars));
    append(label(BaccaratAnalysisPageState::kObservationNote, {"caption", "jix-secondary"}));
  }
}

}  // namespace jix::baccarat
