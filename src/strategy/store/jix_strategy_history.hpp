#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/defaults.hpp"
#include "strategy/store/jix_strategy_game.hpp"
#include "strategy/store/jix_strategy_kind.hpp"

namespace jix::strategy {

// One finished or interrupted plan-run segment, kept per profile.
struct JixStrategyUse {
  std::string id;
  std::string game;
  std::string kind;
  std::optional<std::string> mode;
  std::int64_t rounds = 0;
  std::optional<std::int64_t> netCents;
  std::int64_t endedAt = 0;
  bool completed = false;
  std::optional<bool> needsReview;
  std::optional<bool> interrupted;

  [[nodiscard]] bool valid() const;
  [[nodiscard]] bool markedForReview() const { return needsReview.value_or(false); }
  [[nodiscard]] bool wasInterrupted() const { return interrupted.value_or(false); }

  friend bool operator==(const JixStrategyUse&, const JixStrategyUse&) = default;
};

// A usual play: a kind of plan the profile ran on a game, how often, and the latest such run.
struct JixStrategySuggestion {
  JixStrategyKind kind = JixStrategyKind::banker;
  int uses = 0;
  JixStrategyUse last;

  [[nodiscard]] std::string_view id() const { return rawValue(kind); }

  friend bool operator==(const JixStrategySuggestion&, const JixStrategySuggestion&) = default;
};

// The per-profile plan history in the user defaults: version 2 is read and written, version 1
// only read and merged in. Nothing here keeps state.
struct JixStrategyHistory {
  JixStrategyHistory() = delete;

  static constexpr std::size_t kMaxRecords = 100;
  static constexpr std::size_t kMaxBytes = 65'536;

  struct ReadState {
    std::vector<JixStrategyUse> entries;
    bool legacyUnavailable = false;

    friend bool operator==(const ReadState&, const ReadState&) = default;
  };

  // The key of a profile's list; nothing for a profile key that is not 24 lowercase hex digits.
  [[nodiscard]] static std::optional<std::string> key(const std::optional<std::string>& owner, int version);
  // Nothing when the stored history cannot be read (then nothing may be written over it).
  [[nodiscard]] static std::optional<ReadState> read(const std::optional<std::string>& owner,
                                                     const platform::Defaults& defaults);
  [[nodiscard]] static std::vector<JixStrategyUse> load(const std::optional<std::string>& owner,
                                                        const platform::Defaults& defaults);
  // True only when the list was written and read back unchanged.
  [[nodiscard]] static bool save(const std::vector<JixStrategyUse>& entries, const std::optional<std::string>& owner,
                                 platform::Defaults& defaults);
  // `current` with needsReview set when `other` (same id) disagrees with it or was flagged.
  [[nodiscard]] static JixStrategyUse reconcile(const JixStrategyUse& current, const JixStrategyUse& other);
  [[nodiscard]] static std::vector<JixStrategySuggestion> suggestions(const std::vector<JixStrategyUse>& uses,
                                                                      JixStrategyGame game,
                                                                      const std::optional<std::string>& mode);
  [[nodiscard]] static std::optional<JixStrategySuggestion> suggestion(const std::vector<JixStrategyUse>& uses,
                                                                       JixStrategyGame game,
                                                                       const std::optional<std::string>& mode);

  // History order (endedAt descending, then id descending; stable), capped at kMaxRecords.
  static void sortAndCap(std::vector<JixStrategyUse>& entries);
  // Whether `owner` names a profile: 24 lowercase hexadecimal digits.
  [[nodiscard]] static bool validOwner(const std::optional<std::string>& owner);

  // The stored JSON of a list, or nothing when a record cannot be encoded.
  [[nodiscard]] static std::optional<std::string> encode(const std::vector<JixStrategyUse>& entries);
};

}  // namespace jix::strategy
