#include "viewer/book/BookPrint.h"

#include "notebook/NotebookOutput.h"
#include "notebook/SaveSuggestion.h"
#include "store/TReceitas.h"
#include "text/Cp1252.h"
#include "text/Status.h"

#include <QDir>
#include <QIODevice>
#include <QPageSize>

namespace viewer {

BookPrint::BookPrint(const platform::Services &services) : m_services(services) {}

namespace {

QString summaryOf(const BookPrint::Outcome &outcome)
{
    QString text = outcome.printed == platform::PrintOutcome::SavedAsPdf
                       ? QStringLiteral("O caderno foi salvo como PDF: %1 páginas.")
                       : QStringLiteral("O caderno foi impresso: %1 páginas.");
    text = text.arg(outcome.book.pages);
    if (!outcome.book.damaged.empty()) {
        text += QStringLiteral("\n\nEstas receitas foram impressas só com o que pôde ser "
                               "mostrado (texto ou figura ilegível ou ausente):");
        for (const QString &name : outcome.book.damaged) {
            text += QStringLiteral("\n- ") + name;
        }
    }
    return text;
}

// A book saved as PDF is navigable as `pnlm book` makes it: the outline, the links of the
// contents and the index, and the author are added to what the printer drew, as the job
// takes the drawn file into the one it puts in place.
text::Status addNavigation(const notebook::BookOutline &navigation,
                           const std::filesystem::path &drawn, const std::filesystem::path &target,
                           QIODevice &complete)
{
    if (const QString why = navigation.write(QString::fromStdString(drawn.string()), complete);
        !why.isEmpty()) {
        return text::Status::failure(text::Status::Kind::Other,
                                     "Não foi possível completar o PDF " + target.string() + ": "
                                         + why.toStdString(),
                                     why.toStdString(), target.string());
    }
    return {};
}

} // namespace

BookPrint::Outcome BookPrint::print(const Choice &choice, const Progress &progress)
{
    Outcome outcome;
    // A notebook of its own: the viewer may reload the index while the book is drawn.
    store::TReceitas recipes(m_services.paths.installDir(), m_services.messages);
    if (const text::Status status = recipes.load(); !status) {
        outcome.message = QStringLiteral("Não foi possível ler o índice das receitas: %1")
                              .arg(QString::fromStdString(status.message()));
        return outcome;
    }
    notebook::NotebookBook::Options options;
    options.paper = choice.paper;
    options.categories = choice.categories;
    options.cover = choice.cover;

    const notebook::NotebookBook book(m_services);
    text::Status why;
    outcome.printed = platform::printPages(
        QString::fromLatin1(jobTitle), notebook::NotebookBook::pageSizeOf(choice.paper),
        m_services.dialogs,
        [&](QPagedPaintDevice &device, bool toPrinter) {
            outcome.book = book.draw(recipes, options, device, [&](int done, int total) {
                // Until half the steps, nothing has been drawn: even a printer's job can go.
                const bool cancellable = !toPrinter || 2 * done < total;
                const bool goOn = !progress || progress(done, total, cancellable);
                return goOn || !cancellable;
            });
            if (outcome.book.cancelled) {
                return platform::PagesDrawn::Cancelled;
            }
            return outcome.book.written ? platform::PagesDrawn::Done : platform::PagesDrawn::Failed;
        },
        &why,
        [&](const std::filesystem::path &drawn, const std::filesystem::path &target,
            QIODevice &complete) {
            if (text::Status outside =
                    notebook::outputOutsideNotebook(target, m_services.paths.dataDir());
                !outside) {
                return outside;
            }
            return addNavigation(outcome.book.navigation, drawn, target, complete);
        },
        notebook::suggestedSavePath(m_services, notebook::notebookTitle(m_services.paths),
                                    QStringLiteral("pdf")));

    switch (outcome.printed) {
    case platform::PrintOutcome::Printed:
    case platform::PrintOutcome::SavedAsPdf:
        outcome.message = summaryOf(outcome);
        break;
    case platform::PrintOutcome::Cancelled:
        break;
    case platform::PrintOutcome::Failed: {
        QString reason;
        if (!why.ok() && !why.reason().empty()) {
            reason = QStringLiteral("%1: %2").arg(
                QDir::toNativeSeparators(QString::fromStdString(why.item())),
                QString::fromStdString(why.reason()));
        } else if (!why.ok()) {
            reason = QString::fromStdString(why.message());
        }
        if (reason.isEmpty()) {
            reason = !outcome.book.message.isEmpty()
                         ? outcome.book.message
                         : QStringLiteral("a impressora não aceitou o trabalho.");
        }
        outcome.message = QStringLiteral("Não foi possível imprimir o caderno: %1").arg(reason);
        break;
    }
    }
    return outcome;
}

} // namespace viewer
