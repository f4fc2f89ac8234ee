#include "notebook/import/DosText.h"

#include "text/Cp1252.h"

namespace notebook::import {

namespace {

// Code page 437, bytes 0x80 to 0xFF.
constexpr char16_t cp437[128] = {
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç',      u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä',
    u'Å', u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û',      u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥',
    u'₧', u'ƒ', u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ',      u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼',
    u'¡', u'«', u'»', u'░', u'▒', u'▓', u'│', u'┤',      u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗',
    u'╝', u'╜', u'╛', u'┐', u'└', u'┴', u'┬', u'├',      u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩',
    u'╦', u'╠', u'═', u'╬', u'╧', u'╨', u'╤', u'╥',      u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘',
    u'┌', u'█', u'▄', u'▌', u'▐', u'▀', u'α', u'ß',      u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ',
    u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩', u'≡',      u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈',
    u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u'\u00a0',
};

// Code page 850, bytes 0x80 to 0xFF: 437's letters, with Latin-1's capitals and signs in
// place of most box drawing and Greek.
constexpr char16_t cp850[128] = {
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç',      u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä',
    u'Å', u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û',      u'ù', u'ÿ', u'Ö', u'Ü', u'ø', u'£', u'Ø',
    u'×', u'ƒ', u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ',      u'ª', u'º', u'¿', u'®', u'¬', u'½', u'¼',
    u'¡', u'«', u'»', u'░', u'▒', u'▓', u'│', u'┤',      u'Á', u'Â', u'À', u'©', u'╣', u'║', u'╗',
    u'╝', u'¢', u'¥', u'┐', u'└', u'┴', u'┬', u'├',      u'─', u'┼', u'ã', u'Ã', u'╚', u'╔', u'╩',
    u'╦', u'╠', u'═', u'╬', u'¤', u'ð', u'Ð', u'Ê',      u'Ë', u'È', u'ı', u'Í', u'Î', u'Ï', u'┘',
    u'┌', u'█', u'▄', u'¦', u'Ì', u'▀', u'Ó', u'ß',      u'Ô', u'Ò', u'õ', u'Õ', u'µ', u'þ', u'Þ',
    u'Ú', u'Û', u'Ù', u'ý', u'Ý', u'¯', u'´', u'\u00ad', u'±', u'‗', u'¾', u'¶', u'§', u'÷', u'¸',
    u'°', u'¨', u'·', u'¹', u'³', u'²', u'■', u'\u00a0',
};

bool asciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Letters of code page 850 that 437 draws as boxes or Greek: seen inside words, they tell
// the two apart (ã and õ above all, in Portuguese).
bool only850Letter(unsigned char c)
{
    return (c >= 0xb5 && c <= 0xb7) || c == 0xc6 || c == 0xc7 || (c >= 0xd2 && c <= 0xd8)
           || c == 0xde || (c >= 0xe0 && c <= 0xe5) || (c >= 0xe9 && c <= 0xed);
}

} // namespace

void CharsetGuess::feed(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        // A run of plain characters, with no high byte before it waiting for its
        // neighbour, changes nothing but the counts.
        if (!m_pendingHigh && m_utf8Pending == 0 && c >= 0x20 && c < 0x80) {
            std::size_t end = i + 1;
            while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20
                   && static_cast<unsigned char>(bytes[end]) < 0x80) {
                ++end;
            }
            m_total += static_cast<long long>(end - i);
            m_previous = static_cast<unsigned char>(bytes[end - 1]);
            i = end - 1;
            continue;
        }
        ++m_total;
        // DOS programs wrote 0x14 (their paragraph sign) and 0x1A (end of file) in text.
        if (c == 0
            || (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x14
                && c != 0x1a)) {
            ++m_binary;
        }
        // A high byte that touches a plain letter is a letter itself: in Latin-1 letters
        // lie at 0xC0 and above, in the DOS code pages mostly below 0xA6.
        if (m_pendingHigh) {
            if (asciiLetter(m_beforeHigh) || asciiLetter(c)) {
                // Code page 850's own letters (ã, õ) lie among Latin-1's (à-å, é-í): they
                // tell 850 from 437 but count for neither side here.
                if (only850Letter(m_high)) {
                    ++m_only850;
                } else if (m_high < 0xa6) {
                    ++m_dos;
                } else if (m_high >= 0xc0) {
                    ++m_latin;
                }
            }
            m_pendingHigh = false;
        }
        if (c >= 0x80) {
            m_pendingHigh = true;
            m_high = c;
            m_beforeHigh = m_previous;
        }
        m_previous = c;
        if (m_utf8Pending > 0) {
            if ((c & 0xc0) == 0x80) {
                if (--m_utf8Pending == 0) {
                    ++m_utf8Sequences;
                }
            } else {
                m_utf8Valid = false;
                m_utf8Pending = 0;
            }
        } else if (c >= 0x80) {
            if (c >= 0xc2 && c <= 0xdf) {
                m_utf8Pending = 1;
            } else if (c >= 0xe0 && c <= 0xef) {
                m_utf8Pending = 2;
            } else if (c >= 0xf0 && c <= 0xf4) {
                m_utf8Pending = 3;
            } else {
                m_utf8Valid = false;
            }
        }
    }
}

Charset CharsetGuess::charset() const
{
    // Text in an 8-bit code page almost never forms valid multi-byte UTF-8 throughout.
    if (m_utf8Valid && m_utf8Pending == 0 && m_utf8Sequences > 0) {
        return Charset::Utf8;
    }
    if (m_dos <= m_latin) {
        return Charset::Latin1;
    }
    return m_only850 > 0 ? Charset::Cp850 : Charset::Cp437;
}

QString decode(std::string_view bytes, Charset charset)
{
    QString out;
    decodeInto(bytes, charset, out);
    return out;
}

void decodeInto(std::string_view bytes, Charset charset, QString &out)
{
    if (charset == Charset::Utf8) {
        out = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return;
    }
    const char16_t *high = charset == Charset::Cp437   ? cp437
                           : charset == Charset::Cp850 ? cp850
                                                       : nullptr;
    // One character a byte, written in place: appending them one by one cost more than
    // all the rest of reading a line.
    if (out.isDetached()) {
        out.resize(static_cast<qsizetype>(bytes.size()));
    } else {
        out = QString(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized); // no copy of what was
    }
    QChar *to = out.data();
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        *to++ = QChar(c < 0x80 ? char16_t{c}
                      : high   ? high[c - 0x80]
                               : static_cast<char16_t>(text::cp1252ToUnicode(c)));
    }
}

} // namespace notebook::import
