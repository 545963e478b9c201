/*
 * Turns the store's current state into the plain, comparable values of the probability analysis
 * page, so the view only copies strings, colours and numbers. build reads the displayed forecast,
 * whether the forecast is still open, the analysis shoe and the selected table. It then fills the
 * badge, then either the forecast panel or a status line, then the odds block, the coverage text,
 * the followed-shoe progress with its past forecasts, and the observation figures. The static
 * helpers each format one part of that state. The store is only read through a const reference.
 */
#include "baccarat/pages/baccarat_analysis_page_model.hpp"

#include <algorithm>

#include "baccarat/pages/baccarat_panel_text.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "platform/text.hpp"

namespace jix::baccarat {

namespace text = platform::text;

namespace {

// Only the first twelve missing positions are listed; a longer list ends with an ellipsis.
constexpr std::size_t kMissingShown = 12;
// The forecast list holds at most the eight newest forecasts of the followed shoe.
constexpr std::size_t kForecastRows = 8;

std::string count(std::size_t value) { return text::formatInt(static_cast<std::int64_t>(value)); }

}  // namespace

BaccaratOddsTileState BaccaratOddsTileState::make(std::string title, double probability, double expectedValue,
                                                  JixColourKey colour) {
  // The EV text turns pink only for a negative expected value and stays accent at zero or above;
  // the tile's own colour passes through unchanged.
  return {std::move(title), BaccaratPanelText::percent(probability),
          "EV " + BaccaratPanelText::signedPercent(expectedValue), colour,
          expectedValue < 0 ? JixColourKey::pink : JixColourKey::accent};
}

BaccaratForecastRowState BaccaratForecastRowState::make(const T9ShoeForecast& forecast) {
  BaccaratForecastRowState row;
  row.id = forecast.id();
  row.roundID = forecast.roundID;
  // Any side other than banker is shown as player, and this EV carries three decimals.
  row.advice = "參考 " + std::string(forecast.side() == "banker" ? "莊" : "閒") + "・EV " +
               BaccaratPanelText::signedPercent(forecast.expectedReturn(), 3);
  row.result = forecast.result ? "結果 " + std::string(forecast.result->winnerTitle()) : "等待結算";
  // The paper text and its colour are set only when paperReturn has a value; otherwise paper stays
  // empty and the colour stays accent.
  if (const auto paper = forecast.paperReturn()) {
    row.paper = "模擬 " + BaccaratPanelText::signedFixed(*paper, 2);
    row.paperColour = *paper < 0 ? JixColourKey::pink : JixColourKey::accent;
  }
  return row;
}

// Positions are stored zero-based and shown one-based, so missing {2, 9} gives 3、10. An empty list
// returns nothing, and the view then drops its label.
std::optional<std::string> BaccaratAnalysisPageModel::missingText(const std::vector<std::int64_t>& missing) {
  if (missing.empty()) return std::nullopt;
  std::string joined;
  // The bound stops at twelve or at the list's end, whichever comes first.
  for (std::size_t index = 0; index < std::min(missing.size(), kMissingShown); ++index) {
    if (index > 0) joined += "、";
    joined += text::formatInt(missing[index] + 1);
  }
  return "待補局序：" + joined + (missing.size() > kMissingShown ? "…" : "");
}

// Heights scale against the largest count, so the fullest rank reaches 50 points and an empty rank
// 2; with counts 10 and 5, the bars are 10×48÷10+2 = 50 and 5×48÷10+2 = 26.
std::array<BaccaratRankBar, 13> BaccaratAnalysisPageModel::rankBars(const std::array<std::int64_t, 13>& counts) {
  static constexpr std::array<const char*, 13> kLabels{"A", "2", "3",  "4", "5", "6", "7",
                                                       "8", "9", "10", "J", "Q", "K"};
  // The floor of 1 keeps all-zero counts from dividing by zero, and every bar is then 2 points
  // high.
  const std::int64_t largest = std::max<std::int64_t>(*std::max_element(counts.begin(), counts.end()), 1);
  std::array<BaccaratRankBar, 13> bars;
  for (std::size_t index = 0; index < counts.size(); ++index) {
    bars[index] = {text::formatInt(counts[index]), kLabels[index],
                   static_cast<double>(counts[index]) * 48.0 / static_cast<double>(largest) + 2.0};
  }
  return bars;
}

// A settled forecast shows its winner and its one-unit paper return, or 0 when that return is
// absent. An unsettled open forecast with an expected return of exactly zero counts as not
// positive.
std::string BaccaratAnalysisPageModel::forecastLine(const T9ShoeForecast& forecast, bool open) {
  if (forecast.result) {
    return "結果：" + std::string(forecast.result->winnerTitle()) + "・一單位模擬 " +
           BaccaratPanelText::signedFixed(forecast.paperReturn().value_or(0), 2);
  }
  if (open) return forecast.expectedReturn() > 0 ? "模型條件下 EV 為正" : "目前沒有正期望值選項";
  return "已封盤，等待本局結果";
}

// The checks run in this order: open comes first, regardless of the forecast, then a settled
// forecast, then an unsettled one, and with no forecast a prompt to check the data.
std::string BaccaratAnalysisPageModel::badgeTitle(const std::optional<T9ShoeForecast>& forecast, bool open) {
  if (open) return "開獎前已鎖定";
  if (forecast && forecast->result) return "本局已結算";
  if (forecast) return "已封盤";
  return "核對資料";
}

BaccaratAnalysisPageState BaccaratAnalysisPageModel::build(const BaccaratStore& store) {
  BaccaratAnalysisPageState page;
  // These four values are read once and shared by every section below.
  const std::optional<T9ShoeForecast> forecast = store.displayedShoeForecast();
  const bool open = store.analysisForecastIsOpen();
  const T9ShoeLedger* shoe = store.analysisShoe();
  const T9BaccaratTable* table = store.selectedTable();
  page.badgeTitle = badgeTitle(forecast, open);

  // Without a forecast, the status line is chosen in order: a lost connection first, then a
  // complete shoe, then a shoe still being filled or absent.
  if (forecast) {
    page.showsForecast = true;
    const std::string side = forecast->side();
    page.forecastSide = "開獎前參考 · " + std::string(side == "banker" ? "莊" : "閒");
    page.forecastColour = BaccaratPanelText::sideColour(side);
    page.forecastLine = forecastLine(*forecast, open);
    page.forecastRound = "局號 " + forecast->roundID + "・使用前 " + text::formatInt(forecast->knownRounds) + " 局牌面";
  } else if (!store.connected()) {
    page.statusLine = "連線恢復並補齊漏局後，自動重新計算。";
  } else if (shoe != nullptr && shoe->complete()) {
    page.statusLine = "本靴已核對，下一局開放後自動計算；下方為標準基準。";
  } else {
    page.statusLine = "補齊本靴後，自動接續下一局計算；下方為標準基準。";
  }

  // A displayed forecast never falls back to the reference odds.
  const std::optional<BaccaratOdds> odds =
      forecast ? std::optional<BaccaratOdds>(forecast->odds) : store.referenceOdds();
  if (odds) {
    page.hasOdds = true;
    page.banker = odds->banker;
    page.player = odds->player;
    page.tie = odds->tie;
    // isReference is true only when the odds came from the store's reference, and the view's
    // reference bar receives it.
    page.isReference = !forecast;
    page.tiles = {BaccaratOddsTileState::make("莊", odds->banker, odds->bankerCommission5EV(), JixColourKey::pink),
                  BaccaratOddsTileState::make("閒", odds->player, odds->playerEV(), JixColourKey::blue),
                  BaccaratOddsTileState::make("和", odds->tie, odds->tiePays8EV(), JixColourKey::accent)};
    page.sideBets = {BaccaratMiniOddsState{"莊對", BaccaratPanelText::percent(odds->bankerPair)},
                     BaccaratMiniOddsState{"閒對", BaccaratPanelText::percent(odds->playerPair)},
                     BaccaratMiniOddsState{"大", BaccaratPanelText::percent(odds->big)}};
  }
  // Coverage text is set whether or not odds exist.
  page.coverage = store.shoeCoverageText();

  // A ledger counts as followed only when it belongs to the selected table, so with no table
  // selected neither the previous shoe nor the progress is shown.
  const auto followed = [&](const T9ShoeLedger* ledger) {
    return ledger != nullptr && table != nullptr && ledger->tableID == table->id;
  };
  const T9ShoeLedger* previous = store.completedAnalysisShoe();
  // The previous shoe is reported only once it is complete and has a finish time.
  if (followed(previous) && previous->complete() && previous->finishedAt) {
    page.previousShoe = "上一靴 " + count(previous->rows.size()) + " 局公開牌面已核對";
  }
  if (followed(shoe)) {
    page.showsProgress = true;
    page.progressValue = static_cast<std::int64_t>(shoe->rows.size());
    // The total is at least 1, so the view's fraction stays defined; an empty road shows 0 of 1 in
    // the bar.
    page.progressTotal = std::max<std::int64_t>(static_cast<std::int64_t>(shoe->road.size()), 1);
    page.progressRounds = "本靴 " + count(shoe->rows.size()) + " / " + count(shoe->road.size()) + " 局";
    page.progressCards = "已核對 " + text::formatInt(shoe->knownCards()) + " 張";
    page.missingRounds = missingText(shoe->missing());
    const auto& forecasts = shoe->forecasts;
    // The rows are taken from the end of the list, newest first: with 20 forecasts, they show
    // indices 19 down to 12.
    const std::size_t shown = std::min(forecasts.size(), kForecastRows);
    for (std::size_t index = 0; index < shown; ++index) {
      page.forecastRows.push_back(BaccaratForecastRowState::make(forecasts[forecasts.size() - 1 - index]));
    }
  }
  // The observation section depends only on a selected table, not on a followed shoe.
  if (table != nullptr) {
    const BaccaratObservationSummary summary = store.observation(table->id);
    page.showsObservation = true;
    page.observationTitle = text::formatInt(table->id) + " 桌・本次觀察";
    page.observationCards = text::formatInt(summary.cards()) + " 張";
    page.observationFigures = {std::pair<std::string, std::string>{"莊", text::formatInt(summary.banker) + " 局"},
                               {"閒", text::formatInt(summary.player) + " 局"},
                               {"和", text::formatInt(summary.tie) + " 局"}};
    page.rankBars = rankBars(summary.rankCounts);
  }
  return page;
}

}  // namespace jix::baccarat
