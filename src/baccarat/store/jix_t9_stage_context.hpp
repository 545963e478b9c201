#pragma once

#include <string>

namespace jix::baccarat {

// The T9 table page that a table switch or a recovery belongs to. Any of the five changing means
// the page under a move is no longer the one the user approved it for.
struct JixT9StageContext {
  std::string member;   // the profile key
  std::string owner;    // text form of the game web view's identity
  std::string nonce;    // that web view's reader nonce
  std::string session;  // the table store's reader session id
  std::string frame;    // the table reader's frame id

  friend bool operator==(const JixT9StageContext&, const JixT9StageContext&) = default;

  [[nodiscard]] bool valid() const;
  // Same profile, web view and nonce; the reader session and frame may have been replaced.
  [[nodiscard]] bool sameOwnedView(const JixT9StageContext& other) const;
  // Same profile and web view.
  [[nodiscard]] bool sameOwner(const JixT9StageContext& other) const;
};

}  // namespace jix::baccarat
