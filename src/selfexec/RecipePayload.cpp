#include "selfexec/RecipePayload.h"

#include "funclib/TFuncLib.h"
#include "text/Random.h"

#include <QDir>

namespace selfexec {

RecipePayload::RecipePayload(const platform::Services &services, QString programPath)
    : m_services(services), m_programPath(std::move(programPath)),
      m_folder(QDir(services.paths.tempDir()).filePath(QStringLiteral("folheto-XXXXXX")))
{
}

bool RecipePayload::extract()
{
    if (!m_folder.isValid()) {
        return false;
    }
    const funclib::TFuncLib f(m_services);
    // Both files share one number drawn from the clock, as the exported recipes always did.
    m_services.random.randomize();
    const QString number = QString::number(m_services.random.next() % 123456789);
    const QString illustration =
        m_folder.filePath(QStringLiteral("tmp") + number + QStringLiteral(".jpg"));
    const QString richText =
        m_folder.filePath(QStringLiteral("tmp") + number + QStringLiteral(".rtf"));
    if (!f.getFileFromBinaryFile(illustrationEntry, m_programPath, illustration)
        || !f.getFileFromBinaryFile(richTextEntry, m_programPath, richText)) {
        return false;
    }
    m_illustrationPath = illustration;
    m_richTextPath = richText;
    return true;
}

} // namespace selfexec
