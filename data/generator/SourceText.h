#pragma once

// A demo source file read into its header fields and its blocks. The format is a small
// Markdown-like text: "chave: valor" lines up to the first blank line, then blocks: "# " title,
// "## " heading, "- " bullet item, "1. " numbered paragraph, "> " remark, anything else a
// paragraph (consecutive lines are joined). Inside a block, **bold** and *italic* mark runs.

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace generator {

struct SourceBlock
{
    enum class Kind { Title, Heading, Bullet, Numbered, Remark, Paragraph };
    Kind kind = Kind::Paragraph;
    QString text;
    int number = 0; // Numbered only
};

struct SourceText
{
    QMap<QString, QString> fields; // keys lower-cased
    std::vector<SourceBlock> blocks;

    QString field(const QString &key) const { return fields.value(key); }
    QString title() const;
};

// Parses UTF-8 text; never fails: a line that fits no form is a paragraph.
SourceText parseSourceText(const QString &content);

// One run of a block's text with its inline style.
struct InlineRun
{
    QString text;
    bool bold = false;
    bool italic = false;
};
std::vector<InlineRun> parseInline(const QString &text);

} // namespace generator
