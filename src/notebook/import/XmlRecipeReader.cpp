#include "notebook/import/XmlRecipeReader.h"

#include "notebook/import/TextLines.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace notebook::import {

namespace {

const XmlNode &emptyNode()
{
    static const XmlNode node;
    return node;
}

void appendFlat(const XmlNode &node, QString &out)
{
    for (const XmlNode &child : node.children) {
        if (child.name.isEmpty()) {
            out += child.text;
        } else {
            out += u' ';
            appendFlat(child, out);
            out += u' ';
        }
    }
}

void appendRaw(const XmlNode &node, QString &out)
{
    for (const XmlNode &child : node.children) {
        if (child.name.isEmpty()) {
            out += child.text;
        } else {
            appendRaw(child, out);
        }
    }
}

// Whether a file's start names its encoding, or says it by a byte order mark or the NUL
// bytes of UTF-16.
bool encodingGiven(const QByteArray &head)
{
    if (head.startsWith("\xEF\xBB\xBF") || head.startsWith("\xFF\xFE")
        || head.startsWith("\xFE\xFF") || head.left(4).contains('\0')) {
        return true;
    }
    const qsizetype end = head.indexOf("?>");
    return head.startsWith("<?xml") && end > 0 && head.left(end).contains("encoding");
}

// Old exports write their Windows text as ISO-8859-1, and MasterCook puts "standalone"
// before "encoding", which XML does not allow: the declaration is written again in the
// order XML wants, with Windows-1252 (Latin-1's superset for printable text) for Latin-1.
// `windowsText`: the file names no encoding but is not UTF-8, as older programs wrote it;
// it is read as Windows-1252.
QByteArray mendDeclaration(const QByteArray &bytes, bool windowsText)
{
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (bytes.mid(start, 5) != "<?xml") {
        return windowsText ? QByteArray(R"(<?xml version="1.0" encoding="windows-1252"?>)")
                                 + bytes
                           : bytes;
    }
    const qsizetype end = bytes.indexOf("?>", start);
    if (end < 0 || end - start > 512) {
        return bytes;
    }
    const QString declaration = QString::fromLatin1(bytes.mid(start + 5, end - start - 5));
    static const QRegularExpression pseudoAttribute(
        QStringLiteral(R"re(([A-Za-z]+)\s*=\s*(?:"([^"]*)"|'([^']*)'))re"));
    QString version = QStringLiteral("1.0");
    QString encoding;
    QString standalone;
    for (auto it = pseudoAttribute.globalMatch(declaration); it.hasNext();) {
        const auto match = it.next();
        const QString value = match.captured(2) + match.captured(3);
        const QString name = match.captured(1).toLower();
        if (name == u"version") {
            version = value;
        } else if (name == u"encoding") {
            encoding = value;
        } else if (name == u"standalone") {
            standalone = value;
        }
    }
    if (encoding.isEmpty() && windowsText) {
        encoding = QStringLiteral("windows-1252");
    }
    const QString lower = encoding.toLower();
    if (lower == u"iso-8859-1" || lower == u"iso8859-1" || lower == u"latin1"
        || lower == u"latin-1" || lower == u"us-ascii" || lower == u"ascii") {
        encoding = QStringLiteral("windows-1252");
    }
    QString mended = QStringLiteral("<?xml version=\"%1\"").arg(version);
    if (!encoding.isEmpty()) {
        mended += QStringLiteral(" encoding=\"%1\"").arg(encoding);
    }
    if (!standalone.isEmpty()) {
        mended += QStringLiteral(" standalone=\"%1\"").arg(standalone);
    }
    mended += QStringLiteral("?>");
    return bytes.left(start) + mended.toLatin1() + bytes.mid(end + 2);
}

QString describe(const QXmlStreamReader &xml)
{
    QString what;
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        what = QStringLiteral("arquivo truncado: o XML acaba antes de fechar seus elementos");
    } else if (xml.errorString().contains(QLatin1StringView("ntit"))) {
        what = QStringLiteral("entidade XML não declarada ou que se expande demais");
    } else {
        what = QStringLiteral("XML malformado");
    }
    return QStringLiteral("%1 (linha %2, coluna %3)")
        .arg(what)
        .arg(xml.lineNumber())
        .arg(xml.columnNumber());
}

// Hands a recipe to the sink; a picture the file carries is put in a temporary file for
// the time of the call, since recipes name their pictures as files.
bool deliver(XmlRecipe &&read, const RecipeSink &sink)
{
    // Only the formats recipe programs store pictures in, recognised by their first bytes:
    // other bytes (damaged, or a format without a signature) leave the placeholder.
    if (!read.picture.isEmpty()) {
        QBuffer buffer(&read.picture);
        buffer.open(QIODevice::ReadOnly);
        static const QList<QByteArray> known = {"jpeg", "png", "gif", "bmp", "webp"};
        if (!known.contains(QImageReader::imageFormat(&buffer))) {
            read.picture.clear();
        }
    }
    if (read.picture.isEmpty()) {
        return sink(std::move(read.recipe));
    }
    QTemporaryFile picture(QDir::tempPath() + QStringLiteral("/panelume-imagem-XXXXXX"));
    if (picture.open() && picture.write(read.picture) == read.picture.size() && picture.flush()) {
        read.recipe.image = picture.fileName();
    }
    return sink(std::move(read.recipe));
}

void addCategory(ImportedRecipe &recipe, const QString &category)
{
    const QString c = category.simplified();
    if (!c.isEmpty()) {
        recipe.categories << c;
    }
}

void addLine(std::vector<RecipeLine> &lines, const QString &text,
             RecipeLine::Kind kind = RecipeLine::Kind::Item)
{
    const QString t = text.simplified();
    if (!t.isEmpty()) {
        lines.push_back({kind, t});
    }
}

// "quantity unit item, preparation" with the parts a line has.
QString ingredientText(const QString &amount, const QString &unit, const QString &item,
                       const QString &preparation)
{
    QStringList parts;
    for (const QString &part : {amount, unit, item}) {
        if (!part.simplified().isEmpty()) {
            parts << part.simplified();
        }
    }
    QString line = parts.join(u' ');
    if (!preparation.simplified().isEmpty()) {
        line += (line.isEmpty() ? QString() : QStringLiteral(", ")) + preparation.simplified();
    }
    return line;
}

// RecipeML's quantities: a number, a fraction (<frac><n>1</n><d>2</d></frac>) or a range
// (<range><q1>2</q1><q2>3</q2></range>) whose ends may be either.
QString recipeMlRange(const XmlNode &range);

QString recipeMlNumber(const XmlNode &number)
{
    QString out;
    for (const XmlNode &c : number.children) {
        if (c.name.isEmpty()) {
            out += c.text;
        } else if (c.is(u"frac")) {
            out += u' ' + c.child(u"n").flat() + u'/' + c.child(u"d").flat() + u' ';
        } else if (c.is(u"range")) {
            out += u' ' + recipeMlRange(c) + u' ';
        } else {
            out += u' ' + c.flat() + u' ';
        }
    }
    return kitchenNumber(out.simplified());
}

QString recipeMlRange(const XmlNode &range)
{
    const QString from = recipeMlNumber(range.child(u"q1"));
    const QString to = recipeMlNumber(range.child(u"q2"));
    if (from.isEmpty() || to.isEmpty() || from == to) {
        return from.isEmpty() ? to : from;
    }
    return from + QStringLiteral(" a ") + to;
}

// An <amt> or a <yield>: its quantity, then its unit and whatever else it says, in the
// file's order and words.
QString recipeMlAmount(const XmlNode &amount)
{
    QStringList parts;
    for (const XmlNode &c : amount.children) {
        QString part;
        if (c.name.isEmpty()) {
            part = c.text;
        } else if (c.is(u"qty")) {
            part = recipeMlNumber(c);
        } else if (c.is(u"range")) {
            part = recipeMlRange(c);
        } else {
            part = c.flat();
        }
        part = part.simplified();
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    return parts.join(u' ');
}

// An <ing>, or one of its <alt-ing> alternatives: amounts (several, parted by <sep>), the
// item with its modifiers, the preparation; then each alternative after "ou".
QString recipeMlIngredient(const XmlNode &ing)
{
    QStringList amounts;
    QStringList item;
    for (const XmlNode &c : ing.children) {
        if (c.is(u"amt")) {
            amounts << recipeMlAmount(c);
        } else if (c.is(u"sep") && !amounts.isEmpty()) {
            amounts << c.flat();
        } else if (c.is(u"item") || c.is(u"modifier")) {
            item << c.flat();
        }
    }
    QString line =
        ingredientText(amounts.join(u' '), {}, item.join(u' '), ing.child(u"prep").flat());
    for (const XmlNode *alternative : ing.all(u"alt-ing")) {
        const QString other = recipeMlIngredient(*alternative);
        if (!other.isEmpty()) {
            line += line.isEmpty() ? other : QStringLiteral(" ou ") + other;
        }
    }
    return line;
}

// A <title> and the <cat> elements of a category list, both below `holder`.
void addTitleAndCategories(ImportedRecipe &recipe, const XmlNode &holder, QStringView categories)
{
    recipe.name = holder.child(u"title").flat();
    for (const XmlNode *cat : holder.child(categories).all(u"cat")) {
        addCategory(recipe, cat->flat());
    }
}

// An ingredient list whose items may stand in named groups: each group's heading, then its
// items, in the order of the file.
void addIngredientList(ImportedRecipe &recipe, const XmlNode &list, QStringView item,
                       QStringView group, const auto &groupName, const auto &ingredientLine)
{
    for (const XmlNode &part : list.children) {
        if (part.is(item)) {
            addLine(recipe.ingredients, ingredientLine(part));
        } else if (part.is(group)) {
            addLine(recipe.ingredients, groupName(part), RecipeLine::Kind::Heading);
            for (const XmlNode *ing : part.all(item)) {
                addLine(recipe.ingredients, ingredientLine(*ing));
            }
        }
    }
}

// Gourmet escapes the text of its instructions once more before its XML writer escapes it
// again: "&amp;gt;" in the file, "&gt;" once read. One more decoding, and only one, gives the
// text typed ("a &amp;amp; b" is "a &amp; b", not "a & b").
QString unescapedOnce(const QString &text)
{
    static const QRegularExpression reference(
        QStringLiteral("&(lt|gt|amp|quot|apos|#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6});"));
    QString out;
    qsizetype from = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        const QString name = m.captured(1);
        if (name == u"lt") {
            out += u'<';
        } else if (name == u"gt") {
            out += u'>';
        } else if (name == u"amp") {
            out += u'&';
        } else if (name == u"quot") {
            out += u'"';
        } else if (name == u"apos") {
            out += u'\'';
        } else {
            bool ok = false;
            const bool hex = name.at(1) == u'x' || name.at(1) == u'X';
            const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            const char32_t c = static_cast<char32_t>(code);
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                out += QString::fromUcs4(&c, 1);
            } else {
                out += m.captured(0);
            }
        }
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

QByteArray pictureFrom(const XmlNode &node)
{
    QString text;
    appendRaw(node, text);
    return QByteArray::fromBase64(text.toLatin1());
}

} // namespace

const XmlNode &XmlNode::child(QStringView childName) const
{
    for (const XmlNode &c : children) {
        if (!c.name.isEmpty() && c.is(childName)) {
            return c;
        }
    }
    return emptyNode();
}

std::vector<const XmlNode *> XmlNode::all(QStringView childName) const
{
    std::vector<const XmlNode *> out;
    for (const XmlNode &c : children) {
        if (!c.name.isEmpty() && c.is(childName)) {
            out.push_back(&c);
        }
    }
    return out;
}

QString XmlNode::attribute(QStringView attributeName) const
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name().compare(attributeName, Qt::CaseInsensitive) == 0) {
            return a.value().toString().simplified();
        }
    }
    return {};
}

