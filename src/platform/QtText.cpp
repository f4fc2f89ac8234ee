#include "platform/QtText.h"

#include "text/Cp1252.h"

namespace platform {

QString fromCp1252(std::string_view bytes)
{
    return QString::fromStdString(text::cp1252ToUtf8(bytes));
}

std::string toCp1252(const QString &s)
{
    return text::utf8ToCp1252(s.toStdString());
}

QString withReason(const QString &message, const text::Status &why)
{
    return QString::fromStdString(why.withReason(message.toStdString()));
}

QString toQString(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

std::filesystem::path toPath(const QString &path)
{
    return std::filesystem::path(path.toStdString());
}

} // namespace platform
