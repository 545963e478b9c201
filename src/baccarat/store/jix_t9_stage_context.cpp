#include "baccarat/store/jix_t9_stage_context.hpp"

#include <re2/re2.h>

namespace jix::baccarat {
namespace {

bool isReaderNonce(const std::string& nonce) {
  static const RE2 kNonce("[a-f0-9]{48}");
  return RE2::FullMatch(nonce, kNonce);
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
