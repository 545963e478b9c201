/*
 * Pure helpers behind the strategy library page: reading typed amounts, the symbol and tint of
 * each plan kind, the game selector's order and layout arithmetic, which references belong to a
 * plan on a game, and the round trip between a slot stake draft and the settings the store takes.
 * None of them holds state; `cardSettings` and `draftOf` are the two directions of the same
 * mapping, and `plannedTotal` prices the settings `cardSettings` builds over that plan's round
 * count.
 */
#include "strategy/pages/strategy_plan_rules.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "platform/text.hpp"

namespace jix::strategy {

// Rejects over-long texts and a leading minus before the decimal parser sees them, so a negative
// amount never reaches the settings even where the parser itself would read a sign.
std::optional<double> StrategyPlanRules::parseAmount(std::string_view text) {
  // A typed amount never needs more; a longer text is no amount the settings would accept.
  constexpr std::size_t kMaxAmountBytes = 64;
  if (text.size() > kMaxAmountBytes || text.starts_with('-')) return std::nullopt;
  return platform::text::parseDecimal(text);
}

// The switch names every kind; the return after it only serves values outside the enumerators.
// flatTail shares its symbol with fixedStake.
std::string_view StrategyPlanRules::symbol(JixStrategyKind kind) {
  switch (kind) {
    case JixStrategyKind::banker: return "suit.spade.fill";
    case JixStrategyKind::followTwo: return "arrow.up.right";
    case JixStrategyKind::opposeTwo: return "arrow.triangle.2.circlepath";
    case JixStrategyKind::sessionGuard: return "shield.lefthalf.filled";
    case JixStrategyKind::fixedStake: return "equal.circle";
    case JixStrategyKind::observe30: return "flag.checkered";
    case JixStrategyKind::observe50: return "binoculars.fill";
    case JixStrategyKind::zeroPayout: return "bell.badge";
    case JixStrategyKind::bigWin: return "sparkles";
    case JixStrategyKind::godsWarSignals: return "waveform.path";
    case JixStrategyKind::ladder: return "stairs";
    case JixStrategyKind::flatTail: return "equal.circle";
  }
  return "equal.circle";
}

JixColourKey StrategyPlanRules::tint(JixStrategyKind kind) {
  // The order of the tests decides overlaps: bigWin is gold even if `isBaccarat` counts it, and
  // the observe kinds are violet only when they are not baccarat kinds.
  if (kind == JixStrategyKind::bigWin) return JixColourKey::gold;
  if (isBaccarat(kind)) return JixColourKey::blue;
  if (kind == JixStrategyKind::observe30 || kind == JixStrategyKind::observe50) return JixColourKey::violet;
  return JixColourKey::accent;
}

const std::vector<JixStrategyGame>& StrategyPlanRules::selectorOrder() {
  static const std::vector<JixStrategyGame> order{JixStrategyGame::seth1,   JixStrategyGame::seth2,
                                                  JixStrategyGame::thor1,   JixStrategyGame::thor2,
                                                  JixStrategyGame::godsWar, JixStrategyGame::baccarat};
  return order;
}

// Any text that names no game, including an empty one, falls back to seth1, so a stale stored
// selection still shows a page.
JixStrategyGame StrategyPlanRules::selectedGame(std::string_view raw) {
  return strategyGame(raw).value_or(JixStrategyGame::seth1);
}

JixBaccaratPace StrategyPlanRules::pace(std::string_view raw) {
  return baccaratPace(raw).value_or(JixBaccaratPace::fast);
}

std::vector<JixStrategyKind> StrategyPlanRules::catalogueKinds(JixStrategyGame game) {
  std::vector<JixStrategyKind> kinds;
  // The four skipped kinds are not catalogue cards; the page shows them in their own blocks
  // (guard, Gods-of-War picker, ladder and flat-tail cards).
  for (const JixStrategyKind kind : kAllStrategyKinds) {
    if (kind == JixStrategyKind::sessionGuard || kind == JixStrategyKind::godsWarSignals ||
        kind == JixStrategyKind::ladder || kind == JixStrategyKind::flatTail)
      continue;
    if (supports(kind, game)) kinds.push_back(kind);
  }
  return kinds;
}

std::string_view StrategyPlanRules::gameSourceID(JixStrategyGame game) {
  switch (game) {
    case JixStrategyGame::baccarat: return "baccarat-rules";
    case JixStrategyGame::thor1: return "rsg-thor1";
    case JixStrategyGame::thor2: return "rsg-thor2";
    case JixStrategyGame::godsWar: return "rsg-gods-war";
    case JixStrategyGame::seth1: return "atg-seth1";
    case JixStrategyGame::seth2: return "atg-seth2";
  }
  return "atg-seth1";
}

std::vector<JixStrategySource> StrategyPlanRules::configuredSources(const platform::Resources& resources) {
  // The read is capped at the decoder's maximum file size; an unread or undecodable file leaves
  // `links` empty and the placeholder links are used instead.
  const auto text = resources.read("config/strategy_sources.json", JixStrategySourceLinks::kMaxFileBytes);
  std::optional<JixStrategySourceLinks> links;
  if (text) links = JixStrategySourceLinks::decode(*text, nullptr);
  return JixStrategySource::all(links ? *links : JixStrategySourceLinks::placeholders());
}

std::vector<JixStrategySource> StrategyPlanRules::sources(JixStrategyKind kind, JixStrategyGame game,
                                                          const std::vector<JixStrategySource>& all) {
  const bool seth = game == JixStrategyGame::seth1 || game == JixStrategyGame::seth2;
  // The game's own reference is always wanted, whatever the kind lists; the checks below drop
  // per-game guides for other games and the post references for any game outside the two Seth
  // games.
  std::set<std::string_view, std::less<>> wanted{gameSourceID(game)};
  for (const std::string_view id : sourceIDs(kind)) {
    if (id == "guide-seth1" && game != JixStrategyGame::seth1) continue;
    if (id == "guide-seth2" && game != JixStrategyGame::seth2) continue;
    if ((id == "post-guide" || id == "post-photo") && !seth) continue;
    wanted.insert(id);
  }
  std::vector<JixStrategySource> result;
  // The result follows the order of `all`, not of `sourceIDs`; erasing each id as it is found
  // keeps a reference listed twice in `all` from appearing twice.
  for (const auto& source : all) {
    if (wanted.erase(source.id) > 0) result.push_back(source);
  }
  return result;
}

std::optional<JixStrategySettings> StrategyPlanRules::cardSettings(JixStrategyKind kind, const SlotStakeDraft& draft) {
  JixStrategySettings settings;
  // A ladder needs all four stake texts to read; any other kind needs only the flat stake. Round
  // limits are 120 for the ladder and 50 otherwise, matching the multipliers in `plannedTotal`.
  if (kind == JixStrategyKind::ladder) {
    const auto base = parseAmount(draft.base);
    const auto probe1 = parseAmount(draft.probe1);
    const auto probe2 = parseAmount(draft.probe2);
    const auto attack = parseAmount(draft.attack);
    if (!base || !probe1 || !probe2 || !attack) return std::nullopt;
    settings.roundLimit = 120;
    settings.ladderBase = *base;
    settings.ladderProbe1 = *probe1;
    settings.ladderProbe2 = *probe2;
    settings.ladderAttack = *attack;
  } else {
    const auto flat = parseAmount(draft.flat);
    if (!flat) return std::nullopt;
    settings.roundLimit = 50;
    settings.flatStake = *flat;
  }
  // An empty loss text means no boundary, but a non-empty one that does not read refuses the whole
  // card rather than being ignored.
  if (!draft.loss.empty()) {
    const auto loss = parseAmount(draft.loss);
    if (!loss) return std::nullopt;
    settings.lossBoundary = *loss;
  }
  // A win multiple is only read for the ladder and, when present, also switches the big-win guard
  // on; `draftOf` relies on that pairing to show the multiple again.
  if (kind == JixStrategyKind::ladder && !draft.winMultiple.empty()) {
    const auto multiple = parseAmount(draft.winMultiple);
    if (!multiple) return std::nullopt;
    settings.payoutMultiple = *multiple;
    settings.guardBigWin = true;
  }
  // Each text can read and the combination still be refused by the settings' own validity check.
  if (!settings.valid()) return std::nullopt;
  return settings;
}

std::string StrategyPlanRules::plannedTotal(JixStrategyKind kind, const JixStrategySettings& settings) {
  // Rounds split 50 base, 20 and 20 probes, 30 attack, 120 in all; base 1, probes 2 and 3, attack
  // 5 gives 50 + 40 + 60 + 150 = 300.
  if (kind == JixStrategyKind::ladder) {
    return strategy_money::amount(settings.ladderBase * 50 + settings.ladderProbe1 * 20 + settings.ladderProbe2 * 20 +
                                  settings.ladderAttack * 30);
  }
  return strategy_money::amount(settings.flatStake * 50);
}

SlotStakeDraft StrategyPlanRules::draftOf(const JixStrategySettings& settings) {
  // Every field is filled whatever the kind; the card reads only the ones its kind uses. Loss and
  // win multiple stay empty when unset, which `cardSettings` reads back as "none".
  SlotStakeDraft draft;
  draft.base = strategy_money::amount(settings.ladderBase);
  draft.probe1 = strategy_money::amount(settings.ladderProbe1);
  draft.probe2 = strategy_money::amount(settings.ladderProbe2);
  draft.attack = strategy_money::amount(settings.ladderAttack);
  draft.flat = strategy_money::amount(settings.flatStake);
  draft.loss = settings.lossBoundary ? strategy_money::amount(*settings.lossBoundary) : std::string();
  draft.winMultiple = settings.guardBigWin ? strategy_money::amount(settings.payoutMultiple) : std::string();
  return draft;
}

double StrategyPlanRules::centredOffset(double tileStart, double tileWidth, double viewport, double content) {
  // Tile at 300, 100 wide, viewport 400, content 1000: 300 + 50 − 200 = 150, within [0, 600]; a
  // tile at 0 gives −150, clamped to 0.
  const double maximum = std::max(0.0, content - viewport);
  const double offset = tileStart + tileWidth / 2 - viewport / 2;
  return std::clamp(offset, 0.0, maximum);
}

int StrategyPlanRules::selectorColumns(double width, double tileWidth, double spacing, int count) {
  // A non-positive or NaN tile width, or at most one tile, gives one column per tile (at least
  // one).
  if (count <= 1 || !(tileWidth > 0)) return std::max(count, 1);
  // Adding one spacing to the width accounts for the last tile having no gap after it. Width 500,
  // tile 100, spacing 10, six tiles: floor(510 / 110) = 4 per row, so two rows, then ceil(6 / 2) =
  // 3 columns, three and three.
  const double fitting = std::floor((width + spacing) / (tileWidth + spacing));
  if (!(fitting >= 1)) return 1;
  if (fitting >= count) return count;
  const int perRow = static_cast<int>(fitting);
  const int rows = (count + perRow - 1) / perRow;
  return (count + rows - 1) / rows;
}

}  // namespace jix::strategy
