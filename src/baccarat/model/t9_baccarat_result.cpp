#include "baccarat/model/t9_baccarat_result.hpp"

#include "baccarat/model/baccarat_math.hpp"
#include "baccarat/model/t9_identifiers.hpp"

namespace jix::baccarat {

std::optional<std::vector<int>> T9BaccaratResult::ranks(const std::vector<std::string>& codes) {
  std::vector<int> out;
  out.reserve(codes.size());
  for (const auto& code : codes) {
    const auto rank = T9Identifiers::cardRank(code);
    if (!rank) {
      return std::nullopt;
    }
    out.push_back(*rank);
  }
  return out;
}

bool T9BaccaratResult::valid() const {
  const auto player = ranks(playerCards);
  const auto banker = ranks(bankerCards);
  if (!player || !banker || !BaccaratMath::legal(*player, *banker)) {
    return false;
  }
  const int playerTotal = BaccaratMath::points(*player);
  const int bankerTotal = BaccaratMath::points(*banker);
  if (playerPoints != playerTotal || bankerPoints != bankerTotal) {
    return false;
  }
  const char* expected = playerTotal > bankerTotal ? "player" : bankerTotal > playerTotal ? "banker" : "tie";
  return winner == expected;
}

std::string_view T9BaccaratResult::winnerTitle() const {
  if (winner == "banker") {
    return "莊";
  }
  if (winner == "player") {
    return "閒";
  }
  return "和";
}

}  // namespace jix::baccarat
