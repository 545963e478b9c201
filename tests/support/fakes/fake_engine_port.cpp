/*
 * A scripted EnginePort fake: record() appends each call to calls_, and views_ holds the state of
 * each live web view by id. Script callbacks wait in pendingScripts_ under their request id until
 * answer() or destroyWebView(). Failures owed to calls on an unknown or destroyed view go into
 * postedAnswers_ and run only at runPostedAnswers(). Website-data clears wait first-in, first-out
 * for finishClearWebsiteData(). Every engine event and question goes through delegateFor(). Dialog
 * replies write through shared, weakly held tokens into dialogAnswers_.
 */
#include "support/fakes/fake_engine_port.hpp"

#include <utility>

#include "platform/web/bridge_protocol.hpp"

namespace jix::platform::web {

// Returns the call just appended so the caller can fill in its fields. The reference is only valid
// until the next record, since push_back may move the elements.
EngineCall& FakeEnginePort::record(EngineCall::Kind kind, WebViewId view) {
  EngineCall call;
  call.kind = kind;
  call.view = view;
  calls_.push_back(std::move(call));
  return calls_.back();
}

WebViewId FakeEnginePort::createWebView(const WebViewOptions& options) {
  // Ids start at 1 and only grow, so a destroyed view's id is never handed out again and stays
  // unknown. An empty WebViewId{} is the failure answer.
  const WebViewId id{nextViewId_++};
  views_[id].options = options;
  record(EngineCall::Kind::createWebView, id).options = options;
  return id;
}

WebViewId FakeEnginePort::createRelatedWebView(WebViewId opener, const WebViewOptions& options) {
  // The call is recorded with no view before the opener is checked, so a refused creation still
  // shows in calls(). The view is filled in once the id exists.
  auto& call = record(EngineCall::Kind::createRelatedWebView, WebViewId{});
  call.options = options;
  call.relatedView = opener;
  if (!hasWebView(opener)) return {};
  const WebViewId id{nextViewId_++};
  views_[id].options = options;
  views_[id].relatedView = opener;
  call.view = id;
  return id;
}

WebViewId FakeEnginePort::createLocalWebView(const std::string& folder) {
  // An empty folder records the call with no view and no text, and creates nothing.
  if (folder.empty()) {
    record(EngineCall::Kind::createLocalWebView, WebViewId{});
    return {};
  }
  const WebViewId id{nextViewId_++};
  // Local views differ from default options only in their ephemeral session.
  views_[id].options.session = SessionKind::ephemeral;
  record(EngineCall::Kind::createLocalWebView, id).text = folder;
  return id;
}

void FakeEnginePort::destroyWebView(WebViewId view) {
  record(EngineCall::Kind::destroyWebView, view);
  // An unknown view is recorded but changes nothing. For a known view, each of its pending scripts
  // moves to postedAnswers_ with a view-gone failure, so none of their callbacks runs inside this
  // call.
  if (views_.erase(view) == 0) return;
  for (auto it = pendingScripts_.begin(); it != pendingScripts_.end();) {
    if (it->second.view == view) {
      postedAnswers_.emplace_back(std::move(it->second.callback), ScriptResult::failure(bridge::kErrorViewGone));
      // Erasing returns the next iterator, so the loop stays valid while it removes entries.
      it = pendingScripts_.erase(it);
    } else {
      ++it;
    }
  }
}

bool FakeEnginePort::hasWebView(WebViewId view) const { return views_.count(view) != 0; }

void FakeEnginePort::loadUrl(WebViewId view, const std::string& url) {
  record(EngineCall::Kind::loadUrl, view).text = url;
}

void FakeEnginePort::loadHtml(WebViewId view, const std::string& html) {
  record(EngineCall::Kind::loadHtml, view).text = html;
}

void FakeEnginePort::stopLoading(WebViewId view) { record(EngineCall::Kind::stopLoading, view); }

void FakeEnginePort::reload(WebViewId view) { record(EngineCall::Kind::reload, view); }

std::optional<ViewState> FakeEnginePort::viewState(WebViewId view) const {
  const auto it = views_.find(view);
  if (it == views_.end()) return std::nullopt;
  return it->second.state;
}

void FakeEnginePort::setViewStateHandler(ViewStateHandler handler) { stateHandler_ = std::move(handler); }

void FakeEnginePort::evaluateScript(const FrameTarget& target, const ContentWorld& world, const std::string& script,
                                    ScriptCallback callback) {
  auto& call = record(EngineCall::Kind::evaluateScript, target.view);
  call.frame = target.frame;
  call.world = world;
  call.text = script;
  // A request number is taken even for an unknown view, so every recorded script call has its own
  // number. clearWebsiteData draws from the same counter.
  call.request = nextRequest_++;
  // An unknown view's callback is posted, not stored, so it never appears in
  // pendingScriptRequests() and answer() cannot reach it.
  if (!hasWebView(target.view)) {
    postedAnswers_.emplace_back(std::move(callback), ScriptResult::failure(bridge::kErrorViewGone));
    return;
  }
  pendingScripts_[call.request] = {target.view, std::move(callback)};
}

void FakeEnginePort::callAsyncFunction(const FrameTarget& target, const ContentWorld& world, const std::string& body,
                                       const std::string& argumentsJson, ScriptCallback callback) {
  auto& call = record(EngineCall::Kind::callAsyncFunction, target.view);
  call.frame = target.frame;
  call.world = world;
  call.text = body;
  call.arguments = argumentsJson;
  call.request = nextRequest_++;
  if (!hasWebView(target.view)) {
    postedAnswers_.emplace_back(std::move(callback), ScriptResult::failure(bridge::kErrorViewGone));
    return;
  }
  pendingScripts_[call.request] = {target.view, std::move(callback)};
}

void FakeEnginePort::addUserScript(WebViewId view, const UserScript& script) {
  auto& call = record(EngineCall::Kind::addUserScript, view);
  call.userScript = script;
  call.world = script.world;
  call.text = script.source;
  // Scripts for an unknown view are recorded as calls but kept nowhere.
  if (const auto it = views_.find(view); it != views_.end()) it->second.userScripts.push_back(script);
}

void FakeEnginePort::removeAllUserScripts(WebViewId view) {
  record(EngineCall::Kind::removeAllUserScripts, view);
  if (const auto it = views_.find(view); it != views_.end()) it->second.userScripts.clear();
}

void FakeEnginePort::setScriptMessageHandler(ScriptMessageHandler handler) { messageHandler_ = std::move(handler); }

void FakeEnginePort::clearWebsiteData(SessionKind session, CompletionCallback callback) {
  auto& call = record(EngineCall::Kind::clearWebsiteData, WebViewId{});
  call.session = session;
  call.request = nextRequest_++;
  // Clears belong to no view. Their request number is only recorded, because
  // finishClearWebsiteData answers them in arrival order.
  pendingClears_.push_back(std::move(callback));
}

void FakeEnginePort::setCustomUserAgent(WebViewId view, const std::string& userAgent) {
  record(EngineCall::Kind::setCustomUserAgent, view).text = userAgent;
  if (const auto it = views_.find(view); it != views_.end()) it->second.userAgent = userAgent;
}

std::vector<EngineCall> FakeEnginePort::callsOf(EngineCall::Kind kind) const {
  std::vector<EngineCall> matching;
  for (const auto& call : calls_) {
    if (call.kind == kind) matching.push_back(call);
  }
  return matching;
}

bool FakeEnginePort::deliver(const ScriptMessage& message) {
  // Without a handler, the message is dropped and the test learns this from the false result.
  if (!messageHandler_) return false;
  messageHandler_(message);
  return true;
}

std::vector<std::uint64_t> FakeEnginePort::pendingScriptRequests() const {
  std::vector<std::uint64_t> requests;
  // The map is ordered by request id, and ids grow with each call, so the result lists the oldest
  // first.
  for (const auto& [request, pending] : pendingScripts_) requests.push_back(request);
  return requests;
}

bool FakeEnginePort::answer(std::uint64_t request, const ScriptResult& result) {
  const auto it = pendingScripts_.find(request);
  if (it == pendingScripts_.end()) return false;
  // The entry is removed before the callback runs. The callback can then start new script calls,
  // and a repeated answer() for the same id returns false.
  auto callback = std::move(it->second.callback);
  pendingScripts_.erase(it);
  if (callback) callback(result);
  return true;
}

std::size_t FakeEnginePort::runPostedAnswers() {
  // Taken out first: an answer may make the code under test call the port again.
  auto answers = std::move(postedAnswers_);
  // Clearing gives the moved-from vector a known empty state. Answers posted while these run wait
  // for the next call, and the count covers only the ones taken out here.
  postedAnswers_.clear();
  for (auto& [callback, result] : answers) {
    if (callback) callback(result);
  }
  return answers.size();
}

bool FakeEnginePort::finishClearWebsiteData(const std::optional<std::string>& error) {
  if (pendingClears_.empty()) return false;
  auto callback = std::move(pendingClears_.front());
  // The callback is taken off the front before it runs, so it can queue another clear without
  // being answered twice.
  pendingClears_.erase(pendingClears_.begin());
  if (callback) callback(error);
  return true;
}

void FakeEnginePort::setViewState(WebViewId view, const ViewState& state, ViewStateField changed) {
  const auto it = views_.find(view);
  // An unknown view is ignored, and the state handler is not told.
  if (it == views_.end()) return;
  it->second.state = state;
  // The handler only learns which field changed and must read the new state through viewState().
  if (stateHandler_) stateHandler_(view, changed);
}

std::vector<UserScript> FakeEnginePort::userScripts(WebViewId view) const {
  const auto it = views_.find(view);
  return it == views_.end() ? std::vector<UserScript>{} : it->second.userScripts;
}

std::optional<std::string> FakeEnginePort::customUserAgent(WebViewId view) const {
  const auto it = views_.find(view);
  return it == views_.end() ? std::nullopt : it->second.userAgent;
}

void FakeEnginePort::detachDelegate(WebViewId view) {
  record(EngineCall::Kind::detachDelegate, view);
  if (const auto it = views_.find(view); it != views_.end()) it->second.delegateDetached = true;
}

EngineDelegate* FakeEnginePort::delegateFor(WebViewId view) const {
  const auto it = views_.find(view);
  // A detached view gets no delegate, so its events are dropped and its questions get the
  // no-delegate answers.
  if (it == views_.end() || it->second.delegateDetached) return nullptr;
  return delegate_;
}

NavigationPolicy FakeEnginePort::requestNavigationPolicy(WebViewId view, const NavigationAction& action) {
  auto* delegate = delegateFor(view);
  if (delegate == nullptr) return NavigationPolicy::allow;
  return delegate->decideNavigationPolicy(view, action);
}

void FakeEnginePort::reportLoad(WebViewId view, LoadEvent event) {
  if (auto* delegate = delegateFor(view)) delegate->loadChanged(view, event);
}

void FakeEnginePort::reportLoadFailure(WebViewId view, const LoadFailure& failure) {
  if (auto* delegate = delegateFor(view)) delegate->loadFailed(view, failure);
}

WebViewId FakeEnginePort::requestNewWindow(WebViewId opener, const NavigationAction& action) {
  auto* delegate = delegateFor(opener);
  if (delegate == nullptr) return {};
  const WebViewId child = delegate->createWebViewForNewWindow(opener, action);
  const auto it = views_.find(child);
  // The child must be a live view made by createRelatedWebView with this opener. A view from
  // createWebView has an empty relatedView, so it is refused.
  if (it == views_.end() || it->second.relatedView != opener) return {};
  return child;
}

void FakeEnginePort::reportWindowClosed(WebViewId view) {
  if (auto* delegate = delegateFor(view)) delegate->webViewClosed(view);
}

void FakeEnginePort::reportProcessTerminated(WebViewId view) {
  if (auto* delegate = delegateFor(view)) delegate->webContentProcessTerminated(view);
}

PermissionDecision FakeEnginePort::requestMediaCapture(WebViewId view, MediaCaptureKind kind) {
  auto* delegate = delegateFor(view);
  if (delegate == nullptr) return PermissionDecision::deny;
  return delegate->decideMediaCapturePermission(view, kind);
}

namespace {

// Shared by every copy of one reply; records the refusal when the last copy goes unanswered.
struct FakeDialogToken {
  // Held weakly, so a reply that outlives the port writes nothing and does not keep the map alive.
  std::weak_ptr<std::map<std::uint64_t, std::vector<FakeEnginePort::ScriptDialogAnswer>>> answers;
  std::uint64_t dialog = 0;
  bool answered = false;

