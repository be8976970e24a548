#include "PreferencesEntry.h"

#include "QRCodeSignInProcess.h"
#include "SettingWindow.h"
#include "WindowPlacement.h"

#include <QPointer>

namespace velquin {

namespace {

// The open preferences window; windows open and close on the GUI thread only.
QPointer<SettingWindow>& openWindow() {
    static QPointer<SettingWindow> open;
    return open;
}

}  // namespace

SettingWindow* openPreferencesWindow(const QWidget* opener) {
    QPointer<SettingWindow>& open = openWindow();
    if (open) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* window = new SettingWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->windowDidLoad();
    platform::showForOpener(*window, opener);
    open = window;
    return window;
}

void closePreferencesWindow() {
    // Deleted at once rather than later: the caller relies on the workers having ended.
    delete openWindow().data();
    // The app is going: sign-in processes still ending in the background end now.
    QRCodeSignInProcess::endRemaining();
}

}  // namespace velquin
