#pragma once

#include <optional>
#include <string>

#include "app/browser_session.hpp"
#include "browser/view_size.hpp"
#include "kit/jix_game_select_card.hpp"
#include "platform/observable.hpp"

namespace jix {

// Where the companion dock goes in a web area of a given size.
struct JixGamePaneLayout {
  bool side = false;     // beside the web view; otherwise below it
  double dockWidth = 0;  // when beside
  friend bool operator==(const JixGamePaneLayout&, const JixGamePaneLayout&) = default;
};

struct JixGamePaneState {
  static constexpr const char* kId = "game-pane";
  static constexpr const char* kAddressToggleId = "browser-address-toggle";
  static constexpr const char* kAddressToggleLabel = "網址";
  static constexpr const char* kLogoId = "game-pane-logo";
  static constexpr int kLogoWidth = JixGameLogo::kBarWidth;
  static constexpr int kLogoHeight = JixGameLogo::kBarHeight;
  static constexpr const char* kTitleId = "game-pane-title";
  static constexpr const char* kReaderRefreshId = "rsg-reader-refresh";
  static constexpr const char* kReaderRefreshLabel = "更新輔助";
  static constexpr const char* kLobbyId = "game-return-lobby";
  static constexpr const char* kLobbyTitle = "大廳";
  static constexpr const char* kLobbyLabel = "回大廳";
  static constexpr const char* kAddressBarId = "browser-address-bar";
  static constexpr const char* kAddressId = "browser-address";
  static constexpr const char* kAddressPlaceholder = "輸入 HTTPS 網址";
  static constexpr const char* kOpenId = "browser-address-open";
  static constexpr const char* kOpenTitle = "開啟";
  static constexpr const char* kProgressId = "browser-progress";
  static constexpr const char* kMessageId = "browser-message";
  static constexpr const char* kReconnectId = "browser-reconnect";
  static constexpr const char* kReconnectTitle = "重新連線";
  static constexpr const char* kCloseMessageId = "browser-message-close";
  static constexpr const char* kCloseMessageLabel = "關閉提示";
  static constexpr const char* kWebViewId = "game-webview";
  static constexpr const char* kEmptyId = "game-empty-state";
  static constexpr const char* kEmptyText = "登入網站，開啟支援的遊戲後自動辨識。";
  static constexpr const char* kOpenPortalId = "open-test-portal";
  static constexpr const char* kOpenPortalTitle = "開啟遊戲網站";

  bool inputBlocked = false;
  bool addressToggleEnabled = true;
  std::optional<std::string> logoGame;  // only for a game with a brand row
  std::string title;
  bool showsReaderRefresh = false;
  bool readerRefreshEnabled = true;
  bool showsLobby = false;
  bool lobbyEnabled = true;

  bool showsAddressBar = false;
  std::string address;

  bool showsProgress = false;
  double progress = 0;

  std::optional<std::string> message;
  bool showsReconnect = false;  // otherwise the close button

  std::optional<platform::web::WebViewId> webView;  // none: the empty state
  bool webInteractive = false;
  bool webVisible = false;
  bool protectGameViewport = false;
  bool dockExpanded = false;
  bool dockActive = false;
  std::optional<std::string> detectedGame;
  bool detectingGame = false;

  friend bool operator==(const JixGamePaneState&, const JixGamePaneState&) = default;
};

// The game page over the session: its own state is whether the address bar is open and whether
// the companion dock is expanded; every action is one session call. Main thread only.
class JixGamePaneModel {
 public:
  explicit JixGamePaneModel(BrowserSession& browser);
  JixGamePaneModel(const JixGamePaneModel&) = delete;
  JixGamePaneModel& operator=(const JixGamePaneModel&) = delete;

  // Emitted after the model's own state changed.
  platform::Signal<> changed;

  // `isActive`: the game page is the workspace's current page.
  [[nodiscard]] JixGamePaneState state(bool isActive) const;
  // The dock's place in a web area of `size`.
  [[nodiscard]] static JixGamePaneLayout layout(bool expanded, ViewSize size);

  [[nodiscard]] bool showAddress() const { return showAddress_; }
  // The symbol watcher whose rule editor the strategy page shows.
  [[nodiscard]] symbols::SlotSymbolStore& slotSymbols() const { return browser_.slotSymbols(); }
  // The session whose stores the companion dock shows.
  [[nodiscard]] BrowserSession& browser() const { return browser_; }
  [[nodiscard]] bool companionExpanded() const { return companionExpanded_; }

  void toggleAddress();
  // Typing in the address field writes the session's address.
  void setAddress(std::string address);
  // "開啟" and Return in the field: opens the address and closes the bar.
  void open();
  void refreshReader();
  void returnToLobby();
  void reconnect();
  void closeMessage();
  void openGameWebsite();
  // The dock's two-way binding.
  void setCompanionExpanded(bool expanded);

 private:
  [[nodiscard]] bool inputBlocked() const;

  BrowserSession& browser_;
  bool showAddress_ = false;
  bool companionExpanded_ = false;
};

}  // namespace jix