QString XmlNode::flat() const
{
    QString out;
    appendFlat(*this, out);
    return out.simplified();
}

QString XmlNode::raw() const
{
    QString out;
    appendRaw(*this, out);
    return out;
}

QString kitchenNumber(const QString &number)
{
    const QString t = number.trimmed();
    // "2", "0.75", "1,5" and ".5"; a number with more digits than a kitchen needs is text.
    static const QRegularExpression decimal(QStringLiteral(R"(^(\d{0,6})(?:[.,](\d{1,6}))?$)"));
    const auto m = decimal.match(t);
    if (t.isEmpty() || !m.hasMatch()) {
        return number.simplified();
    }
    const QString whole = QString::number(m.captured(1).toLongLong());
    if (m.captured(2).isEmpty()) {
        return whole;
    }
    const double part = (QStringLiteral("0.") + m.captured(2)).toDouble();
    if (part < 0.01) {
        return whole;
    }
    if (part > 0.99) {
        return QString::number(m.captured(1).toLongLong() + 1);
    }
    // The smallest denominator first, so a half is never written as two quarters.
    for (const int d : {2, 3, 4, 8}) {
        const int n = static_cast<int>(part * d + 0.5);
        if (n > 0 && n < d && std::abs(part - static_cast<double>(n) / d) < 0.01) {
            const QString fraction = QStringLiteral("%1/%2").arg(n).arg(d);
            return whole == u"0" ? fraction : whole + u' ' + fraction;
        }
    }
    return t;
}

