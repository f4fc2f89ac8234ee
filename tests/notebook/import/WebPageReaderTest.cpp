#include "notebook/import/WebPageReader.h"
#include "notebook/import/LenientJson.h"
#include "notebook/import/RecipeDocument.h"
#include "richtext/RtfReader.h"

#include "support/CollectedRecipes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace notebook::import;
using testsupport::dataPath;

namespace {

std::vector<ImportedRecipe> readPage(std::string_view html, ReadSummary *summary = nullptr,
                                     const std::filesystem::path &file = {})
{
    testsupport::CollectedRecipes read;
    read.summary = WebPageReader::readBytes(html, file, read.sink());
    if (summary != nullptr) {
        *summary = read.summary;
    }
    return read.recipes;
}

std::string ldPage(std::string_view json)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title>"
           "<script type=\"application/ld+json\">"
           + std::string(json) + "</script></head><body><p>Página</p></body></html>";
}

QString joined(const std::vector<RecipeLine> &lines)
{
    QStringList out;
    for (const RecipeLine &line : lines) {
        out << (line.kind == RecipeLine::Kind::Heading ? QStringLiteral("## ") : QString())
                   + line.text;
    }
    return out.join(u'|');
}

} // namespace

// The shapes pages give schema.org Recipe in, and the ways their JSON breaks. Each row
// must come out as the same plain recipe.
struct JsonLdCase
{
    const char *name;
    const char *json;
    const char16_t *recipeName;
    const char16_t *yield;
    int minutes;
    const char16_t *ingredients;
    const char16_t *instructions;
};
const JsonLdCase jsonLdCases[] = {
    {"nominal_single_object",
     R"({"@context":"https://schema.org","@type":"Recipe","name":"Cuscuz paulista",
        "recipeYield":"6 porções","totalTime":"PT1H30M","recipeIngredient":["2 xícaras de farinha de milho","1 lata de sardinha"],
        "recipeInstructions":"Refogue os temperos.\nJunte a farinha."})",
     u"Cuscuz paulista", u"6 porções", 90, u"2 xícaras de farinha de milho|1 lata de sardinha",
     u"Refogue os temperos.|Junte a farinha."},
    {"nominal_array_and_type_list",
     R"([{"@type":"WebPage","name":"x"},{"@type":["Recipe"],"name":"Farofa","recipeYield":4,
        "prepTime":"PT10M","cookTime":"PT15M","recipeIngredient":["farinha de mandioca"],
        "recipeInstructions":["Doure a cebola.","Junte a farinha."]}])",
     u"Farofa", u"4", 25, u"farinha de mandioca", u"Doure a cebola.|Junte a farinha."},
    {"nominal_graph_and_how_to_steps",
     R"({"@graph":[{"@type":"Organization","name":"Site"},{"@type":"http://schema.org/Recipe",
        "name":"Caldo verde","recipeYield":["4","4 pratos"],"totalTime":"P0DT0H40M",
        "recipeInstructions":[{"@type":"HowToStep","text":"Cozinhe as batatas."},
        {"@type":"HowToStep","name":"Junte a couve."}]}]})",
     u"Caldo verde", u"4 pratos", 40, u"", u"Cozinhe as batatas.|Junte a couve."},
    {"nominal_main_entity_and_sections",
     R"({"@type":"WebPage","mainEntity":{"@type":"Recipe","name":"Torta de frango",
        "recipeInstructions":[{"@type":"HowToSection","name":"Massa","itemListElement":[
        {"@type":"HowToStep","text":"Misture a farinha."}]},{"@type":"HowToSection","name":"Recheio",
        "itemListElement":[{"@type":"HowToStep","text":"Refogue o frango."}]}]}})",
     u"Torta de frango", u"", -1, u"", u"## Massa|Misture a farinha.|## Recheio|Refogue o frango."},
    {"robust_line_break_in_string_trailing_commas_semicolon",
     "{\"@type\":\"Recipe\",\"name\":\"Quentão\",\"recipeIngredient\":[\"1 litro de cachaça\",],"
     "\"recipeInstructions\":\"Ferva o gengibre\ncom o açúcar.\",};",
     u"Quentão", u"", -1, u"1 litro de cachaça", u"Ferva o gengibre|com o açúcar."},
    {"robust_text_after_last_brace", R"({"@type":"Recipe","name":"Paçoca"} // fim do script )",
     u"Paçoca", u"", -1, u"", u""},
    {"robust_entities_and_tags_in_values",
     R"({"@type":"Recipe","name":"Arroz &amp; feij&atilde;o","recipeIngredient":["<b>1</b> x&iacute;cara de arroz"],
        "recipeInstructions":"<ol><li>Lave o arroz.</li><li>Refogue&nbsp;o alho.</li></ol>"})",
     u"Arroz & feijão", u"", -1, u"1 xícara de arroz", u"Lave o arroz.|Refogue o alho."},
};
class JsonLd : public ::testing::TestWithParam<JsonLdCase>
{
};
INSTANTIATE_TEST_SUITE_P(Import, JsonLd, ::testing::ValuesIn(jsonLdCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(JsonLd, ReadsTheRecipe)
{
    const JsonLdCase &c = GetParam();
    ReadSummary summary;
    const auto recipes = readPage(ldPage(c.json), &summary);
    ASSERT_EQ(recipes.size(), 1u) << (summary.error).toStdString();
    const ImportedRecipe &r = recipes[0];
    EXPECT_EQ(r.name, QString::fromUtf16(c.recipeName));
    EXPECT_EQ(r.yield, QString::fromUtf16(c.yield));
    EXPECT_EQ(r.totalMinutes, c.minutes);
    EXPECT_EQ(joined(r.ingredients), QString::fromUtf16(c.ingredients));
    EXPECT_EQ(joined(r.instructions), QString::fromUtf16(c.instructions));
}

// A page saved the way a browser saves it, with its files folder: the recipe, its
// categories from category and cuisine, and the picture it names found in the folder.
TEST(WebPageReader, SavedPageWithFilesFolder)
{
    testsupport::CollectedRecipes read;
    read.summary =
        WebPageReader().read(dataPath("import/pagina/Bolo de laranja.html"), read.sink());
    ASSERT_EQ(read.recipes.size(), 1u) << (read.summary.error).toStdString();
    const ImportedRecipe &r = read.recipes[0];
    EXPECT_EQ(r.name, QStringLiteral("Bolo de laranja com calda"));
    EXPECT_EQ(r.categories, QStringList({QStringLiteral("Bolos")}));
    EXPECT_EQ(r.cuisines, QStringList({QStringLiteral("Brasileira")}));
    EXPECT_EQ(r.yield, QStringLiteral("10 fatias"));
    EXPECT_EQ(r.totalMinutes, 65);
    EXPECT_EQ(r.description, QStringLiteral("Fofinho, com a laranja inteira batida & uma calda "
                                            "brilhante."));
    EXPECT_EQ(r.ingredients.size(), 6u);
    // two sections; the step whose text the page broke over two lines stays one step
    EXPECT_EQ(joined(r.instructions).count(QStringLiteral("## ")), 2);
    ASSERT_EQ(r.instructions.size(), 6u);
    EXPECT_EQ(r.instructions[5].text, QStringLiteral("Ferva o suco de 2 laranjas com 1 xícara de "
                                                     "açúcar até engrossar e regue o bolo ainda "
                                                     "quente."));
    EXPECT_TRUE(r.image.endsWith(QStringLiteral("Bolo de laranja_files/bolo-laranja-800.png")))
        << (r.image).toStdString();
    EXPECT_EQ(r.source, QStringLiteral("https://tianena.example.com.br/bolo-de-laranja/"));
}

TEST(WebPageReader, PictureOutsideTheFilesFolderIsNotTaken)
{
    testsupport::TempDir dir;
    testsupport::writeBytes(dir / "segredo.png", "x");
    testsupport::writeBytes(dir / "p_files/outra.png", "x");
    const std::string page =
        ldPage(R"({"@type":"Recipe","name":"Bolo","image":"p_files/../segredo.png"})");
    testsupport::writeBytes(dir / "p.html", page);
    const auto recipes = readPage(page, nullptr, dir / "p.html");
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_TRUE(recipes[0].image.isEmpty()) << (recipes[0].image).toStdString();
}

TEST(WebPageReader, MicrodataRecipe)
{
    const auto recipes = readPage(R"(<html><body>
      <div itemscope itemtype="https://schema.org/Recipe">
        <h1 itemprop="name">Brigadeiro de colher</h1>
        <meta itemprop="recipeCategory" content="Doces">
        <meta itemprop="recipeCuisine" content="Mineira">
        <meta itemprop="keywords" content="festa, fácil">
        <span itemprop="recipeYield">20 unidades</span>
        <time itemprop="totalTime" datetime="PT20M">20 minutos</time>
        <p itemprop="description">Cremoso, para comer na <i>colher</i>.</p>
        <ul><li itemprop="recipeIngredient">1 lata de leite condensado</li>
            <li itemprop="recipeIngredient">1 colher de manteiga</li></ul>
        <div itemprop="recipeInstructions"><p>Leve ao fogo mexendo.</p><p>Desligue quando desgrudar.</p></div>
        <div itemprop="author" itemscope itemtype="https://schema.org/Person"><span itemprop="name">Dona Lurdes</span></div>
      </div></body></html>)");
    ASSERT_EQ(recipes.size(), 1u);
    const ImportedRecipe &r = recipes[0];
    EXPECT_EQ(r.name, QStringLiteral("Brigadeiro de colher"));
    EXPECT_EQ(r.categories, QStringList({QStringLiteral("Doces")}));
    EXPECT_EQ(r.cuisines, QStringList({QStringLiteral("Mineira")}));
    EXPECT_EQ(r.keywords, QStringList({QStringLiteral("festa"), QStringLiteral("fácil")}));
    EXPECT_EQ(r.yield, QStringLiteral("20 unidades"));
    EXPECT_EQ(r.totalMinutes, 20);
    EXPECT_EQ(r.description, QStringLiteral("Cremoso, para comer na colher."));
    EXPECT_EQ(joined(r.ingredients),
              QStringLiteral("1 lata de leite condensado|1 colher de manteiga"));
    EXPECT_EQ(joined(r.instructions),
              QStringLiteral("Leve ao fogo mexendo.|Desligue quando desgrudar."));
}

TEST(WebPageReader, PageCharsetIsHonoured)
{
    const std::string page = "<html><head><meta http-equiv=\"Content-Type\" "
                             "content=\"text/html; charset=ISO-8859-1\">"
                             "<script type=\"application/ld+json\">{\"@type\":\"Recipe\","
                             "\"name\":\"Pa\xe7oca de amendoim\"}</script></head></html>";
    const auto recipes = readPage(page);
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_EQ(recipes[0].name, QStringLiteral("Paçoca de amendoim"));
}

TEST(WebPageReader, BadPagesAreReported)
{
    ReadSummary s;
    EXPECT_TRUE(readPage("<html><body><p>Sobre nós</p></body></html>", &s).empty());
    EXPECT_EQ(s.error, QStringLiteral("a página não descreve nenhuma receita"));

    const std::string deep = "{\"@type\":\"Recipe\",\"name\":\"x\",\"a\":"
                             + std::string(10'000, '[') + std::string(10'000, ']') + "}";
    EXPECT_TRUE(readPage(ldPage(deep), &s).empty());
    EXPECT_EQ(s.error, QStringLiteral("JSON-LD aninhado em mais de 64 níveis"));

    EXPECT_TRUE(readPage(std::string("\x7f"
                                     "ELF\x02\x01\x01\0\0\0",
                                     10),
                         &s)
                    .empty());
    EXPECT_FALSE(s.readable);
    EXPECT_EQ(s.error, QStringLiteral("não é uma página HTML (contém bytes binários)"));

    // cut in the middle of the script: what was read still counts
    const std::string page =
        ldPage(R"({"@type":"Recipe","name":"Cocada","recipeIngredient":["coco)");
    const auto cut = readPage(page.substr(0, page.find("coco") + 4), &s);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].name, QStringLiteral("Cocada"));
}

TEST(LenientJson, UnicodeEscapesAndBareWords)
{
    const auto values =
        json::parseAll(uR"(x = {"a": "p\u00e3o", b: true, "c": [1, 2.5,], "d": null};)");
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), 1u);
    const json::Value &v = values->front();
    EXPECT_EQ(v.member(u"a")->text, QStringLiteral("pão"));
    EXPECT_EQ(v.member(u"b")->type, json::Value::Type::Bool);
    EXPECT_EQ(v.member(u"c")->items.size(), 2u);
    EXPECT_EQ(v.member(u"d")->type, json::Value::Type::Null);
}

