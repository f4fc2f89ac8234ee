#include "platform/widgets/Printing.h"

#include "platform/Dialogs.h"
#include "platform/InstallPaths.h"
#include "text/AtomicFile.h"
#include "text/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace platform {

QString pdfPathForJob(const QString &jobTitle)
{
    const QString folder = qEnvironmentVariable("PANELUME_PRINT_TO_PDF");
    if (folder.isEmpty()) {
        return {};
    }
    QString name = jobTitle;
    // A title is free text; keep the file inside the folder whatever it says.
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32) {
            c = QLatin1Char('_');
        }
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        name = QStringLiteral("impressao");
    }
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

bool printerAvailable()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

namespace {

// Where one job goes: the printer, or a PDF (PANELUME_PRINT_TO_PDF's, or a file the user
// chose) written under a temporary name beside it and renamed into place once complete.
class PrintJob
{
public:
    PrintJob(const QString &jobTitle, Dialogs *dialogs, text::Status *why,
             const QString &suggestedPdf = {})
        : m_why(why), m_suggestedPdf(suggestedPdf)
    {
        if (const QString pdf = pdfPathForJob(jobTitle); !pdf.isEmpty()) {
            if (!makeTemporary(toPath(pdf))) {
                return;
            }
        } else if (!printerAvailable() && (dialogs == nullptr || !chooseFile(*dialogs))) {
            return;
        }
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setDocName(jobTitle);
        if (m_file) {
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setOutputFileName(toQString(m_file->temporaryPath()));
        }
    }
    ~PrintJob() = default;
    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

    QPrinter *printer() const { return m_printer.get(); }
    bool toPrinter() const { return m_printer && m_printer->outputFileName().isEmpty(); }
    bool cancelled() const { return m_cancelled; }

    // After the job was drawn: completes a PDF (finishPdf) and puts it in place.
    PrintOutcome finish(bool drawn, const FinishPdf &finishPdf = {})
    {
        if (!drawn || m_printer->printerState() == QPrinter::Error) {
            // Qt says no more than that the job failed.
            report(text::Status::failure(text::Status::Kind::Other,
                                         "A impressão não pôde ser gerada.", {},
                                         m_target.string()));
            return PrintOutcome::Failed;
        }
        if (!m_file) {
            return PrintOutcome::Printed;
        }
        // The printer closes its file when it is destroyed.
        m_printer.reset();
        if (finishPdf) {
            if (const text::Status finished = complete(finishPdf); !finished) {
                report(finished);
                return PrintOutcome::Failed;
            }
        }
        // The user confirmed replacing a file of that name in the save dialog.
        if (const text::Status published = m_file->publish(text::AtomicFile::Mode::Replace);
            !published) {
            report(published);
            return PrintOutcome::Failed;
        }
        return m_chosen ? PrintOutcome::SavedAsPdf : PrintOutcome::Printed;
    }

private:
    // The finished document goes into a second private file, which takes the drawn one's
    // place: its bytes are written once and renamed into place once, with no copy back.
    text::Status complete(const FinishPdf &finishPdf)
    {
        auto finished = std::make_unique<text::AtomicFile>(m_target);
        if (text::Status created = finished->create(); !created) {
            return created;
        }
        QFile output;
        if (!output.open(finished->descriptor(), QIODevice::WriteOnly,
                         QFileDevice::DontCloseHandle)) {
            return text::Status::fromErrno(EBADF, "Não foi possível gravar o arquivo", m_target);
        }
        if (text::Status written = finishPdf(m_file->temporaryPath(), m_target, output); !written) {
            return written;
        }
        errno = 0;
        if (!output.flush()) {
            return text::Status::fromErrno(errno != 0 ? errno : EIO,
                                           "Não foi possível gravar o arquivo", m_target);
        }
        output.close();
        m_file = std::move(finished); // the drawn file is removed with its AtomicFile
        return {};
    }

