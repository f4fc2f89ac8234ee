#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#ifdef PANELUME_HAVE_MULTIMEDIA
#include <QSoundEffect>
#endif

namespace platform {

struct QtDesktop::SoundPlayer
{
#ifdef PANELUME_HAVE_MULTIMEDIA
    QSoundEffect effect;
#endif
};

QtDesktop::QtDesktop() : m_player(new SoundPlayer) {}

QtDesktop::~QtDesktop()
{
    delete m_player;
}

void QtDesktop::openDocument(const QString &pathOrUrl)
{
    const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(pathOrUrl)
                                                  : QUrl::fromUserInput(pathOrUrl);
    QDesktopServices::openUrl(url);
}

bool QtDesktop::startProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

void QtDesktop::playSound(const QString &wavePath)
{
#ifdef PANELUME_HAVE_MULTIMEDIA
    // One effect is reused: a new sound replaces one still playing, as on the old system.
    m_player->effect.stop();
    m_player->effect.setSource(QUrl::fromLocalFile(wavePath));
    m_player->effect.play();
#else
    Q_UNUSED(wavePath);
#endif
}

} // namespace platform
