#include "notebook/import/TextRecipeReaders.h"

#include "notebook/import/MealMasterReader.h"
#include "notebook/import/TextLines.h"

#include <QRegularExpression>

#include <array>
#include <functional>
#include <utility>

namespace notebook::import {

namespace {

// A recipe with more lines than this is skipped (a file without headers would otherwise be
// held whole).
constexpr int maxRecipeLines = 20'000;

// What the text formats have in common: recipes opened by a header, taken line by line,
// handed over when the next header, the end marker or the end of the file closes them.
class TextRecipeParser
{
public:
    TextRecipeParser(const QString &source, const RecipeSink &sink, ReadSummary &summary)
        : m_source(source), m_sink(sink), m_summary(summary)
    {
    }
    virtual ~TextRecipeParser() = default;

    bool line(const QString &text, int number, bool overlong)
    {
        if (isHeader(text)) {
            finish();
            m_open = true;
            m_recipe = ImportedRecipe{};
            m_recipe.source = m_source;
            m_recipe.line = number;
            m_method.clear();
            m_broken.clear();
            m_lines = 0;
            begin();
            return !m_stopped;
        }
        if (!m_open) {
            return true;
        }
        if (overlong && m_broken.isEmpty()) {
            m_broken = QStringLiteral("linha %1 longa demais (mais de %2 bytes)")
                           .arg(number)
                           .arg(TextLines::maxLineBytes);
        }
        if (++m_lines > maxRecipeLines && m_broken.isEmpty()) {
            m_broken = QStringLiteral("receita longa demais (mais de %1 linhas)").arg(maxRecipeLines);
        }
        if (m_broken.isEmpty()) {
            body(text);
        }
        return !m_stopped;
    }

    void end() { finish(); }

protected:
    virtual bool isHeader(const QString &line) const = 0;
    virtual void begin() = 0;
    virtual void body(const QString &line) = 0;
    // The recipe is closing: what is still gathered goes into it.
    virtual void complete() {}

    // Method text: paragraphs parted by blank lines, a numbered line opening a new step.
    void methodLine(const QString &trimmed) { m_method.add(trimmed, m_recipe.instructions); }
    void flushParagraph() { m_method.flush(m_recipe.instructions); }
    // The recipe is complete: what follows until the next header is not part of it.
    void close()
    {
        finish();
    }

    ImportedRecipe m_recipe;

private:
    void finish()
    {
        if (!m_open) {
            return;
        }
        m_open = false;
        complete();
        flushParagraph();
        if (!handOverRecipe(std::move(m_recipe), m_broken, m_sink, m_summary)) {
            m_stopped = true;
        }
        m_recipe = ImportedRecipe{};
    }

    const QString &m_source;
    const RecipeSink &m_sink;
    ReadSummary &m_summary;
    MethodSteps m_method;
    QString m_broken;
    int m_lines = 0;
    bool m_open = false;
    bool m_stopped = false;
};

template <typename Parser>
ReadSummary readWith(const auto &readLines, const QString &source, const RecipeSink &sink,
                     const QString &format)
{
    ReadSummary summary;
    Parser parser(source, sink, summary);
    TextLines lines;
    lines.line = [&](const QString &line, int number, bool overlong) {
        return parser.line(line, number, overlong);
    };
    lines.end = [&] { parser.end(); };
    readLines(lines, summary);
    if (summary.readable && summary.found == 0 && summary.skipped == 0) {
        summary.error = QStringLiteral("nenhuma receita no formato ") + format;
    }
    return summary;
}

template <typename Parser>
ReadSummary readBytesWith(std::string_view bytes, const QString &source, const RecipeSink &sink,
                          const QString &format)
{
    return readWith<Parser>(
        [bytes](const TextLines &lines, ReadSummary &summary) {
            readTextLines(bytes, lines, summary);
        },
        source, sink, format);
}

template <typename Parser>
ReadSummary readFileWith(const std::filesystem::path &file, const RecipeSink &sink,
                         const QString &format)
{
    return readWith<Parser>(
        [&file](const TextLines &lines, ReadSummary &summary) {
            readTextLines(file, lines, summary);
        },
        sourceName(file), sink, format);
}

QString valueAfterColon(const QString &trimmed)
{
    const qsizetype colon = trimmed.indexOf(u':');
    return colon < 0 ? QString() : trimmed.mid(colon + 1).trimmed();
}

bool startsWithWord(const QString &trimmed, QLatin1StringView word)
{
    return trimmed.startsWith(word, Qt::CaseInsensitive);
}

// MasterCook .mxp ----------------------------------------------------------------------
//
//                      *  Exported from  MasterCook  *
//                              Title
// Recipe By     : who
// Serving Size  : 8     Preparation Time :1:15
// Categories    : First               Second
//                 Third
//   Amount  Measure       Ingredient -- Preparation Method
// --------  ------------  --------------------------------
//      2    cups          flour -- sifted
// (blank line)
// Directions, in paragraphs.
//                    - - - - - - - - - - - - - - - - - -
// Per Serving (excluding unknown items): nutrition, then notes, up to the next header.

class MasterCookParser : public TextRecipeParser
{
public:
    using TextRecipeParser::TextRecipeParser;

protected:
    bool isHeader(const QString &line) const override { return isMasterCookHeader(line); }

