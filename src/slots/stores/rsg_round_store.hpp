/*
 * Lets a test drive the RSG round ledger's calls through one public member: the test sets StandIn
 * fields before a call, then reads `calls`, which lists every call in order; no other member holds
 * state.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.hpp"
#include "platform/stand_in.hpp"

namespace jix::slots {

// Stands in for the RSG round ledger until the slot game stores land: the operations the browser
// session calls, each recording the call and answering what the test set.
class RsgRoundStore {
 public:
  struct StandIn {
    bool accepts = false;
    // Defaults to true, unlike `accepts`, so prepareReaderRefresh allows the restart unless a test
    // turns it off.
    bool refreshAccepts = true;
    std::vector<std::string> calls;
    std::optional<std::string> activeGame;
    std::optional<std::int64_t> pendingStartedAt;
    bool saveFailed = false;
    std::optional<std::string> reviewGame;
  };

  StandIn standIn;

  RsgRoundStore() = default;

  void switchMember(const std::string& profileKey, const std::optional<std::filesystem::path>& base) {
    // Only whether a base was given is logged, not its path: key "k" with a base logs
    // "switchMember|k|base", without one "switchMember|k|-".
    standIn.calls.push_back("switchMember|" + profileKey + (base ? "|base" : "|-"));
  }
  bool receive(const platform::json::Value&, const std::string& origin, const std::optional<platform::Url>& frameURL,
               const std::string& expectedNonce) {
    standIn.calls.push_back(platform::standInRecord("receive", origin, frameURL, expectedNonce));
    return standIn.accepts;
  }
  void resetConnection() { standIn.calls.push_back("resetConnection"); }
  bool prepareReaderRefresh() {
    standIn.calls.push_back("prepareReaderRefresh");
    return standIn.refreshAccepts;
  }

  // These return references into standIn, so a field a test changes later shows through a
  // reference taken earlier.
  [[nodiscard]] const std::optional<std::string>& activeGame() const { return standIn.activeGame; }
  [[nodiscard]] const std::optional<std::int64_t>& pendingStartedAt() const { return standIn.pendingStartedAt; }
  [[nodiscard]] bool saveFailed() const { return standIn.saveFailed; }
  [[nodiscard]] const std::optional<std::string>& reviewGame() const { return standIn.reviewGame; }
};

}  // namespace jix::slots
