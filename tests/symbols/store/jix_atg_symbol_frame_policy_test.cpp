/*
 * Table-driven check of JixAtgSymbolFramePolicy::allows, which decides from whether the frame is
 * the main one, the symbol owner, and the companion's owner and game whether a frame is admitted
 * for "golden-seth", followed by checks of ownerChanged. Every row passes the same expected game,
 * so only the row's own fields vary the outcome.
 */
#include "symbols/store/jix_atg_symbol_frame_policy.hpp"

#include <gtest/gtest.h>

namespace jix::symbols {
namespace {

TEST(JixAtgSymbolFramePolicy, AllowsOnlyTheFrameTheSlotReaderOwns) {
  struct Row {
    const char* name;
    bool isMain;
    std::optional<std::string> symbolOwner;
    std::optional<std::string> companionOwner;
    std::optional<std::string> companionGame;
    bool expected;
  };
  // The 80 and 81 character rows put the owner length limit at 80 inclusive. An upper-case owner
  // is refused. With no companion yet, only the main frame passes. A companion game without a
  // companion owner is refused. Otherwise, both the owner and the game must equal the expected
  // ones.
  const Row rows[] = {
      {"same owner and game", false, "abc1", "abc1", "golden-seth", true},
      {"no symbol owner", true, std::nullopt, std::nullopt, std::nullopt, false},
      {"upper-case owner", true, "Abc1", std::nullopt, std::nullopt, false},
      {"owner of 81 characters", true, std::string(81, 'a'), std::nullopt, std::nullopt, false},
      {"owner of 80 characters", true, std::string(80, 'a'), std::nullopt, std::nullopt, true},
      {"no companion yet, main frame", true, "abc1", std::nullopt, std::nullopt, true},
      {"no companion yet, sub-frame", false, "abc1", std::nullopt, std::nullopt, false},
      {"companion game without owner", true, "abc1", std::nullopt, "golden-seth", false},
      {"other owner", false, "abc1", "abc2", "golden-seth", false},
      {"other game", false, "abc1", "abc1", "egyptian-mythology", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(JixAtgSymbolFramePolicy::allows(row.isMain, row.symbolOwner, row.companionOwner, row.companionGame,
                                              "golden-seth"),
              row.expected)
        << row.name;
  }
  // A change is reported only when both owners are present and differ. A missing owner on either
  // side counts as no change.
  EXPECT_TRUE(JixAtgSymbolFramePolicy::ownerChanged("a", "b"));
  EXPECT_FALSE(JixAtgSymbolFramePolicy::ownerChanged("a", "a"));
  EXPECT_FALSE(JixAtgSymbolFramePolicy::ownerChanged(std::nullopt, "b"));
  EXPECT_FALSE(JixAtgSymbolFramePolicy::ownerChanged("a", std::nullopt));
}

}  // namespace
}  // namespace jix::symbols
