#include "platform/ColorText.h"

#include "text/Cp1252.h"
#include "text/Strings.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

struct NamedColor
{
    const char *name;
    ColorValue value;
};

constexpr ColorValue systemColor = 0xFF000000;

// The standard colours first, so that writing finds them before any alias; the system
// colours only matter for files written on another installation.
constexpr NamedColor namedColors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", systemColor | 0},
    {"clBackground", systemColor | 1},
    {"clActiveCaption", systemColor | 2},
    {"clInactiveCaption", systemColor | 3},
    {"clMenu", systemColor | 4},
    {"clWindow", systemColor | 5},
    {"clWindowFrame", systemColor | 6},
    {"clMenuText", systemColor | 7},
    {"clWindowText", systemColor | 8},
    {"clCaptionText", systemColor | 9},
    {"clActiveBorder", systemColor | 10},
    {"clInactiveBorder", systemColor | 11},
    {"clAppWorkSpace", systemColor | 12},
    {"clHighlight", systemColor | 13},
    {"clHighlightText", systemColor | 14},
    {"clBtnFace", systemColor | 15},
    {"clBtnShadow", systemColor | 16},
    {"clGrayText", systemColor | 17},
    {"clBtnText", systemColor | 18},
    {"clInactiveCaptionText", systemColor | 19},
    {"clBtnHighlight", systemColor | 20},
    {"cl3DDkShadow", systemColor | 21},
    {"cl3DLight", systemColor | 22},
    {"clInfoText", systemColor | 23},
    {"clInfoBk", systemColor | 24},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
};

} // namespace

std::string colorToText(ColorValue color)
{
    for (const NamedColor &named : namedColors) {
        if (named.value == color) {
            return named.name;
        }
    }
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "$";
    for (int shift = 28; shift >= 0; shift -= 4) {
        text += digits[(color >> shift) & 0xF];
    }
    return text;
}

std::optional<ColorValue> textToColor(std::string_view text)
{
    text = text::trimView(text);
    for (const NamedColor &named : namedColors) {
        if (text::equalsIgnoreCase(text, named.name)) {
            return named.value;
        }
    }
    int base = 10;
    bool negative = false;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    if (error != std::errc() || end != text.data() + text.size() || number > 0xFFFFFFFFULL) {
        return std::nullopt;
    }
    // A negative decimal is the same 32 bits read as a signed number.
    const auto value = static_cast<ColorValue>(number);
    return negative ? static_cast<ColorValue>(0U - value) : value;
}

ColorValue colorValueOf(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return static_cast<ColorValue>(rgb.red()) | (static_cast<ColorValue>(rgb.green()) << 8)
           | (static_cast<ColorValue>(rgb.blue()) << 16);
}

QColor colorOfValue(ColorValue value)
{
    if ((value & 0xFF000000) == systemColor) {
        const QPalette palette = QGuiApplication::palette();
        switch (value & 0xFF) {
        case 5:
        case 24:
            return palette.color(QPalette::Base);
        case 7:
        case 8:
        case 9:
        case 18:
        case 23:
            return palette.color(QPalette::Text);
        case 13:
            return palette.color(QPalette::Highlight);
        case 14:
            return palette.color(QPalette::HighlightedText);
        case 16:
        case 21:
            return palette.color(QPalette::Dark);
        case 17:
            return palette.color(QPalette::Disabled, QPalette::Text);
        case 20:
        case 22:
            return palette.color(QPalette::Light);
        default:
            return palette.color(QPalette::Window);
        }
    }
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace platform
