#include "funclib/TFuncLib.h"

#include "container/Container.h"
#include "platform/InstallPaths.h"
#include "platform/Services.h"

namespace funclib {

text::Status TFuncLib::getFileFromBinaryFile(std::string_view name, const QString &containerPath,
                                             const QString &outputPath) const
{
    return container::extractFile(name, platform::toPath(containerPath),
                                  platform::toPath(outputPath));
}

} // namespace funclib
