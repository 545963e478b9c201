#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.hpp"
#include "platform/stand_in.hpp"

namespace jix::slots {

// The latest slot reading, as far as the session reads it.
struct ReaderCurrent {
  std::string room;
  bool freeActive = false;
  std::optional<std::string> spinStatus;
  std::optional<bool> autoActive;
};

// The round in progress; the session only asks whether there is one.
struct ReaderPending {
  friend bool operator==(const ReaderPending&, const ReaderPending&) = default;
};

// Stands in for the slot companion ledger until the slot game stores land: the operations the
// browser session calls, each recording the call and answering what the test set.
class GameCompanionStore {
 public:
  struct Profile {
    std::string title;
    std::string version;
    std::string origin;
  };
  struct StandIn {
    bool accepts = false;        // answer of receive()
    bool refreshAccepts = true;  // answer of prepareReaderRefresh()
    std::vector<std::string> calls;
    std::string state = "waiting";
    std::optional<std::string> game;
    std::optional<ReaderCurrent> current;
    std::optional<ReaderPending> pending;
    bool saveFailed = false;
    bool connected = false;
    std::optional<std::string> sourceFrame;
    std::int64_t lastCheckedAt = 0;
  };

  StandIn standIn;

  GameCompanionStore(std::optional<std::filesystem::path> storageURL, bool persist)
      : storageURL_(std::move(storageURL)), persist_(persist) {}

  void switchMember(const std::string& profileKey, const std::optional<std::filesystem::path>& base) {
    standIn.calls.push_back("switchMember|" + profileKey + (base ? "|base" : "|-"));
  }
  bool receive(const platform::json::Value&, const std::string& origin, const std::string& expectedNonce) {
    standIn.calls.push_back(platform::standInRecord("receive", origin, std::nullopt, expectedNonce));
    return standIn.accepts;
  }
  void disconnect() { standIn.calls.push_back("disconnect"); }
  bool prepareReaderRefresh() {
    standIn.calls.push_back("prepareReaderRefresh");
    return standIn.refreshAccepts;
  }

  [[nodiscard]] const std::string& state() const { return standIn.state; }
  [[nodiscard]] const std::optional<std::string>& game() const { return standIn.game; }
  [[nodiscard]] const std::optional<ReaderCurrent>& current() const { return standIn.current; }
  [[nodiscard]] const std::optional<ReaderPending>& pending() const { return standIn.pending; }
  [[nodiscard]] bool saveFailed() const { return standIn.saveFailed; }
  [[nodiscard]] bool connected() const { return standIn.connected; }
  [[nodiscard]] const std::optional<std::string>& sourceFrame() const { return standIn.sourceFrame; }
  [[nodiscard]] std::int64_t lastCheckedAt() const { return standIn.lastCheckedAt; }
  [[nodiscard]] bool storesNothing() const { return !storageURL_ && !persist_; }

  // The supported slot games by game id. The origins are configuration and stay empty here.
  [[nodiscard]] static const std::map<std::string, Profile>& profiles() {
    static const std::map<std::string, Profile> table = {
        {"golden-seth", {"戰神賽特 2", "v1.1.5_8", ""}},
        {"egyptian-mythology", {"戰神賽特", "v3.4.31_3", ""}},
        {"sl2602", {"天堂．奢華", "v0.0.63", ""}},
    };
    return table;
  }

 private:
  std::optional<std::filesystem::path> storageURL_;
  bool persist_ = false;
};

}  // namespace jix::slots
