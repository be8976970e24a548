#include "FormFields.h"

#include "PreferenceStore.h"
#include "StringTable.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPalette>
#include <QString>
#include <QVariant>

namespace velquin::form {

namespace {

// Dynamic properties of a locked field: the file that locks it, and the tooltip, accessible
// description and colours it had before, put back when the lock goes.
constexpr const char* kLockedBy = "velquinLockedBy";
constexpr const char* kToolTipBefore = "velquinToolTipBeforeLock";
constexpr const char* kDescriptionBefore = "velquinAccessibleDescriptionBeforeLock";
constexpr const char* kPaletteBefore = "velquinPaletteBeforeLock";
constexpr const char* kLockedTextKey = "TooltipLockedSetting";

// Marks or unmarks the field; true when its lock state changed.
bool markLock(QWidget* field, const std::optional<LayerValue>& locked) {
    const bool wasLocked = isLocked(field);
    if (locked) {
        if (!wasLocked) {
            field->setProperty(kToolTipBefore, field->toolTip());
            field->setProperty(kDescriptionBefore, field->accessibleDescription());
        }
        const QString file = QString::fromStdString(locked->file);
        QString text = platform::localizedString(kLockedTextKey);
        // Without a string table the key shows as itself; the file is named all the same.
        text = text.contains(QLatin1String("%1"))
                   ? text.arg(file)
                   : text + QStringLiteral(" (") + file + QStringLiteral(")");
        field->setProperty(kLockedBy, QString::fromStdString(locked->file));
        field->setToolTip(text);
        field->setAccessibleDescription(text);
        return !wasLocked;
    }
    if (wasLocked) {
        field->setToolTip(field->property(kToolTipBefore).toString());
        field->setAccessibleDescription(field->property(kDescriptionBefore).toString());
        field->setProperty(kLockedBy, QVariant());
        field->setProperty(kToolTipBefore, QVariant());
        field->setProperty(kDescriptionBefore, QVariant());
    }
    return wasLocked;
}

std::optional<LayerValue> lockOf(const char* key) {
    return PreferenceStore::lockedSetting(key);
}

}  // namespace

std::string storedValue(const char* key) {
    return PreferenceStore::lookupSetting(key).value;
}

void showLock(QLineEdit* field, const char* key) {
    const auto locked = lockOf(key);
    if (markLock(field, locked)) {
        field->setReadOnly(locked.has_value());
        // A read-only field looks like an editable one: it takes the window's background, as a
        // label would, and gets its own look back when the lock goes.
        if (locked) {
            // Only a palette of its own is kept; otherwise the field inherits again afterwards.
            if (field->testAttribute(Qt::WA_SetPalette)) {
                field->setProperty(kPaletteBefore, field->palette());
            }
            QPalette palette = field->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            field->setPalette(palette);
        } else {
            const QVariant before = field->property(kPaletteBefore);
            field->setPalette(before.isValid() ? before.value<QPalette>() : QPalette());
            field->setProperty(kPaletteBefore, QVariant());
        }
    }
}

void showLock(QCheckBox* box, const char* key) {
    const auto locked = lockOf(key);
    if (markLock(box, locked)) {
        box->setEnabled(!locked.has_value());
    }
}

bool isLocked(const QWidget* field) {
    return field->property(kLockedBy).isValid();
}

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
