#include "notebook/import/RecipeDocument.h"

#include "richtext/RtfWriter.h"

#include <QRgb>

#include <algorithm>
#include <charconv>
#include <vector>

namespace notebook::import {

namespace {

// How a run of text looks. The document's own font is Arial 11 pt in black; the title
// alone is in Comic Sans MS.
struct Style
{
    bool titleFont = false;
    int halfPoints = 22;
    QRgb colour = 0x000000;
    bool bold = false;
    bool italic = false;
};

constexpr QRgb black = 0x000000;
constexpr QRgb titleColour = 0x8b1a1a;
constexpr QRgb headingColour = 0x5d4037;
constexpr QRgb grey = 0x555555;

constexpr Style body{};
constexpr Style titleStyle{true, 40, titleColour, true, false};
constexpr Style infoStyle{false, 20, grey, false, true};
constexpr Style descriptionStyle{false, 22, black, false, true};
constexpr Style sectionStyle{false, 26, headingColour, true, false};
constexpr Style groupStyle{false, 22, headingColour, true, false};
constexpr Style numberStyle{false, 22, titleColour, true, false};
constexpr Style sourceStyle{false, 16, grey, false, false};

enum class Align { Left, Centre, Justify };

// The source as the document names it. The document goes into printed books and exports
// a family shares, so a file is named by its bare name whatever a reader handed on:
// "/home/ana/Downloads/receita.html", "C:\Users\ana\receita.html" and
// "file:///home/ana/receita.html" all read "receita.html". A web address stays whole.
QString shownSource(const QString &source)
{
    const QString trimmed = source.trimmed();
    const qsizetype schemeEnd = trimmed.indexOf(QStringLiteral("://"));
    const auto schemeChar = [](QChar c) {
        return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'+' || c == u'-' || c == u'.';
    };
    if (schemeEnd > 0 && trimmed.at(0).isLetter()
        && std::all_of(trimmed.begin(), trimmed.begin() + schemeEnd, schemeChar)
        && !trimmed.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        return trimmed;
    }
    const qsizetype cut = std::max(trimmed.lastIndexOf(u'/'), trimmed.lastIndexOf(u'\\'));
    return trimmed.mid(cut + 1);
}

// The document, paragraph by paragraph: out.paragraph(align, bullet) opens one and
// out.run(style, text) adds text to it. Walked twice, once for the font and colour tables
// and once for the text.
template <typename Out>
void layOut(const ImportedRecipe &recipe, const QString &title, Out &out)
{
    out.paragraph(Align::Centre, false);
    out.run(titleStyle, title);

    QString info;
    if (!recipe.yield.isEmpty()) {
        info = QStringLiteral("Rendimento: ") + recipe.yield;
    }
    if (recipe.totalMinutes >= 0) {
        if (!info.isEmpty()) {
            info += QStringLiteral("   \u2022   ");
        }
        info += QStringLiteral("Tempo de preparo: ") + durationText(recipe.totalMinutes);
    }
    if (!info.isEmpty()) {
        out.paragraph(Align::Centre, false);
        out.run(infoStyle, info);
    }
    if (!recipe.description.isEmpty()) {
        out.paragraph(Align::Justify, false);
        out.run(descriptionStyle, recipe.description);
    }
    if (!recipe.ingredients.empty()) {
        out.paragraph(Align::Left, false);
        out.run(sectionStyle, QStringLiteral("Ingredientes"));
        for (const RecipeLine &line : recipe.ingredients) {
            const bool heading = line.kind == RecipeLine::Kind::Heading;
            out.paragraph(Align::Left, !heading);
            out.run(heading ? groupStyle : body, line.text);
        }
    }
    if (!recipe.instructions.empty()) {
        out.paragraph(Align::Left, false);
        out.run(sectionStyle, QStringLiteral("Modo de preparo"));
        int number = 0;
        for (const RecipeLine &line : recipe.instructions) {
            if (line.kind == RecipeLine::Kind::Heading) {
                out.paragraph(Align::Left, false);
                out.run(groupStyle, line.text);
            } else {
                out.paragraph(Align::Justify, false);
                out.run(numberStyle, QString::number(++number) + QStringLiteral(". "));
                out.run(body, line.text);
            }
        }
    }
    if (const QString source = shownSource(recipe.source); !source.isEmpty()) {
        out.paragraph(Align::Left, false);
        out.run(sourceStyle, QStringLiteral("Fonte: ") + source);
    }
}

// The font and colour tables in the order the rich-text writer fills them: the
// document's font first, then each font and colour as the text first uses it; every
// paragraph after the first starts in the document's font and colour.
class Tables
{
public:
    void paragraph(Align, bool bullet)
    {
        if (m_paragraphs++ > 0) {
            use(body);
        }
        m_bullets = m_bullets || bullet;
    }

    void run(const Style &style, const QString &text)
    {
        if (!text.isEmpty()) {
            use(style);
        }
    }

    int font(const Style &style) const { return style.titleFont ? m_titleFont : 0; }
    int fontCount() const { return m_titleFont > 0 ? 2 : 1; }
    // The bullets' font comes after the others; -1 without a bulleted paragraph.
    int symbolFont() const { return m_bullets ? fontCount() : -1; }

