#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/engine_port.hpp"

namespace jix::platform::web {

// One call made on a FakeEnginePort, in the order made.
struct EngineCall {
  enum class Kind {
    createWebView,
    createRelatedWebView,
    createLocalWebView,
    destroyWebView,
    loadUrl,
    loadHtml,
    stopLoading,
    reload,
    evaluateScript,
    callAsyncFunction,
    addUserScript,
    removeAllUserScripts,
    clearWebsiteData,
    setCustomUserAgent,
    detachDelegate,
  };

  Kind kind = Kind::createWebView;
  WebViewId view;
  std::optional<std::uint64_t> frame;         // script calls; nullopt for the main frame
  ContentWorld world;                         // script calls and user scripts
  std::string text;                           // URL, HTML, script, function body, user agent, source or folder
  std::string arguments;                      // callAsyncFunction
  WebViewOptions options;                     // createWebView, createRelatedWebView
  WebViewId relatedView;                      // createRelatedWebView: the opener
  UserScript userScript;                      // addUserScript
  SessionKind session = SessionKind::shared;  // clearWebsiteData
  std::uint64_t request = 0;                  // evaluateScript, callAsyncFunction, clearWebsiteData
};

// An EnginePort for tests: it records every call, answers nothing by itself, and lets the test
// play the engine: deliver a message as any frame, answer a pending script call or website-data
// removal with a value or an error, and change the load state of a web view.
//
// As with the real port, the "view-gone" answers (a call naming an unknown web view, or calls
// pending when their web view is destroyed) come later, never inside a call: here "later" is when
// the test calls runPostedAnswers(), standing for the next main-loop turn.
class FakeEnginePort final : public EnginePort {
 public:
  WebViewId createWebView(const WebViewOptions& options) override;
  WebViewId createRelatedWebView(WebViewId opener, const WebViewOptions& options) override;
  WebViewId createLocalWebView(const std::string& folder) override;
  void destroyWebView(WebViewId view) override;
  [[nodiscard]] bool hasWebView(WebViewId view) const override;
  void loadUrl(WebViewId view, const std::string& url) override;
  void loadHtml(WebViewId view, const std::string& html) override;
  void stopLoading(WebViewId view) override;
  void reload(WebViewId view) override;
  [[nodiscard]] std::optional<ViewState> viewState(WebViewId view) const override;
  void setViewStateHandler(ViewStateHandler handler) override;
  void evaluateScript(const FrameTarget& target, const ContentWorld& world, const std::string& script,
                      ScriptCallback callback) override;
  void callAsyncFunction(const FrameTarget& target, const ContentWorld& world, const std::string& body,
                         const std::string& argumentsJson, ScriptCallback callback) override;
  void addUserScript(WebViewId view, const UserScript& script) override;
  void removeAllUserScripts(WebViewId view) override;
  void setScriptMessageHandler(ScriptMessageHandler handler) override;
  void clearWebsiteData(SessionKind session, CompletionCallback callback) override;
  [[nodiscard]] WebsiteDataKeeping sharedWebsiteDataKeeping() const override { return sharedKeeping_; }
  void setCustomUserAgent(WebViewId view, const std::string& userAgent) override;
  void setDelegate(EngineDelegate* delegate) override { delegate_ = delegate; }
  void detachDelegate(WebViewId view) override;

  // Every call so far, oldest first.
  [[nodiscard]] const std::vector<EngineCall>& calls() const { return calls_; }
  [[nodiscard]] std::vector<EngineCall> callsOf(EngineCall::Kind kind) const;
  void clearCalls() { calls_.clear(); }

  // Hands `message` to the message handler as the engine would; false when none is set.
  bool deliver(const ScriptMessage& message);

  // Request ids of script calls not yet answered, oldest first.
  [[nodiscard]] std::vector<std::uint64_t> pendingScriptRequests() const;
  // Answers one pending script call; false when there is no such request.
  bool answer(std::uint64_t request, const ScriptResult& result);
  // Runs the answers the port owes from an earlier call; returns how many ran.
  std::size_t runPostedAnswers();
  // Answers the oldest pending website-data removal; false when none is pending.
  bool finishClearWebsiteData(const std::optional<std::string>& error = std::nullopt);

