// A window as assistive technology reads it: its controls found through the accessibility
// interface (the same tree the accessibility bus exports), with the role and name each one
// presents. The window tests check every control of every window against it.
#pragma once

#include <QAccessible>
#include <QKeySequence>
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

// A caption without its access key: "打印用户 ID(&U)：" reads "打印用户 ID：", "Print &user ID:"
// reads "Print user ID:".
QString withoutAccessKey(const QString& caption);

// One access key a window offers: the widget whose caption carries it (a button, a check box,
// a label with a buddy, a title of the menu bar) and the key.
struct AccessKey {
    QString objectName;
    QKeySequence key;  // Alt+<letter>; empty when the caption carries none
    QWidget* widget = nullptr;
};

// The access keys of every shown button and check box, every shown label with a buddy and every
// title of the window's menu bar, found from the window's own widgets. Checks (GoogleTest
// expectations) that each of them has one and that no two share one.
std::vector<AccessKey> expectAccessKeysPresentAndUnique(QWidget& window, const char* context);

// Presses each access key on the window, as the keyboard does (Alt+<letter>), and checks what
// it does: a label's key puts the focus into its buddy (when the buddy takes it), a check box's
// key switches it, a button's key presses it, a menu bar title's key opens its menu (closed
// again with Escape). `skip` names buttons whose press would end the test's window.
void expectAccessKeysWork(QWidget& window, const std::vector<AccessKey>& keys,
                          const QStringList& skip, const char* context);

// Tab and Shift+Tab pressed on the focused control, as a user does: from the first control of
// the focus chain, Tab visits every shown, enabled control once and comes back round, and
// Shift+Tab visits them in the opposite order and comes back round, never stuck on one.
// Returns the controls Tab visited, by object name.
QStringList expectTabCycleBothWays(QWidget& window, const char* context);

// The control whose widget has this object name; a control with an empty name when none does.
AccessibleControl controlNamed(const std::vector<AccessibleControl>& controls,
                               const QString& objectName);

}  // namespace velquin::testsupport
