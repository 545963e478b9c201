/*
 * Unit tests for the pure rules behind the strategy plan page: reading amounts, the tint and
 * symbol of a kind, the plans each game offers, which references a plan lists, the settings a
 * card's draft yields, and the arithmetic that centres and lays out the game selector. Each test
 * calls static StrategyPlanRules functions with fixed inputs and compares the results with literal
 * expectations. Most use a table of rows and tag each expectation with the row, so a failure names
 * the input that broke it.
 */
#include "strategy/pages/strategy_plan_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/build_config.hpp"

namespace jix::strategy {
namespace {

// The accepted grammar is digits with at most one dot, and at least one digit on one side of it:
// ".5" and "5." pass, "." fails. Signs, any surrounding blank or tab, commas, exponents, hex, inf
// and nan are all refused, and so is empty text, which yields nullopt rather than zero.
TEST(StrategyPlanRulesTest, ReadsOnlyPlainDecimals) {
  struct Row {
    const char* text;
    std::optional<double> expected;
  };
  const Row rows[] = {
      {"12.5", 12.5}, {"12", 12},  {"0.01", 0.01}, {".5", 0.5}, {"5.", 5},     {"", {}},
      {" 50", {}},    {"50 ", {}}, {"12,5", {}},   {"-5", {}},  {"+5", {}},    {"1e3", {}},
      {"0x10", {}},   {"inf", {}}, {"nan", {}},    {".", {}},   {"1.2.3", {}}, {"\t5", {}},
  };
  // Streaming row.text into the expectation makes a failure print the exact input that misparsed.
  for (const auto& row : rows) EXPECT_EQ(StrategyPlanRules::parseAmount(row.text), row.expected) << row.text;
  // A NUL inside the text is a character the grammar does not know.
  EXPECT_EQ(StrategyPlanRules::parseAmount(std::string_view("5\0", 2)), std::nullopt);
}

// Ties the parser to draft storage. Every text parseAmount accepts here, up to the largest
// two-decimal stake that cardSettings accepts below, must also pass SlotStakeDraft::safeToStore,
// so a value the page reads can always be saved.
TEST(StrategyPlanRulesTest, EveryAcceptedAmountCanBeStoredInADraft) {
  for (const char* text : {"5", "12.50", ".5", "999999999.99"}) {
    ASSERT_TRUE(StrategyPlanRules::parseAmount(text)) << text;
    SlotStakeDraft draft;
    draft.base = text;
    EXPECT_TRUE(draft.safeToStore()) << text;
  }
}

// Pins the tint of four kinds and the symbol name of two, so a change to either mapping shows up
// here.
TEST(StrategyPlanRulesTest, KindSymbolsAndTintsFollowTheirOrder) {
  EXPECT_EQ(StrategyPlanRules::tint(JixStrategyKind::bigWin), JixColourKey::gold);
  EXPECT_EQ(StrategyPlanRules::tint(JixStrategyKind::opposeTwo), JixColourKey::blue);
  EXPECT_EQ(StrategyPlanRules::tint(JixStrategyKind::observe50), JixColourKey::violet);
  EXPECT_EQ(StrategyPlanRules::tint(JixStrategyKind::ladder), JixColourKey::accent);
  EXPECT_EQ(StrategyPlanRules::symbol(JixStrategyKind::ladder), "stairs");
  EXPECT_EQ(StrategyPlanRules::symbol(JixStrategyKind::flatTail), "equal.circle");
}

// Vector equality checks the order as well as the members, so the catalogue's order is part of the
// rule. Baccarat gets three plans; each of the five listed slot games gets the same five-plan
// list.
TEST(StrategyPlanRulesTest, CatalogueOffersTheSimplePlansOfEachGame) {
  using K = JixStrategyKind;
  EXPECT_EQ(StrategyPlanRules::catalogueKinds(JixStrategyGame::baccarat),
            (std::vector<K>{K::banker, K::followTwo, K::opposeTwo}));
  for (const auto game : {JixStrategyGame::thor1, JixStrategyGame::thor2, JixStrategyGame::godsWar,
                          JixStrategyGame::seth1, JixStrategyGame::seth2}) {
    EXPECT_EQ(StrategyPlanRules::catalogueKinds(game),
              (std::vector<K>{K::fixedStake, K::observe30, K::observe50, K::zeroPayout, K::bigWin}));
  }
}

// The expected ids assume that the placeholder links keep each source's id and its place in the
// library.
TEST(StrategyPlanRulesTest, SourcesKeepLibraryOrderAndDropOtherGamesGuides) {
  const auto all = JixStrategySource::all(JixStrategySourceLinks::placeholders());
  const auto ids = [&](JixStrategyKind kind, JixStrategyGame game) {
    std::vector<std::string> result;
    // `ids` reduces the filtered sources to their ids, so that each expectation compares one
    // ordered list.
    for (const auto& source : StrategyPlanRules::sources(kind, game, all)) result.push_back(source.id);
    return result;
  };
  // With observe30, seth1 gets the shared definition plus its own two guides, while thor1 gets the
  // definition and only its own guide. A guide written for another game is dropped.
  EXPECT_EQ(ids(JixStrategyKind::observe30, JixStrategyGame::seth1),
            (std::vector<std::string>{"jix-definition", "guide-seth1", "atg-seth1"}));
  EXPECT_EQ(ids(JixStrategyKind::observe30, JixStrategyGame::thor1),
            (std::vector<std::string>{"jix-definition", "rsg-thor1"}));
  EXPECT_EQ(ids(JixStrategyKind::ladder, JixStrategyGame::seth2),
            (std::vector<std::string>{"share-ladder", "ukgc-rtp", "atg-seth2"}));
}

// An empty draft already gives valid settings for both kinds: the ladder's defaults plan 120
// rounds and the flat tail's 50. plannedTotal returns text with two decimals.
TEST(StrategyPlanRulesTest, CardSettingsAndPlannedTotals) {
  const auto ladder = StrategyPlanRules::cardSettings(JixStrategyKind::ladder, {});
  const auto tail = StrategyPlanRules::cardSettings(JixStrategyKind::flatTail, {});
  ASSERT_TRUE(ladder && tail);
  EXPECT_EQ(ladder->roundLimit, 120);
  EXPECT_EQ(tail->roundLimit, 50);
  EXPECT_EQ(StrategyPlanRules::plannedTotal(JixStrategyKind::ladder, *ladder), "2050.00");
  EXPECT_EQ(StrategyPlanRules::plannedTotal(JixStrategyKind::flatTail, *tail), "500.00");

  struct Row {
    const char* name;
    SlotStakeDraft draft;
    JixStrategyKind kind;
    bool accepted;
  };
  // `with` starts from a default draft and applies one change, so each row differs from the
  // defaults in exactly one field.
  const auto with = [](auto change) {
    SlotStakeDraft draft;
    change(draft);
    return draft;
  };
  // The rows show which fields each kind reads. The ladder refuses an empty base and a zero win
  // multiple, while the flat tail accepts both because it does not use those fields. Every stake
  // needs a positive value with no more than two decimals. 999999999.99 is the largest accepted
  // stake; 1000000000 is refused.
  const Row rows[] = {
      {"empty base", with([](auto& d) { d.base = ""; }), JixStrategyKind::ladder, false},
      {"empty base leaves the tail", with([](auto& d) { d.base = ""; }), JixStrategyKind::flatTail, true},
      {"zero stake", with([](auto& d) { d.flat = "0"; }), JixStrategyKind::flatTail, false},
      {"three decimals", with([](auto& d) { d.flat = "0.001"; }), JixStrategyKind::flatTail, false},
      {"a thousand million", with([](auto& d) { d.attack = "1000000000"; }), JixStrategyKind::ladder, false},
      {"largest stake", with([](auto& d) { d.attack = "999999999.99"; }), JixStrategyKind::ladder, true},
      {"loss with a leading blank", with([](auto& d) { d.loss = " 50"; }), JixStrategyKind::ladder, false},
      {"loss with a trailing blank", with([](auto& d) { d.loss = "50 "; }), JixStrategyKind::flatTail, false},
      {"win multiple zero", with([](auto& d) { d.winMultiple = "0"; }), JixStrategyKind::ladder, false},
      {"win multiple ignored by the tail", with([](auto& d) { d.winMultiple = "0"; }), JixStrategyKind::flatTail, true},
      {"exponent stake", with([](auto& d) { d.flat = "1e1"; }), JixStrategyKind::flatTail, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(StrategyPlanRules::cardSettings(row.kind, row.draft).has_value(), row.accepted) << row.name;

  // A win multiple of 50 turns on the big-win guard and is carried over as payoutMultiple. Loss
  // 300 becomes lossBoundary.
  const auto big = StrategyPlanRules::cardSettings(JixStrategyKind::ladder, with([](auto& d) {
                                                     d.winMultiple = "50";
                                                     d.loss = "300";
                                                   }));
  ASSERT_TRUE(big);
  EXPECT_TRUE(big->guardBigWin);
  EXPECT_EQ(big->payoutMultiple, 50);
  EXPECT_EQ(big->lossBoundary, 300);
}

// Default settings write base 5.00 and flat 10.00, and 12.5 is written as "12.50". With no payout
// multiple set, the win multiple stays empty instead of a number.
TEST(StrategyPlanRulesTest, DraftOfRunningSettingsWritesTwoDecimals) {
  JixStrategySettings settings;
  settings.lossBoundary = 12.5;
  const SlotStakeDraft draft = StrategyPlanRules::draftOf(settings);
  EXPECT_EQ(draft.base, "5.00");
  EXPECT_EQ(draft.flat, "10.00");
  EXPECT_EQ(draft.loss, "12.50");
  EXPECT_EQ(draft.winMultiple, "");
  // The draft reads back to the same settings, so a restored card shows no change notice.
  EXPECT_EQ(StrategyPlanRules::cardSettings(
                JixStrategyKind::ladder,
                StrategyPlanRules::draftOf(*StrategyPlanRules::cardSettings(JixStrategyKind::ladder, {}))),
            StrategyPlanRules::cardSettings(JixStrategyKind::ladder, {}));
}

// The expected values match centring the tile, start + width/2 - viewport/2, clamped to [0,
// content - viewport]. For the middle row, 300 + 50 - 150 = 200. The last row gives 500, clamped
// to 700 - 300 = 400. When the content is narrower than the viewport, the range collapses to 0.
TEST(StrategyPlanRulesTest, CentresTheSelectedTileWithinTheScrollableRange) {
  struct Row {
    double start, width, viewport, content, expected;
  };
  const Row rows[] = {
      {0, 100, 300, 700, 0},      // the first tile cannot move past the leading edge
      {300, 100, 300, 700, 200},  // a middle tile
      {600, 100, 300, 700, 400},  // the last tile stops at the end
      {300, 100, 900, 700, 0},    // everything fits: nothing scrolls
  };
  for (const auto& row : rows)
    EXPECT_DOUBLE_EQ(StrategyPlanRules::centredOffset(row.start, row.width, row.viewport, row.content), row.expected);
}

// The results are always 6, 3, 2 or 1, the divisors of the six-tile count, so rows split evenly.
// Six 166-point tiles with five 8-point gaps need 1036 points. One point less still fits five
// tiles, but the answer drops to 3. At 760 points four tiles (688) fit, and 3 is still chosen. The
// result is never below 1, even at zero width.
TEST(StrategyPlanRulesTest, GameSelectorRowsStayWholeAndEven) {
  struct Row {
    const char* name;
    double width;
    double tile;
    int expected;
  };
  const Row rows[] = {
      {"six full tiles fit exactly", 6 * 166 + 5 * 8, 166, 6},
      {"one point short of six", 6 * 166 + 5 * 8 - 1, 166, 3},  // 3 + 3, never 5 + 1
      {"the minimum window's page", 760, 166, 3},               // four would fit: 3 + 3, not 4 + 2
      {"a wide page", 1700, 166, 6},
      {"compact tiles, three fit", 3 * 138 + 2 * 8, 138, 3},
      {"compact tiles, two fit", 3 * 138 + 2 * 8 - 1, 138, 2},
      {"not even one fits", 100, 166, 1},
      {"no width yet", 0, 166, 1},
  };
  for (const auto& row : rows) {
    // The 8 is the gap between tiles and the 6 is the number of tiles to place.
    EXPECT_EQ(StrategyPlanRules::selectorColumns(row.width, row.tile, 8, 6), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace jix::strategy

namespace jix::strategy {
namespace {

// Reads the reference list from the source resources directory: fifteen sources, with share-ladder
// carrying an https link. When the resources directory does not exist, the sources still come
// back, each one without a URL.
TEST(StrategyPlanRulesTest, ReadsTheShippedReferenceLinksAndFallsBackWithoutThem) {
  const auto shipped = StrategyPlanRules::configuredSources(platform::Resources(build::kSourceResourcesDirectory));
  ASSERT_EQ(shipped.size(), 15u);
  const auto ladder =
      std::find_if(shipped.begin(), shipped.end(), [](const auto& s) { return s.id == "share-ladder"; });
  ASSERT_NE(ladder, shipped.end());
  ASSERT_TRUE(ladder->url);
  EXPECT_TRUE(ladder->url->starts_with("https://"));
  for (const auto& source : StrategyPlanRules::configuredSources(platform::Resources("/nonexistent-resources")))
    EXPECT_FALSE(source.url) << source.id;
}

}  // namespace
}  // namespace jix::strategy
