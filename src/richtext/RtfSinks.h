/*
 * Turns the parser's calls for text, line breaks, pictures and paragraph ends into document edits
 * or plain-text pieces. Both sinks hold a paragraph end back as pending and start the next
 * paragraph only when something follows, so a final \par leaves no empty paragraph behind.
 * finish() comes last and formats a document's last paragraph if no \par ended it.
 */
#pragma once

// The results the RTF parser builds: a QTextDocument, or plain text handed on in pieces.

#include "richtext/RtfParseState.h"
#include "richtext/RtfReader.h"

#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;
class QTextList;

namespace richtext::rtf {

// Builds the QTextDocument.
class DocumentSink : public Sink
{
public:
    DocumentSink(QTextDocument &document, const Tables &tables);

    void text(const char16_t *chars, std::size_t count, const CharState &state) override;
    void lineBreak(const CharState &state) override;
    void picture(const QImage &image, double width, double height, bool jpeg,
                 const CharState &state) override;
    void paragraph(const State &state, ListInfo list) override;
    void finish(const State &state, ListInfo list) override;

private:
    void openPendingBlock();
    void applyParagraph(const ParaState &para, ListInfo list);
    QTextCharFormat format(const CharState &state);

    QTextDocument &m_document;
    QTextCursor m_cursor;
    // References, not copies: the tables must outlive the sink, and entries they gain after
    // construction are seen here.
    const std::vector<FontEntry> &m_fonts;
    const std::vector<QColor> &m_colors;
    const int &m_defaultFont;
    bool m_pending = false;
    QTextCharFormat m_pendingFormat;
    // The list the previous paragraph joined; null after a paragraph outside lists, so the next
    // item starts a new list.
    QTextList *m_list = nullptr;
    int m_listItems = 0; // in m_list
    int m_pictures = 0;
    bool m_haveFormat = false;
    CharState m_lastState;
    QTextCharFormat m_lastFormat;
};

// Hands the plain text on, piece by piece.
class PlainTextSink : public Sink
{
public:
    explicit PlainTextSink(const PlainTextPiece &piece) : m_piece(piece) {}

    void text(const char16_t *chars, std::size_t count, const CharState &state) override;
    void lineBreak(const CharState &state) override;
    void picture(const QImage &image, double width, double height, bool jpeg,
                 const CharState &state) override;
    void paragraph(const State &state, ListInfo list) override;
    void finish(const State &state, ListInfo list) override;

private:
    void openPending();

    const PlainTextPiece &m_piece;
    bool m_pending = false;
};

} // namespace richtext::rtf
