// The RTF reader on any bytes: into a document, and the plain-text path without one.

#include "richtext/RtfReader.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view rtf(reinterpret_cast<const char *>(data), size);
    QTextDocument document;
    (void)richtext::readRtf(rtf, document);
    const QString plain = richtext::rtfToPlainText(rtf);
    return plain.size() < 0 ? 1 : 0;
}
