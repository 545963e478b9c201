#pragma once

#include <functional>

#include <gtkmm/label.h>

#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_panel_widget.hpp"

namespace jix::slots {

// The card that says an RSG game has no room data; with `openRadar` it offers the game
// information.
class RsgRoomUnavailableNotice : public JixPanelWidget {
 public:
  static constexpr const char* kId = "rsg-room-unavailable";
  static constexpr const char* kTitleId = "rsg-room-unavailable-title";
  static constexpr const char* kTitle = "這款遊戲暫無選房資料";
  static constexpr const char* kDetail = "可以先使用圖案提醒與逐局紀錄。";
  static constexpr const char* kOverviewId = "rsg-room-overview";
  static constexpr const char* kOverviewTitle = "查看遊戲資訊";

  RsgRoomUnavailableNotice(bool compact, std::function<void()> openRadar);

 private:
  Gtk::Label title_;
  Gtk::Label detail_;
  JixActionButton overview_{{.tint = JixColourKey::accent, .prominent = false, .compact = true}};
};

}  // namespace jix::slots
