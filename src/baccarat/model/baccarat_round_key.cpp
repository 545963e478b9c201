#include "baccarat/model/baccarat_round_key.hpp"

#include "platform/text.hpp"

namespace jix::baccarat {

std::string BaccaratRoundKey::make(std::int64_t tableID, std::string_view roundID) {
  std::string key = platform::text::formatInt(tableID);
  key += ':';
  key += roundID;
  return key;
}

bool BaccaratRoundKey::isPlatformRoundID(std::string_view roundID) {
  static const platform::text::Pattern pattern("(?:[0-9]{1,18}|[0-9]{12}R[0-9]{1,8}|[A-Z0-9]{20})");
  // Zeros only never name a real round, whatever the length.
  return pattern.matches(roundID) && roundID.find_first_not_of('0') != std::string_view::npos;
}

}  // namespace jix::baccarat
