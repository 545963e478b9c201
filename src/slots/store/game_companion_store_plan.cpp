/*
 * Turns the store's live state into the plan reminder and status line, and restarts a plan when
 * one is chosen. selectPlan sets the anchor that the other methods read: planStartedAt_,
 * baselineStake_ and anchoredRoom_. planRows keeps the verified records of the current game and
 * room that started at or after planStartedAt_, and reminder reads its plan's progress from them.
 * A failed save and a latched review outrank every plan text. statusText maps state_ to a line;
 * while loading, it reads the newest deferred packet instead.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/text.hpp"
#include "slots/store/game_companion_store.hpp"

namespace jix::slots {

namespace {

// A stake this close to the baseline is the same stake shown with another rounding.
constexpr double kStakeTolerance = 0.005;
// Only the target shown after the streak; the streak itself is not capped, so 25 zero rows show
// "25 / 20".
constexpr std::size_t kZeroPayoutWatch = 20;
constexpr std::size_t kObserveRounds = 30;
// Payout over cost at or above this flags a spin: 5,000 cents paid on a 50-cent cost gives a ratio
// of 100.
constexpr double kBigPayoutRatio = 100.0;

constexpr std::string_view kNotSaved = "紀錄未儲存";
constexpr std::string_view kHeldForReview = "本輪待核對";

}  // namespace

std::string GameCompanionStore::amount(double value) {
  // printf's "%.2f" without its locale: exact ties round to even, and a negative value that
  // rounds to zero keeps its sign.
  return platform::text::formatFixed(value, 2, platform::text::Rounding::halfToEven,
                                     platform::text::NegativeZero::keepSign);
}

void GameCompanionStore::selectPlan(CompanionPlan plan) {
  auto batch = changes_.batch();
  plan_ = plan;
  // planRows compares each record's startedAt with this, so only spins started after the selection
  // count toward the plan.
  planStartedAt_ = clock_.nowMs();
  baselineStake_.reset();
  // Without a connection or a reading the baseline stays empty; the normal merge path fills it
  // from the next "ready" packet.
  if (connected() && current_) baselineStake_ = current_->stake;
  // Anchoring the current room here keeps the merge's room check from restarting the plan on the
  // next packet.
  anchoredRoom_ = roomOf(current_);
  // A selection always restarts the plan, so it always announces itself.
  changes_.markChanged();
}

std::vector<ReaderRecord> GameCompanionStore::planRows() const {
  if (!game_ || !current_) return {};
  std::vector<ReaderRecord> rows;
  // The order verifiedRecords returns is kept; reminder walks the rows from the back as the
  // latest.
  for (const auto& record : verifiedRecords(*game_, current_->room)) {
    if (record.startedAt >= planStartedAt_) rows.push_back(record);
  }
  return rows;
}

std::string GameCompanionStore::reminder() const {
  // A failed save is named before a held round, and both come before any plan text.
  if (saveFailed_) return std::string(kNotSaved);
  if (reviewLatched_) return std::string(kHeldForReview);
  if (!connected()) return statusText();
  switch (plan_) {
    case CompanionPlan::record: return "已完成 " + std::to_string(totals_.count) + " 局";
    case CompanionPlan::fixedStake:
      if (!baselineStake_ || !current_) return "等待目前單注";
      // With a baseline of 1.00, a stake of 1.004 counts as unchanged and 1.01 as changed.
      if (std::fabs(current_->stake - *baselineStake_) > kStakeTolerance) {
        return "單注已變更 · 起始 " + amount(*baselineStake_);
      }
      return "單注維持 " + amount(*baselineStake_);
    case CompanionPlan::zeroPayout: {
      const auto rows = planRows();
      std::size_t streak = 0;
      // Trailing zero payouts counted from the back: payouts 5, 0, 0 give 2, and no rows give 0.
      for (auto row = rows.rbegin(); row != rows.rend() && row->payout == 0; ++row) ++streak;
      return "連續零派彩 " + std::to_string(streak) + " / " + std::to_string(kZeroPayoutWatch) + " 局";
    }
    case CompanionPlan::observe30:
      return "本房觀察 " + std::to_string(planRows().size()) + " / " + std::to_string(kObserveRounds) + " 局";
    case CompanionPlan::payout100: {
      const auto rows = planRows();
      for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // Valid records never cost 0.
        const double ratio = static_cast<double>(row->payout) / static_cast<double>(row->cost);
        // A cost of 100 cents and a payout of 12,000 give a ratio of 120, shown as "120.00".
        if (ratio >= kBigPayoutRatio) return "本局派彩 " + amount(ratio) + " 倍 · 可先停看";
      }
      return "等待完整一局的派彩紀錄";
    }
  }
  // Reached only when plan_ holds a value outside the listed cases.
  return statusText();
}

std::string GameCompanionStore::statusText() const {
  if (saveFailed_) return std::string(kNotSaved);
  if (reviewLatched_) return std::string(kHeldForReview);
  if (loading_ && game_) {
    // The packets kept for the load say what the reader sees; what they settle is recorded once
    // the history is there.
    const auto last = std::find_if(deferred_.rbegin(), deferred_.rend(),
                                   [](const DeferredCall& call) { return call.kind == DeferredCall::Kind::packet; });
    // Only packet calls carry a packet, which is why the search filters by kind before reading it.
    return last != deferred_.rend() && last->packet->state == "running" ? "本局進行中" : "等待完整一局";
  }
  if (state_ == "ready") return "自動紀錄中";
  if (state_ == "running") {
    if (current_ && current_->freeActive) {
      return "免費遊戲剩餘 " + std::to_string(current_->freeRemaining.value_or(0)) + " 次";
    }
    return "本局進行中";
  }
  if (state_ == "joining") return "等待完整一局";
  if (state_ == "review") return "本局暫不計入";
  if (state_ == "unsupported") return "這個版本尚未支援";
  if (state_ == "stale") return "等待遊戲連線";
  return "開啟遊戲後自動偵測";
}

std::string GameCompanionStore::title() const {
  if (game_) {
    if (const auto profile = profiles().find(*game_); profile != profiles().end()) return profile->second.title;
  }
  return "JIX 遊戲旁伴";
}

}  // namespace jix::slots
