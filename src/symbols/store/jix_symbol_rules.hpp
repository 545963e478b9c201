#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"
#include "platform/uuid.hpp"
#include "symbols/store/jix_symbol_profile.hpp"

namespace jix::symbols {

// How the conditions of a rule combine.
enum class JixSymbolMatch { all, any };
// How a symbol's count is compared with its target.
enum class JixSymbolAmount { atLeast, exact };

inline constexpr JixSymbolMatch kSymbolMatches[] = {JixSymbolMatch::all, JixSymbolMatch::any};
inline constexpr JixSymbolAmount kSymbolAmounts[] = {JixSymbolAmount::atLeast, JixSymbolAmount::exact};

[[nodiscard]] std::string_view rawValue(JixSymbolMatch match);
[[nodiscard]] std::string_view rawValue(JixSymbolAmount amount);
[[nodiscard]] std::string_view title(JixSymbolMatch match);
[[nodiscard]] std::string_view title(JixSymbolAmount amount);

// One condition: this many cells of one settled board show the symbol `id`.
struct JixSymbolCondition {
  std::string id;
  std::int64_t count = 0;

  friend bool operator==(const JixSymbolCondition&, const JixSymbolCondition&) = default;
};

// The play modes a rule may wait for; only the game with two modes may name one other than automatic.
inline constexpr std::string_view kModeAutomatic = "automatic";
inline constexpr std::string_view kModeThor = "thor";
inline constexpr std::string_view kModeSeth = "seth";

// One game's alert rule. The defaults are those of a game before the user saves a rule.
struct JixSymbolSettings {
  bool enabled = false;
  std::vector<JixSymbolCondition> conditions;
  JixSymbolMatch match = JixSymbolMatch::all;
  JixSymbolAmount amount = JixSymbolAmount::atLeast;
  std::string mode = std::string(kModeAutomatic);
  bool includeFree = true;
  bool haptics = true;  // kept with the rule; nothing acts on it

  [[nodiscard]] bool valid(const JixSymbolProfile& profile) const;

  // The rule object with all seven members; reading requires all seven.
  [[nodiscard]] platform::json::Value toJson() const;
  // Throws platform::json::DecodeError on a missing member, null, a wrong type or an unknown value.
  [[nodiscard]] static JixSymbolSettings fromJson(const platform::json::Value& value);

  friend bool operator==(const JixSymbolSettings&, const JixSymbolSettings&) = default;
};

// One settled board as the reader reports it.
struct JixSymbolBoard {
  std::string id;
  std::int64_t at = 0;
  std::vector<std::int64_t> cells;
  bool isNew = false;
  std::optional<bool> freeGame;
  std::optional<std::string> mode;
  std::optional<std::string> room;

  [[nodiscard]] bool valid(const JixSymbolProfile& profile) const;
  // The cells showing one of the symbol's numbers; each cell counts once.
  [[nodiscard]] std::int64_t count(const JixSlotSymbol& symbol) const;

  [[nodiscard]] platform::json::Value toJson() const;
  // Throws platform::json::DecodeError when the object breaks the board format.
  [[nodiscard]] static JixSymbolBoard fromJson(const platform::json::Value& value);

  friend bool operator==(const JixSymbolBoard&, const JixSymbolBoard&) = default;
};

// The outcome of evaluating a rule on one board.
struct JixSymbolMatchResult {
  bool matched = false;
  std::map<std::string, std::int64_t> values;
  std::string detail;

  friend bool operator==(const JixSymbolMatchResult&, const JixSymbolMatchResult&) = default;
};

// A game's rule frozen for the free-game purchase automation; any difference means a changed rule.
struct JixFeatureRuleContext {
  std::string game;
  platform::Uuid revision;
  JixSymbolSettings settings;

  friend bool operator==(const JixFeatureRuleContext&, const JixFeatureRuleContext&) = default;
};

struct JixSymbolRules {
  JixSymbolRules() = delete;

  // Joins the per-condition parts of a detail text.
  static constexpr std::string_view kSeparator = " \xC2\xB7 ";

  // Whether `board` meets `rule` for `profile`, with the count of every condition; none when the
  // rule or the board is invalid, the board's mode differs from the rule's, or free-game boards
  // are excluded and the board is not known to be a base-game board. `enabled` is not consulted.
  [[nodiscard]] static std::optional<JixSymbolMatchResult> evaluate(const JixSymbolSettings& rule,
                                                                    const JixSymbolProfile& profile,
                                                                    const JixSymbolBoard& board);
};

}  // namespace jix::symbols
