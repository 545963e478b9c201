#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "radar/store/jix_profile_session.hpp"

// What the settings page shows about the radar credential and the two commands it offers. The
// page binds these texts and flags; it never sees the credential itself.
namespace jix::radar {

struct RadarCredentialSettingsState {
  static constexpr std::string_view kFieldId = "radar-credential-field";
  static constexpr std::string_view kFormatId = "radar-credential-format";
  static constexpr std::string_view kSaveId = "radar-credential-save";
  static constexpr std::string_view kForgetId = "radar-credential-forget";
  static constexpr std::string_view kStorageId = "radar-credential-storage";
  static constexpr std::string_view kFeedbackId = "radar-credential-feedback";

  std::string title = "雲端雷達憑證";
  // Whether a credential is held, never the credential.
  std::string status;
  // Where the held credential is kept, or where a saved one would go; while the keyring is asked,
  // that it is being asked.
  std::string storage;
  // The form a credential must have, shown beside the field.
  std::string format;
  // The answer to the last command; empty before the first and while its answer is pending.
  std::string feedback;
  // The keyring is being asked; the page shows it as busy, and the field stays usable.
  bool pending = false;
  std::string saveTitle = "儲存";
  bool canSave = false;
  bool canForget = false;

  friend bool operator==(const RadarCredentialSettingsState&, const RadarCredentialSettingsState&) = default;
};

class RadarCredentialSettingsModel {
 public:
  static constexpr std::string_view kHeld = "已設定憑證。";
  static constexpr std::string_view kMissing = "尚未設定憑證，雲端雷達無法讀取房間。";
  static constexpr std::string_view kLoading = "正在從系統鑰匙圈讀取憑證…";
  static constexpr std::string_view kNoProfile = "請先選擇使用者設定檔。";
  static constexpr std::string_view kKeyringReady = "儲存的憑證會保存在系統鑰匙圈中。";
  static constexpr std::string_view kKeyring = "憑證保存在系統鑰匙圈中。";
  static constexpr std::string_view kNoKeyring = "找不到系統鑰匙圈：憑證只保留到關閉程式為止，下次啟動需重新輸入。";
  static constexpr std::string_view kKeyringDeclined =
      "系統鑰匙圈沒有保存憑證：憑證只保留到關閉程式為止，下次啟動需重新輸入。";
  static constexpr std::string_view kAsking =
      "正在等待系統鑰匙圈回應；若出現解鎖或建立鑰匙圈的視窗，請在該視窗中回覆。";
  static constexpr std::string_view kFormat =
      "憑證格式：兩段由英文字母、數字、「_」或「-」組成的文字，中間以一個「.」相連，例如 abc.def，不含空白。";
  static constexpr std::string_view kSaved = "憑證已儲存。";
  static constexpr std::string_view kHeldForThisRun = "憑證已設定，只保留到關閉程式為止。";
  static constexpr std::string_view kRefused = "憑證格式不正確，未儲存；請依欄位下方的格式確認後重新輸入。";
  static constexpr std::string_view kForgotten = "已刪除憑證。";
  static constexpr std::string_view kSaveTitle = "儲存";
  static constexpr std::string_view kSavingTitle = "儲存中…";

  explicit RadarCredentialSettingsModel(std::shared_ptr<JixProfileSession> profile) : profile_(std::move(profile)) {}

  [[nodiscard]] RadarCredentialSettingsState state(std::string_view typed) const;
  // The save button: keeps what was typed when it is a credential. True when it was taken, so the
  // page may clear what was typed; a refused text stays for the user to correct.
  bool save(std::string_view typed);
  void forget();

 private:
  enum class Command : std::uint8_t { none, saved, refused, forgot };

  [[nodiscard]] std::string_view storage() const;
  [[nodiscard]] std::string_view feedback() const;

  std::shared_ptr<JixProfileSession> profile_;
  Command last_ = Command::none;
};

}  // namespace jix::radar
