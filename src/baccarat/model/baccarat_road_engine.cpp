/*
 * Reads a road of result tokens and reports the patterns at its end. Ties are dropped first, and
 * any unknown token rejects the whole road. Each shape detector walks backward from the last
 * result: trailing run for dragon, trailing alternation for single jump, and trailing runs of
 * exactly two for double jump. A heavy check counts bankers over the last ten results. The found
 * matches are then sorted shape first, longer first, then by raw value.
 */
#include "baccarat/model/baccarat_road_engine.hpp"

#include <algorithm>
#include <cstddef>

namespace jix::baccarat {

namespace {

// Shape evidence is capped at the last twelve results, while the match length still counts the
// whole pattern.
constexpr std::size_t kMostShapeEvidence = 12;
constexpr std::size_t kHeavyWindow = 10;

// Only ever given "banker" or "player" here; anything but "banker" maps to "banker".
std::string opposite(const std::string& side) { return side == "banker" ? "player" : "banker"; }

// A count beyond the size returns the whole vector.
std::vector<std::string> lastItems(const std::vector<std::string>& items, std::size_t count) {
  const std::size_t take = std::min(count, items.size());
  return {items.end() - static_cast<std::ptrdiff_t>(take), items.end()};
}

}  // namespace

std::vector<BaccaratRoadMatch> BaccaratRoadEngine::matches(const std::vector<std::string>& tokens) {
  std::vector<std::string> results;
  results.reserve(tokens.size());
  for (const auto& token : tokens) {
    // One misread token empties the result rather than letting a partial road show a pattern.
    if (token != "banker" && token != "player" && token != "tie") {
      return {};
    }
    if (token != "tie") {
      results.push_back(token);
    }
  }
  // An empty road or one made only of ties has nothing to match.
  if (results.empty()) {
    return {};
  }
  const std::size_t n = results.size();
  const std::string& last = results.back();
  std::vector<BaccaratRoadMatch> found;

  std::size_t run = 0;
  // `run` is at least 1, since the last result equals itself.
  while (run < n && results[n - 1 - run] == last) {
    ++run;
  }
  if (run >= 3) {
    found.push_back({BaccaratRoadFilter::dragon, static_cast<std::int64_t>(run), last,
                     lastItems(results, std::min(run, kMostShapeEvidence))});
  }

  std::size_t alternating = 1;
  // Counts the trailing alternation; the loop stops at i = 0. Example B P B P: i = 3, 2 and 1 each
  // differ from their predecessor, giving 4.
  for (std::size_t i = n - 1; i >= 1 && results[i] != results[i - 1]; --i) {
    ++alternating;
  }
  if (alternating >= 4) {
    // The next side continues the alternation, so it is the opposite of the last result.
    found.push_back({BaccaratRoadFilter::singleJump, static_cast<std::int64_t>(alternating), opposite(last),
                     lastItems(results, std::min(alternating, kMostShapeEvidence))});
  }

  // Runs of equal items from the end; run 0 ends the road and has length `run`.
  if (run <= 2) {
    // `pairs` starts with the current run of 1 or 2 and adds 2 for each earlier run of exactly
    // two. Example B B P P B: run 1, then P P and B B give 5.
    std::size_t pairs = run;
    std::size_t position = n - run;  // items before the current run
    while (position > 0) {
      std::size_t length = 0;
      // Measures the run ending just before `position`, bounded so it never reads before the
      // road's start.
      while (length < position && results[position - 1 - length] == results[position - 1]) {
        ++length;
      }
      if (length != 2) {
        break;
      }
      pairs += 2;
      position -= 2;
    }
    if (pairs >= 4) {
      // A run of 1 is a half-made pair, so the next result repeats the last; a run of 2 completes
      // a pair, so the next one switches.
      found.push_back({BaccaratRoadFilter::doubleJump, static_cast<std::int64_t>(pairs),
                       run == 1 ? last : opposite(last), lastItems(results, std::min(pairs, kMostShapeEvidence))});
    }
  }

  // Heavy patterns need ten non-tie results. Seven or more bankers is banker-heavy; three or fewer
  // bankers gives a player-heavy length of 10 − bankers, at least 7. Four to six bankers gives
  // nothing.
  if (n >= kHeavyWindow) {
    auto window = lastItems(results, kHeavyWindow);
    const auto bankers = std::count(window.begin(), window.end(), "banker");
    if (bankers >= 7) {
      found.push_back({BaccaratRoadFilter::bankerHeavy, bankers, "banker", std::move(window)});
    } else if (bankers <= 3) {
      found.push_back({BaccaratRoadFilter::playerHeavy, static_cast<std::int64_t>(kHeavyWindow) - bankers, "player",
                       std::move(window)});
    }
  }

  std::stable_sort(found.begin(), found.end(), [](const BaccaratRoadMatch& lhs, const BaccaratRoadMatch& rhs) {
    const bool lhsShape = isShapePattern(lhs.pattern);
    const bool rhsShape = isShapePattern(rhs.pattern);
    if (lhsShape != rhsShape) {
      return lhsShape;
    }
    if (lhs.length != rhs.length) {
      return lhs.length > rhs.length;
    }
    // `rawValue` yields strings, so this tie-break is lexicographic on the case names.
    return platform::rawValue(lhs.pattern) < platform::rawValue(rhs.pattern);
  });
  return found;
}

}  // namespace jix::baccarat
