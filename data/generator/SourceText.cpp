#include "SourceText.h"

#include <QRegularExpression>

namespace generator {

QString SourceText::title() const
{
    for (const SourceBlock &block : blocks) {
        if (block.kind == SourceBlock::Kind::Title) {
            return block.text;
        }
    }
    return {};
}

SourceText parseSourceText(const QString &content)
{
    SourceText source;
    const QStringList lines = content.split(QRegularExpression("\r\n|\r|\n"));
    qsizetype i = 0;
    // Header: "key: value" lines until the first blank line. A file that starts with a
    // block has no header.
    static const QRegularExpression headerLine("^([A-Za-zçãéíóú ]+):\\s*(.*)$");
    if (!lines.isEmpty() && !lines.first().startsWith('#')) {
        for (; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.isEmpty()) {
                ++i;
                break;
            }
            const auto match = headerLine.match(line);
            if (match.hasMatch()) {
                source.fields.insert(match.captured(1).trimmed().toLower(),
                                     match.captured(2).trimmed());
            }
        }
    }

    static const QRegularExpression numbered("^(\\d+)[.)]\\s+(.*)$");
    SourceBlock *open = nullptr; // a paragraph that continues on the next line
    for (; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty()) {
            open = nullptr;
            continue;
        }
        SourceBlock block;
        if (line.startsWith("## ")) {
            block.kind = SourceBlock::Kind::Heading;
            block.text = line.mid(3).trimmed();
        } else if (line.startsWith("# ")) {
            block.kind = SourceBlock::Kind::Title;
            block.text = line.mid(2).trimmed();
        } else if (line.startsWith("- ")) {
            block.kind = SourceBlock::Kind::Bullet;
            block.text = line.mid(2).trimmed();
        } else if (line.startsWith("> ")) {
            block.kind = SourceBlock::Kind::Remark;
            block.text = line.mid(2).trimmed();
        } else if (const auto match = numbered.match(line); match.hasMatch()) {
            block.kind = SourceBlock::Kind::Numbered;
            block.number = match.captured(1).toInt();
            block.text = match.captured(2).trimmed();
        } else if (open != nullptr) {
            open->text += ' ' + line;
            continue;
        } else {
            block.text = line;
        }
        source.blocks.push_back(block);
        const bool continues = block.kind == SourceBlock::Kind::Paragraph
                               || block.kind == SourceBlock::Kind::Numbered
                               || block.kind == SourceBlock::Kind::Remark;
        open = continues ? &source.blocks.back() : nullptr;
    }
    return source;
}

std::vector<InlineRun> parseInline(const QString &text)
{
    std::vector<InlineRun> runs;
    InlineRun current;
    auto flush = [&] {
        if (!current.text.isEmpty()) {
            runs.push_back(current);
        }
        current.text.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '*') {
            flush();
            current.bold = !current.bold;
            ++i;
        } else if (text[i] == '*') {
            flush();
            current.italic = !current.italic;
        } else {
            current.text += text[i];
        }
    }
    flush();
    return runs;
}

} // namespace generator
