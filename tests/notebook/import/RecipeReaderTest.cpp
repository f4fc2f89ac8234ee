#include "notebook/import/RecipeReader.h"

#include "notebook/import/MealMasterReader.h"
#include "notebook/import/TextRecipeReaders.h"
#include "notebook/import/WebPageReader.h"
#include "notebook/import/XmlRecipeReader.h"

#include "support/CollectedRecipes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace notebook::import;

namespace {

template <typename Reader>
const std::type_info *is()
{
    return &typeid(Reader);
}

const std::type_info *none()
{
    return nullptr;
}

} // namespace

// A file is read by the reader its content calls for, whatever its extension says; the
// extension decides only when the content has no mark of a format.
TEST(RecipeReader, RecognisesFilesByContentThenByExtension)
{
    const std::string mealMaster =
        "Enviado por Ana\r\n\r\nMMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n"
        "      Title: Cocada\r\n";
    const std::string xmlProlog = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- exportado -->\n"
                                  "<!DOCTYPE x [ <!ENTITY a \"<b>\"> ]>\n";
    struct Case
    {
        std::string name;
        std::string bytes;
        const std::type_info *reader;
    };
    const std::vector<Case> cases = {
        {"receitas.txt", mealMaster, is<MealMasterReader>()},
        {"receitas.xml", mealMaster, is<MealMasterReader>()},
        {"receita.mmf", "<!DOCTYPE html><html><body>Cocada</body></html>", is<WebPageReader>()},
        {"receitas.txt", xmlProlog + "<recipeml version=\"0.5\">", is<RecipeMlReader>()},
        {"receitas.xml", xmlProlog + "<mx2 source=\"MasterCook\">", is<MasterCookXmlReader>()},
        {"receitas.dat", "<krecipes version=\"2.0\">", is<KRecipesReader>()},
        {"receitas.xml", "<gourmetDoc>", is<GourmetReader>()},
        {"receitas.mmf", "* Convertidas do MasterCook por Ana *\r\n" + mealMaster,
         is<MealMasterReader>()},
        {"receitas.txt", "\r\n   *  Exported from  MasterCook  *\r\n", is<MasterCookTextReader>()},
        {"receitas.mmf", "@@@@@ Now You're Cooking! Export Format\r\n",
         is<NowYoureCookingReader>()},
        {"receitas.txt", "========== REZKONV-Rezept - RezkonvSuite v2.0\r\n", is<RezKonvReader>()},
        {"receitas.txt", "\r\n@@@@@ Now You\x92re Cooking! Export Format\r\n",
         is<NowYoureCookingReader>()},
        {"my_cookbook.xml", xmlProlog + "<cookbook version=\"46\"><recipe>",
         is<MyCookbookReader>()},
        {"receitas.xml", "<html><p>MMMMM----- uma página sobre o formato</p>",
         is<WebPageReader>()},
        // No mark: the extension decides.
        {"receitas.mx2", "", is<MasterCookXmlReader>()},
        {"Receitas.KREML", "lixo", is<KRecipesReader>()},
        {"receitas.grmt", "<outra/>", is<GourmetReader>()},
        {"Receitas.MCB", std::string("PK\x03\x04\x14\0\0\0", 8), is<MyCookbookReader>()},
        {"receitas.xml", "<outra/>", is<RecipeMlReader>()},
        {"receitas.txt", "só texto", is<MealMasterReader>()},
        {"foto.jpg", "\xFF\xD8\xFF\xE0", none()},
        {"semextensao", "texto", none()},
    };
    testsupport::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + ": " + c.bytes.substr(0, 40));
        const auto file = dir / c.name;
        testsupport::writeBytes(file, c.bytes);
        const auto reader = readerFor(file);
        if (c.reader == nullptr) {
            EXPECT_EQ(reader, nullptr);
        } else {
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(typeid(*reader), *c.reader);
        }
    }
    // A file that cannot be opened still gets the reader of its extension, which says why.
    EXPECT_NE(readerFor(dir / "falta.mmf"), nullptr);
}

TEST(RecipeReader, XmlRootNames)
{
    EXPECT_EQ(xmlRootName("<?xml version='1.0'?><!-- a > b --><rml:recipeml>"), "recipeml");
    EXPECT_EQ(xmlRootName("<!DOCTYPE a [<!ENTITY e '>'> ]>\n<a>"), "a");
    EXPECT_EQ(xmlRootName("texto <a>"), "");
    EXPECT_EQ(xmlRootName("<!-- sem fim"), "");
}

// A recipe read from a file names it by its bare name: the folders it lay in are the
// user's own, and the source goes into printed books and shared exports.
TEST(RecipeReader, RecipesNameTheirFileWithoutItsFolders)
{
    for (const char *fixture :
         {"import/mealmaster/sem_marcador_final.mmf", "import/mastercook/receitas.mxp",
          "import/mastercook/receitas.mx2", "import/recipeml/receitas.xml",
          "import/gourmet/receitas.grmt", "import/krecipes/receitas.kreml",
          "import/nowyourecooking/receitas.txt", "import/rezkonv/receitas.rk",
          "import/notebooks/familia.bkr"}) {
        SCOPED_TRACE(fixture);
        const std::filesystem::path file =
            std::filesystem::absolute(testsupport::dataPath(fixture));
        const auto reader = readerFor(file);
        ASSERT_NE(reader, nullptr);
        testsupport::CollectedRecipes read;
        read.summary = reader->read(file, read.sink());
        ASSERT_FALSE(read.recipes.empty()) << read.summary.error.toStdString();
        for (const ImportedRecipe &recipe : read.recipes) {
            EXPECT_EQ(recipe.source, QString::fromStdString(file.filename().string()));
        }
    }
}
