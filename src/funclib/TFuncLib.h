#pragma once

// The utility class of the three programs: settings files, texts, file names, dialogs,
// sounds, pictures, the container file, rich-text conversions and the installation and
// temporary directories. It holds nothing but the services it was given; any instance over
// the same services serves any call. It keeps the names the programs call and delegates to
// the libraries underneath.

#include "platform/Services.h"
#include "richtext/CharAttributes.h"
#include "richtext/PictureExport.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class RichEdit;
}

namespace funclib {

class TFuncLib
{
public:
    explicit TFuncLib(const platform::Services &services) : m_services(services) {}

    // --- Settings and text files. Texts are Windows-1252 bytes, as the files hold them.

    // Writes the value and CR LF as the whole file (atomically); false when it failed.
    [[nodiscard]] bool writeValue(std::string_view value, const QString &path) const;
    // Line `index` of the file; "0" when the file does not exist, "" when it has fewer lines.
    std::string readValue(int index, const QString &path) const;
    // The file's lines, or nothing when it does not exist.
    std::optional<std::vector<std::string>> loadLines(const QString &path) const;
    // The whole file, every line followed by CR LF; "" when it cannot be read.
    std::string readText(const QString &path) const;
    // Appends the lines to an existing text file; false (nothing written) when it is missing.
    [[nodiscard]] bool appendLinesToFile(const std::vector<std::string> &lines,
                                         const QString &path) const;

    // --- Paths and names.

    std::string getFileExtension(std::string_view name) const;
    QString getFileExtension(const QString &name) const;
    std::string ensureExtension(std::string_view name, std::string_view extension) const;
    QString ensureExtension(const QString &name, const QString &extension) const;
    // Deletes a file, or a folder with everything in it, without asking; true on success.
    [[nodiscard]] bool deleteFiles(const QString &path) const;

    // --- Texts.

    std::string getField(int index, std::string_view text, char separator) const;
    std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) const;
    std::string removeLineBreaks(std::string_view text) const;
    std::string stripAccents(std::string_view text) const;
    std::string removeSpaces(std::string_view text) const;
    std::string capitalizeWords(std::string_view text) const;

    // --- Dialogs, sounds, shell (through the services given).

    // A save dialog that does not ask before replacing; "" when cancelled.
    QString askSavePath(const QString &filter) const;
    // An open-picture dialog titled "Escolher Imagem"; loads the choice into `picture` and
    // answers its path, or "" when cancelled or unreadable.
    QString choosePicture(QImage &picture, const QString &filter, const QString &initialDir) const;
    // The chosen colour, or `color` when cancelled.
    QColor pickColor(const QColor &color) const;
    void playSound(const QString &wavePath) const;
    void runProgram(const QString &documentOrProgram) const;

    // --- Pictures and random values.

    // Loads a picture of any supported kind into `bitmap` and leaves a copy on the
    // clipboard; false when the file cannot be read, with the reason in `error` if given.
    [[nodiscard]] bool loadPictureIntoBitmap(const QString &path, QImage &bitmap,
                                             QString *error = nullptr) const;
    // A new bitmap of the picture's size with the picture drawn at (0, 0).
    QImage pictureToBitmap(const QImage &picture) const;
    // A non-negative pseudo-random number drawn from the clock, the mouse and the date.
    int randomNumber() const;

    // --- Rich text: HTML conversion, export writers, text height (TFuncLibRichText.cpp).
    // Texts are Windows-1252 bytes; the control is read, never changed.

    // The control's text as a minimal HTML document, one FONT element per change of font.
    // <, > and & of the text are written as entities; characters outside Windows-1252 as
    // numeric character references.
    std::string richTextToHtml(const platform::RichEdit &control) const;
    std::string fontToHtml(const richtext::CharAttributes &font) const;
    // "#RRGGBB" of a colour value (red in the low byte); the top byte is ignored.
    std::string colorToHtml(quint32 color) const;
    bool sameFont(const richtext::CharAttributes &selection,
                  const richtext::CharAttributes &font) const;
    // The control's text drawn `width` pixels wide, growing in strips of 200 pixels.
    richtext::Picture renderRichTextToPicture(const platform::RichEdit &control, int width) const;
    richtext::Picture stackPictures(const richtext::Picture &upper,
                                    const richtext::Picture &lower) const;
    // JPEG at quality 90, baseline, colour, written atomically; false on any failure, silently.
    [[nodiscard]] bool saveBitmapAsJpeg(const QImage &bitmap, const QString &path) const;
    // The control's lines as displayed, each followed by CR LF, in Windows-1252.
    [[nodiscard]] bool saveRichTextAsPlainText(const platform::RichEdit &control,
                                               const QString &path) const;
    // Estimated height in pixels of the control's text (a line every 70 characters).
    int estimateTextHeight(const platform::RichEdit &control) const;
    // --- The container file (TFuncLibContainer.cpp). Names are Windows-1252 bytes.

    // Appends the source file to the container (created when missing) as an entry of that
    // name; true when the whole entry was written. A name holding "[FILEID]" or ";" is
    // refused with a message; a source that cannot be read, or a failed write, leaves the
    // container as it was.
    [[nodiscard]] bool addFileToBinaryFile(std::string_view name, const QString &sourcePath,
                                           const QString &containerPath) const;
    // Writes the content of the first entry of that name to outputPath (atomically); false,
    // and no output file, when there is no such entry.
    [[nodiscard]] bool getFileFromBinaryFile(std::string_view name, const QString &containerPath,
                                             const QString &outputPath) const;

    // --- Installation and temporary directories, listings.

    QString getExeDir() const;
    QString getTempDir() const;
    QStringList listFiles(const QString &dir, const QString &mask) const;
    // One matching entry at random; nothing when none matches.
    std::optional<QString> randomFileOf(const QString &dir, const QString &mask) const;

    const platform::Services &services() const { return m_services; }

private:
    platform::Services m_services;
};

} // namespace funclib
