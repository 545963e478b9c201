/*
 * Checks that needsReaderRefresh is true only for the state blocked with one of six reader
 * reasons. Other states, other reasons, and near matches that differ in case or by a trailing
 * space all give false, so the matching is exact.
 */
#include "baccarat/store/jix_t9_recovery_fallback.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

TEST(JixT9RecoveryFallback, OnlyBlockedAnswersWithAReaderReasonGoBackToTheRefresh) {
  for (const char* reason :
       {"handler", "version", "game-not-open", "connection-unknown", "reload-unavailable", "still-connected"}) {
    EXPECT_TRUE(JixT9RecoveryFallback::needsReaderRefresh("blocked", reason)) << reason;
    EXPECT_FALSE(JixT9RecoveryFallback::needsReaderRefresh("uncertain", reason)) << reason;
    EXPECT_FALSE(JixT9RecoveryFallback::needsReaderRefresh("started", reason)) << reason;
  }
  for (const char* reason : {"none", "", "throttled", "expired", "reconnecting", "Version", "version "}) {
    EXPECT_FALSE(JixT9RecoveryFallback::needsReaderRefresh("blocked", reason)) << reason;
  }
}

}  // namespace
}  // namespace jix::baccarat
