#include "FormFields.h"

#include "PreferenceStore.h"
#include "StringTable.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPalette>
#include <QString>
#include <QVariant>

#include <optional>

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

namespace {

// A locked text field is read-only and drawn as a disabled one (greyed text on the window's
// background), so that it does not look editable; it keeps its focus and selection, so its
// value can still be copied and its tooltip read.
void lockTextField(QLineEdit* field, const std::optional<LayerValue>& locked) {
    if (!markLock(field, locked)) {
        return;
    }
    field->setReadOnly(locked.has_value());
    if (locked) {
        // Only a palette of its own is kept; otherwise the field inherits again afterwards.
        if (field->testAttribute(Qt::WA_SetPalette)) {
            field->setProperty(kPaletteBefore, field->palette());
        }
        QPalette palette = field->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            for (const QPalette::ColorRole role :
                 {QPalette::Base, QPalette::Text, QPalette::PlaceholderText}) {
                palette.setColor(group, role, palette.color(QPalette::Disabled, role));
            }
            palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
        }
        field->setPalette(palette);
    } else {
        const QVariant before = field->property(kPaletteBefore);
        field->setPalette(before.isValid() ? before.value<QPalette>() : QPalette());
        field->setProperty(kPaletteBefore, QVariant());
    }
}

}  // namespace

void showLock(QLineEdit* field, const char* key) {
    lockTextField(field, lockOf(key));
}

void lockAddressesAsOne(const std::vector<std::pair<std::string, QLineEdit*>>& fields) {
    // The octets of one address: keys that differ only in their last character, 1 to 4.
    const auto stemOf = [](const std::string& key) -> std::optional<std::string> {
        if (key.size() < 2 || key.back() < '1' || key.back() > '4') {
            return std::nullopt;
        }
        return key.substr(0, key.size() - 1);
    };
    for (const auto& [key, field] : fields) {
        const auto stem = stemOf(key);
        if (!stem || !isLocked(field)) {
            continue;
        }
        const LayerValue lock{{}, field->property(kLockedBy).toString().toStdString()};
        for (const auto& [otherKey, other] : fields) {
            if (other != field && stemOf(otherKey) == stem && !isLocked(other)) {
                lockTextField(other, lock);
            }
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
