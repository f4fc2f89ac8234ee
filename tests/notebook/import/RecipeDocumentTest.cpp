#include "notebook/import/RecipeDocument.h"

#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextListFormat>

using namespace notebook::import;

namespace {

// The reference: the same layout built as a QTextDocument and written by the rich-text
// writer, the way the writer saves a recipe. The composed bytes must be these bytes.

constexpr double bodySize = 11.0;
const QString titleFont = QStringLiteral("Comic Sans MS");
const QString bodyFont = QStringLiteral("Arial");
const QColor titleColour(0x8b, 0x1a, 0x1a);
const QColor headingColour(0x5d, 0x40, 0x37);

QTextBlockFormat paragraph(Qt::Alignment alignment = Qt::AlignLeft, double spaceAfter = 2.0,
                           double spaceBefore = 0.0)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    format.setBottomMargin(spaceAfter);
    format.setTopMargin(spaceBefore);
    return format;
}

class Builder
{
public:
    explicit Builder(QTextDocument &document) : m_cursor(&document)
    {
        m_body.setFontFamilies({bodyFont});
        m_body.setFontPointSize(bodySize);
        m_body.setForeground(QColor(Qt::black));
    }

    const QTextCharFormat &body() const { return m_body; }

    void block(const QTextBlockFormat &format, const QString &text, const QTextCharFormat &chars)
    {
        if (m_first) {
            m_cursor.setBlockFormat(format);
            m_cursor.setBlockCharFormat(m_body);
            m_first = false;
        } else {
            m_cursor.insertBlock(format, m_body);
        }
        m_list = nullptr;
        m_cursor.insertText(text, chars);
    }

    void heading(const QString &text, double size)
    {
        QTextCharFormat format = m_body;
        format.setFontPointSize(size);
        format.setFontWeight(QFont::Bold);
        format.setForeground(headingColour);
        block(paragraph(Qt::AlignLeft, 3.0, 6.0), text, format);
    }

    void bullet(const QString &text)
    {
        QTextList *list = m_list;
        block(paragraph(), text, m_body);
        if (list == nullptr) {
            QTextListFormat format;
            format.setStyle(QTextListFormat::ListDisc);
            format.setIndent(1);
            m_list = m_cursor.createList(format);
        } else {
            list->add(m_cursor.block());
            m_list = list;
        }
    }

    void step(int number, const QString &text)
    {
        block(paragraph(Qt::AlignJustify, 4.0), QString(), m_body);
        QTextCharFormat numberFormat = m_body;
        numberFormat.setFontWeight(QFont::Bold);
        numberFormat.setForeground(titleColour);
        m_cursor.insertText(QString::number(number) + QStringLiteral(". "), numberFormat);
        m_cursor.insertText(text, m_body);
    }

private:
    QTextCursor m_cursor;
    QTextCharFormat m_body;
    QTextList *m_list = nullptr;
    bool m_first = true;
};


