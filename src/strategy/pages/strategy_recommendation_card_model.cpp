/*
 * Turns a game's plan history into the display strings and flags of the recommendation card. make
 * uses the first suggestion as the top row, with its uses, how its last run ended, its rounds, an
 * optional net result and its end time. Each later suggestion becomes a shorter comparison row.
 * With no suggestions, only the empty text is set. The interrupted run, the save failure and the
 * review flag are added whether or not there are suggestions.
 */
#include "strategy/pages/strategy_recommendation_card_model.hpp"

#include <glib.h>

#include "strategy/store/jix_gods_war_types.hpp"
#include "strategy/store/jix_strategy_settings.hpp"

namespace jix::strategy {

std::string StrategyRecommendationCardState::interruptedText(const JixStrategyUse& use) {
  std::string text = "上段中斷 · ";
  if (use.mode) {
    // A mode string that godsWarMode does not recognise adds nothing.
    if (const auto mode = godsWarMode(*use.mode)) text += std::string(title(*mode)) + "模式 · ";
  }
  if (use.kind == "godsWarSignals") text += "視窗 ";
  // For example, a signals use of 30 rounds with no mode gives "上段中斷 · 視窗 30 局".
  return text + std::to_string(use.rounds) + " 局";
}

std::string StrategyRecommendationCardState::timeText(std::int64_t endedAtMs) {
  // Milliseconds are truncated to whole seconds. If GLib cannot build the time, the result is an
  // empty string.
  GDateTime* time = g_date_time_new_from_unix_local(endedAtMs / 1000);
  if (!time) return {};
  gchar* text = g_date_time_format(time, "%Y/%m/%d %H:%M");
  std::string result = text ? text : "";
  g_free(text);
  g_date_time_unref(time);
  return result;
}

StrategyRecommendationCardState StrategyRecommendationCardState::make(
    JixStrategyGame game, const std::vector<JixStrategySuggestion>& suggestions, const std::optional<std::string>& mode,
    bool saveFailed, bool hasReview, const std::optional<JixStrategyUse>& interrupted, bool canRetrySave) {
  StrategyRecommendationCardState s;
  const auto ending = [](const JixStrategyUse& use) { return use.completed ? "完成" : "結束"; };
  if (suggestions.empty()) {
    // Gods of War with no mode gets its own hint. Every other empty case shares the general hint.
    s.emptyText = game == JixStrategyGame::godsWar && !mode ? "連接諸神之戰並辨識模式後，顯示該模式的紀錄。"
                                                            : "完成或結束一段有完整紀錄的觀察後，這裡會顯示常用打法。";
  } else {
    const auto& first = suggestions.front();
    const auto& u = first.last;
    Row top;
    top.kind = first.kind;
    top.title = title(first.kind);
    top.usage = "近期使用 " + std::to_string(first.uses) + " 次 · 上次" + ending(u) + " · " +
                (u.kind == "godsWarSignals" ? "最近" : "已觀察") + " " + std::to_string(u.rounds) + " 局";
    if (u.netCents) top.net = "上次紀錄淨結果：" + strategy_money::amountOfCents(*u.netCents);
    s.top = top;
    s.topTime = "上次紀錄：" + timeText(u.endedAt);
    s.baccaratNote = game == JixStrategyGame::baccarat;
    // The loop starts at 1 because the first suggestion is already the top row.
    for (std::size_t i = 1; i < suggestions.size(); ++i) {
      const auto& other = suggestions[i];
      Row row;
      row.kind = other.kind;
      row.title = title(other.kind);
      row.usage = "近期 " + std::to_string(other.uses) + " 次 · 上次" + ending(other.last) + " " +
                  std::to_string(other.last.rounds) + " 局";
      if (other.last.netCents) row.net = "上次淨結果 " + strategy_money::amountOfCents(*other.last.netCents);
      s.comparison.push_back(std::move(row));
    }
  }
  if (interrupted) {
    s.interruptedTitle = interruptedText(*interrupted);
    if (interrupted->netCents)
      s.interruptedNet = "中斷前淨結果 " + strategy_money::amountOfCents(*interrupted->netCents);
  }
  s.saveWarning = saveFailed;
  // retrySave is set only when saveWarning is set, so a retry never appears without the warning.
  s.retrySave = saveFailed && canRetrySave;
  s.reviewWarning = hasReview;
  return s;
}

}  // namespace jix::strategy
