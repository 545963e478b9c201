#include "baccarat/store/jix_baccarat_ladder_rule.hpp"

#include <algorithm>

namespace jix::baccarat {

std::string_view note(JixBaccaratLadderRule rule) {
  switch (rule) {
    case JixBaccaratLadderRule::winUpLossReset: return "贏升一階，輸回第一階，和局保持；最高階獲勝後回第一階。";
    case JixBaccaratLadderRule::lossUpWinDown:
      return "輸升一階，贏退一階，和局保持；最高階再輸時暫停，需重新開始計畫。";
  }
  return {};
}

JixBaccaratLadderStep next(JixBaccaratLadderRule rule, std::int64_t level, std::int64_t count, std::string_view winner,
                           std::string_view side) {
  // Callers pass a stage of a validated run; a stage outside the ladder cannot be moved safely
  // (the modulo would divide by zero), so such a run is kept where it is and asked to stop.
  if (count < 1 || level < 0 || level >= count) {
    return {level, true};
  }
  if (winner == "tie" || winner == "cancelled") {
    return {level, false};
  }
  const bool won = winner == side;
  switch (rule) {
    case JixBaccaratLadderRule::winUpLossReset:
      return won ? JixBaccaratLadderStep{(level + 1) % count, false} : JixBaccaratLadderStep{0, false};
    case JixBaccaratLadderRule::lossUpWinDown:
      if (won) {
        return {std::max<std::int64_t>(level - 1, 0), false};
      }
      return {std::min(level + 1, count - 1), level == count - 1};
  }
  return {level, true};
}

}  // namespace jix::baccarat
