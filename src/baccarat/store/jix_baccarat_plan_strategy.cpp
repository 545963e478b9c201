/*
 * Maps each plan strategy to its display title and its one-line note; the two lookups are
 * independent and keep no state.
 */
#include "baccarat/store/jix_baccarat_plan_strategy.hpp"

namespace jix::baccarat {

std::string_view title(JixBaccaratPlanStrategy strategy) {
  switch (strategy) {
    case JixBaccaratPlanStrategy::banker: return "固定莊家方向";
    case JixBaccaratPlanStrategy::player: return "固定閒家方向";
    case JixBaccaratPlanStrategy::patterns:
    case JixBaccaratPlanStrategy::shoe:
    case JixBaccaratPlanStrategy::dragon:
    case JixBaccaratPlanStrategy::single:
    case JixBaccaratPlanStrategy::double_: break;
  }
  // Every strategy except banker and player reaches here and shows its stored raw value from
  // rawValueCases, so patterns shows "自動牌型".
  return platform::rawValue(strategy);
}

std::string_view note(JixBaccaratPlanStrategy strategy) {
  switch (strategy) {
    case JixBaccaratPlanStrategy::patterns: return "依目前公開路單，選出已成形牌型；牌型是觀察條件，不代表下一局勝率。";
    case JixBaccaratPlanStrategy::shoe: return "本靴已開牌面核對齊全後，比較莊、閒的一單位期望值。";
    case JixBaccaratPlanStrategy::banker: return "固定觀察莊家方向；金額依所選配注方式計算。";
    case JixBaccaratPlanStrategy::player: return "固定觀察閒家方向；金額依所選配注方式計算。";
    case JixBaccaratPlanStrategy::dragon: return "牌路出現連續至少三局同方後，觀察延續。";
    case JixBaccaratPlanStrategy::single: return "至少四局莊閒交替後，觀察下一次跳轉。";
    case JixBaccaratPlanStrategy::double_: return "至少兩組成對交替後，觀察下一對。";
  }
  // Reached only by a value outside the seven enumerators, such as a cast byte; the note is then
  // an empty view.
  return {};
}

}  // namespace jix::baccarat
