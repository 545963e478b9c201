/*
 * Checks that T9BaccaratTable::stage maps a status to display text, and that any status outside
 * its table, even one beyond 32 bits, gets the same text as 111.
 */
#include "baccarat/model/t9_baccarat_table.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

TEST(T9BaccaratTable, StageComesFromTheStatusTable) {
  T9BaccaratTable table{3, "1", 101, std::nullopt, false, 0};
  EXPECT_EQ(table.stage(), "投注中");
  table.status = 111;
  EXPECT_EQ(table.stage(), "等待牌桌");
  table.status = 1LL << 40;
  EXPECT_EQ(table.stage(), "等待牌桌");
}

}  // namespace
}  // namespace jix::baccarat
