/*
 * Describes each platform's provider: its code and game id, whether a manual plan is allowed, and
 * which round identifiers it takes. RC, seven and allbet report the T9 code but accept no round
 * and allow no manual plan, so only T9, DG and MT carry one.
 */
#include "baccarat/store/jix_baccarat_platform.hpp"

#include "platform/text.hpp"

namespace jix::baccarat {

namespace {

// Compiled once on first use; the patterns cover the whole identifier and ignore the locale.
const platform::text::Pattern& t9RoundPattern() {
  // A T9 round is 1 to 18 digits: "0042" is accepted, while "000" fits the pattern but fails the
  // zero check in acceptsRound.
  static const platform::text::Pattern pattern("[0-9]{1,18}");
  return pattern;
}

const platform::text::Pattern& dgRoundPattern() {
  // Twelve digits, a capital R, then 1 to 8 digits: "123456789012R7" fits, while a lowercase r or
  // a thirteenth leading digit does not.
  static const platform::text::Pattern pattern("[0-9]{12}R[0-9]{1,8}");
  return pattern;
}

const platform::text::Pattern& mtRoundPattern() {
  // Exactly twenty characters, each an uppercase Latin letter or a digit; any lowercase letter
  // fails.
  static const platform::text::Pattern pattern("[A-Z0-9]{20}");
  return pattern;
}

}  // namespace

std::string_view code(JixBaccaratPlatform platform) {
  switch (platform) {
    case JixBaccaratPlatform::dg: return "DG";
    case JixBaccaratPlatform::mt: return "MT";
    case JixBaccaratPlatform::t9:
    case JixBaccaratPlatform::rc:
    case JixBaccaratPlatform::seven:
    case JixBaccaratPlatform::allbet: break;
  }
  // Every platform other than DG and MT, including the brands on the T9 provider, reports "T9".
  return "T9";
}

std::string_view detectedGame(JixBaccaratPlatform platform) {
  switch (platform) {
    case JixBaccaratPlatform::dg: return "DG-Baccarat";
    case JixBaccaratPlatform::mt: return "MT-Baccarat";
    case JixBaccaratPlatform::t9:
    case JixBaccaratPlatform::rc:
    case JixBaccaratPlatform::seven:
    case JixBaccaratPlatform::allbet: break;
  }
  return "T9-Baccarat";
}

bool supportsManualPlan(JixBaccaratPlatform platform) {
  return platform == JixBaccaratPlatform::t9 || platform == JixBaccaratPlatform::dg ||
         platform == JixBaccaratPlatform::mt;
}

bool acceptsRound(JixBaccaratPlatform platform, std::string_view round) {
  switch (platform) {
    case JixBaccaratPlatform::t9:
      // Up to 18 digits always fit a signed 64-bit integer, so "not zero" is "some digit is not 0".
      return t9RoundPattern().matches(round) && round.find_first_not_of('0') != std::string_view::npos;
    case JixBaccaratPlatform::dg: return dgRoundPattern().matches(round);
    case JixBaccaratPlatform::mt: return mtRoundPattern().matches(round);
    case JixBaccaratPlatform::rc:
    case JixBaccaratPlatform::seven:
    case JixBaccaratPlatform::allbet: break;
  }
  // RC, seven and allbet never accept a round, even though code gives them "T9".
  return false;
}

}  // namespace jix::baccarat
