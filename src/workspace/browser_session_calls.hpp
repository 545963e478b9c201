#pragma once

#include "app/browser_session.hpp"

// The machine switch's start, which the session gains with the cloud radar client. The call goes
// to the session's own operation once it exists and until then refuses, as the session does for
// an approval it cannot start, so the workspace builds at every stage.
namespace jix::workspace_calls {

template <typename Session, typename Approval>
bool startRoomSwitch(Session& session, const Approval& approval) {
  if constexpr (requires { session.startRoomSwitch(approval); }) {
    return session.startRoomSwitch(approval);
  } else {
    return false;
  }
}

}  // namespace jix::workspace_calls
