/*
 * Turns the editable budget draft into a checked plan config and projects store state into the
 * panel's display state. The model keeps two drafts. draft_ is what the user edits; adopted_ is
 * the last draft exchanged with the store. observe compares the store's draft with adopted_ to
 * tell a change made by the store from a local edit. edit and useBalance write draft_ and publish
 * it to the store. edit and observe then run platformMaybeChanged, which stops the store's plan
 * when the plan platform moves away from it. state() reads the store, the clock and draft_ afresh
 * on each call and changes nothing.
 */
#include "baccarat/pages/baccarat_plan_panel_model.hpp"

#include <algorithm>

#include "baccarat/store/baccarat_store.hpp"
#include "baccarat/store/jix_baccarat_plan_money.hpp"
#include "platform/raw_value_enum.hpp"
#include "platform/text.hpp"

namespace jix::baccarat {

namespace {

// The percent style sizes its stakes from the capital; its fixed stake only has to pass the
// plan's validity check.
constexpr std::int64_t kPercentStyleFixedCents = 10'000;
// The fixed and ladder styles carry a nominal risk of 1 % that they never use.
constexpr std::int64_t kNominalRiskBPS = 100;

// Strips the same six whitespace characters from both ends. Empty or all-blank text yields an
// empty string, which config reads as "no capital given".
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

std::string money(std::int64_t cents) { return JixBaccaratPlanMoney::text(cents); }

}  // namespace

// Both drafts start equal to the store's, so the first observe finds no store change to adopt. The
// seen fields start empty, so the first observe always runs the platform alignment, and the first
// platformMaybeChanged only records the platform.
BaccaratPlanPanelModel::BaccaratPlanPanelModel(BaccaratStore& store, platform::Clock& clock)
    : store_(store), clock_(clock), draft_(store.budgetDraft()), adopted_(store.budgetDraft()) {}

std::optional<JixBaccaratBudgetConfig> BaccaratPlanPanelModel::config(const JixBaccaratBudgetDraft& draft,
                                                                      JixBaccaratPlatform platform) {
  const std::optional<std::int64_t> target = JixBaccaratPlanMoney::parse(draft.target);
  const std::optional<std::int64_t> loss = JixBaccaratPlanMoney::parse(draft.loss);
  if (!target || !loss) return std::nullopt;
  // The percent style ignores the unit field and uses the constant fixed stake, so an empty or
  // unreadable unit never blocks a percent plan.
  const bool percent = draft.sizing == JixBaccaratStakeStyle::percent;
  const std::optional<std::int64_t> fixed =
      percent ? std::optional<std::int64_t>(kPercentStyleFixedCents) : JixBaccaratPlanMoney::parse(draft.unit);
  if (!fixed) return std::nullopt;
  // A typed percentage read as an amount counts in hundredths, which are basis points.
  const std::optional<std::int64_t> risk =
      percent ? JixBaccaratPlanMoney::parse(draft.percent) : std::optional<std::int64_t>(kNominalRiskBPS);
  // A percentage above the config's maximum is refused here. For the percent style, typing "2.5"
  // gives 250 basis points.
  if (!risk || *risk > JixBaccaratBudgetConfig::kMaxRiskBPS) return std::nullopt;
  std::optional<std::int64_t> capital;
  // Blank capital leaves capitalCents empty, which the start checks read as the whole live
  // balance. Non-blank capital that fails to parse refuses the whole plan instead of falling back
  // to the balance.
  if (const std::string text = trimmed(draft.capital); !text.empty()) {
    capital = JixBaccaratPlanMoney::parse(text);
    if (!capital) return std::nullopt;
  }
  // The ladder text is parsed for every style, so malformed ladder text also blocks fixed and
  // percent plans.
  std::optional<std::vector<std::int64_t>> ladder = JixBaccaratPlanMoney::ladder(draft.ladder);
  if (!ladder) return std::nullopt;
  JixBaccaratBudgetConfig config;
  config.platform = platform;
  config.targetCents = *target;
  config.maxLossCents = *loss;
  config.fixedCents = *fixed;
  config.riskBPS = *risk;
  config.stakeStyle = draft.sizing;
  config.strategy = draft.strategy;
  config.capitalCents = capital;
  config.ladderMultipliers = std::move(*ladder);
  config.ladderRule = draft.ladderRule;
  // Cross-field rules are left to valid(); the steps above only check that each field reads.
  if (!config.valid()) return std::nullopt;
  return config;
}

std::optional<BaccaratPlanStartBlock> BaccaratPlanPanelModel::startBlock(const BaccaratPlanStartInputs& inputs) {
  using Block = BaccaratPlanStartBlock;
  if (!inputs.config) return Block::noConfig;
  if (inputs.ladderSaveFailed) return Block::ladderSaveFailed;
  if (inputs.ladderSaving) return Block::ladderSaving;
  if (inputs.pendingBet) return Block::pendingBet;
  if (!inputs.platformSupported) return Block::platformUnsupported;
  if (!inputs.connected) return Block::notConnected;
  // A missing wallet, no active table, or a wallet read from another table all count as no live
  // wallet.
  if (!inputs.live || !inputs.activeTableID || *inputs.activeTableID != inputs.live->tableID) {
    return Block::noLiveWallet;
  }
  const JixBaccaratWalletSnapshot& live = *inputs.live;
  if (!live.fresh(inputs.now)) return Block::walletStale;
  if (!live.settled) return Block::walletUnsettled;
  if (live.balanceCents < live.minimumCents) return Block::balanceBelowMinimum;
  // Without a capital, the amount is the balance itself, so capitalAboveBalance cannot fire and
  // the minimum check repeats the balance check. For example, balance 50 000 with capital 60 000
  // gives capitalAboveBalance.
  const std::int64_t amount = inputs.config->capitalCents.value_or(live.balanceCents);
  if (amount < live.minimumCents) return Block::capitalBelowMinimum;
  if (amount > live.balanceCents) return Block::capitalAboveBalance;
  return std::nullopt;
}

std::string_view BaccaratPlanPanelModel::startReason(BaccaratPlanStartBlock block) {
  using enum BaccaratPlanStartBlock;
  switch (block) {
    case noConfig: return "無法開始：請先修正下方的金額設定。";
    case ladderSaveFailed: return "無法開始：手動紀錄尚未儲存。";
    case ladderSaving: return "儲存中…";
    case pendingBet: return "無法開始：上一筆手動下注尚待核對。";
    case platformUnsupported: return "無法開始：此平台的餘額讀取尚未驗證。";
    case notConnected: return "無法開始：尚未連接遊戲。";
    case noLiveWallet: return "無法開始：尚未讀到本桌餘額。";
    case walletStale: return "無法開始：餘額待更新。";
    case walletUnsettled: return "無法開始：個人注單狀態待核對。";
    case balanceBelowMinimum: return "無法開始：餘額低於桌台最低注。";
    case capitalBelowMinimum: return "無法開始：本次本金低於桌台最低注。";
    case capitalAboveBalance: return "無法開始：本次本金高於目前可用餘額。";
  }
  // Reached only for a value outside the listed enumerators; the empty view leaves the reason
  // blank.
  return {};
}

double BaccaratPlanPanelModel::progress(std::int64_t netCents, std::int64_t targetCents) {
  // A target of zero or less shows no progress rather than dividing by it. Otherwise, net 2 500 on
  // target 10 000 gives 0.25; a loss clamps to 0 and an overshoot to 1.
  if (targetCents <= 0) return 0;
  return std::clamp(static_cast<double>(netCents) / static_cast<double>(targetCents), 0.0, 1.0);
}

JixBaccaratPlatform BaccaratPlanPanelModel::planPlatform() const {
  // A recognised game decides the platform. Only while nothing is recognised does the draft's own
  // choice, set through the picker, apply.
  return store_.recognized() ? store_.platform() : draft_.platform;
}

std::optional<JixBaccaratWalletSnapshot> BaccaratPlanPanelModel::live() const {
  const std::optional<JixBaccaratWalletSnapshot>& wallet = store_.wallet();
  // Gives none unless the plan platform supports the manual plan and the wallet was read from the
  // active table. So state, useBalance and the start checks never show or use a balance from
  // another table or platform.
  if (!wallet || !supportsManualPlan(planPlatform()) || wallet->tableID != store_.activeTableID()) return std::nullopt;
  return wallet;
}

BaccaratPlanPanelState BaccaratPlanPanelModel::state() const {
  // One clock reading serves the whole state, so the wallet status line and startBlock judge
  // freshness at the same instant.
  const std::int64_t now = clock_.nowMs();
  const JixBaccaratPlatform platform = planPlatform();
  const bool supported = supportsManualPlan(platform);
  const std::optional<JixBaccaratWalletSnapshot> wallet = live();
  const std::optional<JixBaccaratBudgetConfig> plan = config(draft_, platform);
  const JixBaccaratLadderJournal& journal = store_.ladderJournal();
  const std::optional<JixBaccaratBudgetSession>& session = store_.budgetSession();

  BaccaratPlanPanelState state;
  state.recognized = store_.recognized();
  state.detectedLine = std::string(platform::rawValue(platform)) + " · 自動辨識";
  // "Connected" is shown only for a supported platform, even when the store reports a connection.
  const bool connected = supported && store_.connected();
  state.connection = connected ? "已連接" : "等待連接";
  state.connectionColour = connected ? JixColourKey::accent : JixColourKey::gold;
  state.showsPlatformPicker = !state.recognized;

  state.balance = wallet ? money(wallet->balanceCents) : "—";
  if (!wallet) {
    // Beside "已連接" the line may not ask the player to log in and open a table they are at.
    if (!supported) {
      state.syncLine = "此平台的餘額讀取尚未驗證，不會套用其他平台數字。";
    } else {
      state.syncLine =
          connected ? BaccaratPlanPanelState::kWaitingForBalance : "在內建瀏覽器登入並進入支援的百家樂後，自動同步。";
    }
  } else {
    state.limitsLine = "桌台最低 " + money(wallet->minimumCents) + " · 最高 " + money(wallet->maximumCents);
    // Here the raw store connection is used. With a wallet present, the platform is already
    // supported, because live() filters out the rest.
    if (wallet->fresh(now) && store_.connected()) {
      state.walletStatus = wallet->settled ? "即時餘額 · 已核對無待結算注單" : "個人注單狀態待核對，暫停下一注提示";
    } else {
      state.walletStatus = "餘額待更新";
    }
  }

  state.startBlock = startBlock({
      .config = plan,
      .ladderSaveFailed = store_.ladderSaveFailed(),
      .ladderSaving = store_.ladderRecording(),
      .pendingBet = journal.hasPending(),
      .platformSupported = supported,
      .connected = store_.connected(),
      .live = wallet,
      .activeTableID = store_.activeTableID(),
      .now = now,
  });
  state.canStart = !state.startBlock;
  if (state.startBlock) state.startReason = std::string(startReason(*state.startBlock));
  // With a session running, starting applies the edits and restarts. With earlier ladder runs but
  // no session, it restarts from the current balance. Otherwise it is a first start.
  state.startTitle = session ? "套用並重新開始" : (!journal.runs.empty() ? "從目前餘額重新開始" : "開始本次計畫");
  state.showsPause = session.has_value();
  state.showsUseBalance = wallet.has_value();

  state.draft = draft_;
  // The percent style leaves unitTitle empty, since its unit field is hidden.
  switch (draft_.sizing) {
    case JixBaccaratStakeStyle::percent: break;
    case JixBaccaratStakeStyle::ladder: state.unitTitle = "階梯底注"; break;
    case JixBaccaratStakeStyle::fixed: state.unitTitle = "每局固定注額"; break;
  }
  state.ladderRuleNote = std::string(note(draft_.ladderRule));
  // Tiles appear only for the ladder style with a valid plan. A run's level is zero-based, so
  // level 2 marks the tile at index 2, titled the third stage.
  if (draft_.sizing == JixBaccaratStakeStyle::ladder && plan) {
    const std::optional<JixBaccaratLadderRun> run = store_.activeLadderRun();
    for (std::size_t index = 0; index < plan->ladderMultipliers.size(); ++index) {
      // Multipliers are at most 100 and the unit is a checked amount: the product stays in range.
      state.ladderTiles.push_back({
          .title = "第 " + platform::text::formatInt(static_cast<std::int64_t>(index) + 1) + " 階",
          .amount = money(plan->ladderMultipliers[index] * plan->fixedCents),
          .current = run && run->level == static_cast<std::int64_t>(index),
      });
    }
  }
  state.strategies = store_.availableStrategies();

  // The card shows only a session whose platform is the plan platform now shown; a session for
  // another platform gets no card here.
  if (session && session->config().platform == platform) {
    const JixBaccaratBudgetAdvice& advice = store_.budgetAdvice();
    BaccaratPlanRunningCard card;
    card.detail = advice.detail;
    card.detailColour = advice.terminal() ? JixColourKey::gold : JixColourKey::accent;
    if (advice.stakeCents) {
      // No side means the planned single stake. "banker" gives the banker suggestion, and any
      // other side gives the player suggestion.
      const char* side = !advice.side ? "預定單注" : (*advice.side == "banker" ? "建議莊" : "建議閒");
      card.suggestion = std::string(side) + " " + money(*advice.stakeCents);
    }
    card.baseline = "起始 " + money(session->baselineCents());
    card.change = std::string("本次餘額變動 ") + (advice.netCents >= 0 ? "+" : "") + money(advice.netCents);
    const JixBaccaratBudgetConfig& running = session->config();
    card.progress = progress(advice.netCents, running.targetCents);
    // With target 10 000, max loss 5 000 and net 2 500 cents, the distance is 7 500 and the loss
    // still bearable is 7 500.
    card.distance = "距離目標 " + money(running.targetCents - advice.netCents) + " · 可承受虧損 " +
                    money(advice.netCents + running.maxLossCents);
    state.running = std::move(card);
  }

  // Notices are pushed in a fixed order, and the panel lists them in that order.
  if (supported && wallet && wallet->balanceCents < wallet->minimumCents) {
    state.notices.push_back({"目前遊戲餘額低於桌台最低注，暫不提供下一注金額。"});
  }
  if (journal.hasPending()) state.notices.push_back({"上一筆手動下注尚待結果核對，暫停開始新計畫。"});
  if (!session && !journal.runs.empty()) {
    // Levels are zero-based, so the stored level plus one is the stage number the tiles show.
    state.notices.push_back({"上次停在第 " + platform::text::formatInt(journal.runs.back().level + 1) +
                                 " 階，設定與紀錄已保留；重新開始會以目前餘額計算停利止損，從第一階提示。",
                             JixColourKey::secondary});
  }
  if (store_.ladderSaveFailed()) state.notices.push_back({"手動紀錄儲存待處理，已暫停新計畫。"});
  // Checked only for a capital typed explicitly; a blank capital means the balance itself.
  if (plan && wallet && plan->capitalCents && wallet->balanceCents < *plan->capitalCents) {
    state.notices.push_back({"本次本金不能高於目前可用餘額。"});
  }
  if (!plan) {
    state.notices.push_back(
        {"金額需大於 0，最多兩位小數；止損不可高於本金。階梯可設 1–12 階、各 1–100 倍，需依序遞增。"});
  }
  state.showsHelp = showsHelp_;
  state.strategyNote = std::string(note(draft_.strategy));
  return state;
}

void BaccaratPlanPanelModel::observe() {
  // The store may replace the draft itself (a restored ladder run, a platform alignment); its
  // version then wins over the edits made since it was last adopted.
  if (store_.budgetDraft() != adopted_) {
    adopted_ = store_.budgetDraft();
    draft_ = adopted_;
  }
  const bool recognized = store_.recognized();
  const JixBaccaratPlatform source = store_.platform();
  // Alignment runs only when recognition or the detected platform changes. If the store then
  // rewrites its draft, only platform and strategy are taken over, so amounts being typed survive.
  if (seenRecognized_ != recognized || seenSourcePlatform_ != source) {
    seenRecognized_ = recognized;
    seenSourcePlatform_ = source;
    store_.alignBudgetPlatformWithGame();
    if (store_.budgetDraft() != adopted_) {
      adopted_ = store_.budgetDraft();
      draft_.platform = adopted_.platform;
      draft_.strategy = adopted_.strategy;
    }
  }
  // Runs on every observe, so a platform switch caused by the store, such as recognition turning
  // on or off, also stops a plan for another platform.
  platformMaybeChanged();
}

void BaccaratPlanPanelModel::platformMaybeChanged() {
  const JixBaccaratPlatform platform = planPlatform();
  // On the first call the platform is only recorded; changed is true only on a later call that
  // finds a different platform.
  const bool changed = seenPlanPlatform_ && *seenPlanPlatform_ != platform;
  seenPlanPlatform_ = platform;
  // A plan never runs on across a change of platform. This card may last have been drawn long
  // ago: a plan running for the platform it now shows was started there, by another card.
  const std::optional<JixBaccaratBudgetSession>& session = store_.budgetSession();
  const bool runsOnShownPlatform = session && session->config().platform == platform;
  if (changed && !runsOnShownPlatform) store_.stopBudget();
}

void BaccaratPlanPanelModel::edit(const std::function<void(JixBaccaratBudgetDraft&)>& change) {
  change(draft_);
  // The draft is published before the platform check, so the store already holds the edited draft
  // when stopBudget runs.
  publishDraft();
  platformMaybeChanged();
}

void BaccaratPlanPanelModel::publishDraft() {
  // The store's draft is the one the guide reads its strategy from before a plan starts.
  adopted_ = draft_;
  store_.setBudgetDraft(draft_);
}

bool BaccaratPlanPanelModel::start() {
  // The plan is rebuilt from the current draft and plan platform. Only its validity is checked
  // here; false means the draft does not read, and otherwise the store's answer is returned.
  const std::optional<JixBaccaratBudgetConfig> plan = config(draft_, planPlatform());
  if (!plan) return false;
  return store_.startBudget(*plan);
}

void BaccaratPlanPanelModel::pause() { store_.stopBudget(); }

void BaccaratPlanPanelModel::useBalance() {
  // Does nothing without a live wallet. The platform stays the same, so no platform check follows
  // publishing.
  if (const std::optional<JixBaccaratWalletSnapshot> wallet = live()) {
    draft_.capital = money(wallet->balanceCents);
    publishDraft();
  }
}

}  // namespace jix::baccarat
