#include "platform/InstallPaths.h"

#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Random.h"

#include <QDir>

namespace platform {

InstallPaths::InstallPaths(std::filesystem::path installDir, QString tempDir)
    : m_installDir(std::move(installDir)),
      m_tempDir(tempDir.isEmpty() ? systemTempDir() : std::move(tempDir))
{
    if (!m_tempDir.endsWith(QLatin1Char('/'))) {
        m_tempDir += QLatin1Char('/');
    }
}

InstallPaths InstallPaths::ofRunningProgram()
{
    if (const QByteArray home = qgetenv("PANELUME_HOME"); !home.isEmpty()) {
        return InstallPaths(std::filesystem::path(home.toStdString()));
    }
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return InstallPaths(std::filesystem::current_path(ec));
    }
    return InstallPaths(exe.parent_path());
}

QString systemTempDir()
{
    QString dir = QDir::tempPath();
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir;
}

QStringList listFiles(const QString &dir, const QString &mask)
{
    QStringList names;
    for (const std::string &name :
         text::listFiles(toPath(dir), text::utf8ToCp1252(mask.toStdString()))) {
        names.push_back(QString::fromStdString(text::cp1252ToUtf8(name)));
    }
    return names;
}

std::optional<QString> randomFileOf(const QString &dir, const QString &mask, text::Random &random)
{
    const QStringList names = listFiles(dir, mask);
    if (names.isEmpty()) {
        return std::nullopt;
    }
    random.randomize();
    return names[static_cast<qsizetype>(static_cast<std::uint32_t>(random.next())
                                        % static_cast<std::uint32_t>(names.size()))];
}

} // namespace platform
