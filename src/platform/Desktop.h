#pragma once

// The desktop services the programs call besides dialogs: opening documents and web
// addresses, starting programs, playing sounds. The programs use QtDesktop; tests use
// RecordingDesktop, which records each request and does nothing.

#include <QString>
#include <QStringList>

namespace platform {

class Desktop
{
public:
    virtual ~Desktop() = default;
    // Opens a document, folder or web address with the desktop's default handler.
    virtual void openDocument(const QString &pathOrUrl) = 0;
    // Starts a program with arguments, detached; false when it could not be started.
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
    // Starts playing a wave file and returns at once; a machine without sound plays nothing.
    virtual void playSound(const QString &wavePath) = 0;
};

class QtDesktop : public Desktop
{
public:
    QtDesktop();
    ~QtDesktop() override;
    void openDocument(const QString &pathOrUrl) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
    void playSound(const QString &wavePath) override;

private:
    struct SoundPlayer;
    SoundPlayer *m_player = nullptr;
};

class RecordingDesktop : public Desktop
{
public:
    void openDocument(const QString &pathOrUrl) override { opened.push_back(pathOrUrl); }
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        started.push_back(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        return startSucceeds;
    }
    void playSound(const QString &wavePath) override { sounds.push_back(wavePath); }

    QStringList opened;
    QStringList started;
    QStringList sounds;
    bool startSucceeds = true;
};

} // namespace platform
