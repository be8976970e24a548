// Modal informational alerts with one or two buttons. Windows call runAlert(); which presenter
// answers is installed once per process: the Qt one in the app, a scripted one in tests.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace velquin::platform {

struct AlertRequest {
    QString messageText;      // the bold first line
    QString informativeText;  // the smaller text below it; may be empty
    QStringList buttons;      // titles in the order they are added; the first is the default
    // The window the alert belongs to, which it opens over and blocks; none when no window of
    // the app is active. runAlert() takes the active one.
    QPointer<QWidget> owner;
};

// The window an alert shown now belongs to: the modal window in front, else the active window.
QWidget* alertOwner();

class AlertPresenter {
  public:
    virtual ~AlertPresenter() = default;
    // Blocks until the user ends the alert; returns the index of the button that ended it
    // (0 for the first button added).
    virtual int runModal(const AlertRequest& request) = 0;
};

// The presenter in use; the Qt presenter unless another one was installed.
AlertPresenter& alertPresenter();

// Installs a presenter for the rest of the process (tests install a scripted one).
void setAlertPresenter(std::unique_ptr<AlertPresenter> presenter);

// Shows an alert over alertOwner() through the installed presenter; returns the index of the
// chosen button.
int runAlert(const QString& messageText, const QString& informativeText,
             const QStringList& buttons);

}  // namespace velquin::platform
