// Four text fields that together hold one dotted IPv4 address, one octet each, and follow the
// hand the way an address is typed: "." moves on to the next octet, and so does a field that
// has just been filled with its third digit; a dotted address typed or pasted into any of the
// four is spread over them. The window's own field rules still correct every octet silently:
// the group hands each field it fills to the window's correction.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace velquin::platform {

// Where the parts of an edited octet's text go: the text split at its dots, the parts placed
// from `editedIndex` on, or from the first octet when the text holds a whole address (four
// parts). Parts beyond the fourth octet are dropped. Without a dot, no spreading.
struct OctetSpread {
    bool spread = false;
    int firstIndex = 0;  // octet of the first part
    QStringList parts;   // at most 4 - firstIndex
};
OctetSpread spreadOctetText(int editedIndex, const QString& text);

class OctetFields : public QObject {
    Q_OBJECT

  public:
    using Correction = std::function<void(QLineEdit* field)>;

    // The four fields, left to right; `correct` applies the window's rules to one field.
    OctetFields(std::array<QLineEdit*, 4> fields, Correction correct, QObject* parent);

    bool contains(const QLineEdit* field) const { return indexOf(field) >= 0; }

    // After every edit of one of the four: spreads a dotted text over the fields, else corrects
    // the edited field and moves on when it is full.
    void fieldEdited(QLineEdit* field);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int indexOf(const QObject* field) const;
    void moveTo(int index);

    std::array<QLineEdit*, 4> fields_;
    Correction correct_;
    // The octet that focus moved into because the one before it was full: a "." typed next
    // belongs to the octet just finished and is taken without moving on again.
    int advancedInto_ = -1;
};

}  // namespace velquin::platform
