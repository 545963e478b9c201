#include "kit/jix_baccarat_reference_bar.hpp"

#include <algorithm>
#include <cmath>

#include "platform/text.hpp"

namespace jix {
namespace {

double share(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

std::string percentText(double fraction) {
  // The C format "%.2f" of the share in percent.
  return platform::text::formatFixed(fraction * 100, 2, platform::text::Rounding::halfToEven,
                                     platform::text::NegativeZero::keepSign);
}

}  // namespace

std::array<JixBaccaratReferenceBar::Segment, 3> JixBaccaratReferenceBar::segments(double width) const {
  const double w = std::isfinite(width) ? std::max(width, 0.0) : 0.0;
  std::array<Segment, 3> result{
      Segment{JixColourKey::pink, 0, share(banker) * w},
      Segment{JixColourKey::blue, 0, share(player) * w},
      Segment{JixColourKey::accent, 0, share(tie) * w},
  };
  // Laid side by side with no spacing, so each starts where the one before it ends.
  result[1].x = result[0].x + result[0].width;
  result[2].x = result[1].x + result[1].width;
  return result;
}

std::string JixBaccaratReferenceBar::accessibilityLabel() const {
  const std::string_view kind = isReference ? "標準八副牌參考比例" : "本靴已核對牌面的條件機率";
  return std::string(kind) + "，莊 " + percentText(banker) + "%，閒 " + percentText(player) + "%，和 " +
         percentText(tie) + "%";
}

}  // namespace jix
