#include "notebook/import/MealMasterReader.h"

#include "notebook/import/TextLines.h"

#include <algorithm>
#include <array>
#include <optional>

namespace notebook::import {

namespace {

QStringView trimmedRight(QStringView s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1).isSpace()) {
        --end;
    }
    return s.left(end);
}

bool startsWithField(QStringView trimmed, QLatin1StringView field, QString &value)
{
    if (trimmed.startsWith(field, Qt::CaseInsensitive)) {
        value = trimmed.mid(field.size()).trimmed().toString();
        return true;
    }
    return false;
}

enum class Marker { None, EndMM, EndDashes, Heading, Header, Rule };

// What a line of dashes or M's is: an end marker, a group heading ("MMMMM---MOLHO---",
// "-----RECHEIO-----"), a recipe header ("MMMMM----- Recipe via ...") or a plain rule.
Marker markerOf(QStringView line, QString &core)
{
    if (line.isEmpty() || (line.front() != u'M' && line.front() != u'-')) {
        return Marker::None; // most lines: no string made for them
    }
    const QStringView s = trimmedRight(line);
    qsizetype i = 0;
    const bool mm = s.startsWith(QLatin1StringView("MMMMM"));
    if (mm) {
        i = 5;
    } else if (!s.startsWith(QLatin1StringView("-----"))) {
        return Marker::None;
    }
    if (mm && s.size() == 5) {
        return Marker::EndMM;
    }
    if (!mm && s.size() == 5) {
        return Marker::EndDashes;
    }
    const qsizetype dashesFrom = i;
    while (i < s.size() && s.at(i) == u'-') {
        ++i;
    }
    const qsizetype leading = i - dashesFrom;
    qsizetype end = s.size();
    while (end > i && s.at(end - 1) == u'-') {
        --end;
    }
    const qsizetype trailing = s.size() - end;
    core = s.mid(i, end - i).trimmed().toString();
    if (core.isEmpty()) {
        return Marker::Rule;
    }
    if (trailing >= 2) {
        return Marker::Heading;
    }
    return leading >= 5 ? Marker::Header : Marker::None;
}

const std::array<QLatin1StringView, 36> units = {
    QLatin1StringView("x"),  QLatin1StringView("sm"), QLatin1StringView("md"),
    QLatin1StringView("lg"), QLatin1StringView("cn"), QLatin1StringView("pk"),
    QLatin1StringView("pn"), QLatin1StringView("dr"), QLatin1StringView("ds"),
    QLatin1StringView("ct"), QLatin1StringView("bn"), QLatin1StringView("sl"),
    QLatin1StringView("ea"), QLatin1StringView("t"),  QLatin1StringView("ts"),
    QLatin1StringView("T"),  QLatin1StringView("tb"), QLatin1StringView("fl"),
    QLatin1StringView("c"),  QLatin1StringView("pt"), QLatin1StringView("qt"),
    QLatin1StringView("ga"), QLatin1StringView("oz"), QLatin1StringView("lb"),
    QLatin1StringView("ml"), QLatin1StringView("cb"), QLatin1StringView("cl"),
    QLatin1StringView("dl"), QLatin1StringView("l"),  QLatin1StringView("mg"),
    QLatin1StringView("cg"), QLatin1StringView("dg"), QLatin1StringView("g"),
    QLatin1StringView("kg"), QLatin1StringView("lt"), QLatin1StringView("dz"),
};

bool isUnit(QStringView u)
{
    for (const auto &unit : units) {
        if (u == unit) {
            return true;
        }
    }
    return false;
}

bool amountChar(QChar c)
{
    return c.isDigit() || c == u' ' || c == u'/' || c == u'.' || c == u',' || c == u'-';
}

