#include "baccarat/store/jix_baccarat_ladder_journal.hpp"

#include <algorithm>
#include <unordered_set>

#include "baccarat/model/json_coding.hpp"

namespace jix::baccarat {

namespace json = platform::json;

bool JixBaccaratLadderJournal::valid() const {
  if (version != kVersion || runs.size() > kMaxRuns) {
    return false;
  }
  std::unordered_set<std::string> runIDs;
  std::unordered_set<std::string> betIDs;
  for (const JixBaccaratLadderRun& entry : runs) {
    if (!entry.valid() || !runIDs.insert(entry.id).second) {
      return false;
    }
    // One table and round is bet on at most once across every run of the origin.
    for (const JixBaccaratManualBet& bet : entry.bets) {
      if (!betIDs.insert(bet.id()).second) {
        return false;
      }
    }
  }
  return true;
}

bool JixBaccaratLadderJournal::hasPending() const {
  return std::any_of(runs.begin(), runs.end(),
                     [](const JixBaccaratLadderRun& entry) { return entry.pending().has_value(); });
}

std::optional<JixBaccaratLadderRun> JixBaccaratLadderJournal::run(std::string_view id) const {
  const auto found =
      std::find_if(runs.begin(), runs.end(), [&](const JixBaccaratLadderRun& entry) { return entry.id == id; });
  if (found == runs.end()) {
    return std::nullopt;
  }
  return *found;
}

bool JixBaccaratLadderJournal::start(const JixBaccaratBudgetSession& session) {
  // As for a bet, the journal is taken as valid and the run it adds is checked.
  if (version != kVersion || hasPending() || runs.size() >= kMaxRuns) {
    return false;
  }
  if (session.config().stakeStyle != JixBaccaratStakeStyle::ladder || run(session.id())) {
    return false;
  }
  JixBaccaratLadderRun opened;
  opened.id = session.id();
  opened.config = session.config();
  opened.baselineCents = session.baselineCents();
  opened.startedAt = session.startedAt();
  if (!opened.valid()) {
    return false;
  }
  for (JixBaccaratLadderRun& entry : runs) {
    entry.paused = true;
  }
  runs.push_back(std::move(opened));
  return true;
}

void JixBaccaratLadderJournal::pause() {
  for (JixBaccaratLadderRun& entry : runs) {
    entry.paused = true;
  }
}

bool JixBaccaratLadderJournal::confirm(std::string_view runID, std::int64_t table, std::string_view round,
                                       std::string_view side, std::int64_t stake, std::int64_t at) {
  // A journal at its cap holds thousands of bets, and a run records one bet after another: the
  // journal is taken as valid (every journal the store holds is), and what the bet adds is checked
  // against each rule `valid` holds a journal to. The whole journal is checked again before any
  // write of it.
  if (version != kVersion || runs.size() > kMaxRuns || hasPending()) {
    return false;
  }
  const auto target =
      std::find_if(runs.begin(), runs.end(), [&](const JixBaccaratLadderRun& entry) { return entry.id == runID; });
  if (target == runs.end() || target->paused || target->bets.size() >= JixBaccaratLadderRun::kMaxBets ||
      at < target->startedAt) {
    return false;
  }
  JixBaccaratManualBet bet;
  bet.tableID = table;
  bet.roundID = std::string(round);
  bet.side = std::string(side);
  bet.stakeCents = stake;
  bet.confirmedAt = at;
  bet.level = target->level;
  if (!bet.valid() || bet.level >= static_cast<std::int64_t>(target->config.ladderMultipliers.size())) {
    return false;
  }
  // A round of another platform's form would make the whole journal invalid, and with it every
  // later start and confirm of this origin; it is refused here instead.
  if (!acceptsRound(target->config.platform, bet.roundID)) {
    return false;
  }
  // One table and round is bet on at most once across every run of the origin.
  if (find(table, round).second != nullptr) {
    return false;
  }
  target->bets.push_back(std::move(bet));
  return true;
}

bool JixBaccaratLadderJournal::settle(std::int64_t table, std::string_view round, std::string_view winner,
                                      std::int64_t at, Result result) {
  const bool known = winner == "banker" || winner == "player" || winner == "tie" || winner == "cancelled";
  if (result == Result::observed && !known) {
    return false;
  }
  const auto [owner, bet] = find(table, round);
  // A bet closed as unverified is final: a result arriving after that changes nothing.
  if (bet == nullptr || bet->confirmedAt > at || bet->unverifiedAt) {
    return false;
  }

  bool conflicting = result == Result::conflicting;
  if (!conflicting) {
    if (!bet->winner) {
      if (bet->conflict) {
        return false;
      }
      bet->winner = std::string(winner);
      bet->settledAt = at;
      // The stage moves from the stage the bet was placed at, by the plan's own rule.
      const JixBaccaratLadderStep step =
          next(owner->config.ladderRule, bet->level, static_cast<std::int64_t>(owner->config.ladderMultipliers.size()),
               winner, bet->side);
      owner->level = step.level;
      if (step.stop) {
        owner->paused = true;
      }
      return true;
    }
    if (*bet->winner == winner) {
      return false;
    }
    conflicting = true;
  }
  // Conflict is final: the recorded result stays, the run stops moving on data that disagrees, and
  // the bet closes as unverified, since no later result can settle it any more.
  if (bet->conflict) {
    return false;
  }
  bet->conflict = true;
  bet->unverifiedAt = at;
  owner->paused = true;
  return true;
}

bool JixBaccaratLadderJournal::closeUnverified(std::int64_t table, std::string_view round, std::int64_t at) {
  const auto [owner, bet] = find(table, round);
  if (bet == nullptr || bet->confirmedAt > at || bet->unverifiedAt || (bet->winner && !bet->conflict)) {
    return false;
  }
  bet->unverifiedAt = at;
  owner->paused = true;
  return true;
}

std::pair<JixBaccaratLadderRun*, JixBaccaratManualBet*> JixBaccaratLadderJournal::find(std::int64_t table,
                                                                                       std::string_view round) {
  for (JixBaccaratLadderRun& entry : runs) {
    for (JixBaccaratManualBet& candidate : entry.bets) {
      if (candidate.tableID == table && candidate.roundID == round) {
        return {&entry, &candidate};
      }
    }
  }
  return {nullptr, nullptr};
}

json::Value JixBaccaratLadderJournal::toJson() const {
  json::Value object = json::Value::object();
  object["version"] = version;
  object["runs"] = json_coding::array(runs);
  return object;
}

JixBaccaratLadderJournal JixBaccaratLadderJournal::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  JixBaccaratLadderJournal journal;
  journal.version = reader.requireInt("version");
  journal.runs = json_coding::list<JixBaccaratLadderRun>(reader.requireArray("runs"), JixBaccaratLadderRun::fromJson);
  return journal;
}

std::string JixBaccaratLadderJournal::encode() const { return json::canonical(toJson()); }

std::optional<JixBaccaratLadderJournal> JixBaccaratLadderJournal::decode(std::string_view text, std::size_t maxBytes) {
  const std::optional<json::Value> value = json::parse(text, maxBytes);
  if (!value) {
    return std::nullopt;
  }
  try {
    return fromJson(*value);
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

}  // namespace jix::baccarat
