#include "AccessibleWindow.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace velquin::platform {

namespace {

QAccessibleInterface* markedWindow(const QString& /*className*/, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    const QVariant role = object->property(kAccessibleWindowRole);
    if (!role.isValid()) {
        return nullptr;
    }
    return new QAccessibleWidget(static_cast<QWidget*>(object),
                                 static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void exposeWindowAs(QWidget& window, QAccessible::Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(&markedWindow);
        return true;
    }();
    (void)installed;
    window.setProperty(kAccessibleWindowRole, static_cast<int>(role));
    // Qt 6.8 may have made the window's accessible interface already (while its title or
    // contents were set up), before the mark existed: that one reads as a plain Client. Dropped
    // here, the next query makes the marked one (Qt 6.4 makes none this early).
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&window);
    if (made != nullptr && made->role() != role) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

}  // namespace velquin::platform
