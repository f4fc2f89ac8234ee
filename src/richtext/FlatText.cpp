#include "richtext/FlatText.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace richtext {

namespace {

template <typename Append>
void walk(const QTextDocument &document, Append &&append)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            // The paragraph mark between two blocks has the format the next one starts with.
            const QTextCharFormat mark = block.charFormat();
            append(u'\r', mark);
            append(u'\n', mark);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                continue;
            }
            const QString text = fragment.text();
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                if (u == u'\u2028' || u == u'\u2029') {
                    append(u'\r', format);
                    append(u'\n', format);
                } else if (u != u'\uFFFC') {
                    append(u, format);
                }
            }
        }
    }
}

} // namespace

FlatText flatten(const QTextDocument &document)
{
    FlatText flat;
    const QFont defaultFont = document.defaultFont();
    flat.text.reserve(document.characterCount() + document.blockCount());
    flat.attributes.reserve(static_cast<std::size_t>(flat.text.capacity()));
    // Fragments repeat formats; convert each distinct one once.
    QTextCharFormat lastFormat;
    CharAttributes lastAttributes;
    bool haveLast = false;
    walk(document, [&](char16_t c, const QTextCharFormat &format) {
        if (!haveLast || !(format == lastFormat)) {
            lastFormat = format;
            lastAttributes = attributesOf(format, defaultFont);
            haveLast = true;
        }
        flat.text += QChar(c);
        flat.attributes.push_back(lastAttributes);
    });
    return flat;
}

QString plainTextCrLf(const QTextDocument &document)
{
    QString text;
    text.reserve(document.characterCount() + document.blockCount());
    walk(document, [&](char16_t c, const QTextCharFormat &) { text += QChar(c); });
    return text;
}

bool hasLongWord(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        int run = 0;
        for (const QChar c : block.text()) {
            run = c.isSpace() || c == QLatin1Char('-') ? 0 : run + 1;
            if (run > kLongWordLength) {
                return true;
            }
        }
    }
    return false;
}

void wrapLongWords(QTextDocument &document, QTextOption::WrapMode otherwise)
{
    const QTextOption::WrapMode wanted =
        hasLongWord(document) ? QTextOption::WrapAnywhere : otherwise;
    QTextOption option = document.defaultTextOption();
    if (option.wrapMode() != wanted) {
        option.setWrapMode(wanted);
        document.setDefaultTextOption(option);
    }
}

QStringList displayedLines(const QTextDocument &document)
{
    QStringList lines;
    // The layout is done lazily; asking for the size finishes it.
    document.documentLayout()->documentSize();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const QTextLayout *layout = block.layout();
        if (!layout || layout->lineCount() == 0) {
            lines << QString(text).remove(QChar(0xFFFC)).remove(QChar::LineSeparator);
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            QString part = text.mid(line.textStart(), line.textLength());
            part.remove(QChar(0xFFFC));
            part.remove(QChar::LineSeparator);
            lines << part;
        }
    }
    return lines;
}

} // namespace richtext