    void begin() override
    {
        m_state = State::Title;
        m_columns.clear();
    }

    void body(const QString &line) override
    {
        const QString trimmed = line.trimmed();
        switch (m_state) {
        case State::Title:
            if (!trimmed.isEmpty()) {
                m_state = State::Fields;
                if (!trimmed.contains(u':')) {
                    m_recipe.name = trimmed;
                    return;
                }
                fields(line, trimmed);
            }
            return;
        case State::Fields:
            fields(line, trimmed);
            return;
        case State::Ingredients:
            if (trimmed.isEmpty()) {
                m_state = State::Method;
            } else {
                ingredient(line);
            }
            return;
        case State::Method:
            if (trimmed.startsWith(QLatin1StringView("- - - -"))
                || startsWithWord(trimmed, QLatin1StringView("Per Serving"))) {
                close();
                return;
            }
            methodLine(trimmed);
            return;
        }
    }

private:
    enum class State { Title, Fields, Ingredients, Method };

    void fields(const QString &line, const QString &trimmed)
    {
        static const QRegularExpression columnGap(QStringLiteral(R"(\t|\s{2,})"));
        if (trimmed.isEmpty()) {
            m_inCategories = false;
            return;
        }
        if (trimmed.startsWith(QLatin1StringView("---"))) {
            // The rule under the column heads: where its dash runs start, the columns do.
            m_columns.clear();
            for (qsizetype i = 0; i < line.size(); ++i) {
                if (line.at(i) == u'-' && (i == 0 || line.at(i - 1) != u'-')) {
                    m_columns.push_back(i);
                }
            }
            m_state = State::Ingredients;
            return;
        }
        if (startsWithWord(trimmed, QLatin1StringView("Amount"))) {
            return;
        }
        if (startsWithWord(trimmed, QLatin1StringView("Categories"))) {
            m_inCategories = true;
            const qsizetype colon = line.indexOf(u':');
            addCategories(line, colon < 0 ? line.size() : colon + 1, columnGap);
            return;
        }
        if (m_inCategories && line.at(0).isSpace() && !trimmed.contains(u':')) {
            addCategories(line, 0, columnGap);
            return;
        }
        m_inCategories = false;
        if (startsWithWord(trimmed, QLatin1StringView("Serving Size"))) {
            static const QRegularExpression serving(
                QStringLiteral(
                    R"(Serving Size\s*:\s*(\d\S*)?\s*(?:Preparation Time\s*:\s*(\S*))?)"),
                QRegularExpression::CaseInsensitiveOption);
            const auto m = serving.match(trimmed);
            if (m.hasMatch()) {
                // Servings, said as such (as the XML export's are).
                if (const QString n = m.captured(1); !n.isEmpty() && n != u"0") {
                    m_recipe.yield = n + (n == u"1" ? QStringLiteral(" porção")
                                                    : QStringLiteral(" porções"));
                }
                static const QRegularExpression clock(QStringLiteral(R"(^(\d+):(\d\d)$)"));
                if (const auto t = clock.match(m.captured(2)); t.hasMatch()) {
                    const int minutes = t.captured(1).toInt() * 60 + t.captured(2).toInt();
                    m_recipe.totalMinutes = minutes > 0 ? minutes : -1;
                }
            }
            return;
        }
        if (startsWithWord(trimmed, QLatin1StringView("Recipe By"))) {
            return;
        }
        if (m_recipe.name.isEmpty()) {
            m_recipe.name = trimmed;
            return;
        }
        // Other fields of other versions ("Ratings : ..."), whose words this reader leaves.
        static const QRegularExpression field(QStringLiteral(R"(^[A-Za-z][A-Za-z ()]*:)"));
        if (field.match(trimmed).hasMatch()) {
            return;
        }
        // Anything else before the ingredient table: the table is missing, the method starts.
        m_state = State::Method;
        methodLine(trimmed);
    }

