#include "OctetFields.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace velquin::platform {

namespace {
constexpr int kOctets = 4;
constexpr int kOctetDigits = 3;
}  // namespace

OctetSpread spreadOctetText(int editedIndex, const QString& text) {
    OctetSpread result;
    if (!text.contains(QLatin1Char('.')) || editedIndex < 0 || editedIndex >= kOctets) {
        return result;
    }
    result.spread = true;
    result.parts = text.split(QLatin1Char('.'));
    // A whole address goes into the whole group, wherever it was dropped.
    result.firstIndex = result.parts.size() == kOctets ? 0 : editedIndex;
    while (result.parts.size() > kOctets - result.firstIndex) {
        result.parts.removeLast();
    }
    return result;
}

OctetFields::OctetFields(std::array<QLineEdit*, 4> fields, Correction correct, QObject* parent)
    : QObject(parent), fields_(fields), correct_(std::move(correct)) {
    for (QLineEdit* field : fields_) {
        field->installEventFilter(this);
    }
}

int OctetFields::indexOf(const QObject* field) const {
    for (int i = 0; i < kOctets; ++i) {
        if (fields_[static_cast<size_t>(i)] == field) {
            return i;
        }
    }
    return -1;
}

void OctetFields::moveTo(int index) {
    QLineEdit* next = fields_[static_cast<size_t>(index)];
    next->setFocus(Qt::TabFocusReason);
    next->selectAll();
}

void OctetFields::fieldEdited(QLineEdit* field) {
    const int index = indexOf(field);
    if (index < 0) {
        return;
    }
    const OctetSpread spread = spreadOctetText(index, field->text());
    if (!spread.spread) {
        correct_(field);
        // Typed or pasted up to the third digit at the end: the octet is complete.
        if (index + 1 < kOctets && field->text().size() == kOctetDigits &&
            field->cursorPosition() == kOctetDigits) {
            moveTo(index + 1);
            advancedInto_ = index + 1;
        }
        return;
    }
    int last = spread.firstIndex;
    bool endsWithDot = false;
    for (qsizetype part = 0; part < spread.parts.size(); ++part) {
        const int target = spread.firstIndex + static_cast<int>(part);
        last = target;
        if (part > 0 && part + 1 == spread.parts.size() && spread.parts[part].isEmpty()) {
            // "10." ends the octet: the next one is where typing goes on, its text kept.
            endsWithDot = true;
            break;
        }
        QLineEdit* octet = fields_[static_cast<size_t>(target)];
        octet->setText(spread.parts[part]);
        correct_(octet);
    }
    advancedInto_ = -1;
    if (last != index) {
        moveTo(last);
    }
    if (!endsWithDot) {
        // Typing goes on behind what was put in the last octet.
        QLineEdit* current = fields_[static_cast<size_t>(last)];
        current->deselect();
        current->setCursorPosition(static_cast<int>(current->text().size()));
    }
}

bool OctetFields::eventFilter(QObject* watched, QEvent* event) {
    const int index = indexOf(watched);
    if (index < 0 || event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->text() != QLatin1String(".")) {
        advancedInto_ = -1;
        return QObject::eventFilter(watched, event);
    }
    // The dot is never part of an octet: it separates them.
    if (advancedInto_ == index) {
        advancedInto_ = -1;
    } else if (index + 1 < kOctets) {
        moveTo(index + 1);
    }
    return true;
}

}  // namespace velquin::platform