  // Runs when the last copy of the reply goes away. If the reply was never called, it records a
  // refusal marked as dropped.
  ~FakeDialogToken() {
    if (answered) return;
    if (const auto store = answers.lock()) (*store)[dialog].push_back({false, {}, true});
  }
};

}  // namespace

std::uint64_t FakeEnginePort::runScriptDialog(WebViewId view, const ScriptDialog& dialog) {
  // Creates the dialog's entry before any reply exists.
  const std::uint64_t number = nextDialog_++;
  (*dialogAnswers_)[number];
  auto token = std::make_shared<FakeDialogToken>();
  token->answers = dialogAnswers_;
  token->dialog = number;
  ScriptDialogReply reply = [token](bool accepted, const std::string& text) {
    // The flag is set on the first call, and every later call still adds its own entry. So a
    // double answer shows up, and a dropped entry is never written.
    token->answered = true;
    if (const auto store = token->answers.lock()) (*store)[token->dialog].push_back({accepted, text, false});
  };
  // After this reset, only the reply's copies hold the token. If the delegate discards the reply
  // unanswered, the drop is recorded at that moment.
  token.reset();
  if (auto* delegate = delegateFor(view)) {
    delegate->runScriptDialog(view, dialog, std::move(reply));
  } else {
    // With no delegate, the reply is called at once with a refusal. That marks the token answered,
    // so the page sees one refusal and no drop.
    reply(false, {});
  }
  return number;
}

std::vector<FakeEnginePort::ScriptDialogAnswer> FakeEnginePort::scriptDialogAnswers(std::uint64_t dialog) const {
  const auto it = dialogAnswers_->find(dialog);
  // An unknown dialog number gives an empty list, the same as a dialog with no answer yet.
  return it == dialogAnswers_->end() ? std::vector<ScriptDialogAnswer>{} : it->second;
}

}  // namespace jix::platform::web
