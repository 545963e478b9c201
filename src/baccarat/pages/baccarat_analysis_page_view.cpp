/*
 * Builds the GTK widgets of the analysis page from a BaccaratAnalysisPageState and keeps them in
 * step with later states. render ignores a state equal to the last one shown. Otherwise it walks
 * the page top to bottom through a JixBoxOrder: a block the state shows is kept, made by its
 * factory the first time, and bound, while a block it hides is dropped. The nested widget classes
 * are each built once and later only rebound with new text, CSS classes or heights. Past forecast
 * rows are matched to their widgets by id through JixKeyedRows. The pointers in Parts are the
 * page's record of which blocks currently exist.
 */
#include "baccarat/pages/baccarat_analysis_page_view.hpp"

#include <gtkmm/drawingarea.h>
#include <gtkmm/spinner.h>

#include "baccarat/pages/baccarat_panel_parts_widget.hpp"
#include "gtk/jix_fitted_label.hpp"
#include "gtk/widget_support.hpp"
#include "kit/jix_baccarat_reference_bar_widget.hpp"
#include "kit/jix_panel_widget.hpp"

namespace jix::baccarat {

namespace {

using Page = BaccaratAnalysisPageState;
using widgets::bindLabel;
using widgets::label;
using widgets::tint;

// This is the lowest scale a fitted label may shrink to. The probability figure may shrink further
// than the EV line.
constexpr double kProbabilityMinimumScale = 0.45;
constexpr double kExpectedValueMinimumScale = 0.6;

// Skips the call when the bar already shows this fraction.
void setFraction(Gtk::ProgressBar& bar, double fraction) {
  if (bar.get_fraction() != fraction) bar.set_fraction(fraction);
}

// A row of equal columns, one part for each of a fixed number of states: the row and its parts
// are made when the row appears, and each render binds every part to its state.
template <typename Part, typename State, std::size_t N>
void bindColumns(gtk::JixBoxOrder& order, Gtk::Box*& row, std::array<Part*, N>& parts,
                 const std::array<State, N>& states) {
  // The factory runs only when the row is made, and it fills parts in order, so part i always
  // shows states[i]. Because the factory is the only place the parts are set, a caller that drops
  // the row must reset the parts array before the row is kept again.
  order.keep(row, [&parts]() -> Gtk::Box& {
    auto* columns = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    columns->set_homogeneous(true);
    for (Part*& part : parts) {
      part = Gtk::make_managed<Part>();
      columns->append(*part);
    }
    return *columns;
  });
  // This runs on every call, so all N parts are rebound even when the row already existed.
  for (std::size_t index = 0; index < N; ++index) parts.at(index)->bind(states.at(index));
}

}  // namespace

// The forecast locked before the round: its side, its line and its round.
class BaccaratAnalysisPage::ForecastPanel : public JixPanelWidget {
 public:
  // The labels are made once here; bind only changes their text and the side label's classes.
  ForecastPanel()
      : JixPanelWidget(Gtk::Orientation::VERTICAL, 6),
        side_(label("", {}, false)),
        line_(label("", {"caption", "bold"})),
        round_(label("", {"caption", "mono", "jix-secondary"})) {
    // The panel tint is fixed at blue and set only at construction.
    JixPanelWidget::render({.tint = JixColourKey::blue, .highlighted = false});
    set_name(Page::kForecastId);
    set_halign(Gtk::Align::START);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    content->set_margin(12);
    content->append(side_);
    content->append(line_);
    content->append(round_);
    append(*content);
  }

  void bind(const Page& state) {
    // The side label's classes carry the forecast's colour, so a change of side recolours the
    // label at bind.
    bindLabel(side_, state.forecastSide, {"jix-baccarat-forecast", tint(state.forecastColour)});
    line_.set_text(gtk::toUstring(state.forecastLine));
    round_.set_text(gtk::toUstring(state.forecastRound));
  }