void buildReference(const ImportedRecipe &recipe, const QString &title, QTextDocument &document)
{
    document.clear();
    document.setUndoRedoEnabled(false);
    QFont defaultFont(bodyFont);
    defaultFont.setPointSizeF(bodySize);
    document.setDefaultFont(defaultFont);
    Builder b(document);

    QTextCharFormat titleFormat = b.body();
    titleFormat.setFontFamilies({titleFont});
    titleFormat.setFontPointSize(20.0);
    titleFormat.setFontWeight(QFont::Bold);
    titleFormat.setForeground(titleColour);
    b.block(paragraph(Qt::AlignHCenter, 4.0), title, titleFormat);

    QStringList info;
    if (!recipe.yield.isEmpty()) {
        info << QStringLiteral("Rendimento: ") + recipe.yield;
    }
    if (recipe.totalMinutes >= 0) {
        info << QStringLiteral("Tempo de preparo: ") + durationText(recipe.totalMinutes);
    }
    if (!info.isEmpty()) {
        QTextCharFormat format = b.body();
        format.setFontItalic(true);
        format.setFontPointSize(10.0);
        format.setForeground(QColor(0x55, 0x55, 0x55));
        b.block(paragraph(Qt::AlignHCenter, 8.0), info.join(QStringLiteral("   \u2022   ")),
                format);
    }
    if (!recipe.description.isEmpty()) {
        QTextCharFormat format = b.body();
        format.setFontItalic(true);
        b.block(paragraph(Qt::AlignJustify, 4.0), recipe.description, format);
    }
    if (!recipe.ingredients.empty()) {
        b.heading(QStringLiteral("Ingredientes"), 13.0);
        for (const RecipeLine &line : recipe.ingredients) {
            if (line.kind == RecipeLine::Kind::Heading) {
                b.heading(line.text, 11.0);
            } else {
                b.bullet(line.text);
            }
        }
    }
    if (!recipe.instructions.empty()) {
        b.heading(QStringLiteral("Modo de preparo"), 13.0);
        int number = 0;
        for (const RecipeLine &line : recipe.instructions) {
            if (line.kind == RecipeLine::Kind::Heading) {
                b.heading(line.text, 11.0);
            } else {
                b.step(++number, line.text);
            }
        }
    }
    if (!recipe.source.isEmpty()) {
        QTextCharFormat format = b.body();
        format.setFontPointSize(8.0);
        format.setForeground(QColor(0x55, 0x55, 0x55));
        b.block(paragraph(Qt::AlignLeft, 2.0, 8.0), QStringLiteral("Fonte: ") + recipe.source,
                format);
    }
}

std::string referenceRtf(const ImportedRecipe &recipe, const QString &title)
{
    QTextDocument document;
    buildReference(recipe, title, document);
    return richtext::writeRtf(document);
}

RecipeLine item(const char16_t *text)
{
    return {RecipeLine::Kind::Item, QString::fromUtf16(text)};
}

RecipeLine heading(const char16_t *text)
{
    return {RecipeLine::Kind::Heading, QString::fromUtf16(text)};
}

ImportedRecipe fullRecipe()
{
    ImportedRecipe r;
    r.yield = QStringLiteral("12 pedaços");
    r.totalMinutes = 90;
    r.description = QStringLiteral("Um bolo úmido, de vó.");
    r.ingredients = {item(u"3 c leite"), item(u"1 c açúcar"), heading(u"Calda"),
                     item(u"1/2 c goiabada derretida")};
    r.instructions = {item(u"Bata no liquidificador."), heading(u"Montagem"),
                      item(u"Asse em forno médio."), item(u"Cubra com a calda.")};
    r.source = QStringLiteral("bolo.mmf");
    return r;
}

struct DocumentCase
{
    const char *name;
    const char16_t *title;
    ImportedRecipe recipe;
};

std::vector<DocumentCase> documentCases()
{
    std::vector<DocumentCase> cases;
    cases.push_back({"nominal_every_section", u"Bolo de Fubá Cremoso", fullRecipe()});

    ImportedRecipe foreign = fullRecipe();
    foreign.description = QStringLiteral("Борщ “de verdade” por 5 € 🍲 e ő \\tab{x}\\u1?");
    foreign.ingredients = {item(u"1 kg свёкла"), item(u"{chaves} e \\barras\\"),
                           item(u"meia\u00A0xícara\tcom\u00ADhífen\u2011e\uFFFC\x01" u"fim")};
    foreign.instructions = {item(u"Cozinhe 🥕 até 𝄞 ficar macio.")};
    foreign.source = QStringLiteral("https://exemplo.com.br/receita?id={42}");
    cases.push_back({"robust_outside_windows1252_and_rtf_signs", u"Борщ {da} \\ Vó", foreign});

    ImportedRecipe nameOnly;
    cases.push_back({"boundary_name_only", u"Pão", nameOnly});

    ImportedRecipe noTitle = fullRecipe();
    cases.push_back({"boundary_empty_title_moves_the_bullet_font", u"", noTitle});

    ImportedRecipe stepsOnly;
    stepsOnly.totalMinutes = 0;
    stepsOnly.instructions = {heading(u"Massa"), heading(u"Recheio"), item(u"Misture."),
                              item(u"")};
    cases.push_back({"boundary_time_only_steps_without_ingredients", u"Recheio", stepsOnly});

    ImportedRecipe groups;
    groups.yield = QStringLiteral("4 porções");
    groups.totalMinutes = 120;
    groups.ingredients = {heading(u"MASSA"), item(u"2 ovos"), heading(u""), heading(u"MOLHO"),
                          item(u""), item(u"sal")};
    cases.push_back({"boundary_headings_first_empty_lines", u"Massa", groups});

    ImportedRecipe longStep = fullRecipe();
    longStep.totalMinutes = -1;
    QString text;
    for (int i = 0; i < 2000; ++i) {
        text += QStringLiteral("mexa sem parar, ");
    }
    longStep.instructions = {{RecipeLine::Kind::Item, text}};
    longStep.ingredients = {item(u"x")};
    cases.push_back({"boundary_long_step_yield_without_time", u"Mingau", longStep});
    return cases;
}