    // Index in the colour table (entry 0 is the automatic colour).
    int colour(QRgb rgb) const
    {
        for (std::size_t i = 0; i < m_colours.size(); ++i) {
            if (m_colours[i] == rgb) {
                return static_cast<int>(i) + 1;
            }
        }
        return 0;
    }
    const std::vector<QRgb> &colours() const { return m_colours; }

private:
    void use(const Style &style)
    {
        if (style.titleFont && m_titleFont == 0) {
            m_titleFont = 1;
        }
        if (colour(style.colour) == 0) {
            m_colours.push_back(style.colour);
        }
    }

    int m_paragraphs = 0;
    bool m_bullets = false;
    int m_titleFont = 0; // 0 until the title font is used
    std::vector<QRgb> m_colours;
};

// Writes the RTF the way the rich-text writer does: a control word only where the run's
// look changes, a blank after a control word only where text follows it.
class Composer
{
public:
    explicit Composer(const Tables &tables, std::size_t sizeHint) : m_tables(tables)
    {
        m_out.reserve(sizeHint);
        m_out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1046{\\fonttbl"
                 "{\\f0\\fnil\\fcharset0 Arial;}";
        if (tables.fontCount() > 1) {
            m_out += "{\\f1\\fnil\\fcharset0 Comic Sans MS;}";
        }
        if (tables.symbolFont() >= 0) {
            m_out += "{\\f";
            number(tables.symbolFont());
            m_out += "\\fnil\\fcharset2 Symbol;}";
        }
        m_out += "}\r\n{\\colortbl ;";
        for (const QRgb rgb : tables.colours()) {
            m_out += "\\red";
            number(qRed(rgb));
            m_out += "\\green";
            number(qGreen(rgb));
            m_out += "\\blue";
            number(qBlue(rgb));
            m_out += ';';
        }
        m_out += "}\r\n\\viewkind4\\uc1";
        m_pendingSpace = true;
    }

    void paragraph(Align align, bool bullet)
    {
        endParagraph(true);
        word("pard");
        if (bullet) {
            const int symbol = m_tables.symbolFont();
            m_out += "{\\pntext\\f";
            number(symbol);
            m_out += "\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf";
            number(symbol);
            m_out += "\\pnindent0{\\pntxtb\\'B7}}";
            word("fi", -360);
            word("li", 360);
        }
        if (align == Align::Centre) {
            word("qc");
        } else if (align == Align::Justify) {
            word("qj");
        }
        m_open = true;
    }

    void run(const Style &style, const QString &text)
    {
        if (!text.isEmpty()) {
            switchTo(style);
            richtext::appendRtfText(m_out, text, m_pendingSpace);
        }
    }

    std::string finish()
    {
        endParagraph(false);
        m_out += "}\r\n";
        return std::move(m_out);
    }

private:
    struct RunState
    {
        int font = -1; // font and size go out with the first run, whatever they are
        int halfPoints = -1;
        int colour = 0;
        bool bold = false;
        bool italic = false;
    };

    // The paragraph mark carries the look the next paragraph starts with.
    void endParagraph(bool another)
    {
        if (!m_open) {
            return;
        }
        if (another) {
            switchTo(body);
        }
        m_out += "\\par\r\n";
        m_pendingSpace = false;
        m_open = false;
    }

    void number(int value)
    {
        char buffer[16];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        m_out.append(buffer, end);
    }

    void word(const char *name)
    {
        m_out += '\\';
        m_out += name;
        m_pendingSpace = true;
    }

    void word(const char *name, int value)
    {
        word(name);
        number(value);
    }

    void switchTo(const Style &style)
    {
        const int font = m_tables.font(style);
        const int colour = m_tables.colour(style.colour);
        if (font != m_state.font) {
            word("f", font);
        }
        if (style.halfPoints != m_state.halfPoints) {
            word("fs", style.halfPoints);
        }
        if (colour != m_state.colour) {
            word("cf", colour);
        }
        if (style.bold != m_state.bold) {
            style.bold ? word("b") : word("b", 0);
        }
        if (style.italic != m_state.italic) {
            style.italic ? word("i") : word("i", 0);
        }
        m_state = {font, style.halfPoints, colour, style.bold, style.italic};
    }

    const Tables &m_tables;
    std::string m_out;
    RunState m_state;
    bool m_pendingSpace = false;
    bool m_open = false;
};

} // namespace

QString durationText(int minutes)
{
    if (minutes < 0) {
        return {};
    }
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (hours == 0) {
        return QStringLiteral("%1 min").arg(rest);
    }
    return rest == 0 ? QStringLiteral("%1 h").arg(hours)
                     : QStringLiteral("%1 h %2 min").arg(hours).arg(rest);
}

std::string recipeDocumentRtf(const ImportedRecipe &recipe, const QString &title)
{
    Tables tables;
    layOut(recipe, title, tables);
    std::size_t characters = static_cast<std::size_t>(title.size() + recipe.description.size());
    for (const auto *lines : {&recipe.ingredients, &recipe.instructions}) {
        for (const RecipeLine &line : *lines) {
            characters += static_cast<std::size_t>(line.text.size()) + 80;
        }
    }
    Composer composer(tables, 512 + characters * 2);
    layOut(recipe, title, composer);
    return composer.finish();
}

} // namespace notebook::import
