#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/defaults.hpp"
#include "strategy/engine/jix_strategy_context.hpp"

namespace jix::strategy {

// Stands in for the store of the running observation plan until the strategy engine lands: the
// operations the browser session calls, each recording the call.
class JixStrategyStore {
 public:
  struct StandIn {
    std::vector<std::string> calls;
    std::vector<JixStrategyContext> synced;
  };

  StandIn standIn;

  explicit JixStrategyStore(platform::Defaults& historyDefaults) : historyDefaults_(historyDefaults) {}

  void sync(const JixStrategyContext& context, std::optional<std::int64_t> now) {
    standIn.calls.push_back(now ? "sync|now" : "sync|-");
    standIn.synced.push_back(context);
  }
  void switchMember(const std::optional<std::string>& profileKey) {
    standIn.calls.push_back("switchMember|" + profileKey.value_or("-"));
  }
  void reset() { standIn.calls.push_back("reset"); }
  void gameDidClose() { standIn.calls.push_back("gameDidClose"); }

  [[nodiscard]] platform::Defaults& historyDefaults() const { return historyDefaults_; }

 private:
  platform::Defaults& historyDefaults_;
};

}  // namespace jix::strategy
