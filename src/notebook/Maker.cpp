#include "notebook/Maker.h"

namespace funclib {

QString makerWebAddress()
{
    return QStringLiteral(PANELUME_MAKER_URL);
}

QString creditLine()
{
    return QString::fromUtf8(PANELUME_CREDIT_LINE);
}

} // namespace funclib
