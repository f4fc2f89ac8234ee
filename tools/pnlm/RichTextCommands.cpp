#include "RichTextCommands.h"

#include "richtext/FlatText.h"
#include "richtext/HtmlExport.h"
#include "richtext/Jpeg.h"
#include "richtext/PictureExport.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "text/Files.h"

#include <QFile>
#include <QTextDocument>

#include <charconv>
#include <cstdio>
#include <string>

namespace pnlm {

namespace {

void writeOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

// Reads an RTF file given on the command line; false (after the message) when it cannot.
bool readDocument(const std::string &path, QTextDocument &document)
{
    text::Status read;
    const std::optional<std::string> bytes = text::readFile(std::filesystem::path(path), read);
    if (!bytes) {
        fail(path + ": " + read.message());
        return false;
    }
    if (!richtext::readRtf(*bytes, document)) {
        fail(path + ": não é um documento RTF");
        return false;
    }
    return true;
}

QString qPath(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

int rtfToText(const Context &context)
{
    if (context.args.size() != 1) {
        return fail("uso: pnlm rtf2txt ARQUIVO", 2);
    }
    QTextDocument document;
    if (!readDocument(context.args[0], document)) {
        return 1;
    }
    QString text = richtext::plainTextCrLf(document);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!text.isEmpty()) {
        text += QLatin1Char('\n');
    }
    writeOut(text.toUtf8());
    return 0;
}

int rtfToHtml(const Context &context)
{
    if (context.args.size() != 1) {
        return fail("uso: pnlm rtf2html ARQUIVO", 2);
    }
    QTextDocument document;
    if (!readDocument(context.args[0], document)) {
        return 1;
    }
    writeOut(richtext::richTextToHtml(richtext::flatten(document)).toUtf8());
    return 0;
}

int rtfToRtf(const Context &context)
{
    if (context.args.size() != 2) {
        return fail("uso: pnlm rtf2rtf ENTRADA SAIDA", 2);
    }
    QTextDocument document;
    if (!readDocument(context.args[0], document)) {
        return 1;
    }
    if (const int refused = refuseInsideNotebook(context, context.args[1])) {
        return refused;
    }
    if (const text::Status written =
            text::atomicWrite(std::filesystem::path(context.args[1]), richtext::writeRtf(document));
        !written) {
        return fail(context.args[1] + ": " + written.message());
    }
    return 0;
}

int renderRecipe(const Context &context)
{
    const char *usageText = "uso: pnlm render ARQUIVO LARGURA SAIDA.jpg [--image FIGURA]";
    const auto &args = context.args;
    if (args.size() != 3 && !(args.size() == 5 && args[3] == "--image")) {
        return fail(usageText, 2);
    }
    int width = 0;
    const auto [end, ec] = std::from_chars(args[1].data(), args[1].data() + args[1].size(), width);
    if (ec != std::errc() || end != args[1].data() + args[1].size() || width < 1 || width > 20000) {
        return fail("largura inválida: " + args[1], 2);
    }
    QTextDocument document;
    if (!readDocument(args[0], document)) {
        return 1;
    }
    richtext::Picture picture =
        richtext::renderRichTextToPicture(richtext::flatten(document), width);
    if (args.size() == 5) {
        text::Status reason;
        const QImage illustration = richtext::loadPicture(qPath(args[4]), &reason);
        if (illustration.isNull()) {
            return fail(args[4] + ": figura ilegível: " + reason.message());
        }
        picture = richtext::stackPictures(richtext::Picture::fromImage(illustration), picture);
    }
    if (picture.image.isNull()) {
        if (picture.width > 0 && picture.height > 0) {
            return fail("a figura seria grande demais para um JPEG: "
                        + std::to_string(picture.width) + " x " + std::to_string(picture.height)
                        + " pixels ou mais, e o limite é de 65500 pixels de lado e 100 milhões "
                          "de pixels");
        }
        return fail("nada a desenhar: texto vazio e sem figura");
    }
    if (const int refused = refuseInsideNotebook(context, args[2])) {
        return refused;
    }
    if (const text::Status written = richtext::writeJpeg(picture.image, qPath(args[2]), 90);
        !written) {
        return fail(args[2] + ": não foi possível gravar o JPEG: " + written.message());
    }
    return 0;
}

} // namespace pnlm
