#pragma once

// Saving the recipe of a self-executing program: the extension typed decides the format
// (RTF, HTML with the illustration beside it, plain text, or another copy of the program
// with its recipe). Answers the message the user is shown.

#include "platform/Services.h"
#include "text/Status.h"

#include <QString>

#include <string>

namespace platform {
class RichEdit;
}

namespace selfexec {

enum class SaveFormat { RichText, Html, PlainText, Program, Unsupported };

// The format named by the file's extension (lower case, blanks trimmed); a name without
// extension is a program.
SaveFormat formatOf(const QString &path);

// Adds the exported page's script, title, illustration and credits to the document the
// rich-text conversion made (Windows-1252 bytes).
std::string decorateHtml(const std::string &html, const std::string &pictureName);

class RecipeSaver
{
public:
    RecipeSaver(const platform::Services &services, const platform::RichEdit &text,
                QString illustrationPath, QString programPath);

    // Saves to `path` and answers the message for the user.
    QString save(QString path) const;

private:
    text::Status saveHtml(const QString &path) const;
    text::Status saveProgram(const QString &path) const;

    platform::Services m_services;
    const platform::RichEdit &m_text;
    QString m_illustrationPath;
    QString m_programPath;
};

} // namespace selfexec
