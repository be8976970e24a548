/*
 * Keeps the process's one alert presenter and passes it each alert together with its owner window,
 * creating the Qt presenter on first use.
 */
#include "Alert.h"

#include "QtAlertPresenter.h"

#include <QApplication>

namespace velquin::platform {

namespace {
std::unique_ptr<AlertPresenter>& installed() {
    static std::unique_ptr<AlertPresenter> presenter;
    return presenter;
}
}  // namespace

AlertPresenter& alertPresenter() {
    auto& presenter = installed();
    if (!presenter) {
        presenter = std::make_unique<QtAlertPresenter>();
    }
    return *presenter;
}

void setAlertPresenter(std::unique_ptr<AlertPresenter> presenter) {
    // Destroys the previous presenter, so a reference taken earlier from alertPresenter() must not
    // be used afterwards. Installing null makes the next alert create the Qt one.
    installed() = std::move(presenter);
}

QWidget* alertOwner() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

int runAlert(const QString& messageText, const QString& informativeText,
             const QStringList& buttons) {
    return alertPresenter().runModal(
        AlertRequest{messageText, informativeText, buttons, alertOwner()});
}

}  // namespace velquin::platform
