/*
 * Checks the validity rule of JixT9StageContext and its two matching relations, sameOwnedView and
 * sameOwner, using the page and rebound contexts from the shared test helpers.
 */
#include "baccarat/store/jix_t9_stage_context.hpp"

#include <gtest/gtest.h>

#include "baccarat/store/t9_test_contexts.hpp"

namespace jix::baccarat {
namespace {

using test::pageContext;

TEST(JixT9StageContext, IsValidOnlyWithAllFieldsAndAWellFormedNonce) {
  struct Row {
    const char* name;
    void (*change)(JixT9StageContext&);
    bool expected;
  };
  // member, owner, session and frame must be non-empty. The nonce must be exactly 48 characters
  // with no uppercase letter or line break, so one character fewer or one more both fail.
  const Row rows[] = {
      {"complete", [](JixT9StageContext&) {}, true},
      {"no member", [](JixT9StageContext& c) { c.member.clear(); }, false},
      {"no owner", [](JixT9StageContext& c) { c.owner.clear(); }, false},
      {"no session", [](JixT9StageContext& c) { c.session.clear(); }, false},
      {"no frame", [](JixT9StageContext& c) { c.frame.clear(); }, false},
      {"nonce of 47 digits", [](JixT9StageContext& c) { c.nonce.pop_back(); }, false},
      {"nonce of 49 digits", [](JixT9StageContext& c) { c.nonce += "a"; }, false},
      {"uppercase nonce", [](JixT9StageContext& c) { c.nonce[0] = 'A'; }, false},
      {"nonce with a line break", [](JixT9StageContext& c) { c.nonce.back() = '\n'; }, false},
  };
  for (const auto& row : rows) {
    auto context = pageContext();
    row.change(context);
    EXPECT_EQ(context.valid(), row.expected) << row.name;
  }
}

TEST(JixT9StageContext, OwnedViewIgnoresSessionAndFrameButOwnerAlsoIgnoresTheNonce) {
  auto base = pageContext();
  auto rebound = test::reboundContext();
  // The rebound context differs from the page only in session and frame, so both relations hold.
  EXPECT_TRUE(base.sameOwnedView(rebound));
  EXPECT_TRUE(base.sameOwner(rebound));

  auto renewedNonce = rebound;
  renewedNonce.nonce = test::kOtherNonce;
  // A renewed nonce separates owned views but not owners, while a different owner or member
  // separates owners.
  EXPECT_FALSE(base.sameOwnedView(renewedNonce));
  EXPECT_TRUE(base.sameOwner(renewedNonce));

  auto otherView = base;
  otherView.owner = "web-view-2";
  EXPECT_FALSE(base.sameOwner(otherView));
  auto otherMember = base;
  otherMember.member = "fedcba9876543210fedcba98";
  EXPECT_FALSE(base.sameOwner(otherMember));

  // Two invalid contexts never belong together, even when they are equal.
  auto invalid = base;
  invalid.session.clear();
  EXPECT_FALSE(invalid.sameOwnedView(invalid));
  EXPECT_FALSE(invalid.sameOwner(invalid));
  EXPECT_FALSE(base.sameOwner(invalid));
}

}  // namespace
}  // namespace jix::baccarat
