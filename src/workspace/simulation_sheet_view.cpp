#include "workspace/simulation_sheet_view.hpp"

#include "workspace/root_view_model.hpp"

namespace jix {

SimulationSheetView::SimulationSheetView(WebKitWebView* webView, std::function<void()> close) {
  set_name(SimulationSheetTexts::kId);
  add_css_class("jix-window");
  set_modal(true);
  set_title(SimulationSheetTexts::kTitle);
  set_size_request(SimulationSheetTexts::kMinimumWidth, SimulationSheetTexts::kMinimumHeight);
  set_default_size(960, 720);

  title_.set_text(SimulationSheetTexts::kTitle);
  title_.add_css_class("title");
  header_.set_title_widget(title_);
  header_.set_show_title_buttons(false);
  close_.set_label(SimulationSheetTexts::kClose);
  close_.set_name(SimulationSheetTexts::kCloseId);
  close_.signal_clicked().connect(close);
  header_.pack_end(close_);
  set_titlebar(header_);

  // The container's defaults: an ordinary interactive web view without viewport protection.
  WebViewContainer container;
  container.webView = webView;
  host_ = container.make();
  container.update(*host_);
  host_->set_hexpand(true);
  host_->set_vexpand(true);
  set_child(*host_);

  signal_close_request().connect(
      [close = std::move(close)] {
        close();
        return true;
      },
      false);
}

}  // namespace jix
