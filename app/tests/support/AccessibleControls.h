// A window as assistive technology reads it: its controls found through the accessibility
// interface (the same tree the accessibility bus exports), with the role and name each one
// presents. The window tests check every control of every window against it.
#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace velquin::testsupport {

struct AccessibleControl {
    QString objectName;  // of the widget behind it, to say which control failed
    QAccessible::Role role;
    QString name;
};

// Every control a user can reach with the keyboard or that shows a picture or progress, shown
// and inside `window`, found by walking the accessibility tree from the window down.
std::vector<AccessibleControl> accessibleControls(QWidget& window);

// The role `window` itself presents.
QAccessible::Role accessibleRole(QWidget& window);

// Checks (GoogleTest expectations) that every control has a role and a non-empty name and that
// no two controls of the window share a name; `context` names the window and language in
// failure messages. Returns the controls that were checked.
std::vector<AccessibleControl> expectNamedAndDistinct(QWidget& window, const char* context);

// Checks that Tab walks the shown, enabled controls of `window` round in reading order: each
// one on the same row as the one before and to its right, or on a later row, but for the one
// step from the last back to the first. Returns the walk from the control the window starts
// at, by object name (the class name for a control without one).
QStringList expectTabOrderFollowsReading(QWidget& window, const char* context);

// The control whose widget has this object name; a control with an empty name when none does.
AccessibleControl controlNamed(const std::vector<AccessibleControl>& controls,
                               const QString& objectName);

}  // namespace velquin::testsupport