 private:
  Gtk::Label& side_;
  Gtk::Label& line_;
  Gtk::Label& round_;
};

// One of the three main bets: its title, probability and expected value on a panel of its colour.
class BaccaratAnalysisPage::OddsTile : public JixPanelWidget {
 public:
  OddsTile()
      : JixPanelWidget(Gtk::Orientation::VERTICAL, 6),
        title_(label("", {}, false)),
        // Three tiles share a row, so a narrow panel shrinks the figures before it cuts them.
        probability_(widgets::fittedLabel("", kProbabilityMinimumScale, {"jix-baccarat-odds"})),
        expectedValue_(widgets::fittedLabel("", kExpectedValueMinimumScale)) {
    // Horizontal expansion lets the homogeneous row give each of the three tiles an equal width.
    set_hexpand(true);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    content->set_margin(10);
    content->append(title_);
    content->append(probability_);
    content->append(expectedValue_);
    append(*content);
  }

  void bind(const BaccaratOddsTileState& tile) {
    // The panel is re-tinted on every bind from the tile state's colour, so one tile widget can
    // show any bet.
    JixPanelWidget::render({.tint = tile.colour, .highlighted = false});
    bindLabel(title_, tile.title, {"subheadline", "bold", tint(tile.colour)});
    probability_.setText(tile.probability);
    expectedValue_.setText(tile.expectedValue);
    // The EV label's classes are replaced on every bind, so it switches between pink and accent as
    // the sign of the EV changes.
    gtk::setCssClasses(expectedValue_.label(), {"jix-baccarat-ev", tint(tile.expectedValueColour)});
  }

 private:
  Gtk::Label& title_;
  JixFittedLabel& probability_;
  JixFittedLabel& expectedValue_;
};

// A side bet's title over its probability.
class BaccaratAnalysisPage::SideBet : public Gtk::Box {
 public:
  SideBet()
      : Gtk::Box(Gtk::Orientation::VERTICAL, 4),
        title_(label("", {"caption", "jix-secondary"}, false)),
        probability_(label("", {"subheadline", "bold", "mono"}, false)) {
    append(title_);
    append(probability_);
  }

  void bind(const BaccaratMiniOddsState& bet) {
    title_.set_text(gtk::toUstring(bet.title));
    probability_.set_text(gtk::toUstring(bet.probability));
  }

 private:
  Gtk::Label& title_;
  Gtk::Label& probability_;
};

// One past forecast of the followed shoe: its round and advice, its result and, once settled, its
// one-unit paper return.
class BaccaratAnalysisPage::ForecastRow : public JixPanelWidget {
 public:
  // The row is bound at once, so a newly made row shows its state before any later bind.
  explicit ForecastRow(const BaccaratForecastRowState& row)
      : JixPanelWidget(Gtk::Orientation::HORIZONTAL, 8),
        round_(label("", {"caption", "mono"}, false)),
        advice_(label("", {"subheadline", "bold"}, false)),
        right_(*Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4)),
        result_(label("", {"caption"}, false)) {
    JixPanelWidget::render({.tint = JixColourKey::blue, .highlighted = false});
    auto* left = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    left->set_margin(9);
    left->append(round_);
    left->append(advice_);
    append(*left);
    append(widgets::spacer());
    right_.set_margin(9);
    right_.append(result_);
    append(right_);
    bind(row);
  }

  void bind(const BaccaratForecastRowState& row) {
    // The widget name follows the forecast id, so id "x" gives the name baccarat-forecast-x.
    set_name("baccarat-forecast-" + row.id);
    round_.set_text(gtk::toUstring(row.roundID));
    advice_.set_text(gtk::toUstring(row.advice));
    result_.set_text(gtk::toUstring(row.result));
    gtk::JixBoxOrder order(right_, result_);
    // A row that settles gains a paper label in the right column, and one without a paper value
    // loses it. A row can therefore move between the two states on rebind.
    if (row.paper) {
      order.keep(paper_, []() -> Gtk::Label& { return label("", {}, false); });
      bindLabel(*paper_, *row.paper, {"caption", "mono", tint(row.paperColour)});
    } else {
      order.drop(paper_);
    }
  }

