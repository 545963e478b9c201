/*
 * Hosts SlotSymbolPlanPickerView in a scrolled window at a set width and drives it by widget name.
 * Clicks tick symbols, step counts and save. The tests then check which named parts are shown, the
 * count label, the fitted symbol title, and the texts that appear once a board arrives or a
 * settings problem is retried.
 */
#include "symbols/pages/slot_symbol_plan_picker_view.hpp"

#include <gtest/gtest.h>

#include <gtkmm/scrolledwindow.h>

#include "support/gtk/fitted_label_lookup.hpp"
#include "symbols/png_sample.hpp"
#include "symbols/symbol_view_fixture.hpp"

namespace jix::symbols::test {
namespace {

using jix::test::labelText;
using jix::test::shownTexts;

class SlotSymbolPlanPickerViewTest : public SymbolViewTest {
 protected:
  SlotSymbolPlanPickerView& show(const std::string& game, bool compact, int width) {
    // Each call replaces the previous view. The NEVER horizontal policy keeps the content at the
    // window's width.
    view_ = std::make_unique<SlotSymbolPlanPickerView>(store(), *store().profile(game), compact);
    scroll_.set_child(*view_);
    scroll_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    window_.set_child(scroll_);
    window_.set_default_size(width, 1500);
    return *view_;
  }

  Gtk::ScrolledWindow scroll_;
  std::unique_ptr<SlotSymbolPlanPickerView> view_;
};

TEST_F(SlotSymbolPlanPickerViewTest, TicksSavesAndShowsTheReader) {
  store().switchMember(kKey, now());
  auto& view = show("seth", false, 900);
  EXPECT_FALSE(shown(view, "symbol-pause"));
  EXPECT_FALSE(shown(view, "symbol-start-bottom"));
  // Before anything is ticked, either the whole view or the start button must be insensitive.
  EXPECT_FALSE(view.get_sensitive() && jix::test::findWidget(view, "symbol-start")->get_sensitive());
  shoot("editor-empty");
  const std::string eye = view.model().profile().symbol("eye")->title;
  JixFittedLabel* eyeTitle = jix::test::findFittedLabel(*jix::test::findWidget(view, "symbol-select-eye"), eye);
  ASSERT_NE(eyeTitle, nullptr);
  // The symbol title is a fitted label that is expected to be able to shrink to 0.8 of its size.
  EXPECT_TRUE(jix::test::shrinksDownTo(*eyeTitle, 0.8));

  click(view, "symbol-select-eye");
  EXPECT_EQ(labelText(jix::test::findWidget(view, "symbol-count-eye")), "5");
  // Two minus clicks take the fresh count of 5 down to 3.
  click(view, "symbol-minus-eye");
  click(view, "symbol-minus-eye");
  EXPECT_EQ(view.model().count("eye"), 3);
  click(view, "symbol-select-coin");
  EXPECT_TRUE(shown(view, "symbol-match-picker"));
  EXPECT_TRUE(shown(view, "symbol-start-bottom"));
  click(view, "symbol-start");
  EXPECT_TRUE(store().configuration("seth").enabled);
  EXPECT_TRUE(shown(view, "symbol-pause"));
  EXPECT_TRUE(shown(view, "symbol-reader-state"));
  EXPECT_FALSE(shown(view, "symbol-start-bottom"));

  // The board has three eyes and two coins. The eye condition, lowered to 3, is met, while the
  // coin condition, still at its starting 5, is not.
  ASSERT_TRUE(receive(ready(board({4, 4, 4, 1, 1}, "spin-1", now()))));
  const auto texts = shownTexts(view);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "目前盤面 · 眼睛 3/3 · 金幣 2/5"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "目前盤面 3 個"), texts.end());
  shoot("editor-applied");
}

TEST_F(SlotSymbolPlanPickerViewTest, ShowsASettingsProblemTwiceWithItsRetry) {
  store().switchMember(kKey, now());
  ASSERT_TRUE(store().set(rule({{"eye", 2}}), "GodsofWarThorVSSeth", now()));
  calls_.fault = jix::test::FaultyCalls::Fault::rename;
  ASSERT_FALSE(store().pause("GodsofWarThorVSSeth"));
  calls_.fault = jix::test::FaultyCalls::Fault::none;
  // A failed pause on this game leaves a settings issue before the compact view is built at 420
  // wide.
  auto& view = show("GodsofWarThorVSSeth", true, 420);
  EXPECT_TRUE(shown(view, "symbol-settings-error"));
  EXPECT_TRUE(shown(view, "symbol-settings-error-bottom"));
  EXPECT_TRUE(shown(view, "symbol-mode-picker"));
  EXPECT_FALSE(shown(view, "symbol-pause"));
  shoot("editor-compact-problem");
  click(view, "symbol-retry-pause");
  EXPECT_FALSE(shown(view, "symbol-settings-error"));
}

}  // namespace
}  // namespace jix::symbols::test
