// What a stored setting may hold: well-formed UTF-8 without control characters. Every reader of
// an XML property list accepts such a text; a control character (other than tab, line feed and
// carriage return) or a broken UTF-8 sequence makes the file ill-formed for strict readers.
#pragma once

#include <string>

namespace velquin {

// The characters the text fields drop and the property-list writer refuses: every code point
// below 0x20 and DEL (0x7F).
constexpr bool isControlCharacter(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing cut off).
bool isWellFormedUtf8(const std::string& bytes);

// True when `text` is well-formed UTF-8 and holds no control character.
bool isStorableText(const std::string& text);

}  // namespace velquin
