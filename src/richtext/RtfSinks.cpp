#include "richtext/RtfSinks.h"

#include <QImage>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <algorithm>

namespace richtext::rtf {

namespace {

// Items in one QTextList (see DocumentSink::applyParagraph): bullets in short runs, since
// they look the same however the list is cut; numbers in long ones, since they start again.
constexpr int kMaxBulletItems = 16;
constexpr int kMaxNumberedItems = 1000;

} // namespace

DocumentSink::DocumentSink(QTextDocument &document, const Tables &tables)
    : m_document(document), m_cursor(&document), m_fonts(tables.fonts), m_colors(tables.colors),
      m_defaultFont(tables.defaultFont)
{
}

void DocumentSink::text(const char16_t *chars, std::size_t count, const CharState &state)
{
    openPendingBlock();
    m_cursor.insertText(
        QString(reinterpret_cast<const QChar *>(chars), static_cast<qsizetype>(count)),
        format(state));
}

void DocumentSink::lineBreak(const CharState &state)
{
    openPendingBlock();
    m_cursor.insertText(QString(QChar::LineSeparator), format(state));
}

void DocumentSink::picture(const QImage &image, double width, double height, bool jpeg,
                           const CharState &state)
{
    openPendingBlock();
    // The name keeps the picture's kind, so that writing it again keeps it too.
    const QString name = QStringLiteral("rtfimage:%1%2")
                             .arg(++m_pictures)
                             .arg(jpeg ? QStringLiteral(".jpg") : QString());
    m_document.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.merge(format(state));
    f.setName(name);
    f.setWidth(width);
    f.setHeight(height);
    m_cursor.insertImage(f);
}

void DocumentSink::paragraph(const State &state, ListInfo list)
{
    openPendingBlock();
    applyParagraph(state.para, list);
    m_pending = true;
    m_pendingFormat = format(state.ch);
}

void DocumentSink::finish(const State &state, ListInfo list)
{
    // A final \par ends the last paragraph; it opens no empty one after it.
    if (!m_pending) {
        applyParagraph(state.para, list);
    }
}

void DocumentSink::openPendingBlock()
{
    if (!m_pending) {
        return;
    }
    m_pending = false;
    m_cursor.insertBlock(QTextBlockFormat(), m_pendingFormat);
}

void DocumentSink::applyParagraph(const ParaState &para, ListInfo list)
{
    QTextBlockFormat block;
    block.setAlignment(para.alignment);
    if (list.kind == ListKind::None) {
        block.setLeftMargin(std::max(para.leftIndent, 0) / 15.0);
        block.setTextIndent(para.firstIndent / 15.0);
    }
    if (para.rightIndent > 0) {
        block.setRightMargin(para.rightIndent / 15.0);
    }
    m_cursor.setBlockFormat(block);
    if (list.kind == ListKind::None) {
        m_list = nullptr;
        return;
    }
    const auto style =
        list.kind == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal;
    const int indent = list.level + 1;
    // Qt touches every item of a list each time one joins it, and counts an item's number
    // by searching the list: one list of n items costs n * n to read and to show. A long
    // list is therefore held as a run of shorter lists: bullets look the same, and
    // numbers start again only beyond any list a recipe has.
    const int maxItems = list.kind == ListKind::Bullet ? kMaxBulletItems : kMaxNumberedItems;
    if (m_list && m_listItems < maxItems && m_list->format().style() == style
        && m_list->format().indent() == indent) {
        m_list->add(m_cursor.block());
        ++m_listItems;
    } else {
        QTextListFormat f;
        f.setStyle(style);
        f.setIndent(indent);
        m_list = m_cursor.createList(f);
        m_listItems = 1;
    }
}

QTextCharFormat DocumentSink::format(const CharState &state)
{
    if (m_haveFormat && state == m_lastState) {
        return m_lastFormat;
    }
    QTextCharFormat f;
    const int fontNumber = state.font < 0 ? m_defaultFont : state.font;
    for (const FontEntry &font : m_fonts) {
        if (font.number == fontNumber) {
            if (!font.name.isEmpty()) {
                f.setFontFamilies(QStringList{font.name});
            }
            break;
        }
    }
    f.setFontPointSize(state.halfPoints / 2.0);
    f.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(state.italic);
    f.setFontUnderline(state.underline);
    f.setFontStrikeOut(state.strikeout);
    if (state.color > 0 && static_cast<std::size_t>(state.color) < m_colors.size()
        && m_colors[static_cast<std::size_t>(state.color)].isValid()) {
        f.setForeground(m_colors[static_cast<std::size_t>(state.color)]);
    }
    if (state.highlight > 0 && static_cast<std::size_t>(state.highlight) < m_colors.size()
        && m_colors[static_cast<std::size_t>(state.highlight)].isValid()) {
        f.setBackground(m_colors[static_cast<std::size_t>(state.highlight)]);
    }
    m_lastState = state;
    m_lastFormat = f;
    m_haveFormat = true;
    return f;
}

void PlainTextSink::text(const char16_t *chars, std::size_t count, const CharState &)
{
    openPending();
    m_piece(std::u16string_view(chars, count));
}

void PlainTextSink::lineBreak(const CharState &)
{
    openPending();
    m_piece(u"\r\n");
}

void PlainTextSink::picture(const QImage &, double, double, bool, const CharState &)
{
    openPending();
}

void PlainTextSink::paragraph(const State &, ListInfo)
{
    openPending();
    m_pending = true;
}

void PlainTextSink::finish(const State &, ListInfo) {}

void PlainTextSink::openPending()
{
    if (m_pending) {
        m_piece(u"\r\n");
        m_pending = false;
    }
}

} // namespace richtext::rtf
