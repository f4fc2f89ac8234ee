#include "selfexec/RecipeSaver.h"

#include "funclib/TFuncLib.h"
#include "notebook/Maker.h"
#include "platform/InstallPaths.h"
#include "platform/StoreMessages.h"
#include "platform/widgets/RichEdit.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Random.h"
#include "text/Strings.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>

namespace selfexec {

namespace {

std::string cp(const QString &s)
{
    return platform::toCp1252(s);
}

} // namespace

SaveFormat formatOf(const QString &path)
{
    // The extension of the file's own name: a dot in a folder name says nothing of the format.
    const std::string extension =
        text::toLowerCp1252(text::trim(text::getFileExtension(cp(QFileInfo(path).fileName()))));
    if (extension == "rtf") {
        return SaveFormat::RichText;
    }
    if (extension == "html" || extension == "htm") {
        return SaveFormat::Html;
    }
    if (extension == "txt") {
        return SaveFormat::PlainText;
    }
    if (extension == "exe" || extension == text::noExtension) {
        return SaveFormat::Program;
    }
    return SaveFormat::Unsupported;
}

std::string decorateHtml(const std::string &html, const std::string &pictureName)
{
    const QString url = funclib::makerWebAddress();
    // "\\n" stays a backslash and an n: the line breaks are the script's, not the page's.
    const QString alert =
        QStringLiteral("Panelume\\n\\nZelvaro Software. ") + funclib::creditLine()
        + QStringLiteral("\\n\\n") + url
        + QStringLiteral("\\n\\nAcesse e adquira a sua!\\n\\nQue Deus o abençoe e o "
                         "guarde!\\n\\n(Para Visualizar o código Fonte Clique em "
                         "Menu/Exibir Código Fonte.)");
    const QString script = QStringLiteral("<script language=\"JavaScript\">function receitaclick()"
                                          "{ if (event.button==2) { window.alert('")
                           + alert + QStringLiteral("') } }</script>");
    std::string document = text::replaceAll(html, "<HEAD>", "<HEAD>" + cp(script));
    document = text::replaceAll(document, "<TITLE>", "<TITLE>Receita em HTML - Panelume");
    document = text::replaceAll(document, "<BODY>",
                                "<BODY OnMouseDown=receitaclick()><img src='" + pictureName
                                    + "'><br></img>");
    document = text::replaceAll(
        document, "</BODY>",
        "<br><hr color=black><b>receita gerada pelo </b><i><font color=brown><b>Panelume</b></i>"
        "<br></font><font face=arial>Software By:<a href='"
            + cp(url)
            + "' target=_blank><font color=gray><b>Zelvaro Software</b></font></a></BODY>");
    return document;
}

RecipeSaver::RecipeSaver(const platform::Services &services, const platform::RichEdit &text,
                         QString illustrationPath, QString programPath)
    : m_services(services), m_text(text), m_illustrationPath(std::move(illustrationPath)),
      m_programPath(std::move(programPath))
{
}

QString RecipeSaver::save(QString path) const
{
    const funclib::TFuncLib f(m_services);
    text::Status saved;
    QString kind;
    switch (formatOf(path)) {
    case SaveFormat::RichText:
        kind = QStringLiteral("Arquivo RTF (sem imagem)");
        saved = m_text.saveToFile(path);
        break;
    case SaveFormat::Html:
        kind = QStringLiteral("Arquivo HTML/HTM");
        saved = saveHtml(path);
        break;
    case SaveFormat::PlainText:
        kind = QStringLiteral("Arquivo TXT");
        saved = text::atomicWrite(platform::toPath(path), cp(m_text.plainTextCrLf()) + "\r\n");
        break;
    case SaveFormat::Program:
        kind = QStringLiteral("Arquivo EXE");
        if (f.getFileExtension(QFileInfo(path).fileName())
            == QLatin1String(text::noExtension.data())) {
            path += QStringLiteral(".exe");
        }
        saved = saveProgram(path);
        break;
    case SaveFormat::Unsupported:
        return QStringLiteral(
            "A Receita não foi Salva!\n\nFormato e arquivo não suportado/desconhecido.");
    }
    if (!saved) {
        QString message =
            QStringLiteral("A Receita não foi Salva!\n\nNão foi possível gravar o arquivo [") + path
            + QLatin1Char(']');
        if (!saved.message().empty()) {
            message += QStringLiteral("\n\n") + QString::fromStdString(saved.message());
        }
        return message;
    }
    return kind + QStringLiteral(" gravado em [") + path + QLatin1Char(']');
}

text::Status RecipeSaver::saveHtml(const QString &path) const
{
    const funclib::TFuncLib f(m_services);
    m_services.random.randomize();
    const std::string pictureName =
        "img" + std::to_string(m_services.random.next() % 100000) + ".jpg";
    const QString picture = QFileInfo(path).dir().filePath(QString::fromStdString(pictureName));
    text::Status status;
    const std::optional<std::string> bytes =
        text::readFile(platform::toPath(m_illustrationPath), status);
    if (!bytes) {
        return status;
    }
    if (status = text::atomicWrite(platform::toPath(picture), *bytes); !status) {
        return status;
    }
    return text::atomicWrite(platform::toPath(path),
                             decorateHtml(f.richTextToHtml(m_text), pictureName) + "\r\n");
}

text::Status RecipeSaver::saveProgram(const QString &path) const
{
    text::Status status;
    const std::optional<std::string> program =
        text::readFile(platform::toPath(m_programPath), status);
    if (!program) {
        return status;
    }
    const std::filesystem::path target = platform::toPath(path);
    if (status = text::atomicWrite(target, *program); !status) {
        return status;
    }
    // The copy is a program: it must run like the original.
    if (::chmod(target.c_str(), 0755) != 0) {
        return text::Status::fromErrno(errno, "Não foi possível tornar executável o arquivo",
                                       target);
    }
    return {};
}

} // namespace selfexec
