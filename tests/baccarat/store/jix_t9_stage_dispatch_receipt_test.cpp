#include "baccarat/store/jix_t9_stage_dispatch_receipt.hpp"

#include <gtest/gtest.h>

#include "baccarat/store/t9_test_contexts.hpp"

namespace jix::baccarat {
namespace {

TEST(JixT9StageDispatchReceipt, AcceptsTheExactPageOrASentAnswerFromTheSameOwnedView) {
  auto expected = test::pageContext();
  auto rebound = test::reboundContext();
  auto renewedNonce = rebound;
  renewedNonce.nonce = test::kOtherNonce;
  auto invalid = expected;
  invalid.session.clear();
  struct Row {
    const char* name;
    std::optional<JixT9StageContext> current;
    const char* state;
    bool expected;
  };
  const Row rows[] = {
      {"same page, blocked", expected, "blocked", true},
      {"same page, uncertain", expected, "uncertain", true},
      {"page gone", std::nullopt, "sent", false},
      {"rebound reader, sent", rebound, "sent", true},
      {"rebound reader, blocked", rebound, "blocked", false},
      {"new nonce, sent", renewedNonce, "sent", false},
      {"invalid page, sent", invalid, "sent", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(JixT9StageDispatchReceipt::accepts(expected, row.current, row.state), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace jix::baccarat
