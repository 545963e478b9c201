/*
 * Chooses the page's game notice. It is empty when the detected game is the selected one. It is a
 * context notice naming both games when another known game is detected, and a waiting notice
 * otherwise.
 */
#include "strategy/pages/strategy_game_context_notice.hpp"

namespace jix::strategy {

StrategyGameContextNotice StrategyGameContextNotice::make(JixStrategyGame selectedGame,
                                                          const std::optional<std::string>& detectedGame) {
  StrategyGameContextNotice notice;
  // A detected name that strategyGame does not map counts as no detection, which gives the waiting
  // form.
  const auto detected = detectedGame ? strategyGame(*detectedGame) : std::nullopt;
  if (detected && *detected == selectedGame) return notice;
  if (detected) {
    notice.form = Form::context;
    notice.returnTo = detected;
    notice.title = "目前遊戲：" + std::string(strategy::title(*detected));
    notice.detail = "正在查看「" + std::string(strategy::title(selectedGame)) + "」的設定。";
    return notice;
  }
  notice.form = Form::waiting;
  notice.title =
      "尚未辨識遊戲，先查看「" + std::string(strategy::title(selectedGame)) + "」設定；連接支援的遊戲後會自動切換。";
  return notice;
}

}  // namespace jix::strategy
