#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/defaults.hpp"

namespace jix::strategy {

// The seven amounts of the slot stake plans exactly as the user typed them; nothing here reads
// them as numbers.
struct SlotStakeDraft {
  std::string base = "5";
  std::string probe1 = "10";
  std::string probe2 = "20";
  std::string attack = "40";
  std::string flat = "10";
  std::string loss;
  std::string winMultiple;

  static constexpr std::size_t kMaxFieldBytes = 24;

  // Every field is at most 24 bytes of digits and full stops.
  [[nodiscard]] bool safeToStore() const;
  // The compact JSON object of the seven fields.
  [[nodiscard]] std::string json() const;
  // The draft of a JSON object holding all seven keys as strings; other keys are ignored.
  [[nodiscard]] static std::optional<SlotStakeDraft> fromJson(std::string_view text);

  friend bool operator==(const SlotStakeDraft&, const SlotStakeDraft&) = default;
};

// One stored draft per profile and slot game in the user defaults.
struct SlotPlanDrafts {
  SlotPlanDrafts() = delete;

  static constexpr std::size_t kMaxBytes = 4'096;
  static constexpr std::array<std::string_view, 5> games{"PowerOfThor", "PowerOfThor2", "GodsofWarThorVSSeth",
                                                         "egyptian-mythology", "golden-seth"};

  [[nodiscard]] static std::optional<SlotStakeDraft> load(const std::optional<std::string>& owner,
                                                          std::string_view game, const platform::Defaults& defaults);
  // True when the draft was written; an unsafe draft, an unknown profile or game, or a failed
  // write gives false and leaves the stored value as it was.
  [[nodiscard]] static bool save(const SlotStakeDraft& draft, const std::optional<std::string>& owner,
                                 std::string_view game, platform::Defaults& defaults);

 private:
  [[nodiscard]] static std::optional<std::string> key(const std::optional<std::string>& owner, std::string_view game);
};

}  // namespace jix::strategy
