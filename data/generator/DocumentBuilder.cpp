/*
 * Builds a rich-text document from a parsed source by walking its blocks in order and appending
 * paragraphs through a single text cursor. Each case picks a block format, opens the paragraph,
 * and then writes the text, since text goes wherever the cursor stands. Character formats start as
 * copies of the body format, so a case states only how it differs from it. Category colours are
 * looked up separately and reach a document only when the caller puts them in the style.
 */
#include "DocumentBuilder.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextList>
#include <QTextListFormat>

namespace generator {

namespace {

constexpr double bodySize = 11.0;

QTextCharFormat bodyFormat(const DocumentStyle &style)
{
    QTextCharFormat format;
    format.setFontFamilies({style.bodyFont});
    format.setFontPointSize(bodySize);
    format.setForeground(QColor(Qt::black));
    return format;
}

// Bold and italic are only switched on here, never off, so a plain run in a title stays bold and a
// plain run in a remark stays italic. Each run starts from a fresh copy of base; otherwise one
// bold run would make the rest of the paragraph bold.
void insertRuns(QTextCursor &cursor, const QString &text, const QTextCharFormat &base)
{
    for (const InlineRun &run : parseInline(text)) {
        QTextCharFormat format = base;
        if (run.bold) {
            format.setFontWeight(QFont::Bold);
        }
        if (run.italic) {
            format.setFontItalic(true);
        }
        cursor.insertText(run.text, format);
    }
}

QTextBlockFormat paragraph(Qt::Alignment alignment = Qt::AlignLeft, double spaceAfter = 2.0)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    format.setBottomMargin(spaceAfter);
    return format;
}

} // namespace

// Ignores case but not accents: "pães" finds 0x8d5524, while "Paes" matches nothing and gets the
// fallback, the same dark red as Carnes. The names are stored as UTF-8 bytes, hence fromUtf8.
QColor categoryColour(const QString &category)
{
    struct Entry
    {
        const char *category;
        QRgb colour;
    };
    static const Entry colours[] = {
        {"Bolos", 0xb5651d},
        {"Doces", 0xc2185b},
        {"Pães", 0x8d5524},
        {"Carnes", 0x8b1a1a},
        {"Aves", 0xd35400},
        {"Peixes", 0x1565c0},
        {"Massas", 0xbf360c},
        {"Saladas", 0x2e7d32},
        {"Sopas", 0x6d4c41},
        {"Bebidas", 0x6a1b9a},
        {"Acompanhamentos", 0x827717},
        {"Salgados", 0xa15c00},
        {"Lanches", 0xad1457},
    };
    for (const Entry &entry : colours) {
        if (category.compare(QString::fromUtf8(entry.category), Qt::CaseInsensitive) == 0) {
            return QColor(entry.colour);
        }
    }
    return QColor(0x8b, 0x1a, 0x1a);
}

std::unique_ptr<QTextDocument> buildDocument(const SourceText &source, const DocumentStyle &style)
{
    auto document = std::make_unique<QTextDocument>();
    QFont defaultFont(style.bodyFont);
    defaultFont.setPointSizeF(bodySize);
    document->setDefaultFont(defaultFont);

    QTextCursor cursor(document.get());
    const QTextCharFormat body = bodyFormat(style);
    bool first = true;
    // A new QTextDocument already holds one empty block. The first paragraph reformats that block
    // instead of inserting another, or the document would open with a blank line.
    auto newBlock = [&](const QTextBlockFormat &format) {
        if (first) {
            cursor.setBlockFormat(format);
            cursor.setBlockCharFormat(body);
            first = false;
        } else {
            cursor.insertBlock(format, body);
        }
    };

    QTextList *bullets = nullptr;
    for (const SourceBlock &block : source.blocks) {
        if (block.kind != SourceBlock::Kind::Bullet) {
            // Another kind of block ends the list: bullet, bullet, heading, bullet gives a list of
            // two items and then a new list of one.
            bullets = nullptr;
        }
        switch (block.kind) {
        case SourceBlock::Kind::Title: {
            newBlock(paragraph(Qt::AlignHCenter, 4.0));
            QTextCharFormat title = body;
            title.setFontFamilies({style.titleFont});
            title.setFontPointSize(20.0);
            title.setFontWeight(QFont::Bold);
            title.setForeground(style.titleColour);
            insertRuns(cursor, block.text, title);
            // Serving size and time stand right under a recipe's title.
            const QString servings = source.field("rendimento");
            const QString time = source.field("tempo");
            if (!servings.isEmpty() || !time.isEmpty()) {
                newBlock(paragraph(Qt::AlignHCenter, 8.0));
                QTextCharFormat info = body;
                info.setFontItalic(true);
                info.setFontPointSize(10.0);
                info.setForeground(QColor(0x55, 0x55, 0x55));
                QStringList parts;
                // Joining the parts keeps the separator out when just one field is filled in:
                // servings of "8" alone give "Rendimento: 8" with no dot after it.
                if (!servings.isEmpty()) {
                    parts << QStringLiteral("Rendimento: ") + servings;
                }
                if (!time.isEmpty()) {
                    parts << QStringLiteral("Tempo de preparo: ") + time;
                }
                cursor.insertText(parts.join(QStringLiteral("   \u2022   ")), info);
            }
            break;
        }
        case SourceBlock::Kind::Heading: {
            QTextBlockFormat format = paragraph(Qt::AlignLeft, 3.0);
            format.setTopMargin(6.0);
            newBlock(format);
            QTextCharFormat heading = body;
            heading.setFontPointSize(13.0);
            heading.setFontWeight(QFont::Bold);
            heading.setForeground(style.headingColour);
            insertRuns(cursor, block.text, heading);
            break;
        }
        case SourceBlock::Kind::Bullet: {
            newBlock(paragraph());
            // createList turns the cursor's current block into the first item, so the paragraph
            // has to be opened before this. Later bullets open as plain paragraphs and join
            // through add. The document owns the list, so the pointer is not deleted here.
            if (bullets == nullptr) {
                QTextListFormat list;
                list.setStyle(QTextListFormat::ListDisc);
                list.setIndent(1);
                bullets = cursor.createList(list);
            } else {
                bullets->add(cursor.block());
            }
            insertRuns(cursor, block.text, body);
            break;
        }
        case SourceBlock::Kind::Numbered: {
            // Numbers are text of the paragraph, as the writer's toolbar (bullets only)
            // lets a user type them.
            newBlock(paragraph(Qt::AlignJustify, 4.0));
            QTextCharFormat number = body;
            number.setFontWeight(QFont::Bold);
            number.setForeground(style.titleColour);
            // The number comes from the parsed source and is not counted here: a block numbered 3
            // starts with "3. " even if it is the first step.
            cursor.insertText(QString::number(block.number) + QStringLiteral(". "), number);
            insertRuns(cursor, block.text, body);
            break;
        }
        case SourceBlock::Kind::Remark: {
            QTextBlockFormat format = paragraph(Qt::AlignLeft, 4.0);
            format.setTopMargin(6.0);
            newBlock(format);
            QTextCharFormat remark = body;
            remark.setFontItalic(true);
            remark.setForeground(QColor(0x33, 0x55, 0x33));
            insertRuns(cursor, block.text, remark);
            break;
        }
        case SourceBlock::Kind::Paragraph:
            newBlock(paragraph(Qt::AlignJustify, 4.0));
            insertRuns(cursor, block.text, body);
            break;
        }
    }
    return document;
}

} // namespace generator
