#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "slots/store/room_figures.hpp"

namespace jix::slots {

class RoomScoutStore;

// One room of the list as its card shows it.
struct RoomScoutCardState {
  std::string number;
  std::string title;        // "機台 " + number
  std::string figureLabel;  // which period the figure covers
  // Present only when the period has totals with a return rate.
  std::optional<std::string> rate;  // "12.34%"
  std::optional<std::string> bet;   // "投注 " + amount
  std::string chooseId;
  std::string chooseTitle;
  bool selected = false;
  bool confirmed = false;
  std::string question;       // while selected
  std::string confirmedText;  // while confirmed

  friend bool operator==(const RoomScoutCardState&, const RoomScoutCardState&) = default;
};

// The room scout panel at one moment: everything is read from the store.
struct RoomScoutPanelState {
  static constexpr const char* kId = "room-scout";
  static constexpr const char* kStatusId = "room-scan-status";
  static constexpr const char* kPauseId = "room-scan-pause";
  static constexpr const char* kRefreshId = "room-scan-refresh";
  static constexpr const char* kRefreshLabel = "重新掃描房間";
  static constexpr const char* kPeriodId = "room-period";
  static constexpr const char* kPeriodLabel = "資料期間";
  static constexpr const char* kSortId = "room-sort";
  static constexpr const char* kSortLabel = "排序";
  static constexpr const char* kConfirmId = "room-confirm";
  static constexpr const char* kConfirmedId = "room-confirmed";
  static constexpr const char* kEmptyId = "room-empty";
  static constexpr const char* kMatchCountId = "room-match-count";
  static constexpr const char* kGridId = "room-grid";
  static constexpr const char* kFootnote = "返還率是過去派彩 ÷ 投注，不代表下一局勝率。";
  static constexpr const char* kCancelTitle = "取消";
  static constexpr const char* kConfirmTitle = "確認候選";
  static constexpr std::array<const char*, 3> kBoundLabels{"返還率下限 %", "上限 %", "最低投注量"};
  static constexpr std::array<const char*, 3> kBoundIds{"room-return-min", "room-return-max", "room-volume-min"};

  std::string status;
  std::optional<std::string> coverage;  // while the scan expects at least one room
  bool showsControls = false;
  std::optional<std::string> pauseTitle;  // "繼續" or "暫停" while the scan can pause or resume
  // An RSG display game: after the header only `emptyText`.
  bool isThor = false;
  std::string emptyText;
  std::optional<double> progress;  // read ÷ total, while total is at least 1
  std::vector<std::string> periodTitles;
  int periodIndex = 0;
  std::vector<std::string> sortTitles;
  int sortIndex = 0;
  std::array<std::string, 3> bounds;  // minimum return, maximum return, minimum volume
  std::string matchCount;
  std::vector<RoomScoutCardState> cards;

  friend bool operator==(const RoomScoutPanelState&, const RoomScoutPanelState&) = default;
};

struct RoomScoutPanelModel {
  RoomScoutPanelModel() = delete;

  static constexpr double kTwoColumnWidth = 580;
  static constexpr double kThreeColumnWidth = 900;
  static constexpr double kBoundFieldWidth = 145;

  // The room grid's columns at the panel's width W: 3 from 900 points, 2 from 580, else 1.
  [[nodiscard]] static int columns(double width);
  // The command text of each scan button, read from the scan state when it is pressed.
  [[nodiscard]] static std::string_view pauseCommand(std::string_view scanState);
  [[nodiscard]] static std::string_view refreshCommand(std::string_view scanState);
  // Which period a card's figure names.
  [[nodiscard]] static std::string_view figureLabel(ScoutPeriod period, const ScoutRoom& room);
  // `maxCards` bounds the cards made: a scan may list thousands of rooms, of which a page shows
  // the first few until it is scrolled.
  [[nodiscard]] static RoomScoutPanelState state(const RoomScoutStore& store,
                                                 std::size_t maxCards = std::numeric_limits<std::size_t>::max());
};

}  // namespace jix::slots
