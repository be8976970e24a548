// What a stored setting may hold: well-formed UTF-8 made of the characters XML 1.0 allows, without
// control characters. Every reader of an XML property list accepts such a text; a control
// character, U+FFFE, U+FFFF, a surrogate or a broken UTF-8 sequence makes the file ill-formed for
// strict readers.
#pragma once

#include <string>

namespace velquin {

// The control characters the text fields drop: every code point below 0x20 and DEL (0x7F).
constexpr bool isControlCharacter(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

// The characters no setting may hold: the control characters, the surrogates (which UTF-8 may
// not encode alone) and the two code points XML 1.0 leaves out of its characters, U+FFFE and
// U+FFFF. Tab, line feed and carriage return, which XML allows, are control characters here: no
// field of the app holds more than one line.
constexpr bool isRefusedCharacter(char32_t c) {
    return isControlCharacter(c) || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF ||
           c > 0x10FFFF;
}

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing cut off).
bool isWellFormedUtf8(const std::string& bytes);

// True when `text` is well-formed UTF-8 and holds no refused character.
bool isStorableText(const std::string& text);

}  // namespace velquin
