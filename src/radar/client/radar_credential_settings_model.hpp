#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "radar/client/jix_profile_session.hpp"

// What the settings page shows about the radar credential and the two commands it offers. The
// page binds these texts and flags; it never sees the credential itself.
namespace jix::radar {

struct RadarCredentialSettingsState {
  static constexpr std::string_view kFieldId = "radar-credential-field";
  static constexpr std::string_view kSaveId = "radar-credential-save";
  static constexpr std::string_view kForgetId = "radar-credential-forget";

  std::string title = "雲端雷達憑證";
  // Whether a credential is held, never the credential.
  std::string status;
  // Where a saved credential goes: the keyring, or this run only when no keyring answered.
  std::string storage;
  // The answer to the last command; empty before the first.
  std::string feedback;
  bool canSave = false;
  bool canForget = false;

  friend bool operator==(const RadarCredentialSettingsState&, const RadarCredentialSettingsState&) = default;
};

class RadarCredentialSettingsModel {
 public:
  static constexpr std::string_view kHeld = "已設定憑證。";
  static constexpr std::string_view kMissing = "尚未設定憑證，雲端雷達無法讀取房間。";
  static constexpr std::string_view kNoProfile = "請先選擇使用者設定檔。";
  static constexpr std::string_view kKeyring = "憑證保存在系統鑰匙圈中。";
  static constexpr std::string_view kNoKeyring = "找不到系統鑰匙圈：憑證只保留到關閉程式為止，下次啟動需重新輸入。";
  static constexpr std::string_view kSaved = "憑證已儲存。";
  static constexpr std::string_view kHeldForThisRun = "憑證已設定，只保留到關閉程式為止。";
  static constexpr std::string_view kRefused = "憑證格式不正確，請確認後重新輸入。";
  static constexpr std::string_view kForgotten = "已刪除憑證。";

  explicit RadarCredentialSettingsModel(std::shared_ptr<JixProfileSession> profile) : profile_(std::move(profile)) {}

  [[nodiscard]] RadarCredentialSettingsState state(std::string_view typed) const;
  // The save button: keeps what was typed when it is a credential.
  void save(std::string_view typed);
  void forget();

 private:
  std::shared_ptr<JixProfileSession> profile_;
  std::string feedback_;
};

}  // namespace jix::radar
