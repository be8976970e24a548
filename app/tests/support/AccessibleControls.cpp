#include "AccessibleControls.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace velquin::testsupport {

namespace {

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

void collect(QAccessibleInterface* node, std::vector<AccessibleControl>& found, int depth) {
    constexpr int kDeepest = 40;
    if (node == nullptr || depth > kDeepest) {
        return;
    }
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr || !child->isValid()) {
            continue;
        }
        auto* widget = qobject_cast<QWidget*>(child->object());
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
    std::map<QString, QString> owners;
    for (const AccessibleControl& control : controls) {
        const std::string which = std::string(context) + ": " + control.objectName.toStdString();
        EXPECT_NE(control.role, QAccessible::NoRole) << which;
        EXPECT_NE(control.role, QAccessible::Client) << which;
        EXPECT_FALSE(control.name.trimmed().isEmpty()) << which;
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
    const bool sameRow =
        next.center().y() >= previous.top() && next.center().y() <= previous.bottom();
    const bool laterRow = next.top() >= previous.center().y();
    return (sameRow && next.left() > previous.left()) || (!sameRow && laterRow);
}

}  // namespace

QStringList expectTabOrderFollowsReading(QWidget& window, const char* context) {
    QStringList walk;
    std::vector<QRect> rects;
    for (QWidget* w = window.nextInFocusChain(); w != nullptr && w != &window;
         w = w->nextInFocusChain()) {
        if (!w->isVisible() || !w->isEnabled() || (w->focusPolicy() & Qt::TabFocus) == 0 ||
            w->window() != &window || w->focusProxy() != nullptr) {
            continue;
        }
        walk << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                           : w->objectName());
        rects.emplace_back(w->mapTo(&window, QPoint(0, 0)), w->size());
    }
    // Tab goes round: from the last control back to the first. Read as a circle, the walk goes
    // back up the window exactly once.
    int wraps = 0;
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

AccessibleControl controlNamed(const std::vector<AccessibleControl>& controls,
                               const QString& objectName) {
    for (const AccessibleControl& control : controls) {
        if (control.objectName == objectName) {
            return control;
        }
    }
    return {objectName, QAccessible::NoRole, {}};
}

}  // namespace velquin::testsupport
