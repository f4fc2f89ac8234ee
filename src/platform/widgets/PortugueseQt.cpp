#include "platform/widgets/PortugueseQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

bool installPortugueseQt(QCoreApplication &app, const QString &directory)
{
    const QString folder =
        directory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : directory;
    // The interface is written in Brazilian Portuguese; QTranslator tries "pt_BR" first and
    // then "pt" by itself.
    const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    for (const QString &catalogue : {QStringLiteral("qtbase"), QStringLiteral("qt")}) {
        auto *translator = new QTranslator(&app); // lives as long as the application
        if (translator->load(portuguese, catalogue, QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

} // namespace platform
