#include "funclib/RecipePlacementCore.h"

#include "platform/Dialogs.h"
#include "store/TReceita.h"
#include "text/Strings.h"

#include <QString>

namespace funclib {

bool isImageRealSize(const store::TReceita &recipe, int nImg, platform::Dialogs &dialogs)
{
    if (nImg < 0 || nImg >= recipe.countImages()) {
        dialogs.showMessage(QStringLiteral("[nImg %1 OUT OF RANGE]").arg(nImg));
        return false;
    }
    const std::string_view line = recipe.getImage(nImg);
    return text::getField(5, line, ';') == "real" && text::getField(6, line, ';') == "real";
}

void showPlacementFailure(const text::Status &status, platform::Dialogs &dialogs)
{
    if (!status) {
        dialogs.showMessage(QString::fromStdString(status.message()),
                            platform::Dialogs::Icon::Error);
    }
}

} // namespace funclib
