/*
 * Checks that `choose` gives no target for a window that is not owned. Otherwise it prefers the
 * observer frame when that frame is present and its trust flag is set, then the visible main frame
 * under the same two conditions, and if neither qualifies it gives nothing.
 */
#include "baccarat/model/baccarat_reader_recovery_target.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jix::baccarat {
namespace {

TEST(BaccaratReaderRecovery, ChoosesATrustedFrameOfAnOwnedWindow) {
  using Target = std::optional<BaccaratReaderRecoveryTarget>;
  struct Case {
    std::string name;
    bool owned, observerPresent, observerTrusted, visiblePresent, visibleTrusted;
    Target expected;
  };
  // In the "nothing present" case the trust flags are set but no frame exists, so presence is
  // required as well.
  const std::vector<Case> cases{
      {"not owned", false, true, true, true, true, std::nullopt},
      {"trusted observer", true, true, true, true, true, BaccaratReaderRecoveryTarget::observer},
      {"untrusted observer, trusted visible", true, true, false, true, true, BaccaratReaderRecoveryTarget::visibleMain},
      {"both untrusted", true, true, false, true, false, std::nullopt},
      {"nothing present", true, false, true, false, true, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BaccaratReaderRecovery::choose(c.owned, c.observerPresent, c.observerTrusted, c.visiblePresent,
                                             c.visibleTrusted),
              c.expected)
        << c.name;
  }
}

}  // namespace
}  // namespace jix::baccarat
