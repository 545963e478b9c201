#include "baccarat/panels/baccarat_analysis_page_view.hpp"

#include <gtest/gtest.h>

#include <gtkmm/window.h>

#include "support/gtk/fitted_label_lookup.hpp"

namespace jix::baccarat {
namespace {

// Three odds tiles share a row, so on a narrow panel their probabilities and expected values
// shrink before they are cut.
TEST(BaccaratAnalysisPage, OddsTileFiguresShortOfRoomShrinkBeforeTheyAreCut) {
  BaccaratAnalysisPageState state;
  state.hasOdds = true;
  state.tiles = {BaccaratOddsTileState::make("莊", 0.4586, -0.0106, JixColourKey::pink),
                 BaccaratOddsTileState::make("閒", 0.4462, -0.0124, JixColourKey::blue),
                 BaccaratOddsTileState::make("和", 0.0952, -0.1436, JixColourKey::accent)};
  Gtk::Window window;
  BaccaratAnalysisPage page;
  page.render(state);
  window.set_child(page);
  window.present();
  for (const char* figure : {"jix-baccarat-odds", "jix-baccarat-ev"}) {
    const auto fitted = test::fittedWithClass(page, figure);
    ASSERT_EQ(fitted.size(), 3U) << figure;
    for (JixFittedLabel* text : fitted) EXPECT_TRUE(test::shrinksInsteadOfCutting(*text->get_parent(), *text));
  }
  window.unset_child();
}

}  // namespace
}  // namespace jix::baccarat
