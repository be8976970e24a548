// Work that would freeze a window (a request to a server, the administrator prompt and the
// privileged script) runs on a thread of its own while the window stays painted and answers:
// the form's controls are disabled, a busy indicator and, for work that can be ended, a Cancel
// button show over the form. The call returns when the work is done, or at once when the user
// presses Cancel or closes the window (the work is asked to stop and its late result dropped),
// so a window action keeps reading as one sequence of steps.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace velquin::form {

struct BusyTexts {
    QString working;  // what the indicator says ("Connecting…")
    QString cancel;   // the Cancel button's title; empty: the work cannot be ended
};

// Runs `work` as described above; true when it completed, false when it was cancelled (by the
// Cancel button, the window's close button, cancelBusy() or the app quitting). Work without a
// Cancel title is waited for to its end, whatever the window is asked; only the app's quit
// ends that wait.
bool runWhileBusy(QWidget& form, const BusyTexts& texts, std::function<void(std::stop_token)> work);

// The same for work with a result: nothing when it was cancelled.
template <class Result>
std::optional<Result> runWhileBusy(QWidget& form, const BusyTexts& texts,
                                   std::function<Result(std::stop_token)> work) {
    // Shared with the thread, which may outlive this call after a Cancel.
    auto result = std::make_shared<std::optional<Result>>();
    const bool completed =
        runWhileBusy(form, texts, [result, work = std::move(work)](std::stop_token stop) {
            *result = work(std::move(stop));
        });
    if (!completed) {
        return std::nullopt;
    }
    return std::move(*result);
}

// True while work runs over this form.
bool isBusy(const QWidget& form);
// Ends the wait of the work over this form as its Cancel button does. Nothing when none runs
// or the work cannot be ended.
void cancelBusy(QWidget& form);

// The name of the busy overlay, its indicator and its Cancel button (tests and assistive
// technology find them by it).
inline constexpr const char* kBusyOverlayName = "busyOverlay";
inline constexpr const char* kBusyCancelName = "btnBusyCancel";
inline constexpr const char* kBusyIndicatorName = "busyIndicator";

}  // namespace velquin::form
