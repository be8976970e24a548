// Alerts as Qt message boxes: informational icon, application-modal.
#pragma once

#include "Alert.h"

namespace velquin::platform {

class QtAlertPresenter : public AlertPresenter {
  public:
    int runModal(const AlertRequest& request) override;
};

}  // namespace velquin::platform