QString kitchenAmount(const QString &amount)
{
    const QString t = amount.simplified();
    // "2-3", "0.5 - 1", "1 1/2-2": two amounts on either side of one dash.
    static const QRegularExpression range(
        QStringLiteral(R"(^([\d.,/ ]*\d)\s*[-\x{2013}]\s*(\d[\d.,/ ]*)$)"));
    if (const auto m = range.match(t); m.hasMatch()) {
        return kitchenNumber(m.captured(1)) + QStringLiteral(" a ") + kitchenNumber(m.captured(2));
    }
    return kitchenNumber(t);
}

int minutesFromText(const QString &text)
{
    const QString t = text.trimmed().toLower();
    static const QRegularExpression clock(QStringLiteral(R"(^(\d{1,4}):(\d{1,2})(?::\d{1,2})?$)"));
    if (const auto m = clock.match(t); m.hasMatch()) {
        return m.captured(1).toInt() * 60 + m.captured(2).toInt();
    }
    static const QRegularExpression iso(
        QStringLiteral(R"(^p(?:(\d+)d)?(?:t(?:(\d+)h)?(?:(\d+)m)?(?:\d+s)?)?$)"));
    if (const auto m = iso.match(t); m.hasMatch() && t.size() > 1) {
        return m.captured(1).toInt() * 24 * 60 + m.captured(2).toInt() * 60
               + m.captured(3).toInt();
    }
    static const QRegularExpression part(QStringLiteral(R"((\d+(?:[.,]\d+)?)\s*([a-z]*))"));
    double minutes = 0;
    bool any = false;
    for (auto it = part.globalMatch(t); it.hasNext();) {
        const auto m = it.next();
        QString number = m.captured(1);
        number.replace(u',', u'.');
        const double value = number.toDouble();
        const QString unit = m.captured(2);
        if (unit.startsWith(u'h') || unit.startsWith(QLatin1StringView("st"))) {
            minutes += value * 60;
        } else if (unit.startsWith(u'd') || unit.startsWith(QLatin1StringView("tag"))) {
            minutes += value * 24 * 60;
        } else if (unit.isEmpty() || unit.startsWith(u'm')) {
            minutes += value;
        } else {
            continue;
        }
        any = true;
    }
    return any && minutes < 1e7 ? static_cast<int>(minutes + 0.5) : -1;
}

