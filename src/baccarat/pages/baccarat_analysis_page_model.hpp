#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/model/baccarat_observation_summary.hpp"
#include "baccarat/model/t9_shoe_forecast.hpp"
#include "platform/jix_theme.hpp"

namespace jix::baccarat {

class BaccaratStore;

struct BaccaratOddsTileState {
  std::string title;
  std::string probability;    // "45.86%"
  std::string expectedValue;  // "EV -1.06%"
  JixColourKey colour = JixColourKey::accent;
  JixColourKey expectedValueColour = JixColourKey::accent;
  friend bool operator==(const BaccaratOddsTileState&, const BaccaratOddsTileState&) = default;

  [[nodiscard]] static BaccaratOddsTileState make(std::string title, double probability, double expectedValue,
                                                  JixColourKey colour);
};

struct BaccaratMiniOddsState {
  std::string title;
  std::string probability;
  friend bool operator==(const BaccaratMiniOddsState&, const BaccaratMiniOddsState&) = default;
};

struct BaccaratForecastRowState {
  std::string id;
  std::string roundID;
  std::string advice;                // "參考 莊・EV +1.234%"
  std::string result;                // "結果 莊" or "等待結算"
  std::optional<std::string> paper;  // "模擬 +0.95"
  JixColourKey paperColour = JixColourKey::accent;
  friend bool operator==(const BaccaratForecastRowState&, const BaccaratForecastRowState&) = default;

  [[nodiscard]] static BaccaratForecastRowState make(const T9ShoeForecast& forecast);
};

// One column of the rank chart.
struct BaccaratRankBar {
  std::string count;
  std::string label;  // "A" … "K"
  double height = 2;  // points: count × 48 ÷ largest + 2
  friend bool operator==(const BaccaratRankBar&, const BaccaratRankBar&) = default;
};

struct BaccaratAnalysisPageState {
  static constexpr const char* kId = "baccarat-probability-analysis";
  static constexpr const char* kForecastId = "baccarat-shoe-forecast";
  static constexpr const char* kCoverageId = "baccarat-live-probability-gate";
  static constexpr const char* kChartId = "baccarat-rank-chart";
  static constexpr const char* kChartLabel = "已觀察的牌階張數";
  static constexpr const char* kHeading = "牌靴分析";
  static constexpr const char* kCalculating = "計算標準牌靴…";
  static constexpr const char* kModelNote =
      "原廠 8 副牌・莊抽佣 5%・和淨贏 8 倍。採已開牌的條件機率模型，未知燒牌不做逐張扣除。";
  static constexpr const char* kCheckHeading = "逐局模型核對";
  static constexpr const char* kCheckNote = "方向與機率在開獎前固定，補回的舊局不會補造推薦。以下為一單位模擬比較。";
  static constexpr const char* kObservationNote = "觀察張數與比例不代表剩餘牌或下一局勝率。";

  std::string badgeTitle;
  // The forecast panel, or the status line.
  bool showsForecast = false;
  std::string forecastSide;
  JixColourKey forecastColour = JixColourKey::accent;
  std::string forecastLine;
  std::string forecastRound;
  std::string statusLine;
  // The odds block; absent while neither a forecast nor the reference odds exist.
  bool hasOdds = false;
  double banker = 0;
  double player = 0;
  double tie = 0;
  bool isReference = true;
  std::array<BaccaratOddsTileState, 3> tiles;
  std::array<BaccaratMiniOddsState, 3> sideBets;
  std::string coverage;
  // Sections on the followed shoe and the observed cards.
  std::optional<std::string> previousShoe;
  bool showsProgress = false;
  std::int64_t progressValue = 0;
  std::int64_t progressTotal = 1;
  std::string progressRounds;  // "本靴 r / n 局"
  std::string progressCards;   // "已核對 k 張"
  std::optional<std::string> missingRounds;
  std::vector<BaccaratForecastRowState> forecastRows;  // newest first, at most 8
  bool showsObservation = false;
  std::string observationTitle;  // "N 桌・本次觀察"
  std::string observationCards;  // "N 張"
  std::array<std::pair<std::string, std::string>, 3> observationFigures;
  std::array<BaccaratRankBar, 13> rankBars;
  friend bool operator==(const BaccaratAnalysisPageState&, const BaccaratAnalysisPageState&) = default;
};

// The probability analysis page: the locked forecast or the eight-deck reference, the record of
// the followed shoe, the model's past forecasts and the cards observed at the followed table.
struct BaccaratAnalysisPageModel {
  BaccaratAnalysisPageModel() = delete;

  [[nodiscard]] static BaccaratAnalysisPageState build(const BaccaratStore& store);

  // "待補局序：1、5…": the first twelve missing positions, one-based.
  [[nodiscard]] static std::optional<std::string> missingText(const std::vector<std::int64_t>& missing);
  [[nodiscard]] static std::array<BaccaratRankBar, 13> rankBars(const std::array<std::int64_t, 13>& counts);
  // The forecast panel's second line.
  [[nodiscard]] static std::string forecastLine(const T9ShoeForecast& forecast, bool open);
  [[nodiscard]] static std::string badgeTitle(const std::optional<T9ShoeForecast>& forecast, bool open);
};

}  // namespace jix::baccarat
