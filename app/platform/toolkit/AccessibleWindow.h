// How a window of the app presents itself to assistive technology. A window built on a plain
// widget reads as a mere "filler" to a screen reader; marked here, it reads as what it is: a
// dialog or a frame (a main window). The mark is a property of the widget, so a window made in
// a loaded module only needs the property once the app has called this.
#pragma once

#include <QAccessible>

class QWidget;

namespace velquin::platform {

// The widget property that holds the role, as the number of a QAccessible::Role.
constexpr const char* kAccessibleWindowRole = "velquinAccessibleRole";

// Marks `window` as a dialog (QAccessible::Dialog) or a frame (QAccessible::Window) and makes
// sure the app's accessibility factory that reads the mark is installed.
void exposeWindowAs(QWidget& window, QAccessible::Role role);

}  // namespace velquin::platform
