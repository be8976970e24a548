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
}

}  // namespace velquin::platform