 private:
  Gtk::Label& round_;
  Gtk::Label& advice_;
  Gtk::Box& right_;
  Gtk::Label& result_;
  Gtk::Label* paper_ = nullptr;
};

// A count of rounds won by one side at the observed table.
class BaccaratAnalysisPage::ObservationFigure : public Gtk::Box {
 public:
  ObservationFigure()
      : Gtk::Box(Gtk::Orientation::HORIZONTAL, 6),
        title_(label("", {"subheadline", "jix-secondary"}, false)),
        count_(label("", {"subheadline", "bold"}, false)) {
    append(title_);
    append(count_);
  }

  void bind(const std::pair<std::string, std::string>& figure) {
    title_.set_text(gtk::toUstring(figure.first));
    count_.set_text(gtk::toUstring(figure.second));
  }

 private:
  Gtk::Label& title_;
  Gtk::Label& count_;
};

// The thirteen rank bars: the counts and labels are labels, the bars are painted at the heights
// the model computed.
class BaccaratAnalysisPage::RankChart : public Gtk::Box {
 public:
  RankChart() : Gtk::Box(Gtk::Orientation::HORIZONTAL, 3) {
    set_name(Page::kChartId);
    // The chart's fixed height of 86 holds the thirteen columns, each aligned to the bottom.
    set_size_request(-1, 86);
    set_homogeneous(true);
    gtk::setAccessibleLabel(*this, Page::kChartLabel);
    for (Column& column : columns_) {
      auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
      box->set_valign(Gtk::Align::END);
      column.count = &label("", {"jix-baccarat-rank-count"}, false);
      column.count->set_halign(Gtk::Align::CENTER);
      box->append(*column.count);
      column.bar = Gtk::make_managed<Gtk::DrawingArea>();
      column.bar->set_hexpand(true);
      // Each bar fills its whole drawing area, so the bar's visible height comes only from the
      // content height set in bind.
      column.bar->set_draw_func([](const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) {
        gtk::roundedRectanglePath(cairo, 0, 0, width, height, 3);
        gtk::setSourceColour(cairo, JixColourKey::accent, 0.7);
        cairo->fill();
      });
      box->append(*column.bar);
      column.rank = &label("", {"jix-baccarat-rank-label"}, false);
      column.rank->set_halign(Gtk::Align::CENTER);
      box->append(*column.rank);
      append(*box);
    }
  }

  void bind(const std::array<BaccaratRankBar, 13>& bars) {
    for (std::size_t index = 0; index < bars.size(); ++index) {
      const BaccaratRankBar& bar = bars.at(index);
      Column& column = columns_.at(index);
      column.count->set_text(gtk::toUstring(bar.count));
      // Heights round to whole points, so 26.4 becomes 26 and 26.5 becomes 27; the height is set
      // only when it differs.
      const int height = static_cast<int>(bar.height + 0.5);
      if (column.bar->get_content_height() != height) column.bar->set_content_height(height);
      column.rank->set_text(gtk::toUstring(bar.label));
    }
  }

 private:
  struct Column {
    Gtk::Label* count = nullptr;
    Gtk::DrawingArea* bar = nullptr;
    Gtk::Label* rank = nullptr;
  };
  std::array<Column, 13> columns_;
};

// The header, badge and coverage label exist from construction, and render makes every other block
// on demand.
BaccaratAnalysisPage::BaccaratAnalysisPage()
    : Gtk::Box(Gtk::Orientation::VERTICAL, 14),
      coverage_(label("", {"subheadline", "bold", tint(JixColourKey::gold)})) {
  add_css_class("jix-baccarat-page");
  header_.append(widgets::iconLabel("chart.bar.xaxis", Page::kHeading, {"headline"}));
  header_.append(widgets::spacer());
  header_.append(badge_);
  append(header_);
  coverage_.set_name(Page::kCoverageId);
  append(coverage_);
}