std::vector<RecipeLine> stepsFromText(const QString &text)
{
    QString normal = text;
    normal.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    normal.replace(u'\r', u'\n');
    std::vector<RecipeLine> steps;
    static const QRegularExpression blankLine(QStringLiteral(R"(\n[ \t]*\n)"));
    if (normal.trimmed().contains(blankLine)) {
        for (const QString &paragraph : normal.split(blankLine)) {
            addLine(steps, paragraph);
        }
    } else {
        for (const QString &line : normal.split(u'\n')) {
            addLine(steps, line);
        }
    }
    return steps;
}

template <typename Pieces>
ReadSummary XmlRecipeReader::readChunks(const Pieces &nextChunk, bool windowsText,
                                        const QString &source, const RecipeSink &sink)
{
    ReadSummary summary;
    QXmlStreamReader xml;
    xml.setEntityExpansionLimit(entityExpansionLimit);
    bool first = true;
    bool more = true;
    QString readError;
    const auto feed = [&] {
        std::optional<QByteArray> chunk = nextChunk(readError);
        if (!chunk) {
            more = false;
            return false;
        }
        xml.addData(first ? mendDeclaration(*chunk, windowsText) : *chunk);
        first = false;
        return true;
    };

    XmlNode recipe;
    std::vector<XmlNode *> open; // the recipe's elements from its root to the current one
    int depth = 0;               // 0: outside any recipe
    int recipeLine = 0;
    int elements = 0;
    qsizetype chars = 0;
    bool tooBig = false;
    while (true) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (xml.hasError()) {
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && more && feed()) {
                continue;
            }
            break;
        }
        if (token == QXmlStreamReader::EndDocument) {
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            if (depth == 0) {
                if (!opensRecipe(xml.name().toString())) {
                    continue;
                }
                recipe = XmlNode{xml.name().toString(), xml.attributes(), {}, {}};
                open = {&recipe};
                recipeLine = static_cast<int>(xml.lineNumber());
                elements = 1;
                chars = 0;
                tooBig = false;
                depth = 1;
                continue;
            }
            ++depth;
            if (!tooBig && (++elements > maxRecipeElements || depth > maxRecipeDepth)) {
                tooBig = true;
                recipe = XmlNode{};
            }
            if (!tooBig) {
                open.back()->children.push_back(
                    XmlNode{xml.name().toString(), xml.attributes(), {}, {}});
                open.push_back(&open.back()->children.back());
            }
        } else if (token == QXmlStreamReader::Characters && depth > 0 && !tooBig) {
            chars += xml.text().size();
            if (chars > maxRecipeChars) {
                tooBig = true;
                recipe = XmlNode{};
                continue;
            }
            XmlNode &current = *open.back();
            if (!current.children.empty() && current.children.back().name.isEmpty()) {
                current.children.back().text += xml.text();
            } else {
                current.children.push_back(XmlNode{{}, {}, xml.text().toString(), {}});
            }
        } else if (token == QXmlStreamReader::EndElement && depth > 0) {
            --depth;
            if (!tooBig) {
                open.pop_back();
            }
            if (depth > 0) {
                continue;
            }
            if (tooBig) {
                summary.skip(recipeLine, QStringLiteral("receita grande demais"));
                continue;
            }
            XmlRecipe read;
            makeRecipe(recipe, read);
            recipe = XmlNode{};
            read.recipe.source = source;
            read.recipe.line = recipeLine;
            if (read.recipe.name.trimmed().isEmpty()) {
                summary.skip(recipeLine, QStringLiteral("receita sem título"));
                continue;
            }
            if (!read.pictureName.isEmpty()) {
                findPicture(read);
            }
            ++summary.found;
            if (!deliver(std::move(read), sink)) {
                summary.cancelled = true;
                return summary;
            }
        }
        // Entity references left in the text are external entities: never fetched, they
        // add nothing.
    }
    if (!readError.isEmpty()) {
        const QString reason = QStringLiteral("não pôde ser lido: ") + readError;
        if (summary.found == 0 && summary.skipped == 0) {
            summary.refuse(reason);
        } else {
            summary.skip(depth > 0 ? recipeLine : static_cast<int>(xml.lineNumber()), reason);
        }
    } else if (xml.hasError()) {
        const QString reason = describe(xml);
        if (depth > 0) {
            summary.skip(recipeLine, reason);
        } else if (summary.found == 0 && summary.skipped == 0) {
            summary.refuse(reason);
        } else {
            summary.skip(static_cast<int>(xml.lineNumber()), reason);
        }
    }
    if (summary.readable && summary.found == 0 && summary.skipped == 0) {
        summary.error = QStringLiteral("nenhuma receita no formato ") + formatName();
    }
    return summary;
}

