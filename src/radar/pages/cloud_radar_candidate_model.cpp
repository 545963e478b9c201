/*
 * Derives the switch-candidate confirmation sheet from the page inputs and what the presentation
 * remembers about the candidate. The result holds the room and its explanation, whether the game
 * can synchronize now, a hint, at most one status line, and which buttons are enabled.
 */
#include "radar/pages/cloud_radar_candidate_model.hpp"

#include "radar/pages/cloud_radar_page_model.hpp"
#include "radar/store/jix_room_switch_game_state.hpp"

namespace jix::radar {
namespace {

using Phase = JixRoomSwitchStore::Phase;

JixRoomSwitchGameState readinessOf(const CloudRadarCompanionReading& companion) {
  // Dereferences `companion.current`, so callers must check that it is set first, as both callers
  // here do.
  const auto& current = *companion.current;
  return JixRoomSwitchGameState::evaluate(current.spinStatus, current.autoActive, current.freeActive,
                                          companion.hasPending);
}

bool gameCanSynchronizeNow(const CloudRadarPageInputs& inputs) {
  const auto& game = inputs.store.game;
  const auto& companion = inputs.companion;
  // Every condition must hold: a game window exists, it shows the store's game, the companion
  // reads that same game, it has a current reading in state "ready" or "stale", and that reading
  // evaluates to ready.
  return inputs.browser.hasGameWindow && inputs.browser.currentGame == game && companion.game == game &&
         companion.current && (companion.state == "ready" || companion.state == "stale") &&
         readinessOf(companion) == JixRoomSwitchGameState::ready;
}

std::string syncHint(const CloudRadarPageInputs& inputs) {
  const auto& game = inputs.store.game;
  const auto& companion = inputs.companion;
  const bool gameShown = inputs.browser.currentGame == game;
  // Finer hints are given only when the window shows the store's game and the companion reads it;
  // otherwise the hint depends only on whether that game is shown.
  if (inputs.browser.hasGameWindow && gameShown && companion.game == game) {
    if (!companion.current) return "請回到遊戲，等待 JIX 同步遊戲狀態。";
    if (const JixRoomSwitchGameState readiness = readinessOf(companion); readiness != JixRoomSwitchGameState::ready) {
      return std::string(readiness.hint());
    }
    if (companion.state == "review") return "本輪紀錄待核對，請先回遊戲處理。";
    return "請先回遊戲，等 JIX 同步機台與結算狀態。";
  }
  return gameShown ? "請先回遊戲，等 JIX 同步機台與結算狀態。" : "請先開啟同款賽特，再回來換機。";
}

}  // namespace

CloudRadarCandidateState CloudRadarCandidateState::make(const CloudRadarPageInputs& inputs,
                                                        const CloudRadarPresentation& presentation) {
  const auto& store = inputs.store;
  const auto& number = presentation.candidateNumber;
  // `room` is null when there is no page, no candidate number, or the page has no room with that
  // number.
  const CloudRadarRoom* room = store.page && number ? store.page->room(*number) : nullptr;
  const std::optional<JixRoomExplanation> explanation =
      room ? std::optional(CloudRadarPageModel::explanation(store, *room)) : std::nullopt;
  const bool eligible = explanation && explanation->eligible;
  const bool revisionMatches = presentation.candidateRevision == store.revision();
  const bool selectionMatches = number == store.selected;
  const bool sameGame = presentation.candidateGame == store.game;
  // A switch that is under way or in the `uncertain` phase blocks both recheck and confirm.
  const bool switchFree = !inputs.roomSwitch.busy && inputs.roomSwitch.phase != Phase::uncertain;

  CloudRadarCandidateState s;
  s.title = "機台 #" + number.value_or("—");
  if (room) {
    s.room = Room{*explanation, CloudRadarRecencyBadgeState::make(store.recency(room->checkedAt),
                                                                  CloudRadarRecencyBadgeState::Context::confirmation)};
  }
  s.gameCanSynchronize = gameCanSynchronizeNow(inputs);
  s.hint = s.gameCanSynchronize ? std::string(kReadyHint) : syncHint(inputs);
  s.candidateCanRecheck = switchFree && sameGame && number && store.canSelectRooms && eligible;

  // The first failing check decides the status: game changed, revision changed, loading, notice,
  // selection changed, room not selectable, selection not ready. If none fails, `status` stays
  // empty. For example, with the same game and revision but a different selection, the status asks
  // for a recheck when rechecking is allowed.
  if (!sameGame) {
    s.status = "遊戲已變更，請關閉後重新挑選。";
  } else if (!revisionMatches) {
    s.status = s.candidateCanRecheck ? "房間資料已更新，請先重新核對這台。"
                                     : "房間資料已更新；此台暫時無法核對，請等待或關閉後重選。";
  } else if (store.loading) {
    s.status = "正在更新房間資料，完成後再確認。";
  } else if (!store.notice.empty()) {
    s.status = store.notice + " 請更新後再確認。";
  } else if (!selectionMatches) {
    s.status = s.candidateCanRecheck ? "選擇已失效，請重新核對這台。" : "選擇已失效，請關閉後重新挑選。";
  } else if (number && !store.canSelectRoom(*number)) {
    s.status = "這台資料尚未更新或已超過 5 分鐘，請重新挑選。";
  } else if (!store.selectionReady) {
    s.status = "房間資料尚在核對，請稍後再確認。";
  }

  s.feedback = presentation.candidateFeedback;
  // A failed approval is recognised by the start of its feedback text, which is the start of
  // `kApprovalRefusedFeedback`.
  const bool failedConfirm = s.feedback && s.feedback->starts_with("資料或連線");
  s.showsRecheck = s.candidateCanRecheck && (!revisionMatches || !selectionMatches || failedConfirm);
  // Confirm does not depend on `gameCanSynchronize`; the view instead shows the open-game button
  // in its place.
  s.confirmEnabled = switchFree && sameGame && revisionMatches && selectionMatches && store.canSelectRooms && eligible;
  s.openGameTitle = inputs.browser.hasGameWindow ? "回到遊戲" : "前往遊戲";
  return s;
}

}  // namespace jix::radar
