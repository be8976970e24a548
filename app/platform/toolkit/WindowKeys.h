// The keys every window of the app answers as a dialog does, whatever kind of widget holds it:
// Enter (Return or the keypad's Enter) presses the push or tool button that has focus, else the
// window's default button when it is shown and enabled; Escape runs the window's way out
// (closing, cancelling) when it has one. Key presses that a field or a list uses itself never
// arrive here: only those that travel up to the window do.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QPushButton;
class QWidget;

namespace velquin::platform {

class WindowKeys : public QObject {
    Q_OBJECT

  public:
    // Answers the keys that reach `window` (a window or the content widget of one). The object
    // is a child of `window` and goes with it. `escape` may be empty: Escape then does nothing.
    WindowKeys(QWidget* window, QPushButton* defaultButton, std::function<void()> escape);

    void setDefaultButton(QPushButton* button);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    QPointer<QPushButton> defaultButton_;
    std::function<void()> escape_;
};

}  // namespace velquin::platform
