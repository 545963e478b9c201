#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "radar/store/jix_profile_session.hpp"

namespace jix::test {

// A keyring that answers only when the test says so, the way a keyring waiting on its unlock prompt
// does: the calls queue up, and the test releases each answer in order. What it keeps lives in
// `kept`, so a second session can load it.
class HeldRadarCredentialVault final : public radar::RadarCredentialVault {
 public:
  [[nodiscard]] bool persistent() const override { return keyring; }

  void load(std::string_view key, Loaded answer) override { loads.push_back({std::string(key), std::move(answer)}); }
  void save(std::string_view key, std::string_view credential, Saved answer) override {
    saves.push_back({std::string(key), std::string(credential), std::move(answer)});
  }
  void erase(std::string_view key) override {
    ++erases;
    kept.erase(key);
  }

  // Answers the oldest load with what the keyring holds.
  void releaseLoad() {
    auto [key, answer] = std::move(loads.front());
    loads.pop_front();
    answer(kept.find(key), radar::RadarCredentialKeeping::keyring);
  }
  // Answers the oldest save: kept in the keyring, or not (a dismissed prompt).
  void releaseSave(radar::RadarCredentialKeeping where) {
    auto [key, credential, answer] = std::move(saves.front());
    saves.pop_front();
    if (where == radar::RadarCredentialKeeping::keyring) kept.put(key, credential);
    answer(where);
  }

  struct Load {
    std::string key;
    Loaded answer;
  };
  struct Save {
    std::string key;
    std::string credential;
    Saved answer;
  };
  bool keyring = true;
  std::deque<Load> loads;
  std::deque<Save> saves;
  int erases = 0;
  radar::MemoryRadarCredentialVault kept;
};

}  // namespace jix::test
