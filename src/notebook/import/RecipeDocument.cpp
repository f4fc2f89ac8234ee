#include "notebook/import/RecipeDocument.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextList>
#include <QTextListFormat>

namespace notebook::import {

namespace {

constexpr double bodySize = 11.0;
const QString titleFont = QStringLiteral("Comic Sans MS");
const QString bodyFont = QStringLiteral("Arial");
const QColor titleColour(0x8b, 0x1a, 0x1a);
const QColor headingColour(0x5d, 0x40, 0x37);

QTextBlockFormat paragraph(Qt::Alignment alignment = Qt::AlignLeft, double spaceAfter = 2.0,
                           double spaceBefore = 0.0)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    format.setBottomMargin(spaceAfter);
    format.setTopMargin(spaceBefore);
    return format;
}

class Builder
{
public:
    explicit Builder(QTextDocument &document) : m_cursor(&document)
    {
        m_body.setFontFamilies({bodyFont});
        m_body.setFontPointSize(bodySize);
        m_body.setForeground(QColor(Qt::black));
    }

    const QTextCharFormat &body() const { return m_body; }

    void block(const QTextBlockFormat &format, const QString &text, const QTextCharFormat &chars)
    {
        if (m_first) {
            m_cursor.setBlockFormat(format);
            m_cursor.setBlockCharFormat(m_body);
            m_first = false;
        } else {
            m_cursor.insertBlock(format, m_body);
        }
        m_list = nullptr;
        m_cursor.insertText(text, chars);
    }

    void heading(const QString &text, double size)
    {
        QTextCharFormat format = m_body;
        format.setFontPointSize(size);
        format.setFontWeight(QFont::Bold);
        format.setForeground(headingColour);
        block(paragraph(Qt::AlignLeft, 3.0, 6.0), text, format);
    }

    void bullet(const QString &text)
    {
        QTextList *list = m_list;
        block(paragraph(), text, m_body);
        if (list == nullptr) {
            QTextListFormat format;
            format.setStyle(QTextListFormat::ListDisc);
            format.setIndent(1);
            m_list = m_cursor.createList(format);
        } else {
            list->add(m_cursor.block());
            m_list = list;
        }
    }

    void step(int number, const QString &text)
    {
        block(paragraph(Qt::AlignJustify, 4.0), QString(), m_body);
        QTextCharFormat numberFormat = m_body;
        numberFormat.setFontWeight(QFont::Bold);
        numberFormat.setForeground(titleColour);
        m_cursor.insertText(QString::number(number) + QStringLiteral(". "), numberFormat);
        m_cursor.insertText(text, m_body);
    }

private:
    QTextCursor m_cursor;
    QTextCharFormat m_body;
    QTextList *m_list = nullptr;
    bool m_first = true;
};

} // namespace

QString durationText(int minutes)
{
    if (minutes < 0) {
        return {};
    }
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (hours == 0) {
        return QStringLiteral("%1 min").arg(rest);
    }
    return rest == 0 ? QStringLiteral("%1 h").arg(hours)
                     : QStringLiteral("%1 h %2 min").arg(hours).arg(rest);
}

void buildRecipeDocument(const ImportedRecipe &recipe, const QString &title,
                         QTextDocument &document)
{
    document.clear();
    document.setUndoRedoEnabled(false);
    QFont defaultFont(bodyFont);
    defaultFont.setPointSizeF(bodySize);
    document.setDefaultFont(defaultFont);
    Builder b(document);

    QTextCharFormat titleFormat = b.body();
    titleFormat.setFontFamilies({titleFont});
    titleFormat.setFontPointSize(20.0);
    titleFormat.setFontWeight(QFont::Bold);
    titleFormat.setForeground(titleColour);
    b.block(paragraph(Qt::AlignHCenter, 4.0), title, titleFormat);

    QStringList info;
    if (!recipe.yield.isEmpty()) {
        info << QStringLiteral("Rendimento: ") + recipe.yield;
    }
    if (recipe.totalMinutes >= 0) {
        info << QStringLiteral("Tempo de preparo: ") + durationText(recipe.totalMinutes);
    }
    if (!info.isEmpty()) {
        QTextCharFormat format = b.body();
        format.setFontItalic(true);
        format.setFontPointSize(10.0);
        format.setForeground(QColor(0x55, 0x55, 0x55));
        b.block(paragraph(Qt::AlignHCenter, 8.0), info.join(QStringLiteral("   \u2022   ")),
                format);
    }
    if (!recipe.description.isEmpty()) {
        QTextCharFormat format = b.body();
        format.setFontItalic(true);
        b.block(paragraph(Qt::AlignJustify, 4.0), recipe.description, format);
    }
    if (!recipe.ingredients.empty()) {
        b.heading(QStringLiteral("Ingredientes"), 13.0);
        for (const RecipeLine &line : recipe.ingredients) {
            if (line.kind == RecipeLine::Kind::Heading) {
                b.heading(line.text, 11.0);
            } else {
                b.bullet(line.text);
            }
        }
    }
    if (!recipe.instructions.empty()) {
        b.heading(QStringLiteral("Modo de preparo"), 13.0);
        int number = 0;
        for (const RecipeLine &line : recipe.instructions) {
            if (line.kind == RecipeLine::Kind::Heading) {
                b.heading(line.text, 11.0);
            } else {
                b.step(++number, line.text);
            }
        }
    }
    if (!recipe.source.isEmpty()) {
        QTextCharFormat format = b.body();
        format.setFontPointSize(8.0);
        format.setForeground(QColor(0x55, 0x55, 0x55));
        b.block(paragraph(Qt::AlignLeft, 2.0, 8.0), QStringLiteral("Fonte: ") + recipe.source,
                format);
    }
}

} // namespace notebook::import
