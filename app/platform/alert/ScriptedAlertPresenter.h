// For tests: answers alerts at once from a script of button indexes and records every alert.
#pragma once

#include "Alert.h"

#include <deque>
#include <vector>

namespace velquin::platform {

class ScriptedAlertPresenter : public AlertPresenter {
  public:
    // Answers to give, in order; when the script runs out, the first button (0) is chosen.
    void queueAnswer(int buttonIndex) { answers_.push_back(buttonIndex); }

    int runModal(const AlertRequest& request) override;

    const std::vector<AlertRequest>& shown() const { return shown_; }
    void clear() {
        shown_.clear();
        answers_.clear();
    }

  private:
    std::deque<int> answers_;
    std::vector<AlertRequest> shown_;
};

}  // namespace velquin::platform
