#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uuid.hpp"
#include "platform/web/engine_delegate.hpp"

namespace jix {

// One JavaScript alert, confirm or prompt waiting for the user. The page stays blocked until the
// dialog is answered, and it is answered exactly once: a second answer, or an answer to a dialog
// that a newer one already cancelled, reaches no page. Shared by whoever publishes it and the
// sheet that shows it, so it is neither copied nor moved.
class WebDialog {
 public:
  enum class Kind { alert, confirm, prompt };
  // Forwards the answer to the page: confirm() gets `accepted`; prompt() gets `text` when
  // accepted and null otherwise; alert() is only released.
  using Completion = std::function<void(bool accepted, const std::string& text)>;

  WebDialog(std::string origin, std::string message, Kind kind, std::string initial, Completion completion);
  ~WebDialog();
  WebDialog(const WebDialog&) = delete;
  WebDialog& operator=(const WebDialog&) = delete;

  // The dialog for a panel the engine reports: the origin is the host of the page's origin
  // ("" when it has none), and only a prompt keeps its default text.
  [[nodiscard]] static std::shared_ptr<WebDialog> forPage(const platform::web::ScriptDialog& dialog,
                                                          platform::web::ScriptDialogReply reply);

  [[nodiscard]] const platform::Uuid& id() const { return id_; }
  [[nodiscard]] const std::string& origin() const { return origin_; }
  [[nodiscard]] const std::string& message() const { return message_; }
  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] const std::string& initial() const { return initial_; }
  [[nodiscard]] bool completed() const { return completed_; }

  // The first call forwards (accepted, text) to the page; every later call does nothing.
  void respond(bool accepted, const std::string& text);
  // respond(false, ""): the page's negative answer.
  void cancel() { respond(false, ""); }

 private:
  platform::Uuid id_;
  std::string origin_;
  std::string message_;
  Kind kind_;
  std::string initial_;
  Completion completion_;
  bool completed_ = false;
};

}  // namespace jix
