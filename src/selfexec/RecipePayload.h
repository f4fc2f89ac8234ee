#pragma once

// The recipe a self-executing program carries behind its own code: the illustration and
// the rich text, extracted once into a folder of the user's temporary directory that only
// the user can read, and removed with it when the program ends.

#include "platform/Services.h"

#include <QString>
#include <QTemporaryDir>

namespace selfexec {

class RecipePayload
{
public:
    // The entries the viewer appends when it exports a recipe as a program.
    static constexpr const char *illustrationEntry = "pnlm_img1";
    static constexpr const char *richTextEntry = "pnlm_rtf1";

    RecipePayload(const platform::Services &services, QString programPath);

    // Extracts both entries; false when the program carries no recipe (or a damaged one).
    [[nodiscard]] bool extract();

    const QString &programPath() const { return m_programPath; }
    const QString &illustrationPath() const { return m_illustrationPath; }
    const QString &richTextPath() const { return m_richTextPath; }

private:
    platform::Services m_services;
    QString m_programPath;
    QTemporaryDir m_folder;
    QString m_illustrationPath;
    QString m_richTextPath;
};

} // namespace selfexec