ReadSummary XmlRecipeReader::readPieces(const NextChunk &nextChunk, bool windowsText,
                                        const QString &source, const RecipeSink &sink)
{
    return readChunks(nextChunk, windowsText, source, sink);
}

ReadSummary XmlRecipeReader::readBytes(std::string_view bytes, const QString &source,
                                       const RecipeSink &sink)
{
    const QByteArray all(bytes.data(), static_cast<qsizetype>(bytes.size()));
    bool windowsText = false;
    if (!encodingGiven(all.left(1024))) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        [[maybe_unused]] const QString decoded = utf8(all);
        windowsText = utf8.hasError();
    }
    bool given = false;
    return readChunks(
        [&](QString &) -> std::optional<QByteArray> {
            if (given) {
                return std::nullopt;
            }
            given = true;
            return all;
        },
        windowsText, source, sink);
}

ReadSummary XmlRecipeReader::read(const std::filesystem::path &file, const RecipeSink &sink)
{
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) {
        ReadSummary summary;
        summary.refuse(QStringLiteral("não pôde ser lido: ") + in.errorString());
        return summary;
    }
    constexpr qint64 chunkBytes = 256 * 1024;
    // A file that names no encoding is gone through once to see whether it is UTF-8.
    bool windowsText = false;
    if (!encodingGiven(in.peek(1024))) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        for (QByteArray chunk = in.read(chunkBytes); !chunk.isEmpty() && !utf8.hasError();
             chunk = in.read(chunkBytes)) {
            [[maybe_unused]] const QString decoded = utf8(chunk);
        }
        windowsText = utf8.hasError();
        in.seek(0);
    }
    return readChunks(
        [&](QString &error) -> std::optional<QByteArray> {
            QByteArray chunk = in.read(chunkBytes);
            if (chunk.isEmpty()) {
                if (in.error() != QFileDevice::NoError) {
                    error = in.errorString();
                }
                return std::nullopt;
            }
            return chunk;
        },
        windowsText, sourceName(file), sink);
}

// RecipeML -----------------------------------------------------------------------------

bool RecipeMlReader::opensRecipe(const QString &element) const
{
    return element == u"recipe";
}

void RecipeMlReader::makeRecipe(const XmlNode &element, XmlRecipe &out) const
{
    ImportedRecipe &r = out.recipe;
    const XmlNode &head = element.child(u"head");
    addTitleAndCategories(r, head, u"categories");
    r.yield = recipeMlAmount(head.child(u"yield"));
    // A total time when the recipe gives one, else the sum of the times it gives.
    int total = -1;
    int sum = -1;
    for (const XmlNode *time : head.all(u"preptime")) {
        const int minutes = minutesFromText(time->flat());
        if (minutes < 0) {
            continue;
        }
        if (time->attribute(u"type").compare(u"total", Qt::CaseInsensitive) == 0) {
            total = minutes;
        }
        sum = std::max(sum, 0) + minutes;
    }
    r.totalMinutes = total >= 0 ? total : sum;
    r.description = element.child(u"description").flat();
    if (r.description.isEmpty()) {
        r.description = head.child(u"description").flat();
    }

    addIngredientList(
        r, element.child(u"ingredients"), u"ing", u"ing-div",
        [](const XmlNode &div) { return div.child(u"title").flat(); },
        recipeMlIngredient);
    const XmlNode &directions = element.child(u"directions");
    bool steps = false;
    for (const XmlNode &part : directions.children) {
        if (part.is(u"step")) {
            addLine(r.instructions, part.flat());
            steps = true;
        } else if (part.is(u"dir-div")) {
            addLine(r.instructions, part.child(u"title").flat(), RecipeLine::Kind::Heading);
            for (const XmlNode *step : part.all(u"step")) {
                addLine(r.instructions, step->flat());
            }
            steps = true;
        }
    }
    if (!steps) {
        r.instructions = stepsFromText(directions.raw());
    }
}

// MasterCook .mx2 ----------------------------------------------------------------------

bool MasterCookXmlReader::opensRecipe(const QString &element) const
{
    return element.compare(u"RcpE", Qt::CaseInsensitive) == 0;
}