    // The categories of a line from `from` on. MasterCook lays them out in columns of 33
    // characters from column 16 on: a name that fills its column is followed by one blank
    // only, so the line is cut at the columns first, then at runs of blanks and tabs.
    void addCategories(const QString &line, qsizetype from, const QRegularExpression &gap)
    {
        constexpr qsizetype firstColumn = 16;
        constexpr qsizetype columnWidth = 33;
        std::vector<qsizetype> cuts = {from};
        if (from <= firstColumn) {
            for (qsizetype at = firstColumn; at < line.size(); at += columnWidth) {
                if (at > from && line.at(at - 1) == u' ' && !line.at(at).isSpace()) {
                    cuts.push_back(at);
                }
            }
        }
        cuts.push_back(line.size());
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            for (const QString &c : line.mid(cuts[i], cuts[i + 1] - cuts[i]).split(gap)) {
                if (!c.trimmed().isEmpty()) {
                    m_recipe.categories << c.trimmed();
                }
            }
        }
    }

    QString column(const QString &line, std::size_t index) const
    {
        if (index >= m_columns.size()) {
            return {};
        }
        const qsizetype from = m_columns[index];
        const qsizetype to = index + 1 < m_columns.size() ? m_columns[index + 1] : line.size();
        return line.mid(from, to - from).trimmed();
    }

    void ingredient(const QString &line)
    {
        QString amount;
        QString measure;
        QString text;
        if (m_columns.size() >= 3 && line.size() > m_columns[2]
            && line.at(m_columns[2] - 1).isSpace() && line.at(m_columns[1] - 1).isSpace()) {
            amount = column(line, 0);
            measure = column(line, 1);
            text = line.mid(m_columns[2]).trimmed();
        } else {
            text = line.trimmed();
        }
        // "ingredient -- preparation" is how the table writes a preparation.
        text.replace(QLatin1StringView(" -- "), QLatin1StringView(", "));
        if (text.startsWith(QLatin1StringView("--"))) {
            text = text.mid(2).trimmed();
        }
        if (amount.isEmpty() && measure.isEmpty() && looksLikeHeading(text)) {
            m_recipe.ingredients.push_back({RecipeLine::Kind::Heading, text});
            return;
        }
        QStringList parts;
        for (const QString *p : {&amount, &measure, &text}) {
            if (!p->isEmpty()) {
                parts << *p;
            }
        }
        if (!parts.isEmpty()) {
            m_recipe.ingredients.push_back({RecipeLine::Kind::Item, parts.join(u' ').simplified()});
        }
    }

    // A subtitle of the table: a line without amount or measure, in capitals or ending in
    // a colon ("MOLHO", "Para a cobertura:").
    static bool looksLikeHeading(const QString &text)
    {
        if (text.endsWith(u':')) {
            return true;
        }
        int letters = 0;
        for (const QChar c : text) {
            if (c.isLetter()) {
                if (c.isLower()) {
                    return false;
                }
                ++letters;
            }
        }
        return letters >= 2;
    }

    State m_state = State::Title;
    std::vector<qsizetype> m_columns;
    bool m_inCategories = false;
};

// Now You're Cooking! ------------------------------------------------------------------
//
// @@@@@ Now You're Cooking! Export Format
// Title
// categories, separated by commas ("none" for none; the line may be missing)
// ingredient lines, one block, "-----GROUP-----" heading a group
// method paragraphs
// Contributor: who
// Yield: 4 servings
// Preparation Time: 0:05
//  NYC Nutrilink: N5504^19335,... (left out)
// ** Exported from Now You're Cooking! v5.84 **
// The next recipe opens with the header again or with at signs alone.

class NowYoureCookingParser : public TextRecipeParser
{
public:
    using TextRecipeParser::TextRecipeParser;

protected:
    // Once the file has shown the program's header, a line of at signs alone also parts
    // two recipes, as some exports write them.
    bool isHeader(const QString &line) const override
    {
        return isNowYoureCookingHeader(line)
               || (m_headerSeen && line.trimmed().startsWith(QLatin1StringView("@@@@@")));
    }

    void begin() override
    {
        m_headerSeen = true;
        m_state = State::Title;
        m_block.clear();
    }

    // A file cut inside the ingredients keeps them.
    void complete() override
    {
        if (!m_block.isEmpty()) {
            body(QString());
        }
    }