// One column of an ingredient line: amount in the first seven columns, the unit in the
// two after a blank, the text from the twelfth on.
struct Column
{
    QString amount;
    QString unit;
    QString text;
    bool empty() const { return amount.isEmpty() && unit.isEmpty() && text.isEmpty(); }
    bool continuation() const
    {
        return amount.isEmpty() && unit.isEmpty() && text.startsWith(u'-');
    }
    QString joined() const
    {
        QString out;
        out.reserve(amount.size() + unit.size() + text.size() + 2);
        for (const QString *p : {&amount, &unit, &text}) {
            if (!p->isEmpty()) {
                if (!out.isEmpty()) {
                    out += u' ';
                }
                out += *p;
            }
        }
        return out;
    }
};

std::optional<Column> parseColumn(QStringView s)
{
    if (trimmedRight(s).isEmpty()) {
        return Column{};
    }
    // Read as if blanks made the column eleven characters wide.
    const auto at = [s](qsizetype i) { return i < s.size() ? s.at(i) : QChar(u' '); };
    for (qsizetype i = 0; i < 7; ++i) {
        if (!amountChar(at(i))) {
            return std::nullopt;
        }
    }
    if (at(7) != u' ' || at(10) != u' ') {
        return std::nullopt;
    }
    const QStringView unit = s.size() > 8 ? s.mid(8, 2).trimmed() : QStringView();
    if (!unit.isEmpty() && !isUnit(unit)) {
        return std::nullopt;
    }
    Column column;
    column.amount = simplifiedOf(s.left(7));
    column.unit = unit.toString();
    // An amount needs a digit: a lone "-" or "." is the start of a sentence.
    if (!column.amount.isEmpty()
        && !std::any_of(column.amount.begin(), column.amount.end(),
                        [](QChar c) { return c.isDigit(); })) {
        return std::nullopt;
    }
    if (s.size() > 11) {
        column.text = simplifiedOf(s.mid(11));
    }
    if (column.text.isEmpty() && column.amount.isEmpty() && column.unit.isEmpty()) {
        return Column{};
    }
    return column;
}

// Where the right column starts in a two-column ingredient line.
constexpr qsizetype rightColumn = 41;

struct IngredientRow
{
    Column left;
    std::optional<Column> right;
};

std::optional<IngredientRow> parseIngredientRow(QStringView line)
{
    const QStringView s = trimmedRight(line);
    if (s.size() > rightColumn + 1 && s.at(rightColumn - 1) == u' ') {
        const auto right = parseColumn(s.mid(rightColumn));
        const auto left = parseColumn(s.left(rightColumn));
        if (right && left && !right->empty()) {
            return IngredientRow{*left, right};
        }
    }
    const auto left = parseColumn(s);
    if (!left) {
        return std::nullopt;
    }
    return IngredientRow{*left, std::nullopt};
}

// Builds recipes line by line.
class Parser
{
public:
    Parser(const QString &source, const RecipeSink &sink, ReadSummary &summary)
        : m_source(source), m_sink(sink), m_summary(summary)
    {
    }