void MasterCookXmlReader::makeRecipe(const XmlNode &element, XmlRecipe &out) const
{
    ImportedRecipe &r = out.recipe;
    r.name = element.attribute(u"name");
    for (const XmlNode *cat : element.child(u"CatS").all(u"CatT")) {
        addCategory(r, cat->flat());
    }
    // The servings, when the recipe gives them; else the yield, a quantity with its unit.
    // The program writes a yield into every recipe ("1 kilogram" when nobody typed one),
    // so it says less than the servings.
    const QString servings = kitchenAmount(element.child(u"Serv").attribute(u"qty"));
    if (!servings.isEmpty() && servings != u"0") {
        r.yield = servings
                  + (servings == u"1" ? QStringLiteral(" porção") : QStringLiteral(" porções"));
    } else {
        const XmlNode &yield = element.child(u"Yield");
        if (const QString qty = kitchenAmount(yield.attribute(u"qty"));
            !qty.isEmpty() && qty != u"0") {
            r.yield = ingredientText(qty, yield.attribute(u"unit"), {}, {});
        }
    }
    // Times are "elapsed" hours:minutes: the total one, else the preparation's.
    r.totalMinutes = minutesFromText(element.child(u"TTim").attribute(u"elapsed"));
    if (r.totalMinutes <= 0) {
        r.totalMinutes = minutesFromText(element.child(u"PrpT").attribute(u"elapsed"));
    }
    if (r.totalMinutes == 0) {
        r.totalMinutes = -1;
    }
    r.description = element.child(u"Desc").flat();
    // An ingredient's code: "S" a subtitle (a group heading), "T" a line of text, "R" a
    // recipe used as an ingredient, none a measured ingredient.
    for (const XmlNode *ing : element.all(u"IngR")) {
        const QString code = ing->attribute(u"code").toUpper();
        if (code == u"S") {
            addLine(r.ingredients, ing->attribute(u"name"), RecipeLine::Kind::Heading);
        } else {
            addLine(r.ingredients,
                    ingredientText(kitchenAmount(ing->attribute(u"qty")), ing->attribute(u"unit"),
                                   ing->attribute(u"name"), ing->child(u"IPrp").flat()));
        }
    }
    // A direction may hold several paragraphs, as exports from the text format do.
    for (const XmlNode *step : element.child(u"DirS").all(u"DirT")) {
        for (RecipeLine &line : stepsFromText(step->raw())) {
            r.instructions.push_back(std::move(line));
        }
    }
}

// KRecipes -----------------------------------------------------------------------------

namespace {

// An amount, or a range given as <min> and <max>.
QString krecipesAmount(const XmlNode &amount)
{
    const QString min = amount.child(u"min").flat();
    if (min.isEmpty()) {
        return kitchenAmount(amount.flat());
    }
    const QString max = amount.child(u"max").flat();
    return max.isEmpty() || max == min || max == u"0"
               ? kitchenNumber(min)
               : kitchenNumber(min) + QStringLiteral(" a ") + kitchenNumber(max);
}

} // namespace

bool KRecipesReader::opensRecipe(const QString &element) const
{
    return element == u"krecipes-recipe";
}

void KRecipesReader::makeRecipe(const XmlNode &element, XmlRecipe &out) const
{
    ImportedRecipe &r = out.recipe;
    const XmlNode &description = element.child(u"krecipes-description");
    addTitleAndCategories(r, description, u"category");
    const XmlNode &yield = description.child(u"yield");
    r.yield = ingredientText(krecipesAmount(yield.child(u"amount")), yield.child(u"type").flat(),
                             {}, {});
    if (const int minutes = minutesFromText(description.child(u"preparation-time").flat());
        minutes > 0) {
        r.totalMinutes = minutes;
    }
    if (const XmlNode &pictures = description.child(u"pictures"); !pictures.children.empty()) {
        out.picture = pictureFrom(pictures.child(u"pic"));
    }
    addIngredientList(
        r, element.child(u"krecipes-ingredients"), u"ingredient", u"ingredient-group",
        [](const XmlNode &group) { return group.attribute(u"name"); },
        [](const XmlNode &ing) {
            return ingredientText(krecipesAmount(ing.child(u"amount")), ing.child(u"unit").flat(),
                                  ing.child(u"name").flat(), ing.child(u"prep").flat());
        });
    r.instructions = stepsFromText(element.child(u"krecipes-instructions").raw());
}

// Gourmet ------------------------------------------------------------------------------

bool GourmetReader::opensRecipe(const QString &element) const
{
    return element == u"recipe";
}

