#pragma once

#include <memory>
#include <utility>

#include "app/browser_session.hpp"
#include "app/web_dialog.hpp"

// Session operations the workspace calls that the session gains as its navigation and machine
// switch are completed. Each call goes to the session's own operation when it has one and
// otherwise does what the session does when the operation does not apply (nothing, or false), so
// the workspace builds at every stage and takes the real operation as soon as it exists.
namespace jix::workspace_calls {

template <typename Session>
void returnToPortal(Session& session) {
  if constexpr (requires { session.returnToPortal(); }) session.returnToPortal();
}

template <typename Session>
void reconnectPortal(Session& session) {
  if constexpr (requires { session.reconnectPortal(); }) session.reconnectPortal();
}

template <typename Session, typename Approval>
bool startRoomSwitch(Session& session, const Approval& approval) {
  if constexpr (requires { session.startRoomSwitch(approval); }) {
    return session.startRoomSwitch(approval);
  } else {
    return false;
  }
}

// Whether the session publishes page dialogs.
template <typename Session>
inline constexpr bool publishesDialogs = requires(const Session& session) { session.dialog(); };

// The page dialog waiting for an answer, if any.
template <typename Session>
std::shared_ptr<WebDialog> dialog(const Session& session) {
  if constexpr (requires { session.dialog(); }) {
    return session.dialog();
  } else {
    return nullptr;
  }
}

template <typename Session>
void setDialog(Session& session, std::shared_ptr<WebDialog> value) {
  if constexpr (requires { session.setDialog(std::move(value)); }) session.setDialog(std::move(value));
}

}  // namespace jix::workspace_calls
