// A settings window's form as one table. Each row ties an outlet of the window's layout (a text
// field or a check box) to the member of the window's form it fills and to the store's getter
// of the setting behind it:
//
//     {&Ui::ViewController::txtServerName, &SetupViewForm::serverName,
//      &PreferenceStore::getServerName},
//
// Loading the window, reading the form and the change check are loops over that table, so a
// window gains a setting with one row. Loading also shows which settings an administrator has
// locked: such a field shows the locked value read-only, and its tooltip and accessible
// description name the file that locks it. Which keys a form writes, and in what order, is the
// store's business (PreferenceStore::build...Settings); field rules (which field is enabled
// when) stay with each window.
#pragma once

#include <cstddef>
#include <string>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace velquin::form {

// The stored value of one setting, else its default: a PreferenceStore getter.
using StoredValue = std::string (*)();

template <class Ui, class Form>
struct Field {
    // A text field shows the setting's text and fills a text member.
    constexpr Field(QLineEdit* Ui::*outlet, std::string Form::*member, StoredValue getter)
        : textField(outlet), text(member), stored(getter) {}
    // A check box is on unless the setting is exactly "0", and fills an on/off member.
    constexpr Field(QCheckBox* Ui::*outlet, bool Form::*member, StoredValue getter)
        : checkBox(outlet), flag(member), stored(getter) {}

    // Exactly one of the two outlets is set, with its member.
    QLineEdit* Ui::*textField = nullptr;
    std::string Form::*text = nullptr;
    QCheckBox* Ui::*checkBox = nullptr;
    bool Form::*flag = nullptr;
    StoredValue stored = nullptr;
};

// One field's part of the loops below.
void showStored(QLineEdit* field, const std::string& stored);
void showStored(QCheckBox* box, const std::string& stored);
std::string shownText(const QLineEdit* field);
bool shownFlag(const QCheckBox* box);
// A text field differs when its text is not the stored text; a check box when "1" (on) or "0"
// (off) is not the stored value, so a stored value other than "1"/"0" always counts as changed.
bool differsFromStored(const QLineEdit* field, const std::string& stored);
bool differsFromStored(const QCheckBox* box, const std::string& stored);

// Locks the field when the setting behind `getter` is locked (a text field becomes read-only, a
// check box cannot be switched; both name the locking file in their tooltip and accessible
// description), and undoes an earlier lock when it no longer is.
void showLock(QLineEdit* field, StoredValue getter);
void showLock(QCheckBox* box, StoredValue getter);
// True while showLock keeps the field locked: a window's own rules then leave its text alone.
bool isLocked(const QWidget* field);

// Fills every field of the table from the stored settings and shows the locked ones.
template <class Ui, class Form, std::size_t N>
void loadFields(const Ui& ui, const Field<Ui, Form> (&fields)[N]) {
    for (const Field<Ui, Form>& field : fields) {
        if (field.textField != nullptr) {
            showStored(ui.*field.textField, field.stored());
            showLock(ui.*field.textField, field.stored);
        } else {
            showStored(ui.*field.checkBox, field.stored());
            showLock(ui.*field.checkBox, field.stored);
        }
    }
}

// The form as the fields show it; members without a row keep their defaults.
template <class Ui, class Form, std::size_t N>
Form readFields(const Ui& ui, const Field<Ui, Form> (&fields)[N]) {
    Form form;
    for (const Field<Ui, Form>& field : fields) {
        if (field.textField != nullptr) {
            form.*field.text = shownText(ui.*field.textField);
        } else {
            form.*field.flag = shownFlag(ui.*field.checkBox);
        }
    }
    return form;
}

// True when any field differs from its stored setting; stops at the first that does.
template <class Ui, class Form, std::size_t N>
bool anyFieldChanged(const Ui& ui, const Field<Ui, Form> (&fields)[N]) {
    for (const Field<Ui, Form>& field : fields) {
        const bool changed = field.textField != nullptr
                                 ? differsFromStored(ui.*field.textField, field.stored())
                                 : differsFromStored(ui.*field.checkBox, field.stored());
        if (changed) {
            return true;
        }
    }
    return false;
}

}  // namespace velquin::form