void GourmetReader::makeRecipe(const XmlNode &element, XmlRecipe &out) const
{
    ImportedRecipe &r = out.recipe;
    r.name = element.child(u"title").flat();
    for (const XmlNode *cat : element.all(u"category")) {
        addCategory(r, cat->flat());
    }
    if (const QString cuisine = element.child(u"cuisine").flat().simplified(); !cuisine.isEmpty()) {
        r.cuisines << cuisine;
    }
    r.yield = element.child(u"yields").flat();
    if (r.yield.isEmpty()) {
        r.yield = element.child(u"servings").flat();
    }
    // Preparation and cooking time, as text ("20 minutes", "1 hour").
    const int prep = minutesFromText(element.child(u"preptime").flat());
    const int cook = minutesFromText(element.child(u"cooktime").flat());
    if (prep > 0 || cook > 0) {
        r.totalMinutes = std::max(prep, 0) + std::max(cook, 0);
    }
    r.description = element.child(u"description").flat();
    if (const XmlNode &image = element.child(u"image"); !image.name.isEmpty()) {
        out.picture = pictureFrom(image);
    }
    const auto ingredient = [&](const XmlNode &ing) {
        addLine(r.ingredients, ingredientText(kitchenAmount(ing.child(u"amount").flat()),
                                              ing.child(u"unit").flat(),
                                              ing.child(u"item").flat(), {}));
    };
    for (const XmlNode &part : element.child(u"ingredient-list").children) {
        if (part.is(u"ing")) {
            ingredient(part);
        } else if (part.is(u"ingref")) {
            addLine(r.ingredients, part.flat());
        } else if (part.is(u"inggroup")) {
            addLine(r.ingredients, part.child(u"groupname").flat(), RecipeLine::Kind::Heading);
            for (const XmlNode &ing : part.children) {
                if (ing.is(u"ing")) {
                    ingredient(ing);
                } else if (ing.is(u"ingref")) {
                    addLine(r.ingredients, ing.flat());
                }
            }
        }
    }
    r.instructions = stepsFromText(unescapedOnce(element.child(u"instructions").raw()));
}

// MyCookbook ---------------------------------------------------------------------------

namespace {

// A <li> list as lines ("<ingredient><li>2 ovos</li>...</ingredient>"); a list without
// items is plain text, one line each.
std::vector<QString> listItems(const XmlNode &list)
{
    std::vector<QString> out;
    const std::vector<const XmlNode *> items = list.all(u"li");
    if (items.empty()) {
        for (const QString &line : list.raw().split(u'\n')) {
            out.push_back(line.simplified());
        }
    }
    for (const XmlNode *item : items) {
        out.push_back(item->flat());
    }
    return out;
}

// The name a picture has in the zip or beside the XML: the last part of the path the phone
// gave ("/storage/emulated/0/MyCookbook/images/bolo.jpg"), lower case.
QString pictureFileName(const QString &path)
{
    QString name = path.trimmed();
    name.replace(u'\\', u'/');
    return name.mid(name.lastIndexOf(u'/') + 1).toLower();
}

// A zip entry, read in pieces up to a bound.
class ZipEntry
{
public:
    ZipEntry(zip_t *zip, zip_uint64_t index) : m_file(zip_fopen_index(zip, index, 0)) {}
    ~ZipEntry()
    {
        if (m_file != nullptr) {
            zip_fclose(m_file);
        }
    }
    ZipEntry(const ZipEntry &) = delete;
    ZipEntry &operator=(const ZipEntry &) = delete;

    bool isOpen() const { return m_file != nullptr; }
    // The next piece; empty at the end or on an error (then `error` says which).
    QByteArray next(qint64 bound, QString &error)
    {
        constexpr qint64 pieceBytes = 256 * 1024;
        if (m_file == nullptr || m_read >= bound) {
            if (m_file != nullptr && m_read >= bound) {
                error = QStringLiteral("o conteúdo do arquivo zip é grande demais");
            }
            return {};
        }
        QByteArray piece(static_cast<qsizetype>(std::min(pieceBytes, bound - m_read)), '\0');
        const zip_int64_t got =
            zip_fread(m_file, piece.data(), static_cast<zip_uint64_t>(piece.size()));
        if (got < 0) {
            error = QString::fromUtf8(zip_error_strerror(zip_file_get_error(m_file)));
            return {};
        }
        piece.truncate(static_cast<qsizetype>(got));
        m_read += got;
        return piece;
    }

private:
    zip_file_t *m_file;
    qint64 m_read = 0;
};

} // namespace

bool MyCookbookReader::opensRecipe(const QString &element) const
{
    return element == u"recipe";
}

void MyCookbookReader::makeRecipe(const XmlNode &element, XmlRecipe &out) const
{
    ImportedRecipe &r = out.recipe;
    r.name = element.child(u"title").flat();
    for (const XmlNode *cat : element.all(u"category")) {
        addCategory(r, cat->flat());
    }
    r.yield = kitchenAmount(element.child(u"quantity").flat());
    // Times as the phone wrote them: "PT20M", "20 min", "1:30".
    r.totalMinutes = minutesFromText(element.child(u"totaltime").flat());
    if (r.totalMinutes <= 0) {
        const int prep = minutesFromText(element.child(u"preptime").flat());
        const int cook = minutesFromText(element.child(u"cooktime").flat());
        r.totalMinutes = prep > 0 || cook > 0 ? std::max(prep, 0) + std::max(cook, 0) : -1;
    }
    QStringList description;
    for (const QString &line : listItems(element.child(u"description"))) {
        if (!line.isEmpty()) {
            description << line;
        }
    }
    for (const QString &line : listItems(element.child(u"comments"))) {
        if (!line.isEmpty()) {
            description << line;
        }
    }
    r.description = description.join(u' ');
    for (const QString &line : listItems(element.child(u"ingredient"))) {
        addLine(r.ingredients, line);
    }
    for (const QString &line : listItems(element.child(u"recipetext"))) {
        addLine(r.instructions, line);
    }
    out.pictureName = pictureFileName(element.child(u"imagepath").flat());
}

