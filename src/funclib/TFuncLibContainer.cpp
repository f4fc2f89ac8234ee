#include "funclib/TFuncLib.h"

#include "container/Container.h"
#include "platform/InstallPaths.h"
#include "platform/Services.h"

namespace funclib {

bool TFuncLib::addFileToBinaryFile(std::string_view name, const QString &sourcePath,
                                   const QString &containerPath) const
{
    if (container::isReservedName(name)) {
        m_services.dialogs.showMessage(
            QStringLiteral("Não é possível inserir Arquivo. Palavra(s) reservada(s) "
                           "encontrada(s).\nNão é permitido inserir \"[FILEID]\" nem \";\" "),
            platform::Dialogs::Icon::Warning);
        return false;
    }
    return container::addFile(name, platform::toPath(sourcePath), platform::toPath(containerPath))
           == container::AddResult::Added;
}

bool TFuncLib::getFileFromBinaryFile(std::string_view name, const QString &containerPath,
                                     const QString &outputPath) const
{
    return container::extractFile(name, platform::toPath(containerPath),
                                  platform::toPath(outputPath));
}

} // namespace funclib
