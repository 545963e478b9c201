/*
 * Checks StrategyGameContextNotice::make. Viewing one game's settings while another supported game
 * is detected gives a context notice that returns to the detected game, and viewing the detected
 * game itself gives none. With no detection or an unsupported id, the waiting form shows instead.
 */
#include "strategy/pages/strategy_game_context_notice.hpp"

#include <gtest/gtest.h>

namespace jix::strategy {
namespace {

TEST(StrategyGameContextNoticeTest, ShowsContextWaitingOrNothing) {
  using Form = StrategyGameContextNotice::Form;
  auto notice = StrategyGameContextNotice::make(JixStrategyGame::thor1, "golden-seth");
  EXPECT_EQ(notice.form, Form::context);
  EXPECT_EQ(notice.returnTo, JixStrategyGame::seth2);
  EXPECT_EQ(notice.title, "目前遊戲：" + std::string(title(JixStrategyGame::seth2)));
  EXPECT_EQ(notice.detail, "正在查看「" + std::string(title(JixStrategyGame::thor1)) + "」的設定。");
  EXPECT_EQ(StrategyGameContextNotice::make(JixStrategyGame::seth2, "golden-seth").form, Form::none);
  for (const auto& detected : {std::optional<std::string>{}, std::optional<std::string>{"DG-baccarat"}}) {
    notice = StrategyGameContextNotice::make(JixStrategyGame::thor1, detected);
    EXPECT_EQ(notice.form, Form::waiting);
    EXPECT_EQ(notice.title, "尚未辨識遊戲，先查看「" + std::string(title(JixStrategyGame::thor1)) +
                                "」設定；連接支援的遊戲後會自動切換。");
  }
}

}  // namespace
}  // namespace jix::strategy