void BaccaratAnalysisPage::render(const BaccaratAnalysisPageState& state) {
  // An equal state returns before any widget is touched; the comparison uses the state's defaulted
  // field-by-field equality.
  if (shown_ == state) return;
  shown_ = state;
  Parts& p = parts_;
  // The blocks of the page are placed through this order in the sequence they are handled below,
  // starting with the header.
  gtk::JixBoxOrder order(*this);
  order.place(header_);
  badge_.render({.title = state.badgeTitle, .icon = "checkmark.shield", .tint = JixColourKey::blue});

  // The forecast panel and the status line never show together; dropping one comes before keeping
  // the other.
  if (state.showsForecast) {
    order.drop(p.status);
    order.keep(p.forecast, []() -> ForecastPanel& { return *Gtk::make_managed<ForecastPanel>(); }).bind(state);
  } else {
    order.drop(p.forecast);
    order.keep(p.status, []() -> Gtk::Label& { return label("", {"subheadline"}); });
    p.status->set_text(gtk::toUstring(state.statusLine));
  }

  renderOdds(order, state);
  order.place(coverage_);
  coverage_.set_text(gtk::toUstring(state.coverage));

  if (state.previousShoe) {
    order
        .keep(p.previousShoe,
              [&]() -> widgets::IconLabel& {
                return widgets::iconLabel("checkmark.seal.fill", "", {"caption", tint(JixColourKey::accent)});
              })
        .setText(*state.previousShoe);
  } else {
    order.drop(p.previousShoe);
  }
  renderProgress(order, state);
  renderForecastRows(order, state);
  renderObservation(order, state);
}

void BaccaratAnalysisPage::renderOdds(gtk::JixBoxOrder& order, const BaccaratAnalysisPageState& state) {
  Parts& p = parts_;
  // Without odds, every odds block goes and a spinner row takes their place. The tile and side-bet
  // arrays are reset so that bindColumns makes fresh parts when odds return.
  if (!state.hasOdds) {
    order.drop(p.bar);
    order.drop(p.tiles);
    order.drop(p.modelNote);
    order.drop(p.sideBets);
    p.tileParts = {};
    p.sideBetParts = {};
    order.keep(p.calculating, []() -> Gtk::Box& {
      auto* progress = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      // The spinner starts once, when it is made, and keeps running until the row is dropped.
      spinner->start();
      progress->append(*spinner);
      progress->append(label(Page::kCalculating, {"jix-secondary"}, false));
      return *progress;
    });
    return;
  }
  // The spinner row is dropped before the bar is kept, so the two never show together.
  order.drop(p.calculating);
  order.keep(p.bar,
             []() -> JixBaccaratReferenceBarWidget& { return *Gtk::make_managed<JixBaccaratReferenceBarWidget>(); });
  const JixBaccaratReferenceBar bar{
      .banker = state.banker, .player = state.player, .tie = state.tie, .isReference = state.isReference};
  p.bar->render(bar);
  bindColumns(order, p.tiles, p.tileParts, state.tiles);
  // The model note is fixed text, set only when the label is made.
  order.keep(p.modelNote, []() -> Gtk::Label& { return label(Page::kModelNote, {"caption", "jix-secondary"}); });
  bindColumns(order, p.sideBets, p.sideBetParts, state.sideBets);
}

