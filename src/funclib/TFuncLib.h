#pragma once

// The utility class of the three programs: file names, dialogs, the shell, pictures, the
// container file and rich-text conversions. It holds nothing but the services it was given;
// any instance over the same services serves any call. It keeps the names the programs call
// and delegates to the libraries underneath.

#include "platform/Services.h"
#include "richtext/CharAttributes.h"
#include "richtext/PictureExport.h"
#include "text/Status.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace platform {
class RichEdit;
}

namespace funclib {

class TFuncLib
{
public:
    explicit TFuncLib(const platform::Services &services) : m_services(services) {}

    // --- Paths and names. (The one-value settings files are SettingsFiles.)

    QString getFileExtension(const QString &name) const;

    // --- Dialogs and shell (through the services given).

    // A save dialog that does not ask before replacing; "" when cancelled.
    QString askSavePath(const QString &filter) const;
    // An open-picture dialog titled "Escolher Imagem"; loads the choice into `picture` and
    // answers its path, or "" when cancelled or unreadable.
    QString choosePicture(QImage &picture, const QString &filter, const QString &initialDir) const;
    // The chosen colour, or `color` when cancelled.
    QColor pickColor(const QColor &color) const;
    void runProgram(const QString &documentOrProgram) const;

    // --- Pictures and random values.

    // Loads a picture of any supported kind into `bitmap` and leaves a copy on the
    // clipboard; the failure and its reason when the file cannot be read.
    text::Status loadPictureIntoBitmap(const QString &path, QImage &bitmap) const;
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
    // JPEG at quality 90, baseline, colour, written atomically; the failure and its reason.
    text::Status saveBitmapAsJpeg(const QImage &bitmap, const QString &path) const;
    // Estimated height in pixels of the control's text (a line every 70 characters).
    int estimateTextHeight(const platform::RichEdit &control) const;

    // --- The container file (TFuncLibContainer.cpp). Names are Windows-1252 bytes.

    // Writes the content of the first entry of that name to outputPath (atomically); the
    // failure and its reason, and no output file, when it cannot be read or there is no such
    // entry.
    text::Status getFileFromBinaryFile(std::string_view name, const QString &containerPath,
                                       const QString &outputPath) const;

    const platform::Services &services() const { return m_services; }

private:
    platform::Services m_services;
};

} // namespace funclib