    // False when the sink asked to stop.
    bool line(const QString &text, int number, bool overlong)
    {
        if (m_stopped) {
            return false;
        }
        if (m_pendingHeader) {
            if (trimmedRight(text).isEmpty()) {
                ++m_pendingBlanks;
                return true;
            }
            const QString pending = *m_pendingHeader;
            m_pendingHeader.reset();
            if (QStringView(text).trimmed().startsWith(QLatin1StringView("Title:"),
                                                       Qt::CaseInsensitive)) {
                finish();
                begin(pending, m_pendingNumber);
            } else {
                // Only looked like a header: it is text of the recipe.
                body(pending, m_pendingNumber);
                for (int i = 0; i < m_pendingBlanks; ++i) {
                    body(QString(), m_pendingNumber);
                }
            }
            m_pendingBlanks = 0;
        }
        if (m_state == State::Outside) {
            QString core;
            if (markerOf(text, core) == Marker::Header) {
                begin(text, number);
            }
            return !m_stopped;
        }
        if (overlong && !m_broken) {
            m_broken = true;
            m_brokenReason = QStringLiteral("linha %1 longa demais (mais de %2 bytes)")
                                 .arg(number)
                                 .arg(MealMasterReader::maxLineBytes);
        }
        if (++m_lines > MealMasterReader::maxRecipeLines && !m_broken) {
            m_broken = true;
            m_brokenReason = QStringLiteral("receita longa demais (mais de %1 linhas)")
                                 .arg(MealMasterReader::maxRecipeLines);
        }
        QString core;
        const Marker marker = markerOf(text, core);
        if ((marker == Marker::EndMM && m_mmStyle) || (marker == Marker::EndDashes && !m_mmStyle)) {
            finish();
            return !m_stopped;
        }
        if (marker == Marker::Header) {
            if (m_state == State::Header) {
                // A header right after a header: the first recipe was empty.
                finish();
                begin(text, number);
            } else {
                m_pendingHeader = text;
                m_pendingNumber = number;
            }
            return !m_stopped;
        }
        body(text, number);
        return !m_stopped;
    }

    void end()
    {
        if (m_pendingHeader) {
            // A header at the end of the file opens no recipe; it was text of this one.
            const QString pending = *m_pendingHeader;
            m_pendingHeader.reset();
            body(pending, m_pendingNumber);
        }
        if (m_state != State::Outside) {
            finish();
        }
    }

private:
    enum class State { Outside, Header, Ingredients, Method };

    void begin(const QString &header, int number)
    {
        m_state = State::Header;
        m_recipe = ImportedRecipe{};
        m_recipe.source = m_source;
        m_recipe.line = number;
        m_method.clear();
        m_lastLeft = m_lastRight = -1;
        m_headingJustSeen = false;
        m_broken = false;
        m_brokenReason.clear();
        m_lines = 0;
        // The header's own style decides which end marker closes the recipe.
        m_mmStyle = header.startsWith(QLatin1StringView("MMMMM"));
    }

    void body(const QString &text, int number)
    {
        if (m_broken) {
            return;
        }
        const QStringView trimmed = QStringView(text).trimmed();
        if (m_state == State::Header) {
            if (trimmed.isEmpty()) {
                return;
            }
            QString value;
            if (startsWithField(trimmed, QLatin1StringView("Title:"), value)) {
                m_recipe.name = value;
                return;
            }
            if (startsWithField(trimmed, QLatin1StringView("Categories:"), value)) {
                for (const QString &c : value.split(u',')) {
                    if (!c.trimmed().isEmpty()) {
                        m_recipe.categories << c.trimmed();
                    }
                }
                return;
            }
            if (startsWithField(trimmed, QLatin1StringView("Yield:"), value)
                || startsWithField(trimmed, QLatin1StringView("Servings:"), value)) {
                m_recipe.yield = value;
                return;
            }
            m_state = State::Ingredients;
        }
        QString core;
        const Marker marker = markerOf(text, core);
        if (m_state == State::Ingredients) {
            if (trimmed.isEmpty()) {
                return;
            }
            if (marker == Marker::Heading) {
                m_recipe.ingredients.push_back({RecipeLine::Kind::Heading, core});
                m_lastLeft = m_lastRight = -1;
                return;
            }
            if (marker == Marker::Rule) {
                return;
            }
            if (const auto row = parseIngredientRow(text)) {
                addColumn(row->left, m_lastLeft);
                if (row->right) {
                    addColumn(*row->right, m_lastRight);
                }
                return;
            }
            m_state = State::Method;
        }
        // The method.
        if (m_headingJustSeen && !trimmed.isEmpty()) {
            m_headingJustSeen = false;
            const auto row = parseIngredientRow(text);
            if (row && (!row->left.amount.isEmpty() || !row->left.unit.isEmpty())) {
                // A heading followed by measured ingredients opens another ingredient
                // group, as recipes in several parts have.
                RecipeLine heading = m_recipe.instructions.back();
                m_recipe.instructions.pop_back();
                m_recipe.ingredients.push_back(heading);
                m_state = State::Ingredients;
                m_lastLeft = m_lastRight = -1;
                body(text, number);
                return;
            }
        }
        if (marker == Marker::Heading) {
            flushParagraph();
            m_recipe.instructions.push_back({RecipeLine::Kind::Heading, core});
            m_headingJustSeen = true;
            return;
        }
        if (marker == Marker::Rule) {
            flushParagraph();
            return;
        }
        m_method.add(trimmed, m_recipe.instructions);
    }

