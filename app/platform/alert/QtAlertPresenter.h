// Alerts as Qt message boxes: informational icon, over the window they belong to and modal to it.
#pragma once

#include "Alert.h"

namespace velquin::platform {

class QtAlertPresenter : public AlertPresenter {
  public:
    int runModal(const AlertRequest& request) override;
};

}  // namespace velquin::platform