// Texts as a browser shows them, whatever references and markup the page's recipe data
// holds. Many sites escape that data twice ("cl&amp;aacute;ssica"). Each value is read as
// the name and description (one line) and as an ingredient and the method (lines).
struct PageTextCase
{
    const char *name;
    const char *value;
    const char16_t *oneLine;
    const char16_t *lines; // separated by '|'
};

// How ingredients come: a JSON-LD string may hold several lines, a microdata element is one.
enum class Ingredients { Lines, OneLine };
const PageTextCase pageTextCases[] = {
    {"nominal_named", "Torta cl&aacute;ssica de lim&atilde;o", u"Torta clássica de limão",
     u"Torta clássica de limão"},
    {"nominal_decimal_and_hex", "lim&#227;o e a&#xE7;&#XFA;car", u"limão e açúcar",
     u"limão e açúcar"},
    {"nominal_double_encoded", "cl&amp;aacute;ssica, a&amp;#231;&amp;#xFA;car",
     u"clássica, açúcar", u"clássica, açúcar"},
    {"nominal_ampersand", "Arroz &amp; feij&atilde;o &amp;amp; couve", u"Arroz & feijão & couve",
     u"Arroz & feijão & couve"},
    {"nominal_markup", "<p>Misture <strong>bem</strong></p><p>Sirva</p>", u"Misture bem Sirva",
     u"Misture bem|Sirva"},
    {"nominal_line_break_tag", "Bata as claras.<br>Junte o a&ccedil;&uacute;car.",
     u"Bata as claras. Junte o açúcar.", u"Bata as claras.|Junte o açúcar."},
    {"nominal_escaped_markup", "&lt;p&gt;Bata &lt;b&gt;bem&lt;/b&gt;&lt;/p&gt;", u"Bata bem",
     u"Bata bem"},
    {"robust_blanks_in_markup", "<p>Misture\n     a   farinha</p>", u"Misture a farinha",
     u"Misture a farinha"},
    {"robust_bare_ampersand_and_less_than", "Sal & pimenta a &lt; 5 g",
     u"Sal & pimenta a < 5 g", u"Sal & pimenta a < 5 g"},
    {"robust_soft_hyphen_and_no_break_space", "a&shy;&ccedil;&uacute;&shy;car&nbsp;mascavo",
     u"açúcar mascavo", u"açúcar mascavo"},
};

