/*
 * Records each request before taking the next queued answer, so alerts answered by default are
 * recorded too.
 */
#include "ScriptedAlertPresenter.h"

namespace velquin::platform {

int ScriptedAlertPresenter::runModal(const AlertRequest& request) {
    shown_.push_back(request);
    if (answers_.empty()) {
        return 0;
    }
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace velquin::platform
