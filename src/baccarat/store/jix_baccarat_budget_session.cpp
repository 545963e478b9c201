/*
 * Turns a validated betting plan and a series of wallet snapshots into advice for the next round.
 * `start` accepts a plan only against a fresh, settled snapshot from the plan's own provider whose
 * balance covers both the capital and the table minimum, and it records that balance as the
 * baseline. `evaluate` measures the net as current balance minus baseline, and latches `stopped_`
 * once the target or the stop-loss is reached. Otherwise it sizes a stake from the style, caps it
 * by the table maximum, the balance, the loss room and the capital room, and rounds it down to
 * whole chips. The advice becomes ready only when betting is open and the side is banker or
 * player.
 */
#include "baccarat/store/jix_baccarat_budget_session.hpp"

#include <algorithm>
#include <utility>

#include "baccarat/store/checked_cents.hpp"
#include "platform/uuid.hpp"

namespace jix::baccarat {

namespace {

using State = JixBaccaratBudgetAdvice::State;

constexpr std::string_view kWaitingForBalance = "等待平台餘額更新";
// A balance of another provider says nothing about this plan's money; a target or a stop-loss
// reached on it would end the plan for good.
constexpr std::string_view kBalanceFromOtherPlatform = "餘額來源與本次計畫平台不符，暫停下一注提示";
constexpr std::string_view kUnsettled = "本局尚未結算，暫停下一注提示";
constexpr std::string_view kTargetReached = "已達本次淨贏目標，停止下一注提示";
constexpr std::string_view kLossReached = "已達本次止損，停止下一注提示";
constexpr std::string_view kLadderUnconfirmed = "階梯狀態待核對";
constexpr std::string_view kInsufficient = "剩餘額度或設定注額不足最低注，暫停提示";
constexpr std::string_view kWaitingForRound = "等待下一局開放";
constexpr std::string_view kWaitingForSide = "等待所選策略條件";
constexpr std::string_view kReady = "依本次額度與已確認籌碼計算";

// Builds advice with no stake and no side; only the path that reaches a sized stake fills these
// in.
JixBaccaratBudgetAdvice advice(State state, std::string_view detail, std::int64_t netCents) {
  return JixBaccaratBudgetAdvice{state, std::string(detail), netCents, std::nullopt, std::nullopt};
}

}  // namespace

JixBaccaratBudgetSession::JixBaccaratBudgetSession(std::string id, JixBaccaratBudgetConfig config,
                                                   std::int64_t baselineCents, std::int64_t startedAt)
    : id_(std::move(id)), config_(std::move(config)), baselineCents_(baselineCents), startedAt_(startedAt) {}

std::optional<JixBaccaratBudgetSession> JixBaccaratBudgetSession::start(const JixBaccaratBudgetConfig& config,
                                                                        const JixBaccaratWalletSnapshot& wallet,
                                                                        std::int64_t now) {
  if (!config.valid() || !supportsManualPlan(config.platform)) {
    return std::nullopt;
  }
  if (wallet.providerCode() != code(config.platform)) {
    return std::nullopt;
  }
  if (!wallet.fresh(now) || !wallet.settled) {
    return std::nullopt;
  }
  if (wallet.balanceCents < wallet.minimumCents) {
    return std::nullopt;
  }
  // Without a set capital the whole starting balance is the capital, so the next check then only
  // compares it with the minimum. Example: balance 50,000 cents with capital 80,000 is refused,
  // because the capital exceeds the balance.
  const std::int64_t capitalBase = config.capitalCents.value_or(wallet.balanceCents);
  if (wallet.balanceCents < capitalBase || capitalBase < wallet.minimumCents) {
    return std::nullopt;
  }
  // The baseline is the balance, not the capital: the net result always measures the account.
  return JixBaccaratBudgetSession(platform::Uuid::random().lowercase(), config, wallet.balanceCents, now);
}

JixBaccaratBudgetAdvice JixBaccaratBudgetSession::evaluate(const Observation& observation) {
  // Once stopped, every later call returns the same latched advice whatever it observes, and
  // `lastNet_` no longer changes.
  if (stopped_) {
    return *stopped_;
  }
  // Every answer given before the net is computed reports `lastNet_`, the net of the last snapshot
  // that passed these checks, or 0 if none has.
  if (!observation.connected || !observation.wallet || !observation.wallet->fresh(observation.now)) {
    return advice(State::waiting, kWaitingForBalance, lastNet_);
  }
  const JixBaccaratWalletSnapshot& wallet = *observation.wallet;
  if (wallet.providerCode() != code(config_.platform)) {
    return advice(State::waiting, kBalanceFromOtherPlatform, lastNet_);
  }
  if (!wallet.settled) {
    return advice(State::unsettled, kUnsettled, lastNet_);
  }

  // A valid snapshot and a validated plan keep every amount below 10^12 cents, so none of the
  // checked operations below can fail; they stay checked so that no input can wrap around.
  const std::optional<std::int64_t> net = checked_cents::subtract(wallet.balanceCents, baselineCents_);
  if (!net) {
    return advice(State::insufficient, kInsufficient, lastNet_);
  }
  lastNet_ = *net;

  // The target is tested before the stop-loss, and both bounds are inclusive. Example: baseline
  // 100,000 cents with target 20,000: a balance of 120,000 gives net 20,000 and stops as reached.
  // With maxLoss 50,000, a balance of 50,000 gives net -50,000 and stops as lost.
  if (*net >= config_.targetCents) {
    stopped_ = advice(State::targetReached, kTargetReached, *net);
    return *stopped_;
  }
  if (*net <= -config_.maxLossCents) {
    stopped_ = advice(State::lossReached, kLossReached, *net);
    return *stopped_;
  }

  // Falls back to the baseline, which is the same starting balance that `start` used as capital.
  const std::int64_t capitalBase = config_.capitalCents.value_or(baselineCents_);
  std::optional<std::int64_t> styleStake;
  switch (config_.stakeStyle) {
    case JixBaccaratStakeStyle::fixed: styleStake = config_.fixedCents; break;
    case JixBaccaratStakeStyle::percent:
      if (const auto product = checked_cents::multiply(capitalBase, config_.riskBPS)) {
        // The product is truncated toward zero. Example: capital 200,000 cents at 150 basis points
        // gives 30,000,000 / 10,000 = 3,000 cents.
        styleStake = *product / 10'000;
      }
      break;
    case JixBaccaratStakeStyle::ladder: {
      const auto stages = static_cast<std::int64_t>(config_.ladderMultipliers.size());
      // A stage outside the multiplier list gives waiting, not insufficient, because the stage is
      // only unconfirmed.
      if (observation.ladderLevel < 0 || observation.ladderLevel >= stages) {
        return advice(State::waiting, kLadderUnconfirmed, *net);
      }
      styleStake = checked_cents::multiply(
          config_.fixedCents, config_.ladderMultipliers[static_cast<std::size_t>(observation.ladderLevel)]);
      break;
    }
  }
  // Each room is what can still be lost before that limit is hit. Example: maxLoss 50,000 with net
  // -20,000 leaves 30,000.
  const std::optional<std::int64_t> lossRoom = checked_cents::add(config_.maxLossCents, *net);
  const std::optional<std::int64_t> capitalRoom = checked_cents::add(capitalBase, *net);
  if (!styleStake || !lossRoom || !capitalRoom) {
    return advice(State::insufficient, kInsufficient, *net);
  }

  // A negative room, such as from a table maximum below zero, is clamped to 0, so it yields no
  // chips.
  const std::int64_t room =
      std::max<std::int64_t>(std::min({wallet.maximumCents, wallet.balanceCents, *lossRoom, *capitalRoom}), 0);
  // Rounded down to whole chips of the table: the chip is at least 1 in a valid snapshot.
  const std::int64_t chips = std::min(room / wallet.chipCents, *styleStake / wallet.chipCents);
  const std::int64_t stake = wallet.chipCents * chips;
  // The `stake < 1` test catches zero chips even when the table minimum is 0.
  if (stake < wallet.minimumCents || stake < 1) {
    return advice(State::insufficient, kInsufficient, *net);
  }

  // From here the advice carries the stake even while it waits for the round or the side.
  JixBaccaratBudgetAdvice result = advice(State::waiting, kWaitingForRound, *net);
  result.stakeCents = stake;
  if (!observation.bettingOpen) {
    return result;
  }
  // Any other side, or none, leaves the state waiting with the sized stake attached.
  if (!observation.side || (*observation.side != "banker" && *observation.side != "player")) {
    result.detail = kWaitingForSide;
    return result;
  }
  result.state = State::ready;
  result.detail = kReady;
  result.side = observation.side;
  return result;
}

}  // namespace jix::baccarat
