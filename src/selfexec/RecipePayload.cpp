#include "selfexec/RecipePayload.h"

#include "funclib/TFuncLib.h"
#include "text/Random.h"

#include <QDir>

namespace selfexec {

RecipePayload::RecipePayload(QString programPath)
    : m_programPath(std::move(programPath))
    , m_folder(QDir(funclib::TFuncLib().getTempDir()).filePath(QStringLiteral("folheto-XXXXXX")))
{
}

bool RecipePayload::extract()
{
    if (!m_folder.isValid()) {
        return false;
    }
    funclib::TFuncLib f;
    // Both files share one number drawn from the clock, as the exported recipes always did.
    text::randomize();
    const QString number = QString::number(text::nextRandom() % 123456789);
    const QString illustration = m_folder.filePath(QStringLiteral("tmp") + number + QStringLiteral(".jpg"));
    const QString richText = m_folder.filePath(QStringLiteral("tmp") + number + QStringLiteral(".rtf"));
    if (!f.getFileFromBinaryFile(illustrationEntry, m_programPath, illustration)
        || !f.getFileFromBinaryFile(richTextEntry, m_programPath, richText)) {
        return false;
    }
    m_illustrationPath = illustration;
    m_richTextPath = richText;
    return true;
}

} // namespace selfexec
