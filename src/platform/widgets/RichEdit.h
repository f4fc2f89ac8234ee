#pragma once

// The rich-text control of the three programs: a QTextEdit that loads and saves RTF through
// the richtext codec and answers what the programs ask of a rich-text control (plain text
// with CR LF, the attributes of one character, selection and paragraph formatting, lines as
// displayed, printing).

#include "platform/widgets/Printing.h"
#include "richtext/CharAttributes.h"
#include "text/Status.h"

#include <QString>
#include <QStringList>
#include <QTextEdit>

#include <memory>
#include <string>
#include <string_view>

namespace richtext {
struct FlatText;
}

namespace platform {

class RichEdit : public QTextEdit
{
    Q_OBJECT
public:
    // Paragraph alignments, numbered as the formatting toolbar's tags.
    enum class Alignment { Left = 0, Right = 1, Center = 2, Justify = 3 };

    explicit RichEdit(QWidget *parent = nullptr);
    ~RichEdit() override;

    // Replaces the content with the RTF file's (a file that is no RTF loads as Windows-1252
    // plain text). A failure, content unchanged, when the file cannot be read.
    text::Status loadFromFile(const QString &path);
    // Writes the content as RTF, atomically; the failure and its reason when writing failed.
    text::Status saveToFile(const QString &path) const;

    void setRtf(std::string_view rtf);
    std::string rtf() const;

    // The whole text; every paragraph (and line break) but the last ends with CR LF.
    QString plainTextCrLf() const;
    // Length of plainTextCrLf().
    int textLength() const;

    // The attributes of the character at `position` of plainTextCrLf(); a CR or LF has
    // the attributes of its paragraph mark. Out of range: the attributes at the caret.
    richtext::CharAttributes attributesAt(int position) const;
    // The attributes under the caret, or of the selection's first character.
    richtext::CharAttributes selectionAttributes() const;
    // The text and per-character attributes in plainTextCrLf() positions (cached until the
    // content changes).
    const richtext::FlatText &flatText() const;

    // Selection formatting (at the caret: the format of what is typed next).
    void setSelectionFamily(const QString &family);
    void setSelectionSize(int points);
    void setSelectionColor(quint32 color); // kWindowTextColor = automatic
    void setSelectionBold(bool on);
    void setSelectionItalic(bool on);
    void setSelectionUnderline(bool on);
    void setSelectionStrikeout(bool on);
    void setSelectionAttributes(const richtext::CharAttributes &attributes);

    // Paragraphs touched by the selection.
    void setParagraphAlignment(Alignment alignment);
    Alignment paragraphAlignment() const; // of the caret's paragraph
    void setBullets(bool on);
    bool hasBullets() const; // whether the caret's paragraph has bullets

    // The text as the control shows it, one entry per displayed line (word wrapping at the
    // control's current width), without line ends.
    QStringList displayedLines() const;
    int displayedLineCount() const;
    // The height that shows the whole text at the control's current width without scrolling:
    // the document laid out at the width its viewport will have, plus the frame. Right at
    // once, even while the control is hidden and has not yet been laid out at a new width.
    int heightForText() const;

    // Prints the whole content without a dialog (see platform/Printing.h); false when no
    // printer is available or the job failed.
    [[nodiscard]] bool print(const QString &jobTitle) const;
    // The same; without a printer, offers to save the job as a PDF file. On Failed, *why
    // (when given) says what went wrong.
    PrintOutcome print(const QString &jobTitle, Dialogs &dialogs,
                       text::Status *why = nullptr) const;

private:
    void invalidateFlatText();
    void mergeSelectionFormat(const QTextCharFormat &format);

    mutable std::unique_ptr<richtext::FlatText> m_flat;
};

} // namespace platform