  // What sharedWebsiteDataKeeping() answers from now on, as a real port answers once it has made
  // its shared session (over usable folders, or in memory).
  void setSharedWebsiteDataKeeping(WebsiteDataKeeping keeping) { sharedKeeping_ = keeping; }

  // Sets the load state of a web view and reports `changed` to the state handler.
  void setViewState(WebViewId view, const ViewState& state, ViewStateField changed);

  // The engine's events and questions, put to the delegate as the real port does: nothing for an
  // unknown web view, and the same answers as the real port when no delegate is set.
  NavigationPolicy requestNavigationPolicy(WebViewId view, const NavigationAction& action);
  void reportLoad(WebViewId view, LoadEvent event);
  void reportLoadFailure(WebViewId view, const LoadFailure& failure);
  // The delegate's new web view, or an invalid id when it refused or answered with a web view not
  // made related to `opener` (which the real engine cannot use).
  WebViewId requestNewWindow(WebViewId opener, const NavigationAction& action);
  void reportWindowClosed(WebViewId view);
  void reportProcessTerminated(WebViewId view);
  PermissionDecision requestMediaCapture(WebViewId view, MediaCaptureKind kind);

  // What the page was told about one script dialog.
  struct ScriptDialogAnswer {
    bool accepted = false;
    std::string text;
    bool dropped = false;  // every copy of the reply went away unanswered

    friend bool operator==(const ScriptDialogAnswer&, const ScriptDialogAnswer&) = default;
  };
  // Runs a dialog as the page would and returns its number. Without a delegate (or for an
  // unknown web view) the page is refused at once.
  std::uint64_t runScriptDialog(WebViewId view, const ScriptDialog& dialog);
  // Every call of the dialog's reply, in order: a sound owner answers once, but all calls are
  // recorded so a test sees a second one. The real port passes only the first to the page.
  [[nodiscard]] std::vector<ScriptDialogAnswer> scriptDialogAnswers(std::uint64_t dialog) const;

  [[nodiscard]] std::vector<UserScript> userScripts(WebViewId view) const;
  [[nodiscard]] std::optional<std::string> customUserAgent(WebViewId view) const;

 private:
  struct View {
    WebViewOptions options;
    WebViewId relatedView;
    ViewState state;
    std::vector<UserScript> userScripts;
    std::optional<std::string> userAgent;
    bool delegateDetached = false;
  };
  struct PendingScript {
    WebViewId view;
    ScriptCallback callback;
  };

  EngineCall& record(EngineCall::Kind kind, WebViewId view);
  // The delegate to ask about `view`: none for an unknown or detached web view.
  [[nodiscard]] EngineDelegate* delegateFor(WebViewId view) const;

  std::uint64_t nextViewId_ = 1;
  std::uint64_t nextRequest_ = 1;
  std::map<WebViewId, View> views_;
  std::vector<EngineCall> calls_;
  std::map<std::uint64_t, PendingScript> pendingScripts_;
  std::vector<CompletionCallback> pendingClears_;
  std::vector<std::pair<ScriptCallback, ScriptResult>> postedAnswers_;
  ScriptMessageHandler messageHandler_;
  ViewStateHandler stateHandler_;
  EngineDelegate* delegate_ = nullptr;
  WebsiteDataKeeping sharedKeeping_ = WebsiteDataKeeping::device;
  std::uint64_t nextDialog_ = 1;
  // Shared with the replies handed out, which may outlive the port.
  std::shared_ptr<std::map<std::uint64_t, std::vector<ScriptDialogAnswer>>> dialogAnswers_ =
      std::make_shared<std::map<std::uint64_t, std::vector<ScriptDialogAnswer>>>();
};

}  // namespace jix::platform::web
