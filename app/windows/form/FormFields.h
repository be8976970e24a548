// A settings window's form as one table. Each row ties an outlet of the window's layout (a text
// field or a check box) to the key of a setting of the window's form:
//
//     {&Ui::ViewController::txtServerName, "ServerName"},
//
// The member of the form it fills comes from the form's table of settings (SettingsTable.h); a
// key that the form's table lacks, or a text field on an on/off setting (or the other way
// round), does not compile. Loading the window, reading the form and the change check are loops
// over that table. Loading also shows which settings an administrator has locked: such a field
// shows the locked value read-only, and its tooltip and accessible description name the file
// that locks it. Which keys a form writes, and in what order, is the form's table; field rules
// (which field is enabled when) stay with each window.
#pragma once

#include "SettingsTable.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace velquin::form {

namespace detail {
// Reached only while a window's table is checked at compile time: the row is wrong.
inline void settingNotInForm() {}
}  // namespace detail

template <class Ui, class Form>
struct Field {
    using TextOutlet = QLineEdit* Ui::*;
    using CheckOutlet = QCheckBox* Ui::*;

    // A text field shows the setting's text and fills a text member.
    constexpr Field(TextOutlet outlet, const char* key)
        : textField(outlet), row(settings::indexOfFormSetting<Form>(key)) {
        if (row >= settings::formSettings<Form>().size() || setting().text == nullptr) {
            detail::settingNotInForm();
        }
    }
    // A check box is on unless the setting is exactly "0", and fills an on/off member.
    constexpr Field(CheckOutlet outlet, const char* key)
        : checkBox(outlet), row(settings::indexOfFormSetting<Form>(key)) {
        if (row >= settings::formSettings<Form>().size() || setting().flag == nullptr) {
            detail::settingNotInForm();
        }
    }

    // The setting's row in the form's table.
    constexpr const settings::FormSetting<Form>& setting() const {
        return settings::formSettings<Form>()[row];
    }

    // Exactly one of the two outlets is set.
    TextOutlet textField = nullptr;
    CheckOutlet checkBox = nullptr;
    std::size_t row = 0;
};

// The stored value of the setting with this key, else its default.
std::string storedValue(const char* key);

// One field's part of the loops below.
void showStored(QLineEdit* field, const std::string& stored);
void showStored(QCheckBox* box, const std::string& stored);
std::string shownText(const QLineEdit* field);
bool shownFlag(const QCheckBox* box);
// A text field differs when its text is not the stored text; a check box when "1" (on) or "0"
// (off) is not the stored value, so a stored value other than "1"/"0" always counts as changed.
bool differsFromStored(const QLineEdit* field, const std::string& stored);
bool differsFromStored(const QCheckBox* box, const std::string& stored);

// Locks the field when the setting with this key is locked (a text field becomes read-only and
// is drawn disabled, a check box cannot be switched; both name the locking file in their
// tooltip and accessible description), and undoes an earlier lock when it no longer is.
void showLock(QLineEdit* field, const char* key);
void showLock(QCheckBox* box, const char* key);
// True while showLock keeps the field locked: a window's own rules then leave its text alone.
bool isLocked(const QWidget* field);
// An address shown as four octet fields (keys "…1" to "…4") is locked as a whole: when one of
// its octets is locked, the others are locked too, by the same file.
void lockAddressesAsOne(const std::vector<std::pair<std::string, QLineEdit*>>& fields);

// Fills every field of the table from the stored settings and shows the locked ones; the
// octets of an address are locked as one.
template <class Ui, class Form, std::size_t N>
void loadFields(const Ui& ui, const Field<Ui, Form> (&fields)[N]) {
    std::vector<std::pair<std::string, QLineEdit*>> textFields;
    for (const Field<Ui, Form>& field : fields) {
        const char* key = field.setting().key;
        if (field.textField != nullptr) {
            showStored(ui.*field.textField, storedValue(key));
            showLock(ui.*field.textField, key);
            textFields.emplace_back(key, ui.*field.textField);
        } else {
            showStored(ui.*field.checkBox, storedValue(key));
            showLock(ui.*field.checkBox, key);
        }
    }
    lockAddressesAsOne(textFields);
}

// The form as the fields show it; members without a row keep their defaults.
template <class Ui, class Form, std::size_t N>
Form readFields(const Ui& ui, const Field<Ui, Form> (&fields)[N]) {
    Form form;
    for (const Field<Ui, Form>& field : fields) {
        if (field.textField != nullptr) {
            form.*field.setting().text = shownText(ui.*field.textField);
        } else {
            form.*field.setting().flag = shownFlag(ui.*field.checkBox);
        }
    }
    return form;
}

// True when any field differs from its stored setting; stops at the first that does.
template <class Ui, class Form, std::size_t N>
bool anyFieldChanged(const Ui& ui, const Field<Ui, Form> (&fields)[N]) {
    for (const Field<Ui, Form>& field : fields) {
        const std::string stored = storedValue(field.setting().key);
        const bool changed = field.textField != nullptr
                                 ? differsFromStored(ui.*field.textField, stored)
                                 : differsFromStored(ui.*field.checkBox, stored);
        if (changed) {
            return true;
        }
    }
    return false;
}

}  // namespace velquin::form