    void body(const QString &line) override
    {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1StringView("** Exported from"))
            || trimmed.startsWith(QLatin1StringView("-+-"))) {
            close();
            return;
        }
        switch (m_state) {
        case State::Title:
            if (!trimmed.isEmpty()) {
                m_recipe.name = trimmed;
                m_state = State::AfterTitle;
            }
            return;
        case State::AfterTitle:
            if (trimmed.isEmpty()) {
                return;
            }
            m_block.push_back(trimmed);
            m_state = State::FirstBlock;
            return;
        case State::FirstBlock:
            if (!trimmed.isEmpty()) {
                m_block.push_back(trimmed);
                return;
            }
            // One line before the ingredients: the categories ("none" for none); a longer
            // block is already the ingredient list.
            if (m_block.size() == 1 && !startsLikeAmount(m_block.front())) {
                for (const QString &c : m_block.front().split(u',')) {
                    if (!c.trimmed().isEmpty()
                        && c.trimmed().compare(u"none", Qt::CaseInsensitive) != 0) {
                        m_recipe.categories << c.trimmed();
                    }
                }
                m_block.clear();
                m_state = State::BeforeIngredients;
            } else {
                takeIngredients();
            }
            return;
        case State::BeforeIngredients:
            if (!trimmed.isEmpty()) {
                m_block.push_back(trimmed);
                m_state = State::Ingredients;
            }
            return;
        case State::Ingredients:
            if (!trimmed.isEmpty()) {
                m_block.push_back(trimmed);
            } else {
                takeIngredients();
            }
            return;
        case State::Method:
            if (startsWithWord(trimmed, QLatin1StringView("Yield:"))
                || startsWithWord(trimmed, QLatin1StringView("Servings:"))) {
                m_recipe.yield = valueAfterColon(trimmed);
                flushParagraph();
                return;
            }
            // The program's links to its nutrition tables mean nothing elsewhere.
            if (startsWithWord(trimmed, QLatin1StringView("NYC Nutrilink:"))) {
                flushParagraph();
                return;
            }
            if (startsWithWord(trimmed, QLatin1StringView("Preparation Time:"))
                || startsWithWord(trimmed, QLatin1StringView("Total Time:"))) {
                static const QRegularExpression clock(QStringLiteral(R"(^(\d+):(\d\d)$)"));
                if (const auto m = clock.match(valueAfterColon(trimmed)); m.hasMatch()) {
                    m_recipe.totalMinutes = m.captured(1).toInt() * 60 + m.captured(2).toInt();
                }
                flushParagraph();
                return;
            }
            methodLine(trimmed);
            return;
        }
    }

private:
    enum class State { Title, AfterTitle, FirstBlock, BeforeIngredients, Ingredients, Method };

    static bool startsLikeAmount(const QString &line)
    {
        return !line.isEmpty() && (line.at(0).isDigit() || line.at(0) == u'½' || line.at(0) == u'¼');
    }

    void takeIngredients()
    {
        static const QRegularExpression dashed(QStringLiteral(R"(^-{3,}\s*(.*?)\s*-*$)"));
        for (const QString &line : m_block) {
            // A group's heading: "Cobertura:" or, as the program writes it, "-----CRUST-----".
            const auto dashes = dashed.match(line);
            if (dashes.hasMatch() && !dashes.captured(1).isEmpty()) {
                m_recipe.ingredients.push_back({RecipeLine::Kind::Heading, dashes.captured(1)});
            } else if (line.endsWith(u':') && !startsLikeAmount(line)) {
                m_recipe.ingredients.push_back({RecipeLine::Kind::Heading, line.chopped(1).trimmed()});
            } else {
                m_recipe.ingredients.push_back({RecipeLine::Kind::Item, line.simplified()});
            }
        }
        m_block.clear();
        m_state = State::Method;
    }

    State m_state = State::Title;
    QStringList m_block;
    bool m_headerSeen = false;
};

// RezKonv ------------------------------------------------------------------------------
//
// MealMaster's layout with German words: "=====REZKONV-Rezept" opens a recipe, "Titel:",
// "Kategorien:" and "Menge:" are its fields, "===== TEIG =====" heads a group, "=====" ends
// it; units are German words in a wider column ("EL", "Pck.", "Msp."). Its lines are put
// into MealMaster's words and read by the MealMaster reader. The "QUELLE" block says who
// typed the recipe in, and is left out.

