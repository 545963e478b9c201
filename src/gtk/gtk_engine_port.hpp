#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/resources.hpp"
#include "platform/web/engine_port.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace jix::gtk {

// The engine port on WebKitGTK 6.0 and our web-process extension.
//
// What WebKitGTK does not tell, and how the port stands in for it:
// - a navigation's target frame is only "a frame of this view" or "a new window", never main or
//   sub frame: in-view navigations are reported as NavigationTarget::someFrame;
// - a script dialog does not name the frame that opened it: its origin is that of the main frame;
// - a request has no timeout of its own: the port fails a main-frame load that receives nothing
//   before it commits for kLoadTimeout (restarted by each redirect and progress step) as timedOut;
// - a web view made for a page's new window runs its opener's user-content manager, whatever
//   manager it is given: the port keeps each view's user scripts in the manager its pages run and,
//   while a manager serves several views, makes each script run only in its own view's pages
//   (a load asked for of another site then costs one reload: see onPageIdChanged).
// Each web view gets its own settings; ordinary web views share one persistent network session
// of the port's own (see WebsiteDataFolders), ephemeral ones share one in-memory session, and
// each local web view has an in-memory session of its own. Web views are known to the core only
// by id: the table from widget to id never leaves this class.
//
// WebKitGTK's default network session is never used: it keeps cookies in memory only, so a
// player's logins would end with every quit, and it keeps the rest in folders that every program
// on the default session shares, which clearing would empty for all of them.
class GtkEnginePort final : public platform::web::EnginePort {
 public:
  // Where the shared session keeps its website data (cookies in an SQLite file, storage, the
  // HSTS list) and its cache. Both are absolute. Whenever the port makes the shared session
  // (when first needed), it creates them when missing and makes both owner-only (0700), and the
  // cookie file owner-only (0600), whatever mode they were found in; never through a link, and
  // never another user's. When that cannot be done, the shared session lives in memory for this
  // run, rather than anywhere the engine would choose, and sharedWebsiteDataKeeping() says so.
  struct WebsiteDataFolders {
    std::filesystem::path data;
    std::filesystem::path cache;
  };

  // Uses the extension directory chosen for this process (build tree or installed copy).
  // `isolatedWorlds` names every isolated content world the port will be asked to use: the
  // extension must make them before any page does, so they are fixed when the port is made.
  explicit GtkEnginePort(WebsiteDataFolders sharedStore, std::vector<std::string> isolatedWorlds = {});
  // The extension directory and the worlds are given to the default web context once per
  // process, before the first web view exists; a later port keeps the first one's choice.
  GtkEnginePort(WebsiteDataFolders sharedStore, const std::filesystem::path& extensionDirectory,
                std::vector<std::string> isolatedWorlds);
  ~GtkEnginePort() override;
  GtkEnginePort(const GtkEnginePort&) = delete;
  GtkEnginePort& operator=(const GtkEnginePort&) = delete;

  platform::web::WebViewId createWebView(const platform::web::WebViewOptions& options) override;
  platform::web::WebViewId createRelatedWebView(platform::web::WebViewId opener,
                                                const platform::web::WebViewOptions& options) override;
  platform::web::WebViewId createLocalWebView(const std::string& folder) override;
  void destroyWebView(platform::web::WebViewId view) override;
  [[nodiscard]] bool hasWebView(platform::web::WebViewId view) const override;
  void loadUrl(platform::web::WebViewId view, const std::string& url) override;
  void loadHtml(platform::web::WebViewId view, const std::string& html) override;
  void stopLoading(platform::web::WebViewId view) override;
  void reload(platform::web::WebViewId view) override;
  [[nodiscard]] std::optional<platform::web::ViewState> viewState(platform::web::WebViewId view) const override;
  void setViewStateHandler(ViewStateHandler handler) override;
  void evaluateScript(const platform::web::FrameTarget& target, const platform::web::ContentWorld& world,
                      const std::string& script, ScriptCallback callback) override;
  void callAsyncFunction(const platform::web::FrameTarget& target, const platform::web::ContentWorld& world,
                         const std::string& body, const std::string& argumentsJson, ScriptCallback callback) override;
  void addUserScript(platform::web::WebViewId view, const platform::web::UserScript& script) override;
  void removeAllUserScripts(platform::web::WebViewId view) override;
  void setScriptMessageHandler(ScriptMessageHandler handler) override;
  void clearWebsiteData(platform::web::SessionKind session, CompletionCallback callback) override;
  [[nodiscard]] platform::web::WebsiteDataKeeping sharedWebsiteDataKeeping() const override;
  void setCustomUserAgent(platform::web::WebViewId view, const std::string& userAgent) override;
  void setDelegate(platform::web::EngineDelegate* delegate) override;
  void detachDelegate(platform::web::WebViewId view) override;

  // The widget of a web view, for the view that shows it; nullptr for an unknown id. The port
  // holds its own reference until destroyWebView().
  [[nodiscard]] WebKitWebView* widget(platform::web::WebViewId view) const;

  // Trusts the PEM certificate in `certificateFile` for `host` only, in one session. For tests
  // that serve pages from loopback; false when the file is not a certificate.
  bool allowTlsCertificateForHost(platform::web::SessionKind session, const std::filesystem::path& certificateFile,
                                  const std::string& host);

  // Where local web views read their folders: the standard resources unless set.
  void setLocalResources(platform::Resources resources);

  // Replaces kLoadTimeout, for tests that cannot wait a minute.
  void setLoadTimeout(std::chrono::milliseconds timeout);

  struct State;

 private:
  // Records a script call until its answer arrives; the result is the engine call's user data.
  void* trackRequest(platform::web::WebViewId view, ScriptCallback callback);

  std::shared_ptr<State> state_;
};

}  // namespace jix::gtk
