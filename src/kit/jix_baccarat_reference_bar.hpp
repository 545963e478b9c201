#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/jix_theme.hpp"

namespace jix {

// The banker, player and tie shares of the next hand as one bar: the eight-deck reference, or the
// probabilities given the cards already checked in the current shoe.
struct JixBaccaratReferenceBar {
  static constexpr std::string_view kAccessibilityId = "baccarat-reference-proportions";
  static constexpr double kHeight = 9;

  struct Segment {
    JixColourKey colour = JixColourKey::accent;
    double x = 0;
    double width = 0;
  };

  double banker = 0;
  double player = 0;
  double tie = 0;
  bool isReference = true;

  // Banker, player and tie from the leading edge, each as wide as its share (limited to 0…1) of
  // `width`. The shares are not rescaled: if they add up to less than 1 the bar's end stays empty.
  [[nodiscard]] std::array<Segment, 3> segments(double width) const;
  [[nodiscard]] std::string accessibilityLabel() const;
};

}  // namespace jix
