#include "PreferencesEntry.h"

#include "SettingWindow.h"

#include <QPointer>

namespace velquin {

SettingWindow* openPreferencesWindow() {
    static QPointer<SettingWindow> open;
    if (open) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* window = new SettingWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->windowDidLoad();
    window->show();
    open = window;
    return window;
}

}  // namespace velquin
