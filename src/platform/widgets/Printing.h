#pragma once

// Printing without a dialog. Jobs go to the default printer; when the environment variable
// PANELUME_PRINT_TO_PDF names a folder, each job is written there instead as a PDF named
// after its title (tests, and users without a printer). On a machine without a printer, the
// calls given the dialogs offer to save the job as a PDF file instead of failing. Every PDF
// is written under a temporary name beside its target and put in place only once whole, so
// a cancelled or failed job leaves no file, neither a new one nor half of one.

#include <QString>

#include <filesystem>
#include <functional>

class QTextDocument;
class QImage;
class QIODevice;
class QPageSize;
class QPagedPaintDevice;

namespace text {
class Status;
}

namespace platform {

class Dialogs;

// False when no printer is available or the job could not be written.
bool printDocument(const QTextDocument &document, const QString &jobTitle);
bool printImage(const QImage &image, const QString &jobTitle);

enum class PrintOutcome {
    Printed,    // sent to the printer, or to PANELUME_PRINT_TO_PDF
    SavedAsPdf, // no printer: written to the PDF file the user chose
    Cancelled,  // no printer, and the user chose no file
    Failed,     // the job could not be written; no half-written PDF is left
};

// As above; without a printer, a save dialog asks for a PDF file to write the job to. On
// Failed, *why (when given) says what went wrong.
PrintOutcome printDocument(const QTextDocument &document, const QString &jobTitle, Dialogs &dialogs,
                           text::Status *why = nullptr);
PrintOutcome printImage(const QImage &image, const QString &jobTitle, Dialogs &dialogs,
                        text::Status *why = nullptr);

// What the caller's drawing of a long job came to.
enum class PagesDrawn { Done, Cancelled, Failed };

// A long job the caller draws itself, page by page, onto the printer or the PDF in its place,
// on paper of pageSize with the whole sheet to draw on (the caller keeps its own margins).
// toPrinter tells the drawing that its pages go to a real printer, where a job once begun
// cannot be taken back.
// When it fails, *why (when given) says why the PDF could not be made, when that is known.
// finishPdf, when given, completes a PDF once drawn: it reads the drawn file and writes the
// whole finished document to `complete`, a private file beside `target` that is then put in
// place instead of the drawn one. A failure fails the job and leaves no file; its message
// names the target, the file the user knows (the drawn one is a private name).
using FinishPdf = std::function<text::Status(const std::filesystem::path &drawn,
                                             const std::filesystem::path &target,
                                             QIODevice &complete)>;
// suggestedPdf, when given, is the file the save dialog proposes.
PrintOutcome printPages(
    const QString &jobTitle, const QPageSize &pageSize, Dialogs &dialogs,
    const std::function<PagesDrawn(QPagedPaintDevice &device, bool toPrinter)> &draw,
    text::Status *why = nullptr, const FinishPdf &finishPdf = {},
    const QString &suggestedPdf = {});

// The PDF a job of that title is written to under PANELUME_PRINT_TO_PDF; empty when unset.
QString pdfPathForJob(const QString &jobTitle);

// Whether the system has a default printer.
bool printerAvailable();

} // namespace platform
