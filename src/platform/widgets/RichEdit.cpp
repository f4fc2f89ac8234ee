#include "platform/widgets/RichEdit.h"

#include "platform/InstallPaths.h"
#include "platform/widgets/Printing.h"
#include "richtext/FlatText.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "text/Cp1252.h"
#include "text/Files.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace platform {

RichEdit::RichEdit(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    connect(document(), &QTextDocument::contentsChanged, this, &RichEdit::invalidateFlatText);
}

RichEdit::~RichEdit() = default;

void RichEdit::invalidateFlatText()
{
    m_flat.reset();
}

text::Status RichEdit::loadFromFile(const QString &path)
{
    text::Status status;
    const std::optional<std::string> bytes =
        text::readFile(toPath(path), status, text::readBound::document);
    if (bytes) {
        setRtf(*bytes);
    }
    return status;
}

text::Status RichEdit::saveToFile(const QString &path) const
{
    return text::atomicWrite(toPath(path), rtf());
}

void RichEdit::setRtf(std::string_view rtf)
{
    QTextDocument *doc = document();
    if (!richtext::readRtf(rtf, *doc)) {
        // What is no RTF is shown as the Windows-1252 text it most likely is.
        doc->setPlainText(QString::fromStdString(text::cp1252ToUtf8(rtf)));
    }
    // The control's usual wrapping, unless a word is too long for it.
    setWordWrapMode(richtext::hasLongWord(*doc) ? QTextOption::WrapAnywhere
                                                : QTextOption::WrapAtWordBoundaryOrAnywhere);
    invalidateFlatText();
    moveCursor(QTextCursor::Start);
}

std::string RichEdit::rtf() const
{
    return richtext::writeRtf(*document());
}

const richtext::FlatText &RichEdit::flatText() const
{
    if (!m_flat) {
        m_flat = std::make_unique<richtext::FlatText>(richtext::flatten(*document()));
    }
    return *m_flat;
}

QString RichEdit::plainTextCrLf() const
{
    return flatText().text;
}

int RichEdit::textLength() const
{
    return static_cast<int>(flatText().text.size());
}

richtext::CharAttributes RichEdit::attributesAt(int position) const
{
    const richtext::FlatText &flat = flatText();
    if (position < 0 || static_cast<std::size_t>(position) >= flat.attributes.size()) {
        return richtext::attributesOf(currentCharFormat(), document()->defaultFont());
    }
    return flat.attributes[static_cast<std::size_t>(position)];
}

richtext::CharAttributes RichEdit::selectionAttributes() const
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        // The first selected character, as a one-character selection reports it.
        QTextCursor first(document());
        first.setPosition(cursor.selectionStart());
        first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        QTextCharFormat format = first.charFormat();
        if (first.atBlockStart()) {
            format = first.block().charFormat();
        }
        return richtext::attributesOf(format, document()->defaultFont());
    }
    return richtext::attributesOf(currentCharFormat(), document()->defaultFont());
}

void RichEdit::mergeSelectionFormat(const QTextCharFormat &format)
{
    QTextCursor cursor = textCursor();
    cursor.mergeCharFormat(format);
    mergeCurrentCharFormat(format);
}

void RichEdit::setSelectionFamily(const QString &family)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    mergeSelectionFormat(f);
}

void RichEdit::setSelectionSize(int points)
{
    if (points <= 0) {
        return;
    }
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeSelectionFormat(f);
}

void RichEdit::setSelectionColor(quint32 color)
{
    QTextCursor cursor = textCursor();
    if (color == richtext::kWindowTextColor) {
        // The automatic colour is no colour at all in the format.
        auto clear = [](QTextCharFormat f) {
            f.clearForeground();
            return f;
        };
        if (cursor.hasSelection()) {
            // Format by format, since merging cannot remove a property.
            const int start = cursor.selectionStart();
            const int end = cursor.selectionEnd();
            QTextCursor c(document());
            c.beginEditBlock();
            for (int pos = start; pos < end; ++pos) {
                c.setPosition(pos);
                c.setPosition(pos + 1, QTextCursor::KeepAnchor);
                c.setCharFormat(clear(c.charFormat()));
            }
            c.endEditBlock();
        }
        setCurrentCharFormat(clear(currentCharFormat()));
        return;
    }
    QTextCharFormat f;
    f.setForeground(richtext::colorFromValue(color));
    mergeSelectionFormat(f);
}

