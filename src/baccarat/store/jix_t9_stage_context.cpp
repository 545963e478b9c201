#include "baccarat/store/jix_t9_stage_context.hpp"

#include "platform/text.hpp"

namespace jix::baccarat {
namespace {

bool isReaderNonce(const std::string& nonce) {
  static const platform::text::Pattern kNonce("[a-f0-9]{48}");
  return kNonce.matches(nonce);
}

}  // namespace

bool JixT9StageContext::valid() const {
  return !member.empty() && !owner.empty() && !session.empty() && !frame.empty() && isReaderNonce(nonce);
}

bool JixT9StageContext::sameOwnedView(const JixT9StageContext& other) const {
  return valid() && other.valid() && member == other.member && owner == other.owner && nonce == other.nonce;
}

bool JixT9StageContext::sameOwner(const JixT9StageContext& other) const {
  return valid() && other.valid() && member == other.member && owner == other.owner;
}

}  // namespace jix::baccarat
