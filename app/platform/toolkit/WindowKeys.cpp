#include "WindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

namespace velquin::platform {

WindowKeys::WindowKeys(QWidget* window, QPushButton* defaultButton, std::function<void()> escape)
    : QObject(window), window_(window), escape_(std::move(escape)) {
    setDefaultButton(defaultButton);
    window_->installEventFilter(this);
}

void WindowKeys::setDefaultButton(QPushButton* button) {
    if (defaultButton_) {
        defaultButton_->setDefault(false);
    }
    defaultButton_ = button;
    if (button != nullptr) {
        // Drawn (and told to assistive technology) as the button Enter presses.
        button->setDefault(true);
    }
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) {
        return QObject::eventFilter(watched, event);
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // A focused push or tool button is pressed itself; a check box leaves Enter to the
        // default button, as in a dialog.
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        const bool pressesItself =
            focused != nullptr && window_->isAncestorOf(focused) && !focused->isCheckable();
        QAbstractButton* target = pressesItself ? focused : defaultButton_.data();
        if (target != nullptr && target->isVisible() && target->isEnabled()) {
            target->click();
        }
        return true;
    }
    if (key->key() == Qt::Key_Escape && escape_) {
        escape_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velquin::platform