// The value as a JSON string: no quotes in the table's values, line breaks escaped.
std::string jsonString(std::string_view value)
{
    std::string out = "\"";
    for (const char c : value) {
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out + "\"";
}

class PageText : public ::testing::TestWithParam<PageTextCase>
{
protected:
    void expectRead(const std::vector<ImportedRecipe> &recipes, Ingredients ingredients)
    {
        const PageTextCase &c = GetParam();
        ASSERT_EQ(recipes.size(), 1u);
        const ImportedRecipe &r = recipes[0];
        EXPECT_EQ(r.name, QString::fromUtf16(c.oneLine));
        EXPECT_EQ(r.description, QString::fromUtf16(c.oneLine));
        EXPECT_EQ(joined(r.ingredients), QString::fromUtf16(ingredients == Ingredients::Lines
                                                                  ? c.lines
                                                                  : c.oneLine));
        EXPECT_EQ(joined(r.instructions), QString::fromUtf16(c.lines));
    }
};
INSTANTIATE_TEST_SUITE_P(Import, PageText, ::testing::ValuesIn(pageTextCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(PageText, JsonLdAsABrowserShowsIt)
{
    const std::string value = jsonString(GetParam().value);
    expectRead(readPage(ldPage(R"({"@type":"Recipe","name":)" + value + R"(,"description":)"
                               + value + R"(,"recipeIngredient":[)" + value
                               + R"(],"recipeInstructions":)" + value + "}")),
               Ingredients::Lines);
}

// Microdata: the page's own parsing decodes once; a value escaped twice, in the text or in
// a content attribute, is decoded again.
TEST_P(PageText, MicrodataAsABrowserShowsIt)
{
    const std::string value = GetParam().value;
    expectRead(readPage("<html><body><div itemscope itemtype=\"https://schema.org/Recipe\">"
                        "<meta itemprop=\"name\" content=\""
                        + value + "\"><div itemprop=\"description\">" + value
                        + "</div><div itemprop=\"recipeIngredient\">" + value
                        + "</div><div itemprop=\"recipeInstructions\">" + value
                        + "</div></div></body></html>"),
               Ingredients::OneLine);
}

// The recipe's source is where the page lives on the web, never where it was saved on the
// user's disk.
struct PageSourceCase
{
    const char *name;
    const char *head; // what the page's head holds, or the comment before it
    const char *recipeUrl;
    const char *source;
};
const PageSourceCase pageSourceCases[] = {
    {"nominal_canonical_link",
     R"(<link rel="canonical" href="https://receitas.example.com.br/torta-de-limao">
        <meta property="og:url" content="https://m.receitas.example.com.br/torta">)",
     "https://receitas.example.com.br/torta-de-limao#receita",
     "https://receitas.example.com.br/torta-de-limao"},
    {"nominal_open_graph_address",
     R"(<meta property="og:url" content="https://receitas.example.com.br/torta-de-limao">)", "",
     "https://receitas.example.com.br/torta-de-limao"},
    {"nominal_recipe_address", "", "https://receitas.example.com.br/torta-de-limao",
     "https://receitas.example.com.br/torta-de-limao"},
    {"nominal_saved_from_comment",
     "<!-- saved from url=(0047)https://receitas.example.com.br/torta-de-limao -->", "",
     "https://receitas.example.com.br/torta-de-limao"},
    {"nominal_relative_canonical_on_the_saved_address",
     R"(<!-- saved from url=(0041)https://receitas.example.com.br/busca?q=x -->
        <link rel="canonical" href="/torta-de-limao">)",
     "", "https://receitas.example.com.br/torta-de-limao"},
    {"robust_no_address_names_the_file", "", "", "receita.html"},
    {"robust_local_addresses_name_the_file",
     R"(<!-- saved from url=(0034)file:///C:/Users/ana/receita.html -->
        <link rel="canonical" href="file:///home/ana/receita.html">)",
     "about:internet", "receita.html"},
    {"robust_user_and_password_left_out",
     R"(<link rel="canonical" href="https://ana:segredo@receitas.example.com.br/torta">)", "",
     "https://receitas.example.com.br/torta"},
};
class PageSource : public ::testing::TestWithParam<PageSourceCase>
{
};
INSTANTIATE_TEST_SUITE_P(Import, PageSource, ::testing::ValuesIn(pageSourceCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(PageSource, IsTheWebAddressNeverTheFile)
{
    const PageSourceCase &c = GetParam();
    const std::string url = *c.recipeUrl != 0 ? std::string(R"(,"url":")") + c.recipeUrl + "\""
                                              : std::string();
    testsupport::TempDir dir;
    const auto file = dir / "Downloads/receita.html";
    testsupport::writeBytes(file, std::string(c.head)
                                      + R"(<html><head><script type="application/ld+json">)"
                                      + R"({"@type":"Recipe","name":"Torta de lim\u00e3o")" + url
                                      + "}</script></head><body></body></html>");
    testsupport::CollectedRecipes read;
    read.summary = WebPageReader().read(file, read.sink());
    ASSERT_EQ(read.recipes.size(), 1u) << read.summary.error.toStdString();
    EXPECT_EQ(read.recipes[0].source, QString::fromUtf8(c.source));
    // and the document says so, with no folder of the user's
    const QString text =
        richtext::rtfToPlainText(recipeDocumentRtf(read.recipes[0], read.recipes[0].name));
    EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("Fonte: ") + QString::fromUtf8(c.source)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Downloads"))) << text.toStdString();
}

TEST(WebPageReader, MicrodataSourceIsItsAddress)
{
    const std::string page = R"(<html><body><div itemscope itemtype="http://schema.org/Recipe">
        <h1 itemprop="name">Canjica</h1>
        <a itemprop="url" href="https://receitas.example.com.br/canjica">link</a></div>)";
    EXPECT_EQ(readPage(page, nullptr, "/home/ana/Downloads/canjica.html").at(0).source,
              QStringLiteral("https://receitas.example.com.br/canjica"));
    const std::string bare = R"(<html><body><div itemscope itemtype="http://schema.org/Recipe">
        <h1 itemprop="name">Canjica</h1></div>)";
    EXPECT_EQ(readPage(bare, nullptr, "/home/ana/Downloads/canjica.html").at(0).source,
              QStringLiteral("canjica.html"));
    EXPECT_EQ(readPage(bare).at(0).source, QString());
}
