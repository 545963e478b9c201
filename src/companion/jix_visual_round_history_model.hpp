#pragma once

#include <optional>
#include <string>
#include <vector>

#include "companion/jix_game_visual_snapshot.hpp"
#include "platform/jix_theme.hpp"

namespace jix::slots {

// One round card of the list, newest first.
struct JixRoundCard {
  std::string id;  // "game-round-" and the round's id
  std::string icon;
  std::string title;  // the one-line form
  // RSG rounds have a second, narrower form of the title: the word above "#" and the serial.
  std::optional<std::string> titleWord;
  std::string titleSerial;
  std::string timeLine;
  std::string net;
  JixColourKey netColour = JixColourKey::accent;
  bool open = false;
  std::string cost;
  std::string payout;
  std::string after;
  std::optional<std::string> room;        // "機台 #" and the room
  std::optional<std::string> serialNote;  // RSG rounds only
  friend bool operator==(const JixRoundCard&, const JixRoundCard&) = default;
};

// The dock's records page: the unresolved-round notice above the list of recorded rounds.
struct JixVisualRoundHistoryState {
  static constexpr const char* kId = "game-visual-history";
  static constexpr const char* kIncompleteId = "game-incomplete-count";
  static constexpr const char* kEmptyText = "完成完整一局後，自動留下紀錄。";

  std::optional<std::string> incomplete;
  std::vector<JixRoundCard> cards;
  bool traceAbove = false;
  bool traceBelow = false;
  friend bool operator==(const JixVisualRoundHistoryState&, const JixVisualRoundHistoryState&) = default;
};

struct JixVisualRoundHistoryModel {
  // `selected` is the id of the open card; `incompleteCount` the unresolved rounds of the game.
  [[nodiscard]] static JixVisualRoundHistoryState state(const JixGameVisualSnapshot& snapshot, bool compact,
                                                        const std::optional<std::string>& selected,
                                                        std::int64_t incompleteCount);
  // The last eight characters of a serial, or all of a shorter one.
  [[nodiscard]] static std::string shortSerial(const std::string& serial);
  // A settle time in the local time zone, by default hours and minutes; `pattern` is a
  // g_date_time_format pattern.
  [[nodiscard]] static std::string localTime(std::int64_t ms, const char* pattern = "%H:%M");
};

}  // namespace jix::slots
