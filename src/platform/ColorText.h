#pragma once

// Colours as the settings files hold them: a standard colour's name such as clBlack when
// the colour has one, otherwise "$" and eight hexadecimal digits 00BBGGRR. Reading also
// accepts a decimal number, as the old programs did.

#include <QColor>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A colour value as stored: red in the low byte, then green and blue; a top byte of 0xFF
// names a system colour by its index in the low byte.
using ColorValue = std::uint32_t;

[[nodiscard]] std::string colorToText(ColorValue color);
// Empty when the text is no colour (neither a name nor a number).
[[nodiscard]] std::optional<ColorValue> textToColor(std::string_view text);

ColorValue colorValueOf(const QColor &color);
// System colours resolve to the application palette's nearest role.
QColor colorOfValue(ColorValue value);

} // namespace platform
