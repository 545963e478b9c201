/*
 * Drives one `shouldRefresh` policy through timed ticks. The tests check the first request 5 s
 * after a loss, 20 s spacing after that, spacing kept across reconnection, waiting for permission,
 * restarting when the clock steps back, and no state change while inactive.
 */
#include "baccarat/model/baccarat_reconnect_policy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jix::baccarat {
namespace {

constexpr std::int64_t kT = 1'700'000'000'000;

struct Tick {
  std::int64_t at;
  bool connected;
  bool canRefresh;
  bool expected;
};

// Ticks must be given in the order they happen, because the policy keeps the loss and attempt
// times between calls.
void run(BaccaratReconnectPolicy& policy, const std::vector<Tick>& ticks, const std::string& name) {
  for (const auto& tick : ticks) {
    // The second and third arguments stay true here. The inactive checks at the end show that
    // either one being false gives no refresh and changes no state.
    EXPECT_EQ(policy.shouldRefresh(tick.at, true, true, tick.connected, tick.canRefresh), tick.expected)
        << name << " at t+" << tick.at - kT;
  }
}

// The loss is first seen at kT. The request comes at kT+5000 and not one millisecond before. The
// next comes 20000 ms after that attempt, at kT+25000.
TEST(BaccaratReconnectPolicy, AsksAfterFiveSecondsThenEveryTwentySeconds) {
  BaccaratReconnectPolicy policy;
  run(policy,
      {{kT, false, true, false},
       {kT + 4'999, false, true, false},
       {kT + 5'000, false, true, true},
       {kT + 5'001, false, true, false},
       {kT + 24'999, false, true, false},
       {kT + 25'000, false, true, true}},
      "lasting loss");
}

// Reconnecting at +6000 and losing again at +8000 brings no fresh 5 s request at +13000. The next
// one still waits until 20 s after the last attempt.
TEST(BaccaratReconnectPolicy, AttemptSpacingSurvivesAReconnection) {
  BaccaratReconnectPolicy policy;
  run(policy,
      {{kT, false, true, false},
       {kT + 5'000, false, true, true},
       {kT + 6'000, true, true, false},
       {kT + 8'000, false, true, false},
       {kT + 13'000, false, true, false},
       {kT + 24'999, false, true, false},
       {kT + 25'000, false, true, true}},
      "reconnect and lose again");
}

TEST(BaccaratReconnectPolicy, WaitsForPermissionAndRestartsWhenTheClockStepsBack) {
  // Refused at +5000 for lack of permission, the first permitted tick at +7000 asks at once.
  BaccaratReconnectPolicy delayed;
  run(delayed, {{kT, false, true, false}, {kT + 5'000, false, false, false}, {kT + 7'000, false, true, true}},
      "refresh not allowed yet");

  // Moving back to kT-10000 restarts the loss timer from that time, so the first request comes at
  // kT-5000.
  BaccaratReconnectPolicy stepped;
  run(stepped,
      {{kT, false, true, false},
       {kT - 10'000, false, true, false},
       {kT - 5'001, false, true, false},
       {kT - 5'000, false, true, true}},
      "clock stepped back");

  // After an attempt the clock is corrected back by an hour: the attempt now lies in the future and
  // must not hold the next one back until the clock reaches it again.
  BaccaratReconnectPolicy corrected;
  constexpr std::int64_t kHour = 3'600'000;
  // After an attempt at kT+5000, the clock moves back an hour. The loss timer restarts at
  // kT-kHour, a request comes 5000 ms later, and the next one is spaced 20000 ms from that
  // attempt, not from the one now in the future.
  run(corrected,
      {{kT, false, true, false},
       {kT + 5'000, false, true, true},
       {kT - kHour, false, true, false},
       {kT - kHour + 4'999, false, true, false},
       {kT - kHour + 5'000, false, true, true},
       {kT - kHour + 5'001, false, true, false},
       {kT - kHour + 25'000, false, true, true}},
      "clock corrected back after an attempt");

  BaccaratReconnectPolicy inactive;
  EXPECT_FALSE(inactive.shouldRefresh(kT, false, true, false, true));
  EXPECT_FALSE(inactive.shouldRefresh(kT + 10'000, true, false, false, true));
  // Inactive calls leave the policy equal to a default-built one.
  EXPECT_EQ(inactive, BaccaratReconnectPolicy{});

  // `reset` returns a used policy to the default state.
  stepped.reset();
  EXPECT_EQ(stepped, BaccaratReconnectPolicy{});
}

}  // namespace
}  // namespace jix::baccarat
