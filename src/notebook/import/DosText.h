#pragma once

// The character sets of recipe text files: Latin-1 (read as Windows-1252, its superset
// for printable text) and the DOS code pages 437 and 850 of older programs, and UTF-8 of
// newer ones. Which one a file uses is guessed from its bytes, since such files never say.

#include <QString>

#include <string_view>

namespace notebook::import {

enum class Charset { Latin1, Cp437, Cp850, Utf8 };

// Counts the evidence of the high bytes of a file, fed in pieces.
class CharsetGuess
{
public:
    void feed(std::string_view bytes);
    Charset charset() const;
    // Bytes that a text file does not hold (NUL and most control characters).
    long long binaryBytes() const { return m_binary; }
    long long bytes() const { return m_total; }

private:
    long long m_dos = 0;
    long long m_latin = 0;
    long long m_only850 = 0;
    long long m_binary = 0;
    long long m_total = 0;
    unsigned char m_previous = ' ';
    unsigned char m_beforeHigh = ' ';
    bool m_pendingHigh = false;
    unsigned char m_high = 0;
    int m_utf8Pending = 0; // continuation bytes still due
    bool m_utf8Valid = true;
    long long m_utf8Sequences = 0;
};

QString decode(std::string_view bytes, Charset charset);
// The same into `out`, reusing its room when nothing else shares it: a file of a hundred
// thousand recipes has some two million lines.
void decodeInto(std::string_view bytes, Charset charset, QString &out);

} // namespace notebook::import