    bool chooseFile(Dialogs &dialogs)
    {
        Dialogs::FileRequest request;
        request.title = QStringLiteral("Nenhuma impressora disponível: salvar como PDF");
        request.filter = QStringLiteral("Documento PDF (*.pdf)|*.pdf");
        request.defaultExtension = QStringLiteral("pdf");
        request.confirmOverwrite = true;
        request.suggestedPath = m_suggestedPdf;
        const std::optional<QString> chosen = dialogs.chooseSaveFile(request);
        if (!chosen || chosen->isEmpty()) {
            m_cancelled = true;
            return false;
        }
        QString path = *chosen;
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
            path += QStringLiteral(".pdf");
        }
        m_chosen = true;
        return makeTemporary(toPath(path));
    }

    bool makeTemporary(const std::filesystem::path &target)
    {
        m_target = target;
        auto file = std::make_unique<text::AtomicFile>(m_target);
        if (const text::Status created = file->create(); !created) {
            report(created); // a folder the user cannot write to: the job fails
            return false;
        }
        m_file = std::move(file);
        return true;
    }

    void report(const text::Status &status)
    {
        if (m_why != nullptr) {
            *m_why = status;
        }
    }

    text::Status *m_why = nullptr;
    QString m_suggestedPdf;
    std::unique_ptr<QPrinter> m_printer;
    std::filesystem::path m_target;
    // The chosen PDF until it is complete; abandoned with the job otherwise.
    std::unique_ptr<text::AtomicFile> m_file;
    bool m_cancelled = false;
    bool m_chosen = false; // the PDF is one the user chose for want of a printer
};

bool drawImage(QPrinter &printer, const QImage &image)
{
    QPainter painter;
    if (image.isNull() || !painter.begin(&printer)) {
        return false;
    }
    const QRect page = painter.viewport();
    QSize size = image.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    return painter.end();
}

PrintOutcome print(const QString &jobTitle, Dialogs *dialogs, text::Status *why,
                   const std::function<bool(QPrinter &)> &draw)
{
    PrintJob job(jobTitle, dialogs, why);
    if (job.printer() == nullptr) {
        return job.cancelled() ? PrintOutcome::Cancelled : PrintOutcome::Failed;
    }
    return job.finish(draw(*job.printer()));
}

bool printText(QPrinter &printer, const QTextDocument &document)
{
    document.print(&printer);
    return true;
}

} // namespace

bool printDocument(const QTextDocument &document, const QString &jobTitle)
{
    return print(jobTitle, nullptr, nullptr, [&](QPrinter &p) { return printText(p, document); })
           == PrintOutcome::Printed;
}

bool printImage(const QImage &image, const QString &jobTitle)
{
    return print(jobTitle, nullptr, nullptr, [&](QPrinter &p) { return drawImage(p, image); })
           == PrintOutcome::Printed;
}

PrintOutcome printDocument(const QTextDocument &document, const QString &jobTitle, Dialogs &dialogs,
                           text::Status *why)
{
    // The programs keep working under the file dialog, and may change what the document
    // shows there: the job is what was shown when it was asked for.
    const std::unique_ptr<QTextDocument> copy(document.clone());
    return print(jobTitle, &dialogs, why, [&](QPrinter &p) { return printText(p, *copy); });
}

PrintOutcome printImage(const QImage &image, const QString &jobTitle, Dialogs &dialogs,
                        text::Status *why)
{
    const QImage copy = image; // see printDocument
    return print(jobTitle, &dialogs, why, [&](QPrinter &p) { return drawImage(p, copy); });
}

PrintOutcome printPages(
    const QString &jobTitle, const QPageSize &pageSize, Dialogs &dialogs,
    const std::function<PagesDrawn(QPagedPaintDevice &device, bool toPrinter)> &draw,
    text::Status *why, const FinishPdf &finishPdf, const QString &suggestedPdf)
{
    PrintJob job(jobTitle, &dialogs, why, suggestedPdf);
    QPrinter *printer = job.printer();
    if (printer == nullptr) {
        return job.cancelled() ? PrintOutcome::Cancelled : PrintOutcome::Failed;
    }
    printer->setFullPage(true);
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageSize(pageSize);
    switch (draw(*printer, job.toPrinter())) {
    case PagesDrawn::Done:
        return job.finish(true, finishPdf);
    case PagesDrawn::Cancelled:
        return PrintOutcome::Cancelled;
    case PagesDrawn::Failed:
        break;
    }
    return PrintOutcome::Failed;
}

} // namespace platform
