/*
 * Checks a shown window's accessibility and keyboard use through two routes: the accessibility
 * tree, walked by collect(), and the window's own widgets and focus chain. Findings are reported
 * with EXPECT macros, so a failed check doesn't stop the ones after it, and the functions still
 * return what they gathered. The access key checks work in two steps:
 * expectAccessKeysPresentAndUnique() builds the list that expectAccessKeysWork() then presses.
 * That list holds plain widget pointers, so the window must outlive it. The two key-pressing
 * functions need a window that can become active.
 */
#include "AccessibleControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace velquin::testsupport {

namespace {

// Pictures and progress bars count by role, since they convey something without taking focus.
// Anything else counts only if Tab can reach it: StrongFocus contains the TabFocus bit and passes,
// ClickFocus lacks it and doesn't.
bool isControl(const QAccessibleInterface& control, const QWidget& widget) {
    switch (control.role()) {
        case QAccessible::Graphic:
        case QAccessible::ProgressBar:
            return true;
        default:
            break;
    }
    return (widget.focusPolicy() & Qt::TabFocus) != 0;
}

// Goes depth first, so controls are listed in tree order, parents before children. Only children
// are recorded, never the node passed in, so the window itself is not in its own list.
void collect(QAccessibleInterface* node, std::vector<AccessibleControl>& found, int depth) {
    // Bounds the recursion, so a tree that is very deep or leads back into itself still ends.
    constexpr int kDeepest = 40;
    if (node == nullptr || depth > kDeepest) {
        return;
    }
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr || !child->isValid()) {
            continue;
        }
        // Nodes with no widget behind them give null here and are dropped together with everything
        // below them.
        auto* widget = qobject_cast<QWidget*>(child->object());
        // A hidden widget is not recorded, but the walk may still go below it; its descendants
        // fail the same isVisible() test.
        if (widget != nullptr && widget->isVisibleTo(widget->window()) && widget->isVisible() &&
            isControl(*child, *widget)) {
            found.push_back({widget->objectName(), child->role(), child->text(QAccessible::Name)});
        }
        // A control's own parts (a line edit's clear button, a list's rows) are not controls
        // of the window, nor is the page inside a web view (the web engine's own tree).
        if (widget != nullptr && !isControl(*child, *widget) &&
            !widget->inherits("QWebEngineView")) {
            collect(child, found, depth + 1);
        }
    }
}

}  // namespace

// A window without an accessibility interface gives an empty list, because collect() accepts null.
std::vector<AccessibleControl> accessibleControls(QWidget& window) {
    std::vector<AccessibleControl> found;
    collect(QAccessible::queryAccessibleInterface(&window), found, 0);
    return found;
}

QAccessible::Role accessibleRole(QWidget& window) {
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(&window);
    return self != nullptr ? self->role() : QAccessible::NoRole;
}

std::vector<AccessibleControl> expectNamedAndDistinct(QWidget& window, const char* context) {
    const std::vector<AccessibleControl> controls = accessibleControls(window);
    EXPECT_FALSE(controls.empty()) << context;
    // Maps each name to the first control that had it, so a clash can be reported with both object
    // names.
    std::map<QString, QString> owners;
    for (const AccessibleControl& control : controls) {
        const std::string which = std::string(context) + ": " + control.objectName.toStdString();
        EXPECT_NE(control.role, QAccessible::NoRole) << which;
        // Client is the role Qt gives a plain widget that declares none of its own, so it tells a
        // screen reader nothing.
        EXPECT_NE(control.role, QAccessible::Client) << which;
        EXPECT_FALSE(control.name.trimmed().isEmpty()) << which;
        // emplace() leaves an existing entry alone: `added` is false for a repeated name and
        // `owner` then points to the earlier control. Names are compared exactly, blanks included.
        const auto [owner, added] = owners.emplace(control.name, control.objectName);
        EXPECT_TRUE(added) << which << " has the name \"" << control.name.toStdString() << "\" of "
                           << owner->second.toStdString();
    }
    return controls;
}

