#include "QtAlertPresenter.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace velquin::platform {

int QtAlertPresenter::runModal(const AlertRequest& request) {
    // Over the window it belongs to, blocking that window; without one, in the middle of the
    // screen and blocking the app.
    QMessageBox box(request.owner.data());
    box.setIcon(QMessageBox::Information);
    box.setWindowModality(request.owner ? Qt::WindowModal : Qt::ApplicationModal);
    box.setText(request.messageText);
    box.setInformativeText(request.informativeText);

    QStringList titles = request.buttons;
    if (titles.isEmpty()) {
        titles << QStringLiteral("OK");
    }
    std::vector<QAbstractButton*> buttons;
    for (const QString& title : titles) {
        // AcceptRole keeps Qt from reordering the buttons: they stay in the order added.
        buttons.push_back(box.addButton(title, QMessageBox::AcceptRole));
    }
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    box.exec();

    for (size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

}  // namespace velquin::platform
