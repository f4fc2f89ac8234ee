#include "platform/StoreMessages.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace platform {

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
