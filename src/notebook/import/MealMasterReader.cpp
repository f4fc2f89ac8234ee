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

enum class Marker { None, End, Heading, Header, Rule };

qsizetype leadingDashes(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == u'-') {
        ++i;
    }
    return i;
}

qsizetype leadingBlanks(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == u' ') {
        ++i;
    }
    return i;
}

// What a line of dashes or M's is: an end marker ("MMMMM" or "-----", either closing any
// recipe, as other programs mix them), a group heading ("MMMMM---MOLHO---",
// "-----RECHEIO-----", also indented into the ingredient column), a recipe header
// ("MMMMM----- Recipe via ...", "MMMMM-----Meal-Master recipe exported by ...-----",
// "----- Exported by ... [Meal-Master Export Format] -----") or a plain rule. `named` tells
// a header that names the format, which needs no title after it to be believed.
Marker markerOf(QStringView line, QString &core, bool *named = nullptr)
{
    qsizetype i = 0;
    if (!line.isEmpty() && line.front() == u' ') {
        i = leadingBlanks(line);
    }
    if (i >= line.size() || (line.at(i) != u'M' && line.at(i) != u'-')) {
        return Marker::None; // most lines: no string made for them
    }
    const QStringView s = trimmedRight(line.mid(i));
    i = 0;
    const bool mm = s.startsWith(QLatin1StringView("MMMMM"));
    if (mm) {
        i = 5;
    } else if (!s.startsWith(QLatin1StringView("-----"))) {
        return Marker::None;
    }
    if (s.size() == 5) {
        return Marker::End;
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
    const QStringView middle = s.mid(i, end - i).trimmed();
    if (middle.isEmpty()) {
        return Marker::Rule;
    }
    core = middle.toString();
    // Exporters frame their header with dashes on both sides, as a heading is framed: the
    // format's name tells them apart.
    if (middle.contains(QLatin1StringView("Meal-Master"), Qt::CaseInsensitive)
        || middle.contains(QLatin1StringView("MealMaster"), Qt::CaseInsensitive)
        || middle.startsWith(QLatin1StringView("Recipe via"), Qt::CaseInsensitive)) {
        if (named != nullptr) {
            *named = true;
        }
        return Marker::Header;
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
    // Other programs write the codes in capitals too ("TB", "Lg"); "T" and "t" stay apart.
    for (const auto &unit : units) {
        if (unit.size() == 2 && u.compare(unit, Qt::CaseInsensitive) == 0) {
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

// Where a continuation's dash may stand: anywhere in the amount column of a line's first
// column, but only after a blank in the second, where a long line's own words could
// otherwise pass for one.
enum class DashFrom { LineStart, AfterBlank };

std::optional<Column> parseColumn(QStringView s, DashFrom dashFrom = DashFrom::LineStart)
{
    if (trimmedRight(s).isEmpty()) {
        return Column{};
    }
    // "-" in the amount column continues the ingredient above, as "-" in the text column
    // does.
    const qsizetype first = leadingBlanks(s);
    if (first < 11 && s.at(first) == u'-' && (first > 0 || dashFrom == DashFrom::LineStart)) {
        Column column;
        column.text = simplifiedOf(s.mid(first));
        return column;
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
    // An amount needs a digit: a lone "." is the start of a sentence.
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

// Where the right column of a two-column ingredient line starts: the format puts it at the
// 41st character, some programs one further, and programs that padded UTF-8 by its bytes
// one earlier for each accented letter on the left. A column tried where it does not start
// never reads as one (its amount or its unit falls on a blank that must be there).
constexpr std::array<qsizetype, 4> rightColumns = {40, 41, 39, 38};

struct IngredientRow
{
    Column left;
    std::optional<Column> right;
};

std::optional<IngredientRow> parseIngredientRow(QStringView line)
{
    const QStringView s = trimmedRight(line);
    for (const qsizetype from : rightColumns) {
        if (s.size() > from + 1 && s.at(from - 1) == u' ') {
            const auto right = parseColumn(s.mid(from), DashFrom::AfterBlank);
            if (!right || right->empty()) {
                continue;
            }
            if (const auto left = parseColumn(s.left(from))) {
                return IngredientRow{*left, right};
            }
        }
    }
    const auto left = parseColumn(s);
    if (!left) {
        return std::nullopt;
    }
    return IngredientRow{*left, std::nullopt};
}

// A line whose columns were laid with tabs, read by its words: an amount (a number, a
// fraction, or a number and a fraction), a unit code if one follows, and the text.
std::optional<Column> parseLoose(QStringView s)
{
    const auto isNumber = [](QStringView word) {
        return !word.isEmpty() && word.front().isDigit() && word.back().isDigit()
               && std::all_of(word.begin(), word.end(), [](QChar c) {
                      return c.isDigit() || c == u'/' || c == u'.' || c == u',' || c == u'-';
                  });
    };
    qsizetype at = 0;
    const auto nextWord = [&]() {
        while (at < s.size() && s.at(at) == u' ') {
            ++at;
        }
        const qsizetype from = at;
        while (at < s.size() && s.at(at) != u' ') {
            ++at;
        }
        return s.mid(from, at - from);
    };
    const QStringView number = nextWord();
    if (!isNumber(number)) {
        return std::nullopt;
    }
    Column column;
    column.amount = number.toString();
    qsizetype textFrom = at;
    QStringView word = nextWord();
    if (isNumber(word) && word.contains(u'/') && !number.contains(u'/')) {
        column.amount += u' ' + word.toString();
        textFrom = at;
        word = nextWord();
    }
    if (word.size() <= 2 && isUnit(word) && at < s.size()) {
        column.unit = word.toString();
        textFrom = at;
    }
    column.text = simplifiedOf(s.mid(textFrom));
    if (column.text.isEmpty()) {
        return std::nullopt;
    }
    return column;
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
    bool line(const QString &raw, int number, bool overlong)
    {
        if (m_stopped) {
            return false;
        }
        const QString &text = cleaned(raw);
        if (m_pendingHeader) {
            if (trimmedRight(text).isEmpty()) {
                ++m_pendingBlanks;
                return true;
            }
            const QString pending = *m_pendingHeader;
            m_pendingHeader.reset();
            if (QStringView(text).trimmed().startsWith(QLatin1StringView("Title:"),
                                                       Qt::CaseInsensitive)) {
                if (m_state != State::Outside) {
                    finish();
                }
                begin(m_pendingNumber);
            } else if (m_state != State::Outside) {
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
            bool named = false;
            if (markerOf(text, core, &named) == Marker::Header) {
                if (named) {
                    begin(number);
                } else {
                    // A rule with words between recipes opens one only when a title follows.
                    m_pendingHeader = text;
                    m_pendingNumber = number;
                }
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
        if (marker == Marker::End) {
            finish();
            return !m_stopped;
        }
        if (marker == Marker::Header) {
            if (m_state == State::Header) {
                // A header right after a header: the first recipe was empty.
                finish();
                begin(number);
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
            if (m_state != State::Outside) {
                body(pending, m_pendingNumber);
            }
        }
        if (m_state != State::Outside) {
            finish();
        }
    }

private:
    enum class State { Outside, Header, Ingredients, Method };

    void begin(int number)
    {
        m_state = State::Header;
        m_recipe = ImportedRecipe{};
        m_recipe.source = m_source;
        m_recipe.line = number;
        m_method.clear();
        m_lastLeft = -1;
        m_right.clear();
        m_rightOpensWithContinuation = false;
        m_headingJustSeen = false;
        m_broken = false;
        m_brokenReason.clear();
        m_lines = 0;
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
        bool named = false;
        Marker marker = markerOf(text, core, &named);
        if (marker == Marker::Header && !named) {
            // A header line no title followed ("MMMMM-----RECHEIO"): a group heading.
            marker = Marker::Heading;
        }
        if (m_state == State::Ingredients) {
            if (trimmed.isEmpty()) {
                return;
            }
            if (marker == Marker::Heading) {
                flushRightColumn();
                m_recipe.ingredients.push_back({RecipeLine::Kind::Heading, core});
                m_lastLeft = -1;
                return;
            }
            if (marker == Marker::Rule) {
                flushRightColumn();
                return;
            }
            auto row = parseIngredientRow(text);
            if (m_hadTab && !(row && (row->right || !row->left.amount.isEmpty()))) {
                // Tabs put the columns anywhere: a line that does not read by them is
                // read by its words.
                if (auto loose = parseLoose(text)) {
                    row = IngredientRow{std::move(*loose), std::nullopt};
                }
            }
            if (row) {
                addLeft(row->left);
                if (row->right) {
                    addRight(*row->right);
                }
                return;
            }
            flushRightColumn();
            m_state = State::Method;
            if (!m_recipe.ingredients.empty()
                && m_recipe.ingredients.back().kind == RecipeLine::Kind::Heading) {
                // A heading with no ingredient under it opens a part of the method.
                m_recipe.instructions.push_back(std::move(m_recipe.ingredients.back()));
                m_recipe.ingredients.pop_back();
            }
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
                m_lastLeft = -1;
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
        if (trimmed.startsWith(u':')) {
            // A colon at the start of a line breaks the text there.
            flushParagraph();
            m_method.add(trimmed.mid(1).trimmed(), m_recipe.instructions);
            return;
        }
        m_method.add(trimmed, m_recipe.instructions);
    }

    // What a continuation adds to the ingredient above, or nothing for a short rule.
    static QStringView continued(const Column &column)
    {
        return QStringView(column.text).mid(leadingDashes(column.text)).trimmed();
    }
    static void extend(RecipeLine &line, QStringView rest)
    {
        line.text += u' ';
        line.text += rest;
    }

    void addLeft(const Column &column)
    {
        if (column.empty()) {
            return;
        }
        if (column.continuation()) {
            const QStringView rest = continued(column);
            if (rest.isEmpty()) {
                return;
            }
            if (m_lastLeft >= 0) {
                extend(m_recipe.ingredients[static_cast<std::size_t>(m_lastLeft)], rest);
                return;
            }
        }
        m_recipe.ingredients.push_back({RecipeLine::Kind::Item, column.joined()});
        m_lastLeft = static_cast<int>(m_recipe.ingredients.size()) - 1;
    }

    // Two columns are read down the first, then down the second: the right column's items
    // wait for the end of their group. A continuation at its top goes on with the last
    // ingredient of the first column.
    void addRight(const Column &column)
    {
        if (column.empty()) {
            return;
        }
        if (column.continuation()) {
            const QStringView rest = continued(column);
            if (rest.isEmpty()) {
                return;
            }
            if (m_right.empty()) {
                // The first column may still grow below this line: joined at the end.
                m_right.push_back({RecipeLine::Kind::Item, rest.toString()});
                m_rightOpensWithContinuation = true;
            } else {
                extend(m_right.back(), rest);
            }
            return;
        }
        m_right.push_back({RecipeLine::Kind::Item, column.joined()});
    }

    void flushRightColumn()
    {
        if (m_right.empty()) {
            return;
        }
        auto line = m_right.begin();
        if (m_rightOpensWithContinuation && m_lastLeft >= 0) {
            extend(m_recipe.ingredients[static_cast<std::size_t>(m_lastLeft)], line->text);
            ++line;
        }
        for (; line != m_right.end(); ++line) {
            m_recipe.ingredients.push_back(std::move(*line));
        }
        m_right.clear();
        m_rightOpensWithContinuation = false;
        m_lastLeft = -1;
    }

    // The line with tabs set at every eighth column, as the programs that wrote them
    // meant, and control characters (DOS's paragraph sign 0x14, an end-of-file mark) and
    // no-break spaces as blanks, since the columns are laid with blanks. Most lines have
    // none of these and are used as they are.
    const QString &cleaned(const QString &raw)
    {
        m_hadTab = false;
        const auto odd = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0xa0; };
        if (std::none_of(raw.begin(), raw.end(), odd)) {
            return raw;
        }
        m_clean.truncate(0);
        for (const QChar c : raw) {
            if (c == u'\t') {
                m_hadTab = true;
                do {
                    m_clean.append(u' ');
                } while (m_clean.size() % 8 != 0);
            } else {
                m_clean.append(c.unicode() < 0x20 || c.unicode() == 0xa0 ? QChar(u' ') : c);
            }
        }
        return m_clean;
    }

    void flushParagraph() { m_method.flush(m_recipe.instructions); }

    void finish()
    {
        flushRightColumn();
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
    std::vector<RecipeLine> m_right; // the second column of the group being read
    bool m_rightOpensWithContinuation = false;
    bool m_headingJustSeen = false;
    bool m_broken = false;
    QString m_brokenReason;
    int m_lines = 0;
    std::optional<QString> m_pendingHeader;
    int m_pendingNumber = 0;
    int m_pendingBlanks = 0;
    bool m_stopped = false;
    QString m_clean;
    bool m_hadTab = false;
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
