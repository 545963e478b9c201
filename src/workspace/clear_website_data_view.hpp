#pragma once

#include <functional>

#include "kit/confirmation_sheet_view.hpp"

namespace jix {

// Asks before the website data of the whole app is removed. Closing it by any means other than
// the destructive button clears nothing.
class ClearWebsiteDataView : public ConfirmationSheet {
 public:
  ClearWebsiteDataView(std::function<void()> confirm, std::function<void()> cancel);
};

}  // namespace jix
