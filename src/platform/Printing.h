#pragma once

// Printing without a dialog. Jobs go to the default printer; when the environment variable
// PANELUME_PRINT_TO_PDF names a folder, each job is written there instead as a PDF named
// after its title (tests, and users without a printer).

#include <QString>

class QTextDocument;
class QImage;

namespace platform {

// False when no printer is available or the job could not be written.
bool printDocument(const QTextDocument &document, const QString &jobTitle);
bool printImage(const QImage &image, const QString &jobTitle);

// The PDF a job of that title is written to under PANELUME_PRINT_TO_PDF; empty when unset.
QString pdfPathForJob(const QString &jobTitle);

} // namespace platform
