/*
 * Checks the two reader identities against anchored patterns, each built once on first use and
 * then reused.
 */
#include "browser/reader_identity.hpp"

#include "platform/text.hpp"

namespace jix::ReaderIdentity {

bool isNonce(std::string_view text) {
  static const platform::text::Pattern kNonce("^[a-f0-9]{48}$");
  return kNonce.matches(text);
}

bool isFrameID(std::string_view text) {
  static const platform::text::Pattern kFrameID("^[a-z0-9]{1,80}$");
  return kFrameID.matches(text);
}

}  // namespace jix::ReaderIdentity
