#include "funclib/TFuncLib.h"

#include "platform/InstallPaths.h"
#include "platform/Services.h"
#include "richtext/Jpeg.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Random.h"
#include "text/Strings.h"

#include <QClipboard>
#include <QCursor>
#include <QDate>
#include <QGuiApplication>
#include <QPainter>

#include <cstdint>

namespace funclib {

using platform::toPath;

QString TFuncLib::getFileExtension(const QString &name) const
{
    return QString::fromStdString(text::getFileExtension(name.toStdString()));
}

QString TFuncLib::askSavePath(const QString &filter) const
{
    platform::Dialogs::FileRequest request;
    request.filter = filter;
    request.confirmOverwrite = false;
    return m_services.dialogs.chooseSaveFile(request).value_or(QString());
}

QString TFuncLib::choosePicture(QImage &picture, const QString &filter,
                                const QString &initialDir) const
{
    platform::Dialogs::FileRequest request;
    request.title = QStringLiteral("Escolher Imagem");
    request.filter = filter;
    request.initialDir = initialDir;
    const std::optional<QString> path = m_services.dialogs.chooseOpenFile(request);
    if (!path) {
        return {};
    }
    QImage loaded;
    if (const text::Status read = loadPictureIntoBitmap(*path, loaded); !read) {
        m_services.dialogs.showMessage(QStringLiteral("Não foi possível abrir a imagem %1\n\n%2")
                                           .arg(*path, QString::fromStdString(read.message())),
                                       platform::Dialogs::Icon::Error);
        return {};
    }
    picture = loaded;
    return *path;
}

QColor TFuncLib::pickColor(const QColor &color) const
{
    return m_services.dialogs.chooseColor(color).value_or(color);
}

void TFuncLib::runProgram(const QString &documentOrProgram) const
{
    m_services.desktop.openDocument(documentOrProgram);
}

text::Status TFuncLib::loadPictureIntoBitmap(const QString &path, QImage &bitmap) const
{
    text::Status why;
    const QImage loaded = richtext::loadPicture(path, &why);
    if (loaded.isNull()) {
        return why.ok() ? text::Status::failure(text::Status::Kind::Damaged,
                                                "Não foi possível abrir a imagem")
                        : why;
    }
    bitmap = pictureToBitmap(loaded);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr
        && QGuiApplication::clipboard() != nullptr) {
        QGuiApplication::clipboard()->setImage(bitmap);
    }
    return {};
}

QImage TFuncLib::pictureToBitmap(const QImage &picture) const
{
    QImage bitmap(picture.size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, picture);
    return bitmap;
}

int TFuncLib::randomNumber() const
{
    m_services.random.randomize();
    QPoint first;
    QPoint second;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr) {
        first = QCursor::pos();
        second = QCursor::pos();
    }
    // Days since 30 December 1899, the day count of the old system's dates.
    const auto days = static_cast<std::int32_t>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    // 32-bit arithmetic that wraps, done on unsigned values to stay defined.
    auto s = static_cast<std::uint32_t>(second.y()) * static_cast<std::uint32_t>(first.x())
             * static_cast<std::uint32_t>(days);
    const std::int32_t bound = days + 23689;
    if (bound != 0) {
        s += static_cast<std::uint32_t>(m_services.random.next() % bound);
    }
    const auto signedS = static_cast<std::int32_t>(s);
    if (signedS == 0) {
        return 0;
    }
    return m_services.random.next() % signedS;
}

} // namespace funclib
