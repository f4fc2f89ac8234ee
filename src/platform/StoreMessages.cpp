#include "platform/StoreMessages.h"

#include "platform/Dialogs.h"
#include "text/Cp1252.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace platform {

QString fromCp1252(std::string_view bytes)
{
    return QString::fromStdString(text::cp1252ToUtf8(bytes));
}

std::string toCp1252(const QString &s)
{
    return text::utf8ToCp1252(s.toStdString());
}

void StoreMessages::showMessage(std::string_view cp1252Text)
{
    m_dialogs.showMessage(fromCp1252(cp1252Text));
}

void StoreMessages::requestExit()
{
    if (QCoreApplication::instance() != nullptr) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    }
}

} // namespace platform
