/*
 * Builds the candidate confirmation sheet from the panel's sheet state. The fixed ids and the
 * cancel title come from the state's constants, and the title, message and confirm title come from
 * the state. The confirm button gets the suggested-action class and the message is centred.
 */
#include "baccarat/pages/baccarat_candidate_sheet_view.hpp"

namespace jix::baccarat {

BaccaratCandidateSheet::BaccaratCandidateSheet(const BaccaratCandidateSheetState& state, std::function<void()> confirm,
                                               std::function<void()> cancel)
    : ConfirmationSheet(
          {
              .id = BaccaratCandidateSheetState::kId,
              .title = state.title,
              .message = state.message,
              .cancelTitle = BaccaratCandidateSheetState::kCancelTitle,
              .cancelId = BaccaratCandidateSheetState::kCancelId,
              .confirmTitle = state.confirmTitle,
              .confirmId = BaccaratCandidateSheetState::kConfirmId,
              .confirmClass = "suggested-action",
              .centredMessage = true,
          },
          std::move(confirm), std::move(cancel)) {}

}  // namespace jix::baccarat