namespace {

// True when `next` comes after `previous` in reading order: on the same row and to its right,
// or on a later row.
bool readsAfter(const QRect& previous, const QRect& next) {
    // Rows are judged by centres, so controls of unequal height can share one. If previous spans y
    // 10 to 39 (centre 24), a next one spanning 15 to 34 has its centre at 24 and is on the same
    // row, so it must lie further right. One spanning 30 to 59 has its centre at 44, outside the
    // row, and its top 30 is not above 24, so it is on a later row.
    const bool sameRow =
        next.center().y() >= previous.top() && next.center().y() <= previous.bottom();
    const bool laterRow = next.top() >= previous.center().y();
    return (sameRow && next.left() > previous.left()) || (!sameRow && laterRow);
}

}  // namespace

QStringList expectTabOrderFollowsReading(QWidget& window, const char* context) {
    QStringList walk;
    std::vector<QRect> rects;
    // The focus chain is a ring through the window, so coming back to the window ends the walk.
    for (QWidget* w = window.nextInFocusChain(); w != nullptr && w != &window;
         w = w->nextInFocusChain()) {
        // A widget with a focus proxy hands its focus on, so it is no stop of its own; the proxy
        // is judged when the chain reaches it.
        if (!w->isVisible() || !w->isEnabled() || (w->focusPolicy() & Qt::TabFocus) == 0 ||
            w->window() != &window || w->focusProxy() != nullptr) {
            continue;
        }
        walk << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                           : w->objectName());
        // Mapped to window coordinates, since controls in different containers have positions
        // relative to different parents.
        rects.emplace_back(w->mapTo(&window, QPoint(0, 0)), w->size());
    }
    // Tab goes round: from the last control back to the first. Read as a circle, the walk goes
    // back up the window exactly once.
    int wraps = 0;
    // With A, B, C from top to bottom, only C to A goes back, which is the one allowed wrap. In
    // the order A, C, B, both C to B and B to A go back, and the second is reported. The message
    // therefore names the surplus step, which need not be the misplaced one.
    for (std::size_t i = 0; rects.size() > 1 && i < rects.size(); ++i) {
        const std::size_t next = (i + 1) % rects.size();
        if (!readsAfter(rects[i], rects[next])) {
            ++wraps;
            EXPECT_EQ(wraps, 1) << context << ": Tab goes back from "
                                << walk[static_cast<qsizetype>(i)].toStdString() << " to "
                                << walk[static_cast<qsizetype>(next)].toStdString();
        }
    }
    return walk;
}

QString withoutAccessKey(const QString& caption) {
    QString text = caption;
    // The bracketed form must go first: once the next pattern had taken its ampersand, "(U)" would
    // be left in the text.
    text.remove(QRegularExpression(QStringLiteral("\\(&[^&]\\)")));
    // This drops one ampersand of a doubled pair too when text follows: "A && B" is already "A &
    // B" here. The last replacement handles a pair at the very end, which the lookahead can't
    // match.
    text.remove(QRegularExpression(QStringLiteral("&(?=[^&])")));
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}

namespace {

QString nameOf(const QWidget& widget) {
    return widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                         : widget.objectName();
}

// Being enabled is not asked for, so a disabled button needs an access key as well. Widgets of a
// child dialog have another window() and are left out.
bool shownIn(const QWidget& widget, const QWidget& window) {
    return widget.isVisible() && widget.window() == &window;
}

// A line edit's clear button and the like are parts of a control, not controls.
bool isPartOfAControl(const QWidget& widget) {
    // Looks at the direct parent only; inherits() also accepts subclasses of QLineEdit.
    return widget.parentWidget() != nullptr && widget.parentWidget()->inherits("QLineEdit");
}

}  // namespace

