#include "baccarat/model/t9_baccarat_round.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

TEST(T9BaccaratRound, IdentityKeepsTheRoundTextAsGiven) {
  const T9BaccaratRound round{12, "0042", {}, 0};
  EXPECT_EQ(round.id(), "12:0042");
}

}  // namespace
}  // namespace jix::baccarat