void PrintTo(const DocumentCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecipeDocument : public ::testing::TestWithParam<DocumentCase>
{
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Import, RecipeDocument, ::testing::ValuesIn(documentCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(RecipeDocument, ComposedBytesAreTheWritersBytes)
{
    const QString title = QString::fromUtf16(GetParam().title);
    const std::string composed = recipeDocumentRtf(GetParam().recipe, title);
    // Byte for byte: the viewer, the search index and the exports then read the same text,
    // runs and lists as from a document the writer saved.
    EXPECT_EQ(composed, referenceRtf(GetParam().recipe, title));
}

TEST(RecipeDocumentLines, ALineBreakInsideATextStaysInItsParagraph)
{
    ImportedRecipe recipe;
    recipe.description = QStringLiteral("Primeira linha\r\nsegunda\u2029terceira");
    recipe.ingredients = {item(u"2 ovos\nbatidos"), item(u"sal")};
    QTextDocument document;
    ASSERT_TRUE(richtext::readRtf(recipeDocumentRtf(recipe, QStringLiteral("Omelete")), document));

    QStringList paragraphs;
    int bullets = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        paragraphs << block.text();
        bullets += block.textList() != nullptr ? 1 : 0;
    }
    EXPECT_EQ(paragraphs, (QStringList{QStringLiteral("Omelete"),
                                       QStringLiteral("Primeira linha\u2028segunda\u2028terceira"),
                                       QStringLiteral("Ingredientes"),
                                       QStringLiteral("2 ovos\u2028batidos"), QStringLiteral("sal")}));
    EXPECT_EQ(bullets, 2);
}

// The source line names a file by its bare name whatever a reader hands on: the document
// goes into printed books and shared exports, and the user's folders must not.
TEST(RecipeDocumentSource, NamesAFileByItsBareName)
{
    struct Case
    {
        const char16_t *source;
        const char16_t *shown; // empty: no source line
    };
    const Case cases[] = {
        {u"https://receitas.example.com.br/bolo?id=7",
         u"https://receitas.example.com.br/bolo?id=7"},
        {u"receitas.mmf", u"receitas.mmf"},
        {u"/home/ana/Downloads/receita.html", u"receita.html"},
        {u"C:\\Users\\ana\\Downloads\\receita.html", u"receita.html"},
        {u"file:///home/ana/Downloads/receita.html", u"receita.html"},
        {u"/home/ana/receitas/", u""},
        {u"", u""},
    };
    for (const Case &c : cases) {
        ImportedRecipe recipe;
        recipe.source = QString::fromUtf16(c.source);
        const QString text =
            richtext::rtfToPlainText(recipeDocumentRtf(recipe, QStringLiteral("Bolo")));
        SCOPED_TRACE(text.toStdString());
        const QString shown = QString::fromUtf16(c.shown);
        if (shown.isEmpty()) {
            EXPECT_FALSE(text.contains(QStringLiteral("Fonte:")));
        } else {
            EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("Fonte: ") + shown));
        }
        EXPECT_FALSE(text.contains(QStringLiteral("home"))
                     || text.contains(QStringLiteral("Users")));
    }
}