    void addColumn(const Column &column, int &last)
    {
        if (column.empty()) {
            return;
        }
        if (column.continuation() && last >= 0) {
            QString &text = m_recipe.ingredients[static_cast<std::size_t>(last)].text;
            text += u' ' + column.text.mid(1).trimmed();
            return;
        }
        m_recipe.ingredients.push_back({RecipeLine::Kind::Item, column.joined()});
        last = static_cast<int>(m_recipe.ingredients.size()) - 1;
    }

    void flushParagraph() { m_method.flush(m_recipe.instructions); }

    void finish()
    {
        flushParagraph();
        m_state = State::Outside;
        if (!handOverRecipe(std::move(m_recipe), m_broken ? m_brokenReason : QString(), m_sink,
                            m_summary)) {
            m_stopped = true;
        }
        m_recipe = ImportedRecipe{};
    }

    const QString &m_source;
    const RecipeSink &m_sink;
    ReadSummary &m_summary;
    State m_state = State::Outside;
    ImportedRecipe m_recipe;
    MethodSteps m_method;
    int m_lastLeft = -1;
    int m_lastRight = -1;
    bool m_headingJustSeen = false;
    bool m_mmStyle = true;
    bool m_broken = false;
    QString m_brokenReason;
    int m_lines = 0;
    std::optional<QString> m_pendingHeader;
    int m_pendingNumber = 0;
    int m_pendingBlanks = 0;
    bool m_stopped = false;
};

ReadSummary readWith(const auto &readLines, const QString &source, const RecipeSink &sink,
                     const MealMasterReader::LineTranslator &translate, const QString &format)
{
    ReadSummary summary;
    Parser parser(source, sink, summary);
    TextLines lines;
    lines.line = [&](const QString &line, int number, bool overlong) {
        return parser.line(translate ? translate(line) : line, number, overlong);
    };
    lines.end = [&] { parser.end(); };
    readLines(lines, summary);
    if (summary.readable && summary.found == 0 && summary.skipped == 0) {
        summary.error = QStringLiteral("nenhuma receita no formato ") + format;
    }
    return summary;
}

} // namespace

ReadSummary MealMasterReader::readBytes(std::string_view bytes, const QString &source,
                                        const RecipeSink &sink, const LineTranslator &translate,
                                        const QString &format)
{
    return readWith([bytes](const TextLines &lines,
                            ReadSummary &summary) { readTextLines(bytes, lines, summary); },
                    source, sink, translate, format);
}

ReadSummary MealMasterReader::readFile(const std::filesystem::path &file, const RecipeSink &sink,
                                       const LineTranslator &translate, const QString &format)
{
    return readWith([&file](const TextLines &lines,
                            ReadSummary &summary) { readTextLines(file, lines, summary); },
                    sourceName(file), sink, translate, format);
}

ReadSummary MealMasterReader::readBytes(std::string_view bytes, const QString &source,
                                        const RecipeSink &sink)
{
    return readBytes(bytes, source, sink, {}, QStringLiteral("MealMaster"));
}

ReadSummary MealMasterReader::read(const std::filesystem::path &file, const RecipeSink &sink)
{
    return readFile(file, sink, {}, QStringLiteral("MealMaster"));
}

} // namespace notebook::import
