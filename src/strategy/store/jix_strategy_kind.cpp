/*
 * Describes the twelve plan kinds and the three baccarat paces through tables indexed by enum
 * ordinal, decides which kinds fit which games, and filters history pages by game. Lookups by raw
 * text scan in enum order and return nothing for unknown text. A pace's confirmation count is
 * derived from its ordinal, so the pace order matters beyond the table.
 */
#include "strategy/store/jix_strategy_kind.hpp"

#include "platform/text.hpp"

namespace jix::strategy {
namespace {

struct KindRow {
  std::string_view raw;
  std::string_view title;
  std::string_view summary;
  std::array<std::string_view, 2> sources;
};

// Row i must describe the kind whose ordinal is i, because row() indexes by ordinal.
constexpr std::array<KindRow, 12> kKinds{{
    {"banker", "平注莊家", "逐局觀察莊方，公開結果自動核對。", {"baccarat-rules", "jix-definition"}},
    {"followTwo", "跟勢觀察", "依最近開牌，觀察下一局同向。", {"jix-definition", "baccarat-rules"}},
    {"opposeTwo", "反向觀察", "依最近開牌，觀察下一局反向。", {"jix-definition", "baccarat-rules"}},
    {"sessionGuard", "智慧守護", "自選損益、投入與局數條件，完整結算後提醒。", {"assistant-tools", "jix-definition"}},
    {"fixedStake", "固定注額", "自動記住單注，變動或投入增加時提醒。", {"post-guide", "jix-definition"}},
    {"observe30", "30 局觀察", "記下 30 局完整投入與派彩。", {"guide-seth1", "jix-definition"}},
    {"observe50", "50 局探路", "觀察 50 局，記下投入、派彩與免費局。", {"guide-seth2", "jix-definition"}},
    {"zeroPayout", "連空提醒", "自動計算連續沒有派彩的完整局。", {"jix-definition", "ukgc-rtp"}},
    {"bigWin", "大獎後提醒", "派彩達設定倍數，提醒先停看。", {"post-photo", "jix-definition"}},
    {"godsWarSignals",
     "雙神訊號",
     "依雷神／賽特模式，持續追蹤連空、整輪回收與免遊完成。",
     {"rsg-gods-war", "jix-definition"}},
    {"ladder", "階梯式配注", "自訂四段注額，依 50／20／20／30 局顯示進度。", {"share-ladder", "ukgc-rtp"}},
    {"flatTail", "平轉尾刀", "自訂單注，觀察最多 50 局或一輪免費局。", {"share-tail", "ukgc-rtp"}},
}};

const KindRow& row(JixStrategyKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

struct PaceRow {
  std::string_view raw;
  std::string_view title;
};

// Paces follow the enum order fast, standard, selective, which confirmationCount also depends on.
constexpr std::array<PaceRow, 3> kPaces{{{"fast", "快速"}, {"standard", "標準"}, {"selective", "嚴選"}}};

}  // namespace

std::optional<JixStrategyKind> strategyKind(std::string_view raw) {
  // The scan runs in enum order and compares against each kind's own row, so text matches only an
  // exact stored id.
  for (const auto kind : kAllStrategyKinds) {
    if (row(kind).raw == raw) return kind;
  }
  return std::nullopt;
}

std::string_view rawValue(JixStrategyKind kind) { return row(kind).raw; }
std::string_view title(JixStrategyKind kind) { return row(kind).title; }
std::string_view summary(JixStrategyKind kind) { return row(kind).summary; }
std::array<std::string_view, 2> sourceIDs(JixStrategyKind kind) { return row(kind).sources; }

bool isBaccarat(JixStrategyKind kind) {
  return kind == JixStrategyKind::banker || kind == JixStrategyKind::followTwo || kind == JixStrategyKind::opposeTwo;
}

bool requiresRounds(JixStrategyKind kind) { return kind != JixStrategyKind::fixedStake; }

// The godsWarSignals test comes first. Thus godsWarSignals fits only godsWar, the three baccarat
// kinds fit only baccarat, and every other kind fits any game except baccarat, godsWar included.
bool supports(JixStrategyKind kind, JixStrategyGame game) {
  if (kind == JixStrategyKind::godsWarSignals) return game == JixStrategyGame::godsWar;
  if (isBaccarat(kind)) return game == JixStrategyGame::baccarat;
  return game != JixStrategyGame::baccarat;
}

std::optional<JixBaccaratPace> baccaratPace(std::string_view raw) {
  for (const auto pace : kAllBaccaratPaces) {
    if (kPaces[static_cast<std::size_t>(pace)].raw == raw) return pace;
  }
  return std::nullopt;
}

std::string_view rawValue(JixBaccaratPace pace) { return kPaces[static_cast<std::size_t>(pace)].raw; }
std::string_view title(JixBaccaratPace pace) { return kPaces[static_cast<std::size_t>(pace)].title; }
// Ordinal plus one: fast gives 1, standard 2, selective 3.
int confirmationCount(JixBaccaratPace pace) { return static_cast<int>(pace) + 1; }

std::string summary(JixBaccaratPace pace) {
  // fast has fixed text. standard and selective build theirs from their counts, 2 and 3.
  if (pace == JixBaccaratPace::fast) return "1 局即觀察";
  return "連續 " + platform::text::formatInt(confirmationCount(pace)) + " 局同向";
}

bool JixHistorySelection::includes(std::string_view recordGame, std::optional<JixStrategyGame> requested) {
  // With no requested game every record is included; otherwise the record's game must equal that
  // game's stored id exactly.
  return !requested || recordGame == rawValue(*requested);
}

bool JixHistorySelection::showsBaccarat(std::optional<JixStrategyGame> requested,
                                        const std::optional<std::string>& detected) {
  // A requested game decides alone: requesting a non-baccarat game gives false whatever was
  // detected.
  if (requested) return *requested == JixStrategyGame::baccarat;
  return detected && *detected == rawValue(JixStrategyGame::baccarat);
}

}  // namespace jix::strategy
