#pragma once

#include <functional>

#include "baccarat/pages/baccarat_dock_content_model.hpp"
#include "kit/confirmation_sheet_view.hpp"

namespace jix::baccarat {

// The modal confirmation of a picked radar candidate. Closing it by any means cancels.
class BaccaratCandidateSheet : public ConfirmationSheet {
 public:
  BaccaratCandidateSheet(const BaccaratCandidateSheetState& state, std::function<void()> confirm,
                         std::function<void()> cancel);
};

}  // namespace jix::baccarat