void BaccaratAnalysisPage::renderProgress(gtk::JixBoxOrder& order, const BaccaratAnalysisPageState& state) {
  Parts& p = parts_;
  // All three progress blocks go together when no followed shoe is shown.
  if (!state.showsProgress) {
    order.drop(p.progress);
    order.drop(p.progressRow);
    order.drop(p.missingRounds);
    return;
  }
  order.keep(p.progress, []() -> Gtk::ProgressBar& {
    auto* progress = Gtk::make_managed<Gtk::ProgressBar>();
    progress->add_css_class("jix-progress");
    return *progress;
  });
  // The model keeps progressTotal at 1 or more, so the division stays defined; 30 of 60 rounds
  // gives 0.5.
  setFraction(*p.progress, static_cast<double>(state.progressValue) / static_cast<double>(state.progressTotal));
  // The row's factory also stores its two labels in Parts. Those pointers are set only when the
  // row is made, and the set_text calls below rely on that.
  order.keep(p.progressRow, [&p]() -> Gtk::Box& {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    p.progressRounds = &label("", {"caption", "mono"}, false);
    row->append(*p.progressRounds);
    row->append(widgets::spacer());
    p.progressCards = &label("", {"caption", "mono"}, false);
    row->append(*p.progressCards);
    return *row;
  });
  p.progressRounds->set_text(gtk::toUstring(state.progressRounds));
  p.progressCards->set_text(gtk::toUstring(state.progressCards));
  if (state.missingRounds) {
    order.keep(p.missingRounds, []() -> Gtk::Label& { return label("", {"caption", "jix-secondary"}); });
    p.missingRounds->set_text(gtk::toUstring(*state.missingRounds));
  } else {
    order.drop(p.missingRounds);
  }
}

void BaccaratAnalysisPage::renderForecastRows(gtk::JixBoxOrder& order, const BaccaratAnalysisPageState& state) {
  Parts& p = parts_;
  // The separator, heading, note and every keyed row go together when the state holds no forecast
  // rows.
  if (state.forecastRows.empty()) {
    order.drop(p.checkSeparator);
    order.drop(p.checkHeading);
    order.drop(p.checkNote);
    forecastRows_.drop(order);
    return;
  }
  order.keep(p.checkSeparator, []() -> Gtk::Separator& { return *Gtk::make_managed<Gtk::Separator>(); });
  order.keep(p.checkHeading, []() -> Gtk::Label& { return label(Page::kCheckHeading, {"headline"}); });
  order.keep(p.checkNote, []() -> Gtk::Label& { return label(Page::kCheckNote, {"caption", "jix-secondary"}); });
  // Rows are keyed by forecast id: a row with a known id is rebound, and a new id gets a new
  // ForecastRow. The rows follow the newest-first order of the state.
  forecastRows_.show(
      order, state.forecastRows, [](const BaccaratForecastRowState& row) { return row.id; },
      [](const BaccaratForecastRowState& row) -> ForecastRow& { return *Gtk::make_managed<ForecastRow>(row); },
      [](ForecastRow& widget, const BaccaratForecastRowState& row) { widget.bind(row); });
}

void BaccaratAnalysisPage::renderObservation(gtk::JixBoxOrder& order, const BaccaratAnalysisPageState& state) {
  Parts& p = parts_;
  if (!state.showsObservation) {
    order.drop(p.observationSeparator);
    order.drop(p.observationRow);
    order.drop(p.figures);
    order.drop(p.chart);
    order.drop(p.observationNote);
    // The figure parts are reset so that bindColumns makes fresh ones when a table is selected
    // again.
    p.figureParts = {};
    return;
  }
  order.keep(p.observationSeparator, []() -> Gtk::Separator& { return *Gtk::make_managed<Gtk::Separator>(); });
  // As with the progress row, this factory is the only place the title and card labels are
  // recorded in Parts.
  order.keep(p.observationRow, [&p]() -> Gtk::Box& {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    p.observationTitle = &label("", {"headline"}, false);
    row->append(*p.observationTitle);
    row->append(widgets::spacer());
    p.observationCards = &label("", {"jix-baccarat-observed-cards"}, false);
    row->append(*p.observationCards);
    return *row;
  });
  p.observationTitle->set_text(gtk::toUstring(state.observationTitle));
  p.observationCards->set_text(gtk::toUstring(state.observationCards));
  bindColumns(order, p.figures, p.figureParts, state.observationFigures);
  // The chart is made once and then only rebound with the thirteen bars on each render.
  order.keep(p.chart, []() -> RankChart& { return *Gtk::make_managed<RankChart>(); }).bind(state.rankBars);
  order.keep(p.observationNote, []() -> Gtk::Label& {
    return label(Page::kObservationNote, {"caption", "jix-secondary"});
  });
}

}  // namespace jix::baccarat
