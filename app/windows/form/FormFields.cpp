#include "FormFields.h"

#include "PreferenceStore.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QString>

namespace velquin::form {

void showStored(QLineEdit* field, const std::string& stored) {
    field->setText(QString::fromStdString(stored));
}

void showStored(QCheckBox* box, const std::string& stored) {
    box->setChecked(PreferenceStore::isCheckedFlag(stored));
}

std::string shownText(const QLineEdit* field) {
    return field->text().toStdString();
}

bool shownFlag(const QCheckBox* box) {
    return box->isChecked();
}

// Compared as texts, so a stored value that is not valid UTF-8 equals the replacement
// characters the field shows for it.
bool differsFromStored(const QLineEdit* field, const std::string& stored) {
    return field->text() != QString::fromStdString(stored);
}

bool differsFromStored(const QCheckBox* box, const std::string& stored) {
    return QString::fromLatin1(box->isChecked() ? "1" : "0") != QString::fromStdString(stored);
}

}  // namespace velquin::form
