#include "notebook/import/TextLines.h"

#include "notebook/import/DosText.h"
#include "platform/QtText.h"
#include "text/Files.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace notebook::import {

namespace {

// Splits bytes fed in pieces into lines (CR, LF, CR LF), cutting a line at the limit. A
// line that lies whole inside one piece is handed on where it lies, without a copy.
class LineSplitter
{
public:
    template <typename OnLine>
    void feed(std::string_view bytes, OnLine &&onLine)
    {
        std::size_t at = 0;
        if (m_afterCr && !bytes.empty()) {
            m_afterCr = false;
            if (bytes.front() == '\n') {
                at = 1;
            }
        }
        while (at < bytes.size()) {
            std::size_t end = at;
            while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
                ++end;
            }
            const std::string_view piece = bytes.substr(at, end - at);
            if (end == bytes.size()) {
                keep(piece); // the line goes on in the next piece
                return;
            }
            if (m_line.empty() && !m_overlong) {
                const bool overlong = piece.size() > TextLines::maxLineBytes;
                onLine(piece.substr(0, TextLines::maxLineBytes), overlong);
            } else {
                keep(piece);
                onLine(std::string_view(m_line), m_overlong);
                m_line.clear();
                m_overlong = false;
            }
            at = end + 1;
            if (bytes[end] == '\r') {
                if (at == bytes.size()) {
                    m_afterCr = true;
                } else if (bytes[at] == '\n') {
                    ++at;
                }
            }
        }
    }
    template <typename OnLine>
    void finish(OnLine &&onLine)
    {
        if (!m_line.empty() || m_overlong) {
            onLine(std::string_view(m_line), m_overlong);
        }
        m_line.clear();
    }

private:
    void keep(std::string_view piece)
    {
        const std::size_t room = TextLines::maxLineBytes - m_line.size();
        m_line.append(piece.substr(0, room));
        m_overlong = m_overlong || piece.size() > room;
    }

private:
    std::string m_line;
    bool m_overlong = false;
    bool m_afterCr = false;
};

template <typename ForEachChunk>
void readChunks(const ForEachChunk &forEachChunk, const TextLines &lines, ReadSummary &summary)
{
    CharsetGuess guess;
    if (!forEachChunk([&](std::string_view chunk) { guess.feed(chunk); })) {
        summary.readable = false;
        return;
    }
    // NUL bytes or many control characters: a picture, a program, an archive.
    if (guess.bytes() > 0 && guess.binaryBytes() * 100 > guess.bytes()) {
        summary.refuse(QStringLiteral("não é um arquivo de texto (contém bytes binários)"));
        return;
    }
    const Charset charset = guess.charset();
    LineSplitter splitter;
    int number = 0;
    bool stopped = false;
    QString line;
    auto onLine = [&](std::string_view bytes, bool overlong) {
        ++number;
        if (!stopped) {
            decodeInto(bytes, charset, line);
            stopped = !lines.line(line, number, overlong);
        }
    };
    if (!forEachChunk([&](std::string_view chunk) { splitter.feed(chunk, onLine); })) {
        summary.readable = false;
        return;
    }
    splitter.finish(onLine);
    if (!stopped && lines.end) {
        lines.end();
    }
}

} // namespace

void readTextLines(std::string_view bytes, const TextLines &lines, ReadSummary &summary)
{
    readChunks(
        [bytes](const auto &take) {
            take(bytes);
            return true;
        },
        lines, summary);
}

void readTextLines(const std::filesystem::path &file, const TextLines &lines,
                   ReadSummary &summary)
{
    QString error;
    const auto forEachChunk = [&](const auto &take) {
        std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(file.c_str(), "rb"),
                                                            &std::fclose);
        if (!in) {
            error = QString::fromStdString(text::systemReason(errno));
            return false;
        }
        std::string buffer(256 * 1024, '\0');
        for (;;) {
            const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
            if (n > 0) {
                take(std::string_view(buffer.data(), n));
            }
            if (n < buffer.size()) {
                if (std::ferror(in.get())) {
                    error = QString::fromStdString(text::systemReason(errno));
                    return false;
                }
                return true;
            }
        }
    };
    readChunks(forEachChunk, lines, summary);
    if (!summary.readable && summary.error.isEmpty()) {
        summary.error = QStringLiteral("não pôde ser lido: ") + error;
    }
}

QString sourceName(const std::filesystem::path &file)
{
    // "receitas/" names its folder by the part before the separator
    const std::filesystem::path normal = file.lexically_normal();
    const std::filesystem::path name =
        normal.has_filename() ? normal.filename() : normal.parent_path().filename();
    return name == ".." ? QString() : platform::toQString(name);
}

bool startsStep(QStringView trimmed)
{
    qsizetype i = 0;
    while (i < trimmed.size() && i < 3 && trimmed.at(i).isDigit()) {
        ++i;
    }
    return i > 0 && i < trimmed.size() && (trimmed.at(i) == u'.' || trimmed.at(i) == u')');
}

void MethodSteps::add(QStringView trimmed, std::vector<RecipeLine> &steps)
{
    if (trimmed.isEmpty()) {
        flush(steps);
        return;
    }
    if (startsStep(trimmed)) {
        flush(steps);
    }
    if (!m_paragraph.isEmpty()) {
        m_paragraph += u' ';
    }
    appendSimplified(m_paragraph, trimmed);
}

void MethodSteps::flush(std::vector<RecipeLine> &steps)
{
    if (!m_paragraph.isEmpty()) {
        steps.push_back({RecipeLine::Kind::Item, std::move(m_paragraph)});
        m_paragraph = QString();
    }
}

void appendSimplified(QString &to, QStringView text)
{
    qsizetype from = 0;
    qsizetype end = text.size();
    while (from < end && text[from].isSpace()) {
        ++from;
    }
    while (end > from && text[end - 1].isSpace()) {
        --end;
    }
    if (from == end) {
        return;
    }
    const qsizetype at = to.size();
    to.resize(at + (end - from));
    QChar *out = to.data() + at;
    bool blank = false;
    for (qsizetype i = from; i < end; ++i) {
        const QChar c = text[i];
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        if (blank) {
            *out++ = QChar(u' ');
            blank = false;
        }
        *out++ = c;
    }
    to.truncate(out - to.constData());
}

QString simplifiedOf(QStringView text)
{
    QString out;
    appendSimplified(out, text);
    return out;
}

bool handOverRecipe(ImportedRecipe &&recipe, const QString &broken, const RecipeSink &sink,
                    ReadSummary &summary)
{
    if (!broken.isEmpty()) {
        summary.skip(recipe.line, broken);
        return true;
    }
    if (recipe.name.trimmed().isEmpty()) {
        summary.skip(recipe.line, QStringLiteral("receita sem título"));
        return true;
    }
    ++summary.found;
    if (!sink(std::move(recipe))) {
        summary.cancelled = true;
        return false;
    }
    return true;
}

} // namespace notebook::import