// Captions without a key stay in the returned list with an empty sequence, which
// expectAccessKeysWork() skips. Buttons, labels and menu titles share one map of owners, so a
// button and a menu title both on Alt+F clash.
std::vector<AccessKey> expectAccessKeysPresentAndUnique(QWidget& window, const char* context) {
    std::vector<AccessKey> keys;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (shownIn(*button, window) && !isPartOfAControl(*button)) {
            keys.push_back({nameOf(*button), QKeySequence::mnemonic(button->text()), button});
        }
    }
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (shownIn(*label, window) && label->buddy() != nullptr) {
            keys.push_back({nameOf(*label), QKeySequence::mnemonic(label->text()), label});
        }
    }
    // QMainWindow::menuBar() creates an empty bar when there is none, in which case the loop adds
    // nothing.
    if (auto* main = qobject_cast<QMainWindow*>(&window); main != nullptr && main->menuBar()) {
        for (QAction* menu : main->menuBar()->actions()) {
            if (menu->isVisible() && !menu->isSeparator()) {
                // The null widget marks a menu bar title; expectAccessKeysWork() picks its menu
                // check by it.
                keys.push_back({menu->text(), QKeySequence::mnemonic(menu->text()), nullptr});
            }
        }
    }
    EXPECT_FALSE(keys.empty()) << context;
    std::map<QString, QString> owners;
    for (const AccessKey& key : keys) {
        const std::string which = std::string(context) + ": " + key.objectName.toStdString();
        EXPECT_FALSE(key.key.isEmpty()) << which << " has no access key";
        if (key.key.isEmpty()) {
            continue;
        }
        const auto [owner, added] = owners.emplace(key.key.toString(), key.objectName);
        EXPECT_TRUE(added) << which << " has the access key " << key.key.toString().toStdString()
                           << " of " << owner->second.toStdString();
    }
    return keys;
}

void expectAccessKeysWork(QWidget& window, const std::vector<AccessKey>& keys,
                          const QStringList& skip, const char* context) {
    for (const AccessKey& key : keys) {
        if (key.key.isEmpty() || skip.contains(key.objectName)) {
            continue;
        }
        const std::string which = std::string(context) + ": " + key.objectName.toStdString() +
                                  " (" + key.key.toString().toStdString() + ")";
        // A mnemonic is a single combination, so the first element is the whole key; the empty
        // sequences were skipped above.
        const QKeyCombination combination = key.key[0];
        const auto press = [&] {
            // A window's access keys answer while it is the active window.
            if (QApplication::activeWindow() != &window ||
                QGuiApplication::focusWindow() != window.windowHandle()) {
                window.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << which;
                // Keys go to the focus window, which follows the activation a moment later.
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    return QGuiApplication::focusWindow() == window.windowHandle();
                })) << which;
                QTest::qWait(20);
            }
            // The key goes where a user's key would, to the focused widget, or to the window when
            // focus is nowhere inside it.
            QWidget* target = QApplication::focusWidget() != nullptr &&
                                      QApplication::focusWidget()->window() == &window
                                  ? QApplication::focusWidget()
                                  : &window;
            QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
            // A window the key opened takes the focus a moment later: let it, before the
            // window is made active again for the next key.
            QTest::qWait(20);
        };
        if (key.widget == nullptr) {
            // A menu of the menu bar.
            press();
            QWidget* popup = QApplication::activePopupWidget();
            EXPECT_NE(qobject_cast<QMenu*>(popup), nullptr) << which << " opens no menu";
            if (popup != nullptr) {
                // The first Escape goes to the open menu, the second to a popup still open or else
                // to the window, so that menu navigation doesn't swallow the next access key.
                QTest::keyClick(popup, Qt::Key_Escape);
                QTest::keyClick(QApplication::activePopupWidget() != nullptr
                                    ? QApplication::activePopupWidget()
                                    : &window,
                                Qt::Key_Escape);
            }
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(key.widget)) {
            QWidget* buddy = label->buddy();
            // Such a buddy can't take the focus from a key, so there is nothing to check.
            if (!buddy->isEnabled() || (buddy->focusPolicy() & Qt::TabFocus) == 0) {
                continue;
            }
            // Takes the focus away from the buddy first; if it already had it, the check below
            // would pass without the key doing anything.
            window.setFocus();
            press();
            EXPECT_TRUE(buddy->hasFocus())
                << which << " does not reach " << nameOf(*buddy).toStdString();
            continue;
        }
        auto* button = qobject_cast<QAbstractButton*>(key.widget);
        if (!button->isEnabled()) {
            continue;
        }
        // The spy must exist before the key is pressed, and it counts over both presses of a check
        // box: hence 1 after the first and 2 after the second.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        const bool wasChecked = button->isChecked();
        // A button's access key presses it as a click is seen: down, then up a moment later.
        const auto pressAndWait = [&](int clicks) {
            press();
            if (clicked.count() < clicks) {
                clicked.wait(2000);
            }
        };
        pressAndWait(1);
        EXPECT_EQ(clicked.count(), 1) << which << " does not press it";
        if (qobject_cast<QCheckBox*>(button) != nullptr) {
            EXPECT_NE(button->isChecked(), wasChecked) << which << " does not switch it";
            // Back as it was, so the keys that follow meet the window as it started.
            pressAndWait(2);
        }
    }
}

