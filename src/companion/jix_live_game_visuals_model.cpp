/*
 * Turns a JixGameVisualSnapshot into the dashboard's JixLiveGameVisualsState: texts, colour keys
 * and visibility flags, with no widget code. Amount texts go through GameCompanionStore::amount,
 * with cents divided by 100 first. state() derives the tint from the phase, then fills in turn the
 * cycle strip, the three metric tiles, the pending payout block, the latest-round row and the
 * candidate line, reading only the snapshot and the candidate room.
 */
#include "companion/jix_live_game_visuals_model.hpp"

#include "slots/store/game_companion_store.hpp"
#include "slots/store/rsg_round_formats.hpp"

namespace jix::slots {

std::string JixLiveAmounts::amount(std::optional<double> units) {
  // An absent amount shows as a dash rather than zero, so "no data" and "0.00" stay distinct.
  return units ? GameCompanionStore::amount(*units) : "—";
}

std::string JixLiveAmounts::cents(std::int64_t value) {
  // Cents become currency units as a double before formatting; for example 1250 cents is formatted
  // as 12.5 units.
  return GameCompanionStore::amount(static_cast<double>(value) / 100.0);
}

// Only values of 1 cent or more get a "+"; for example 350 gives "+" followed by cents(350), while
// 0 gives cents(0) with no sign.
std::string JixLiveAmounts::signedCents(std::int64_t value) { return (value >= 1 ? "+" : "") + cents(value); }

JixLiveGameVisualsState JixLiveGameVisualsModel::state(const JixGameVisualSnapshot& snapshot,
                                                       const std::optional<std::string>& candidate, bool compact) {
  using enum JixCycleVisualPhase;
  JixLiveGameVisualsState state;
  const auto phase = snapshot.phase;
  // Review is gold, offline and unsupported are grey, and every other phase uses the accent
  // colour.
  state.tint = phase == review                              ? JixColourKey::gold
               : (phase == offline || phase == unsupported) ? JixColourKey::grey
                                                            : JixColourKey::accent;
  const auto* latest = snapshot.latest();
  state.pulseActive = snapshot.connected;
  if (latest) state.pulseEvent = latest->id;
  // A settled round takes precedence over the review flag, which takes precedence over the plain
  // connected text.
  state.pulseLabel = latest ? "已核對紀錄更新" : snapshot.historyNeedsReview ? "紀錄待核對" : "遊戲畫面已連線";
  state.title = snapshot.phaseTitle();
  state.showsPause = phase == review;
  if (snapshot.mode) {
    // An unrecognised mode string yields no value, so state.mode stays empty and the badge is
    // hidden.
    if (auto mode = rsgPlayMode(*snapshot.mode)) {
      const bool thor = *mode == RsgPlayMode::thor;
      state.mode = JixLiveGameVisualsState::Mode{.title = std::string(title(*mode)),
                                                 .icon = thor ? "bolt.fill" : "flame.fill",
                                                 .tint = thor ? JixColourKey::accent : JixColourKey::gold};
    }
  }

  static constexpr std::array<const char*, 4> kLabels{"讀取", "進行", "結算", "記錄"};
  static constexpr std::array<const char*, 4> kIcons{"antenna.radiowaves.left.and.right", "play.fill", "equal.circle",
                                                     "checkmark"};
  // Waiting, offline and unsupported light no step, whatever step() returns for them.
  const bool anyLit = phase != waiting && phase != offline && phase != unsupported;
  for (int index = 0; index < 4; ++index) {
    auto& step = state.steps[static_cast<std::size_t>(index)];
    // In review, the third step becomes a gold pause marker instead of its usual icon.
    const bool hold = phase == review && index == 2;
    step.label = kLabels[static_cast<std::size_t>(index)];
    step.icon = hold ? "pause.fill" : kIcons[static_cast<std::size_t>(index)];
    // Steps up to and including the phase's step are lit; for example, step() returning 2 lights
    // indices 0, 1 and 2.
    step.lit = anyLit && JixCycleVisualPhases::step(phase) >= index;
    step.colour = hold ? JixColourKey::gold : step.lit ? JixColourKey::accent : JixColourKey::grey;
  }

  state.compact = compact;
  // The net tile checks all rounds, not only recent(). "待核對" appears only when there are no rounds
  // and the history needs review.
  const bool hasRecent = !snapshot.rounds.empty();
  const auto net = snapshot.recentNet();
  // A zero net counts as non-negative and takes the accent colour.
  const auto netTint = net < 0 ? JixColourKey::pink : JixColourKey::accent;
  state.metrics = {{
      {"遊戲餘額", JixLiveAmounts::amount(snapshot.balance), "creditcard.fill", JixColourKey::blue,
       JixColourKey::primary},
      {"目前單注", JixLiveAmounts::amount(snapshot.stake), "circle.dotted.circle", JixColourKey::gold,
       JixColourKey::primary},
      {"近期盈虧",
       hasRecent                     ? JixLiveAmounts::signedCents(net)
       : snapshot.historyNeedsReview ? "待核對"
                                     : "—",
       "chart.line.uptrend.xyaxis", netTint, netTint},
  }};

  // The whole pending block depends on pendingPayoutText(); its cost shows a dash when currentCost
  // is absent.
  if (auto payout = snapshot.pendingPayoutText()) {
    state.pendingCost = "本輪投入 " + JixLiveAmounts::amount(snapshot.currentCost);
    state.pendingPayout = *payout;
    if (phase == review) {
      state.pendingNote = "部分紀錄待核對，請確認遊戲結果。";
      state.pendingNoteColour = JixColourKey::gold;
    } else if (phase == freeGames) {
      state.pendingNote = "免費局結束後，合併為一筆完整紀錄。";
    }
  }
  state.showsReviewWarning = snapshot.historyNeedsReview;
  if (latest) {
    state.latest = JixLatestRoundRow{
        .icon = latest->freeGame ? "sparkles" : "checkmark.seal.fill",
        .title = latest->freeGame ? "最近一局・含免費局" : "最近一局",
        .detail = "投入 " + JixLiveAmounts::cents(latest->cost) + " → 派彩 " + JixLiveAmounts::cents(latest->payout),
        .net = JixLiveAmounts::signedCents(latest->net),
        .netColour = latest->net < 0 ? JixColourKey::pink : JixColourKey::accent};
  }
  // The candidate line exists only for these two game ids.
  state.showsCandidateLine = snapshot.game == "egyptian-mythology" || snapshot.game == "golden-seth";
  if (state.showsCandidateLine) {
    // With a candidate, the note points to the helper row below; without one, it sends the user to
    // the radar.
    if (candidate) {
      state.candidate = "候選 #" + *candidate;
      state.candidateNote = "換機進度顯示於下方輔助列";
    } else {
      state.candidateNote = "到雷達挑選機台，再確認換機。";
    }
  }
  return state;
}

}  // namespace jix::slots
