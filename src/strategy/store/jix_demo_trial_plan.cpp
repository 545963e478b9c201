/*
 * Validates user-entered stage drafts into a demo trial plan, serializes the plan to ordered JSON,
 * and tracks a stop request for a demo run. The parser accepts a plan only if every stage and the
 * cumulative round and spend limits pass. The stop state moves from none to requesting, then to
 * acknowledged or unconfirmed, and each phase maps to a status message.
 */
#include "strategy/store/jix_demo_trial_plan.hpp"

#include "platform/json.hpp"
#include "platform/money.hpp"
#include "platform/text.hpp"

namespace jix::strategy {

std::int64_t JixDemoTrialPlan::totalRounds() const {
  std::int64_t total = 0;
  for (const auto& stage : stages) total += stage.rounds;
  return total;
}

// Keys are written in a fixed order through the ordered value, with stages as an array of stake
// and rounds objects.
std::string JixDemoTrialPlan::json() const {
  platform::json::OrderedValue object = platform::json::OrderedValue::object();
  object["demoOnly"] = demoOnly;
  object["approved"] = approved;
  object["stages"] = platform::json::OrderedValue::array();
  for (const auto& stage : stages) {
    platform::json::OrderedValue item = platform::json::OrderedValue::object();
    item["stakeCents"] = stage.stakeCents;
    item["rounds"] = stage.rounds;
    object["stages"].push_back(std::move(item));
  }
  object["pauseAfterStages"] = pauseAfterStages;
  object["maxSpendCents"] = maxSpendCents;
  object["stopOnFreeGame"] = stopOnFreeGame;
  return platform::json::ordered(object);
}

// Allows at most four integer digits. Zero, a negative amount or more than `kMaxStakeCents` gives
// no value.
std::optional<std::int64_t> JixDemoTrialPlanParser::cents(std::string_view text) {
  constexpr int kMaxIntegerDigits = 4;
  const std::optional<std::int64_t> result = platform::money::parseCents(text, kMaxIntegerDigits);
  if (!result || *result < 1 || *result > kMaxStakeCents) return std::nullopt;
  return result;
}

std::optional<JixDemoTrialPlan> JixDemoTrialPlanParser::build(const std::vector<JixDemoTrialStageDraft>& drafts) {
  static const platform::text::Pattern kRounds("[0-9]{1,3}");
  // A plan needs 1 to 4 stages, and any invalid stage rejects the whole plan.
  if (drafts.empty() || drafts.size() > 4) return std::nullopt;
  std::int64_t totalRounds = 0;
  std::int64_t spend = 0;
  std::vector<JixDemoTrialPlan::Stage> stages;
  for (const auto& draft : drafts) {
    const auto stake = cents(draft.stake);
    if (!stake) return std::nullopt;
    if (draft.rounds.size() > 3 || !kRounds.matches(draft.rounds)) return std::nullopt;
    const auto rounds = platform::text::parseInt(draft.rounds);
    if (!rounds || *rounds < 1 || *rounds > kMaxRounds) return std::nullopt;
    // Spend accumulates stake × rounds, so 500 cents × 10 plus 200 × 20 gives 9000 cents.
    spend += *stake * *rounds;  // at most 100,000 × 120 per stage: no overflow
    // Both limits are checked on the running totals, so the stage that first crosses either one
    // fails the plan.
    if (totalRounds + *rounds > kMaxRounds || spend > kMaxSpendCents) return std::nullopt;
    stages.push_back({*stake, *rounds});
    totalRounds += *rounds;
  }
  return JixDemoTrialPlan(std::move(stages), spend);
}

std::string JixDemoTrialPlanParser::money(std::int64_t value) { return platform::money::text(value); }

// Only none or unconfirmed move to requesting. A request already in flight or acknowledged is left
// as it is.
void JixDemoStopState::request() {
  if (phase == Phase::none || phase == Phase::unconfirmed) phase = Phase::requesting;
}

bool JixDemoStopState::observe(const std::optional<std::string>& runID, const std::string& expectedID,
                               const std::string& runPhase, bool stopRequested) {
  // Nothing is observed before a request, or for a run other than the expected one.
  if (phase == Phase::none || !runID || *runID != expectedID) return false;
  if (stopRequested || runPhase == "stopped" || runPhase == "cancelled-before-start") {
    phase = Phase::acknowledged;
    return true;
  }
  return false;
}

// A failure downgrades only an in-flight request. An acknowledged stop stays acknowledged.
void JixDemoStopState::failed() {
  if (phase == Phase::requesting) phase = Phase::unconfirmed;
}

std::optional<std::string> JixDemoStopState::message() const {
  switch (phase) {
    case Phase::none: return std::nullopt;
    case Phase::requesting: return "正在確認停止";
    case Phase::acknowledged: return "已要求停止，等待本局結算";
    case Phase::unconfirmed: return "停止結果未確認，請查看遊戲";
  }
  return std::nullopt;
}

}  // namespace jix::strategy
