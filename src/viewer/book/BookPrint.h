#pragma once

// Prints the notebook as a book: the chosen categories on the chosen paper, to the default
// printer or the PDF in its place, and puts what came of it into words for the user.

#include "notebook/NotebookBook.h"
#include "platform/Services.h"
#include "platform/widgets/Printing.h"

#include <QImage>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace viewer {

class BookPrint
{
public:
    struct Choice
    {
        // Windows-1252 names as the index stores them; empty for the whole notebook, the
        // recipes under no category included.
        std::vector<std::string> categories;
        notebook::NotebookBook::Paper paper = notebook::NotebookBook::Paper::A4;
        QImage cover; // as the cover window shows it
    };

    struct Outcome
    {
        platform::PrintOutcome printed = platform::PrintOutcome::Failed;
        notebook::NotebookBook::Result book;
        QString message; // for the user; empty when there is nothing to say (cancelled)
    };

    // done of total steps; cancellable turns false once pages are going to a real printer,
    // where a job begun cannot be taken back. Answering false cancels.
    using Progress = std::function<bool(int done, int total, bool cancellable)>;

    static constexpr const char *jobTitle = "Caderno de receitas";

    explicit BookPrint(const platform::Services &services);

    Outcome print(const Choice &choice, const Progress &progress);

private:
    platform::Services m_services;
};

} // namespace viewer