class RezKonvTranslator
{
public:
    QString operator()(const QString &line)
    {
        const QString trimmed = line.trimmed();
        if (m_inSource) {
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1StringView("====="))) {
                m_inSource = false;
            } else {
                return {};
            }
        }
        if (trimmed.startsWith(QLatin1StringView("====="))) {
            if (isRezKonvHeader(trimmed)) {
                return QStringLiteral("MMMMM----- ") + trimmed;
            }
            qsizetype from = 0;
            qsizetype to = trimmed.size();
            while (from < to && trimmed.at(from) == u'=') {
                ++from;
            }
            while (to > from && trimmed.at(to - 1) == u'=') {
                --to;
            }
            const QString core = trimmed.mid(from, to - from).trimmed();
            if (core.isEmpty()) {
                return trimmed.size() == 5 ? QStringLiteral("MMMMM")
                                           : QStringLiteral("MMMMM----------");
            }
            if (core.compare(u"QUELLE", Qt::CaseInsensitive) == 0) {
                m_inSource = true;
                return {};
            }
            return QStringLiteral("MMMMM-----") + core + QStringLiteral("-----");
        }
        static const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 3> fields = {{
            {QLatin1StringView("Titel:"), QLatin1StringView("Title: ")},
            {QLatin1StringView("Kategorien:"), QLatin1StringView("Categories: ")},
            {QLatin1StringView("Menge:"), QLatin1StringView("Yield: ")},
        }};
        for (const auto &[german, english] : fields) {
            if (trimmed.startsWith(german, Qt::CaseInsensitive)) {
                return english + trimmed.mid(german.size()).trimmed();
            }
        }
        return ingredientLine(line);
    }

private:
    // "    250 g         Mehl" (amount in seven columns, then the unit and the text) is
    // laid out as MealMaster's "    250    g Mehl": the unit goes with the text, which reads
    // the same once joined.
    static QString ingredientLine(const QString &line)
    {
        if (line.size() < 9 || line.at(7) != u' ') {
            return line;
        }
        bool digit = false;
        for (qsizetype i = 0; i < 7; ++i) {
            const QChar c = line.at(i);
            if (c.isDigit()) {
                digit = true;
            } else if (c != u' ' && c != u'/' && c != u'.' && c != u',' && c != u'-') {
                return line;
            }
        }
        const QString rest = line.mid(8).trimmed();
        if (rest.isEmpty() || (!digit && line.left(8).trimmed().size() > 0)) {
            return line;
        }
        return line.left(7) + QStringLiteral("    ") + rest;
    }

    bool m_inSource = false;
};

} // namespace

bool isMasterCookHeader(QStringView line)
{
    const QStringView t = line.trimmed();
    return t.startsWith(u'*') && t.contains(QLatin1StringView("Exported from"), Qt::CaseInsensitive)
           && t.contains(QLatin1StringView("MasterCook"), Qt::CaseInsensitive);
}

bool isNowYoureCookingHeader(QStringView line)
{
    // The apostrophe comes typographic from some exports (Windows' U+2019, the Mac's), and
    // the blank after the at signs is not always there.
    const QStringView t = line.trimmed();
    return t.startsWith(QLatin1StringView("@@@@@"))
           && t.contains(QLatin1StringView("Now You"), Qt::CaseInsensitive)
           && t.contains(QLatin1StringView("Cooking"), Qt::CaseInsensitive);
}

bool isRezKonvHeader(QStringView line)
{
    const QStringView t = line.trimmed();
    return t.startsWith(QLatin1StringView("=====")) && t.contains(QLatin1StringView("REZKONV"),
                                                                    Qt::CaseInsensitive);
}

ReadSummary MasterCookTextReader::readBytes(std::string_view bytes, const QString &source,
                                            const RecipeSink &sink)
{
    return readBytesWith<MasterCookParser>(bytes, source, sink, QStringLiteral("MasterCook"));
}

ReadSummary MasterCookTextReader::read(const std::filesystem::path &file, const RecipeSink &sink)
{
    return readFileWith<MasterCookParser>(file, sink, QStringLiteral("MasterCook"));
}

ReadSummary NowYoureCookingReader::readBytes(std::string_view bytes, const QString &source,
                                             const RecipeSink &sink)
{
    return readBytesWith<NowYoureCookingParser>(bytes, source, sink,
                                                QStringLiteral("Now You're Cooking!"));
}

ReadSummary NowYoureCookingReader::read(const std::filesystem::path &file,
                                        const RecipeSink &sink)
{
    return readFileWith<NowYoureCookingParser>(file, sink, QStringLiteral("Now You're Cooking!"));
}

ReadSummary RezKonvReader::readBytes(std::string_view bytes, const QString &source,
                                     const RecipeSink &sink)
{
    RezKonvTranslator translate;
    return MealMasterReader::readBytes(bytes, source, sink, std::ref(translate),
                                       QStringLiteral("RezKonv"));
}

ReadSummary RezKonvReader::read(const std::filesystem::path &file, const RecipeSink &sink)
{
    RezKonvTranslator translate;
    return MealMasterReader::readFile(file, sink, std::ref(translate), QStringLiteral("RezKonv"));
}

} // namespace notebook::import