// The two walks depend on each other: Tab must end on the first control, because Shift+Tab starts
// from wherever it stopped.
QStringList expectTabCycleBothWays(QWidget& window, const char* context) {
    QList<QWidget*> chain;
    for (QWidget* w = window.nextInFocusChain(); w != nullptr && w != &window;
         w = w->nextInFocusChain()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0 &&
            w->window() == &window && w->focusProxy() == nullptr) {
            chain << w;
        }
    }
    EXPECT_GT(chain.size(), 1) << context;
    // With fewer than two controls there is no cycle to walk, and an empty chain has no first().
    if (chain.size() < 2) {
        return {};
    }
    chain.first()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(chain.first()->hasFocus()) << context << ": the window is not active";
    const auto walk = [&](Qt::KeyboardModifiers modifiers) {
        QStringList visited;
        // Presses once per control. One that keeps Tab to itself shows up as a repeated name, and
        // a lost focus shortens the list, so either differs from the expected order.
        for (qsizetype i = 0; i < chain.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (focus == nullptr) {
                break;
            }
            QTest::keyClick(focus, Qt::Key_Tab, modifiers);
            visited << (QApplication::focusWidget() != nullptr
                            ? nameOf(*QApplication::focusWidget())
                            : QStringLiteral("(none)"));
        }
        return visited;
    };
    QStringList forward;
    // The start is left first and reached last: for A, B, C the expected Tab order is B, C, A, and
    // the backward one below is C, B, A.
    for (qsizetype i = 1; i <= chain.size(); ++i) {
        forward << nameOf(*chain[i % chain.size()]);
    }
    const QStringList tabbed = walk(Qt::NoModifier);
    EXPECT_EQ(tabbed, forward) << context << ": Tab";
    QStringList backward;
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        backward << nameOf(*chain[i]);
    }
    // From the first control, Shift+Tab goes to the last and on backwards to the first.
    const QStringList backtabbed = walk(Qt::ShiftModifier);
    EXPECT_EQ(backtabbed, backward) << context << ": Shift+Tab";
    return tabbed;
}

AccessibleControl controlNamed(const std::vector<AccessibleControl>& controls,
                               const QString& objectName) {
    for (const AccessibleControl& control : controls) {
        if (control.objectName == objectName) {
            return control;
        }
    }
    // NoRole and an empty name make a caller's comparison fail with a readable message when the
    // control is absent.
    return {objectName, QAccessible::NoRole, {}};
}

}  // namespace velquin::testsupport
