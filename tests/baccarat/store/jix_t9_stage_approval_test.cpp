/*
 * Checks JixT9StageApproval::valid by changing one field of the shared test approval in each row.
 */
#include "baccarat/store/jix_t9_stage_approval.hpp"

#include <gtest/gtest.h>

#include "baccarat/store/t9_test_contexts.hpp"

namespace jix::baccarat {
namespace {

TEST(JixT9StageApproval, ValidityFollowsEachFieldRule) {
  struct Row {
    const char* name;
    void (*change)(JixT9StageApproval&);
    bool expected;
  };
  // The rows pin these rules. The id must be lowercase and hyphenated, and current and target must
  // differ. 0 and 1,000,000 are out of range while 999,999 is in. The round must be 1 to 18
  // characters with no minus sign, and the page context must itself be valid.
  const Row rows[] = {
      {"well formed", [](JixT9StageApproval&) {}, true},
      {"uppercase id", [](JixT9StageApproval& a) { a.id[0] = 'F'; }, false},
      {"id without hyphens", [](JixT9StageApproval& a) { a.id = "0f1e2d3c4b5a69788796a5b4c3d2e1f0"; }, false},
      {"target equals current", [](JixT9StageApproval& a) { a.target = a.current; }, false},
      {"current 0", [](JixT9StageApproval& a) { a.current = 0; }, false},
      {"current 999999", [](JixT9StageApproval& a) { a.current = 999'999; }, true},
      {"target 1000000", [](JixT9StageApproval& a) { a.target = 1'000'000; }, false},
      {"round of 18 digits", [](JixT9StageApproval& a) { a.round = std::string(18, '9'); }, true},
      {"round of 19 digits", [](JixT9StageApproval& a) { a.round = std::string(19, '9'); }, false},
      {"empty round", [](JixT9StageApproval& a) { a.round.clear(); }, false},
      {"negative round", [](JixT9StageApproval& a) { a.round = "-1"; }, false},
      {"invalid context", [](JixT9StageApproval& a) { a.context.frame.clear(); }, false},
  };
  for (const auto& row : rows) {
    auto value = test::approval();
    row.change(value);
    EXPECT_EQ(value.valid(), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace jix::baccarat
