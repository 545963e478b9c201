/*
 * A context is valid when its four text fields are non-empty and its nonce has the reader
 * protocol's form; both matchers reject any invalid side.
 */
#include "baccarat/store/jix_t9_stage_context.hpp"

#include "platform/web/reader_protocol.hpp"

namespace jix::baccarat {

bool JixT9StageContext::valid() const {
  return !member.empty() && !owner.empty() && !session.empty() && !frame.empty() &&
         platform::web::reader::isNonce(nonce);
}

bool JixT9StageContext::sameOwnedView(const JixT9StageContext& other) const {
  return valid() && other.valid() && member == other.member && owner == other.owner && nonce == other.nonce;
}

bool JixT9StageContext::sameOwner(const JixT9StageContext& other) const {
  // Unlike sameOwnedView, a changed nonce still matches.
  return valid() && other.valid() && member == other.member && owner == other.owner;
}

}  // namespace jix::baccarat
