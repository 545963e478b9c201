/*
 * Builds the confirmation sheet that guards clearing the app's website data. Every text and id
 * comes from ClearConfirmationTexts, and both callbacks pass to ConfirmationSheet unchanged.
 */
#include "workspace/clear_website_data_view.hpp"

#include "workspace/root_view_model.hpp"

namespace jix {

// The confirm button carries the destructive-action class, which sets it apart from cancel.
ClearWebsiteDataView::ClearWebsiteDataView(std::function<void()> confirm, std::function<void()> cancel)
    : ConfirmationSheet(
          {
              .id = ClearConfirmationTexts::kId,
              .title = ClearConfirmationTexts::kTitle,
              .message = ClearConfirmationTexts::kMessage,
              .cancelTitle = ClearConfirmationTexts::kCancel,
              .cancelId = ClearConfirmationTexts::kCancelId,
              .confirmTitle = ClearConfirmationTexts::kConfirm,
              .confirmId = ClearConfirmationTexts::kConfirmId,
              .confirmClass = "destructive-action",
          },
          std::move(confirm), std::move(cancel)) {}

}  // namespace jix
