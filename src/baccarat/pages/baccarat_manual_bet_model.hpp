#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace jix::baccarat {

class BaccaratStore;

// The table, round, side and suggested stake of the current guide hint, carried into the sheet in
// which the user states the bet actually placed. Each press of the record button makes a new one.
struct BaccaratManualBetDraft {
  std::string id{};
  std::int64_t table = 0;
  std::string round{};
  std::string side{};  // "banker" or "player"
  std::int64_t stake = 0;
  friend bool operator==(const BaccaratManualBetDraft&, const BaccaratManualBetDraft&) = default;
};

// The ladder stage, the bet waiting for its result, the record button and the storage warnings
// that the guide card embeds.
struct BaccaratManualBetControlsState {
  static constexpr const char* kStageId = "baccarat-ladder-current-level";
  static constexpr const char* kRecordId = "baccarat-manual-bet-record";
  static constexpr const char* kRecordTitle = "記錄我的下注";
  // The record button's title while the bet just recorded is being written.
  static constexpr const char* kSavingTitle = "儲存中…";
  static constexpr const char* kDisclaimer = "此按鈕只保存你已在遊戲內下的注，不會代下注。";
  static constexpr const char* kPendingNotice = "手動下注紀錄待核對；連線恢復後按同桌同局結果補回。";
  static constexpr const char* kSaveWarning = "手動紀錄未能安全儲存，已暫停。";

  // Set while a ladder run exists; the waiting line and the record button exclude each other.
  std::optional<std::string> stageLine{};
  std::optional<std::string> waitingLine{};
  bool showsRecordButton = false;
  bool recordEnabled = false;
  // The bet is being written: the button stands disabled under kSavingTitle until the waiting
  // line can say it was recorded.
  bool saving = false;
  bool showsPendingNotice = false;
  bool showsSaveWarning = false;
  friend bool operator==(const BaccaratManualBetControlsState&, const BaccaratManualBetControlsState&) = default;

  // Nothing is drawn at all: no run, nothing pending, no failed save.
  [[nodiscard]] bool empty() const { return !stageLine && !showsPendingNotice && !showsSaveWarning; }
};

// The sheet's fixed texts and ids.
struct BaccaratManualBetSheetTexts {
  static constexpr const char* kId = "baccarat-manual-bet-sheet";
  static constexpr const char* kTitle = "記錄已手動下注";
  static constexpr const char* kInstruction =
      "請先在遊戲內下注，再填實際方向與金額。這是本人確認紀錄，尚非平台注單回執。";
  static constexpr const char* kSideTitle = "實際方向";
  static constexpr const char* kSideId = "baccarat-manual-side";
  static constexpr const char* kAmountPlaceholder = "實際注額";
  static constexpr const char* kAmountId = "baccarat-manual-amount";
  static constexpr const char* kConfirmTitle = "確認記錄這筆下注";
  static constexpr const char* kSavingTitle = BaccaratManualBetControlsState::kSavingTitle;
  static constexpr const char* kConfirmId = "baccarat-manual-confirm";
  static constexpr const char* kCancelTitle = "取消";
  static constexpr const char* kCancelId = "baccarat-manual-cancel";
  static constexpr const char* kInvalidAmount = "請填寫有效的實際注額。";
};

struct BaccaratManualBetModel {
  BaccaratManualBetModel() = delete;

  [[nodiscard]] static BaccaratManualBetControlsState controls(const BaccaratStore& store);
  // The draft the record button opens: none without a current hint or without its stake.
  [[nodiscard]] static std::optional<BaccaratManualBetDraft> draft(const BaccaratStore& store);
};

// The open sheet: the draft it was opened with and its three fields. The view binds the fields
// and calls `confirm`; everything about whether the bet may be recorded is the store's.
class BaccaratManualBetSheetModel {
 public:
  // Opens with the draft's side and its stake written with two decimals.
  explicit BaccaratManualBetSheetModel(BaccaratManualBetDraft draft);

  [[nodiscard]] const BaccaratManualBetDraft& draft() const { return draft_; }
  [[nodiscard]] std::string tableLine() const;
  [[nodiscard]] const std::string& side() const { return side_; }
  [[nodiscard]] const std::string& amount() const { return amount_; }
  [[nodiscard]] const std::string& failure() const { return failure_; }
  void setSide(std::string side) { side_ = std::move(side); }
  void setAmount(std::string amount) { amount_ = std::move(amount); }

  // True when the store recorded the bet and the sheet should close. An amount that is not a
  // positive amount of cents never reaches the store; a refusal shows the store's own reason.
  // A bet the store took but is still writing keeps the sheet open, `saving`, until `follow`
  // sees the write's end.
  bool confirm(BaccaratStore& store);
  [[nodiscard]] bool saving() const { return saving_; }
  // Called on every change of the store while `saving`: true when the bet was recorded and the
  // sheet should close; a write that failed shows the store's reason instead.
  bool follow(const BaccaratStore& store);

 private:
  BaccaratManualBetDraft draft_;
  std::string side_;
  std::string amount_;
  std::string failure_;
  bool saving_ = false;
};

}  // namespace jix::baccarat