void MyCookbookReader::findPicture(XmlRecipe &read)
{
    if (m_zip != nullptr) {
        const auto it = m_pictures.find(read.pictureName);
        if (it == m_pictures.end()) {
            return;
        }
        ZipEntry entry(static_cast<zip_t *>(m_zip), static_cast<zip_uint64_t>(it->second));
        QString error;
        QByteArray bytes;
        for (QByteArray piece = entry.next(maxPictureBytes + 1, error); !piece.isEmpty();
             piece = entry.next(maxPictureBytes + 1, error)) {
            bytes += piece;
        }
        // A picture cut short or too big is left out: the recipe keeps the placeholder.
        if (error.isEmpty() && bytes.size() <= maxPictureBytes) {
            read.picture = std::move(bytes);
        }
        return;
    }
    if (const auto it = m_files.find(read.pictureName); it != m_files.end()) {
        read.recipe.image = it->second;
    }
}

ReadSummary MyCookbookReader::read(const std::filesystem::path &file, const RecipeSink &sink)
{
    QFile probe(QString::fromStdString(file.string()));
    if (probe.open(QIODevice::ReadOnly) && probe.peek(4) == QByteArray("PK\x03\x04", 4)) {
        probe.close();
        return readZip(file, sink);
    }
    // An export unpacked by hand: the pictures in the images/ folder beside the XML or beside
    // it, and nowhere else (the path in the file is the phone's). Names are matched without
    // regard to case, as the phone's file system does.
    const QString folder = QFileInfo(probe).absolutePath();
    m_files.clear();
    for (const QString &where : {folder, folder + QStringLiteral("/images")}) {
        const QFileInfoList files = QDir(where).entryInfoList(QDir::Files);
        for (const QFileInfo &picture : files) {
            m_files[picture.fileName().toLower()] = picture.filePath();
        }
    }
    ReadSummary summary = XmlRecipeReader::read(file, sink);
    m_files.clear();
    return summary;
}

ReadSummary MyCookbookReader::readZip(const std::filesystem::path &file, const RecipeSink &sink)
{
    int error = 0;
    zip_t *zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr) {
        zip_error_t why;
        zip_error_init_with_code(&why, error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&why));
        zip_error_fini(&why);
        return ReadSummary::unreadable(QStringLiteral("não pôde ser lido como arquivo zip: ")
                                       + reason);
    }
    const std::unique_ptr<zip_t, decltype(&zip_discard)> closing(zip, &zip_discard);
    // The recipes are the first XML file; the pictures, the files named after them.
    std::optional<zip_uint64_t> xml;
    m_pictures.clear();
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        if (name == nullptr) {
            continue;
        }
        const QString entry = QString::fromUtf8(name);
        if (entry.endsWith(u'/')) {
            continue;
        }
        if (!xml && entry.endsWith(QLatin1StringView(".xml"), Qt::CaseInsensitive)) {
            xml = static_cast<zip_uint64_t>(i);
        } else {
            m_pictures.emplace(pictureFileName(entry), i);
        }
    }
    if (!xml) {
        m_pictures.clear();
        return ReadSummary::unreadable(
            QStringLiteral("o arquivo zip não traz receitas do MyCookbook (nenhum arquivo XML)"));
    }
    // A file that names no encoding is gone through once to see whether it is UTF-8.
    bool windowsText = false;
    {
        ZipEntry entry(zip, *xml);
        QString ignored;
        QByteArray head = entry.next(1024, ignored);
        if (!encodingGiven(head)) {
            QStringDecoder utf8(QStringDecoder::Utf8);
            for (QByteArray piece = head; !piece.isEmpty() && !utf8.hasError();
                 piece = entry.next(maxXmlBytes, ignored)) {
                [[maybe_unused]] const QString decoded = utf8(piece);
            }
            windowsText = utf8.hasError();
        }
    }
    ZipEntry entry(zip, *xml);
    if (!entry.isOpen()) {
        m_pictures.clear();
        return ReadSummary::unreadable(QStringLiteral("não pôde ser lido: ")
                                       + QString::fromUtf8(zip_error_strerror(zip_get_error(zip))));
    }
    m_zip = zip;
    ReadSummary summary = readPieces(
        [&](QString &error) -> std::optional<QByteArray> {
            QByteArray piece = entry.next(maxXmlBytes, error);
            if (piece.isEmpty()) {
                return std::nullopt;
            }
            return piece;
        },
        windowsText, sourceName(file), sink);
    m_zip = nullptr;
    m_pictures.clear();
    return summary;
}

} // namespace notebook::import