void RichEdit::setSelectionBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelectionFormat(f);
}

void RichEdit::setSelectionItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeSelectionFormat(f);
}

void RichEdit::setSelectionUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeSelectionFormat(f);
}

void RichEdit::setSelectionStrikeout(bool on)
{
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    mergeSelectionFormat(f);
}

void RichEdit::setSelectionAttributes(const richtext::CharAttributes &attributes)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{attributes.family});
    if (attributes.size > 0) {
        f.setFontPointSize(attributes.size);
    }
    f.setFontWeight(attributes.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(attributes.italic);
    f.setFontUnderline(attributes.underline);
    f.setFontStrikeOut(attributes.strikeout);
    mergeSelectionFormat(f);
    setSelectionColor(attributes.color);
}

void RichEdit::setParagraphAlignment(Alignment alignment)
{
    Qt::Alignment a = Qt::AlignLeft;
    switch (alignment) {
    case Alignment::Left:
        a = Qt::AlignLeft;
        break;
    case Alignment::Right:
        a = Qt::AlignRight;
        break;
    case Alignment::Center:
        a = Qt::AlignHCenter;
        break;
    case Alignment::Justify:
        a = Qt::AlignJustify;
        break;
    }
    QTextBlockFormat f;
    f.setAlignment(a);
    textCursor().mergeBlockFormat(f);
}

RichEdit::Alignment RichEdit::paragraphAlignment() const
{
    const Qt::Alignment a = textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) {
        return Alignment::Center;
    }
    if (a & Qt::AlignJustify) {
        return Alignment::Justify;
    }
    if (a & Qt::AlignRight) {
        return Alignment::Right;
    }
    return Alignment::Left;
}

void RichEdit::setBullets(bool on)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    if (on) {
        QTextList *list = cursor.currentList();
        if (!list || list->format().style() != QTextListFormat::ListDisc) {
            QTextListFormat f;
            f.setStyle(QTextListFormat::ListDisc);
            f.setIndent(1);
            cursor.createList(f);
        }
    } else {
        // Every paragraph of the selection leaves its list.
        QTextBlock block = document()->findBlock(cursor.selectionStart());
        const QTextBlock last = document()->findBlock(cursor.selectionEnd());
        while (block.isValid()) {
            if (QTextList *list = block.textList()) {
                list->remove(block);
                QTextCursor c(block);
                QTextBlockFormat f = block.blockFormat();
                f.setIndent(0);
                c.setBlockFormat(f);
            }
            if (block == last) {
                break;
            }
            block = block.next();
        }
    }
    cursor.endEditBlock();
}

bool RichEdit::hasBullets() const
{
    const QTextList *list = textCursor().currentList();
    return list && list->format().style() == QTextListFormat::ListDisc;
}

QStringList RichEdit::displayedLines() const
{
    return richtext::displayedLines(*document());
}

int RichEdit::displayedLineCount() const
{
    return static_cast<int>(displayedLines().size());
}

int RichEdit::heightForText() const
{
    const QMargins margins = viewportMargins();
    const QRect inside = contentsRect();
    QTextDocument *doc = document();
    if (lineWrapMode() == QTextEdit::WidgetWidth) {
        // A hidden control gets its resize event only when shown, so its document may still
        // be laid out at the old width: lay it out now at the width the viewport will take.
        int textWidth = inside.width() - margins.left() - margins.right();
        if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) {
            textWidth -= verticalScrollBar()->sizeHint().width();
        }
        textWidth = std::max(textWidth, 0);
        if (qRound(doc->textWidth()) != textWidth) {
            doc->setTextWidth(textWidth);
        }
    }
    const int documentHeight = static_cast<int>(std::ceil(doc->size().height()));
    return documentHeight + margins.top() + margins.bottom() + height() - inside.height();
}

bool RichEdit::print(const QString &jobTitle) const
{
    return printDocument(*document(), jobTitle);
}

PrintOutcome RichEdit::print(const QString &jobTitle, Dialogs &dialogs, text::Status *why) const
{
    return printDocument(*document(), jobTitle, dialogs, why);
}

} // namespace platform
