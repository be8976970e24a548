#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace velquin::platform {

namespace {

QScreen* screenOf(const QWidget& window) {
    QScreen* screen = window.screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// What the window manager adds around the window. Known once the window is on screen; before,
// room for a usual title bar and border is kept.
QMargins decorationOf(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    if (handle != nullptr && window.isVisible()) {
        const QMargins margins = handle->frameMargins();
        if (!margins.isNull()) {
            return margins;
        }
    }
    constexpr int kTitleBar = 40;
    constexpr int kBorder = 4;
    return {kBorder, kTitleBar, kBorder, kBorder};
}

void moveToCentre(QWidget& window, const QScreen& screen) {
    if (desktopPlacesWindows()) {
        return;
    }
    // A window's position is that of its frame, decoration included.
    QRect frame = window.isVisible()
                      ? window.frameGeometry()
                      : QRect(QPoint(), window.size()).marginsAdded(decorationOf(window));
    const QRect available = screen.availableGeometry();
    frame.moveCenter(available.center());
    // Never above or left of the available area: the title bar stays where it can be grabbed.
    frame.moveTop(std::max(frame.top(), available.top()));
    frame.moveLeft(std::max(frame.left(), available.left()));
    window.move(frame.topLeft());
}

}  // namespace

bool desktopPlacesWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void centerWindow(QWidget& window) {
    QScreen* screen = screenOf(window);
    if (screen == nullptr) {
        return;
    }
    window.adjustSize();
    if (desktopPlacesWindows()) {
        return;
    }
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

namespace {

// What the window wants so that `scroll` need not scroll, within the room its screen leaves.
struct Fit {
    QSize size;
    QRect available;
};
std::optional<Fit> fittedSize(QWidget& window, QScrollArea& scroll) {
    QScreen* screen = screenOf(window);
    QWidget* content = scroll.widget();
    if (screen == nullptr || content == nullptr) {
        return std::nullopt;
    }
    if (content->layout() != nullptr) {
        content->layout()->invalidate();
        content->layout()->activate();
    }
    if (window.layout() != nullptr) {
        window.layout()->invalidate();
        window.layout()->activate();
    }
    // The window as its layout wants it, with the scroll area as large as its content: the
    // scroll area's own size hint is capped at a few dozen lines. A label that wraps asks for
    // its height at the width it will have.
    const int frame = 2 * scroll.frameWidth();
    const QSize around = window.sizeHint() - scroll.sizeHint();
    QSize inside = content->sizeHint().expandedTo(content->minimumSizeHint());
    const int width = std::max(inside.width(), scroll.viewport()->width());
    if (content->layout() != nullptr && content->layout()->hasHeightForWidth()) {
        inside.setHeight(std::max(inside.height(), content->layout()->totalHeightForWidth(width)));
    }
    QSize wanted = (around + inside + QSize(frame, frame)).expandedTo(window.minimumSizeHint());

    const QMargins decoration = decorationOf(window);
    const QSize room =
        screen->availableGeometry().size() -
        QSize(decoration.left() + decoration.right(), decoration.top() + decoration.bottom());
    const int scrollBar =
        std::max(scroll.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &scroll),
                 scroll.verticalScrollBar()->sizeHint().width());
    // At the edge the wrapped labels may want a little more than their hint: room for the
    // vertical scroll bar then too.
    if (wanted.height() >= room.height()) {
        wanted.rwidth() += scrollBar;
    }
    if (wanted.width() > room.width()) {
        wanted.rheight() += scrollBar;
    }
    return Fit{
        QSize(std::min(wanted.width(), room.width()), std::min(wanted.height(), room.height())),
        screen->availableGeometry()};
}

}  // namespace

void fitWindowToScreen(QWidget& window, QScrollArea& scroll) {
    const auto fit = fittedSize(window, scroll);
    if (!fit) {
        return;
    }
    window.resize(fit->size);
    moveToCentre(window, *screenOf(window));
}

void refitWindowToScreen(QWidget& window, QScrollArea& scroll) {
    const auto fit = fittedSize(window, scroll);
    if (!fit) {
        return;
    }
    const QSize grown = fit->size.expandedTo(window.size());
    if (grown == window.size()) {
        return;
    }
    window.resize(grown);
    if (desktopPlacesWindows() || !window.isVisible()) {
        return;
    }
    // Grown downwards: where its frame now stands out of the screen, back up into it.
    QRect frame = window.frameGeometry();
    const QRect& available = fit->available;
    if (frame.bottom() > available.bottom()) {
        frame.moveBottom(available.bottom());
    }
    if (frame.right() > available.right()) {
        frame.moveRight(available.right());
    }
    frame.moveTop(std::max(frame.top(), available.top()));
    frame.moveLeft(std::max(frame.left(), available.left()));
    if (frame.topLeft() != window.frameGeometry().topLeft()) {
        window.move(frame.topLeft());
    }
}

void showForOpener(QWidget& window, const QWidget* opener) {
    const QWidget* openerWindow = opener != nullptr ? opener->window() : nullptr;
    if (openerWindow == &window) {
        openerWindow = nullptr;
    }
    // The native window exists from here on, so that it can name its transient parent before
    // it is first shown: the desktop places a window when it maps it.
    window.winId();
    QWindow* handle = window.windowHandle();
    if (handle != nullptr) {
        QWindow* parent = openerWindow != nullptr && openerWindow->isVisible()
                              ? openerWindow->windowHandle()
                              : nullptr;
        handle->setTransientParent(parent);
        if (openerWindow != nullptr && openerWindow->screen() != nullptr) {
            handle->setScreen(openerWindow->screen());
        }
    }
    centerWindow(window);
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace velquin::platform
