/*
 * Pins the label and explanation texts for the ready, stale and dealerAway availability cases, so
 * any change to a shown text fails here.
 */
#include "baccarat/model/baccarat_candidate_availability.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

TEST(BaccaratCandidateAvailability, EveryCaseHasItsTexts) {
  EXPECT_EQ(label(BaccaratCandidateAvailability::ready), "設為候選");
  EXPECT_EQ(explanation(BaccaratCandidateAvailability::stale), "桌台更新後才能選擇。");
  EXPECT_EQ(label(BaccaratCandidateAvailability::dealerAway), "荷官離桌");
  EXPECT_EQ(explanation(BaccaratCandidateAvailability::dealerAway), "桌台恢復後才能選擇。");
}

}  // namespace
}  // namespace jix::baccarat
