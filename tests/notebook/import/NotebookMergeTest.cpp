#include "notebook/import/BackupReader.h"
#include "notebook/import/FolhetoReader.h"
#include "notebook/import/ImportRun.h"
#include "notebook/import/NotebookFolderReader.h"

#include "container/Container.h"
#include "richtext/Jpeg.h"
#include "support/CollectedRecipes.h"
#include "support/NotebookBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"
#include "text/Cp1252.h"

#include <gtest/gtest.h>

#include <QImage>

#include <map>

#include <sys/stat.h>

using namespace notebook::import;
using testsupport::readBytes;
using testsupport::cp1252;
using testsupport::writeBytes;
namespace fs = std::filesystem;

namespace {

// A document of one paragraph per line of the text.
std::string rtf(std::string_view utf8Text)
{
    std::string body;
    for (const char c : cp1252(utf8Text)) {
        body += c == '\n' ? std::string("\\par ") : std::string(1, c);
    }
    return "{\\rtf1\\ansi\\ansicpg1252 " + body + "\\par}";
}

std::string jpeg(Qt::GlobalColor colour, int width = 40, int height = 30)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return richtext::encodeJpeg(image);
}

// Every file under a notebook's data folder with its bytes: "as it was" means equal.
std::map<std::string, std::string> snapshot(const fs::path &root)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename() == "caderno.lock") {
            continue; // left by every change, as the lock's own file
        }
        files[fs::relative(entry.path(), root).string()] =
            entry.is_regular_file() ? readBytes(entry.path()) : std::string("<pasta>");
    }
    return files;
}

// One recipe of a test notebook: its document file and picture file are named after `key`.
struct Recipe
{
    std::string name; // UTF-8
    std::vector<std::string> categories;
    std::string text;    // the document's text
    std::string picture; // JPEG bytes; empty for the placeholder
    std::string key;
};

void makeNotebook(const fs::path &root, const std::vector<Recipe> &recipes)
{
    testsupport::NotebookBuilder index;
    for (const Recipe &r : recipes) {
        index.recipe(cp1252(r.name));
        for (const std::string &c : r.categories) {
            index.category(cp1252(c));
        }
        const std::string picture = r.picture.empty() ? "semilustracao.jpg" : r.key + ".jpg";
        index.picture(picture, 2, 10, r.picture.empty() ? "120;90" : "real;real");
        index.document(r.key, 0, 44);
    }
    testsupport::makeInstallation(root, index.text());
    for (const Recipe &r : recipes) {
        writeBytes(root / "dados/rdg/rtf" / (r.key + ".rtf"), rtf(r.text));
        if (!r.picture.empty()) {
            writeBytes(root / "dados/rdg/img" / (r.key + ".jpg"), r.picture);
        }
    }
    writeBytes(root / "dados/rdg/img/semilustracao.jpg", jpeg(Qt::white, 120, 90));
}

RunResult importInto(const fs::path &root, const std::vector<fs::path> &files)
{
    platform::InstallPaths paths(root);
    ImportRun run(paths, ImportOptions{});
    return run.run(files);
}

std::string index(const fs::path &root)
{
    return readBytes(root / "dados/rdg/index.rdg");
}

// The block of the recipe of that name, as the index holds it (Windows-1252).
std::string blockOf(const fs::path &root, std::string_view utf8Name)
{
    const std::string all = index(root);
    const std::size_t at = all.find("[recName];" + cp1252(utf8Name) + ";\r\n");
    if (at == std::string::npos) {
        return {};
    }
    return all.substr(at, all.find("[recName]", at + 1) - at);
}

std::string backupOf(const fs::path &root, const fs::path &file)
{
    const auto made =
        testsupport::runProgram("pnlm", {"--data", root.string(), "backup", file.string()});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return readBytes(file);
}

// A backup's bytes by hand: its first line and then the entries, as the backup writes them.
std::string backupBytes(const std::vector<std::pair<std::string, std::string>> &entries)
{
    std::string bytes = "BKR;1.0\r\n";
    for (const auto &[name, content] : entries) {
        bytes += container::entryHeader(name, content.size()) + content;
    }
    return bytes;
}

// A program file carrying a recipe: its own bytes hold the marker followed by a zero byte,
// as a real program's do, and the two entries follow.
std::string folhetoBytes(std::string_view document, std::string_view picture)
{
    std::string bytes("\177ELF\2\1\1", 7);
    bytes += std::string(200, '\0') + "[FILEID]=" + std::string(1, '\0') + "%s;%d;"
             + std::string(50, '\0');
    bytes += container::entryHeader("pnlm_img1", picture.size()) + std::string(picture);
    bytes += container::entryHeader("pnlm_rtf1", document.size()) + std::string(document);
    return bytes;
}

const std::vector<Recipe> ours = {
    {"Bolo de Fubá", {"doces"}, "Bolo de Fubá\nTrês ovos.", jpeg(Qt::yellow), "rt_bolodefuba1"},
    {"Pão de Queijo", {"Salgados"}, "Pão de Queijo\nPolvilho azedo.", "", "rt_paodequeijo1"},
};
const std::vector<Recipe> theirs = {
    // The same recipe, the very same document; a category of other letter case.
    {"Bolo de Fubá", {"Doces"}, "Bolo de Fubá\nTrês ovos.", jpeg(Qt::yellow), "bolo"},
    // Same name, another text.
    {"Pão de Queijo", {"Lanches"}, "Pão de Queijo\nPolvilho doce e queijo minas.", "", "pao"},
    {"Torta de Limão",
     {"DOCES", "Tortas"},
     "Torta de Limão\nMassa e creme.",
     jpeg(Qt::green),
     "torta"},
};

} // namespace

// Two notebooks merged both ways through their backups: the recipe in both is skipped, the
// other text of one name comes in numbered, categories take the receiving notebook's
// spelling, files get its own keys and bytes as carried, and its own recipes never change.
TEST(NotebookMerge, BackupsMergeBothWays)
{
    testsupport::TempDir a;
    testsupport::TempDir b;
    makeNotebook(a.path(), ours);
    makeNotebook(b.path(), theirs);
    backupOf(b.path(), a / "outro.bkr");
    const auto ourFilesBefore = snapshot(a / "dados/rdg");

    const RunResult result = importInto(a.path(), {a / "outro.bkr"});
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.imported, 2);
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0].summary.found, 3);
    EXPECT_EQ(result.files[0].duplicates,
              QStringList{QStringLiteral("Bolo de Fubá: já está no caderno")});

    EXPECT_EQ(blockOf(a.path(), "Pão de Queijo (2)"),
              cp1252("[recName];Pão de Queijo (2);\r\n[catName];Lanches;\r\n"
                 "[OBJ];[IMAGE];semilustracao.jpg;2;10;120;90;\r\n"
                 "[OBJ];[RICHTEXT];rt_paodequeijo(2)1;0;44;pagewidth;textheight;\r\n"));
    // The page keeps the layout the other notebook gave it; its picture, by this notebook's
    // key, holds the very bytes.
    EXPECT_EQ(blockOf(a.path(), "Torta de Limão"),
              cp1252("[recName];Torta de Limão;\r\n[catName];doces;\r\n[catName];Tortas;\r\n"
                 "[OBJ];[IMAGE];img_tortadelimao1.jpg;2;10;real;real;\r\n"
                 "[OBJ];[RICHTEXT];rt_tortadelimao1;0;44;pagewidth;textheight;\r\n"));
    EXPECT_EQ(readBytes(a / "dados/rdg/img/img_tortadelimao1.jpg"), theirs[2].picture);
    EXPECT_EQ(readBytes(a / "dados/rdg/rtf/rt_tortadelimao1.rtf"), rtf(theirs[2].text));
    const auto ourFilesAfter = snapshot(a / "dados/rdg");
    for (const auto &[file, bytes] : ourFilesBefore) {
        if (file != "index.rdg" && file != "search.rdg") {
            EXPECT_EQ(ourFilesAfter.at(file), bytes) << file;
        }
    }
    EXPECT_EQ(index(a.path()).find(cp1252("[recName];Bolo de Fubá;")),
              index(a.path()).rfind(cp1252("[recName];Bolo de Fubá;")));

    // The other way: ours into theirs. Their "Pão de Queijo" stays, ours comes in as (2).
    testsupport::TempDir c;
    makeNotebook(c.path(), ours);
    backupOf(c.path(), b / "nosso.bkr");
    const RunResult back = importInto(b.path(), {b / "nosso.bkr"});
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.imported, 1);
    EXPECT_NE(blockOf(b.path(), "Pão de Queijo (2)").find("[catName];Salgados;"),
              std::string::npos);
    EXPECT_EQ(readBytes(b / "dados/rdg/rtf/rt_paodequeijo(2)1.rtf"), rtf(ours[1].text));
    EXPECT_EQ(readBytes(b / "dados/rdg/rtf/pao.rtf"), rtf(theirs[1].text));
}

// A folder is merged directly and never written to; the same merge again brings nothing.
TEST(NotebookMerge, PnlmMergesAnotherNotebookFolder)
{
    testsupport::TempDir a;
    testsupport::TempDir b;
    makeNotebook(a.path(), ours);
    makeNotebook(b.path(), theirs);
    const auto theirsBefore = snapshot(b.path());

    const auto merged = testsupport::runProgram(
        "pnlm", {"--data", a.path().string(), "import", "--notebook", b.path().string()});
    EXPECT_EQ(merged.exitCode, 0) << merged.err << merged.out;
    EXPECT_NE(merged.out.find(": 3 receita(s) encontrada(s), 2 importada(s), 1 ignorada(s)"),
              std::string::npos)
        << merged.out;
    EXPECT_EQ(snapshot(b.path()), theirsBefore);
    EXPECT_EQ(readBytes(a / "dados/rdg/img/img_tortadelimao1.jpg"), theirs[2].picture);
    EXPECT_EQ(readBytes(a / "dados/cfg/escritor_msg.var"), "RELOAD ALL\r\n");

    const std::string before = index(a.path());
    const auto again = testsupport::runProgram(
        "pnlm", {"--data", a.path().string(), "import", "--notebook", (b / "dados").string()});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(index(a.path()), before);

    for (const auto &[dir, message] : std::vector<std::pair<fs::path, std::string>>{
             {b / "dados/cfg", "a pasta não contém um caderno de receitas"},
             {a.path(), "é o próprio caderno"}}) {
        const auto refused = testsupport::runProgram(
            "pnlm", {"--data", a.path().string(), "import", "--notebook", dir.string()});
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_NE(refused.err.find(message), std::string::npos) << refused.err;
    }
}

// A recipe exported as a self-executing program and imported into another notebook comes in
// with the same document and picture bytes, named by its text's first line.
TEST(FolhetoImport, ExportedProgramRoundTrip)
{
    testsupport::TempDir a;
    testsupport::TempDir b;
    const std::vector<Recipe> one = {{"Bolo de Fubá",
                                      {"Doces"},
                                      "\n  bolo de fubá da VOVÓ  \nTrês ovos.",
                                      jpeg(Qt::red, 64, 48),
                                      "rt_bolodefuba1"}};
    makeNotebook(a.path(), one);
    makeNotebook(b.path(), {});
    const auto exported =
        testsupport::runProgram("pnlm", {"--data", a.path().string(), "export", "Bolo de Fubá",
                                         "exe", (b / "receita.exe").string()});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // Renamed as a user might keep it: the content tells what it is.
    const fs::path program = b / "receita da tia.dat";
    fs::rename(b / "receita.exe", program);
    ASSERT_TRUE(dynamic_cast<FolhetoReader *>(readerFor(program).get()));

    const RunResult result = importInto(b.path(), {program});
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(blockOf(b.path(), "Bolo de Fubá da Vovó"),
              cp1252("[recName];Bolo de Fubá da Vovó;\r\n[catName];Importadas;\r\n"
                 "[OBJ];[IMAGE];img_bolodefubadavovo1.jpg;2;10;120;90;\r\n"
                 "[OBJ];[RICHTEXT];rt_bolodefubadavovo1;0;100;pagewidth;textheight;\r\n"));
    EXPECT_EQ(readBytes(b / "dados/rdg/rtf/rt_bolodefubadavovo1.rtf"),
              readBytes(a / "dados/rdg/rtf/rt_bolodefuba1.rtf"));
    EXPECT_EQ(readBytes(b / "dados/rdg/img/img_bolodefubadavovo1.jpg"),
              readBytes(a / "dados/rdg/img/rt_bolodefuba1.jpg"));
}

struct FolhetoNameCase
{
    const char *name;
    const char16_t *text;
    const char16_t *expected;
};
const FolhetoNameCase folhetoNameCases[] = {
    {"nominal_first_line", u"Pudim\r\nLeite e ovos", u"Pudim"},
    {"nominal_blank_lines_passed", u"\r\n   \r\n  Quindim   de  coco \r\nGemas",
     u"Quindim de coco"},
    {"robust_long_line_cut_at_a_word",
     u"Uma receita muito antiga que a avó escrevia sempre no verso dos calendários da "
     u"cozinha e que ninguém mais lembra",
     u"Uma receita muito antiga que a avó escrevia sempre no verso dos calendários da"},
    {"robust_no_text", u"\r\n \r\n", u""},
};
class FolhetoName : public ::testing::TestWithParam<FolhetoNameCase>
{
};
INSTANTIATE_TEST_SUITE_P(FolhetoImport, FolhetoName, ::testing::ValuesIn(folhetoNameCases),
                         [](const auto &info) { return std::string(info.param.name); });
TEST_P(FolhetoName, FirstNonEmptyLineCut)
{
    EXPECT_EQ(FolhetoReader::nameFromText(QString::fromUtf16(GetParam().text)),
              QString::fromUtf16(GetParam().expected));
}

TEST(FolhetoImport, DocumentWithoutTextTakesTheFileName)
{
    testsupport::CollectedRecipes read;
    read.summary = FolhetoReader::readBytes(folhetoBytes("{\\rtf1\\ansi \\par}", jpeg(Qt::blue)),
                                            QStringLiteral("receita"), read.sink());
    EXPECT_TRUE(read.summary.readable);
    ASSERT_EQ(read.recipes.size(), 1u);
    const ImportedRecipe &r = read.recipes[0];
    EXPECT_EQ(r.name, QStringLiteral("receita"));
    ASSERT_TRUE(r.carried);
    EXPECT_EQ(r.carried->rtf, "{\\rtf1\\ansi \\par}");
    EXPECT_EQ(r.carried->jpeg, jpeg(Qt::blue));
}

// Damaged, cut or hostile files: refused whole with the reason, or the broken recipe
// skipped (or its picture left out), and nothing written where it should not be.
struct BadInputCase
{
    const char *name;
    std::string (*bytes)();
    const char *fileName;
    bool refused;        // the file as a whole
    int imported;        // when not refused
    const char *message; // in the file's report
};

std::string goodBackup()
{
    return backupBytes({{"index.rdg", cp1252("[recName];Pudim;\r\n[catName];Doces;\r\n"
                                         "[OBJ];[IMAGE];pudim.jpg;2;10;real;real;\r\n"
                                         "[OBJ];[RICHTEXT];pudim;0;200;pagewidth;textheight;\r\n")},
                        {"search.rdg", ""},
                        {"pudim.rtf", rtf("Pudim")},
                        {"pudim.jpg", jpeg(Qt::gray)}});
}

const BadInputCase badInputCases[] = {
    {"robust_backup_cut_short",
     [] {
         const std::string whole = goodBackup();
         return whole.substr(0, whole.size() - 40);
     },
     "cortado.bkr", true, 0, "danificado ou incompleto"},
    {"robust_backup_with_bytes_behind", [] { return goodBackup() + "lixo"; }, "lixo.bkr", true, 0,
     "danificado ou incompleto"},
    {"robust_backup_size_past_the_end",
     [] { return std::string("BKR;1.0\r\n[FILEID]=index.rdg;99999999;[recName];X;\r\n"); },
     "grande.bkr", true, 0, "danificado ou incompleto"},
    {"robust_backup_without_index",
     [] {
         return backupBytes({{"pudim.rtf", rtf("Pudim")}});
     },
     "sem_indice.bkr", true, 0, "falta o índice"},
    {"robust_not_a_backup_named_so", [] { return std::string("apenas texto\r\n"); }, "texto.bkr",
     true, 0, "falta o índice"},
    {"robust_document_with_folder_part",
     [] {
         return backupBytes(
             {{"index.rdg", cp1252("[recName];Fuga;\r\n[catName];Doces;\r\n"
                               "[OBJ];[RICHTEXT];../../fora;0;10;pagewidth;textheight;\r\n"
                               "[recName];Pudim;\r\n[catName];Doces;\r\n"
                               "[OBJ];[IMAGE];../img/x.jpg;2;10;real;real;\r\n"
                               "[OBJ];[RICHTEXT];pudim;0;10;pagewidth;textheight;\r\n")},
              {"../../fora.rtf", rtf("Fuga")},
              {"pudim.rtf", rtf("Pudim")}});
     },
     "fuga.bkr", false, 1, "nome de arquivo recusado {../../fora.rtf}"},
    {"robust_document_missing",
     [] {
         return backupBytes({{"index.rdg", cp1252("[recName];Pudim;\r\n[catName];Doces;\r\n"
                                              "[OBJ];[RICHTEXT];pudim;0;10;x;y;\r\n")}});
     },
     "sem_documento.bkr", false, 0, "Pudim: documento {pudim.rtf} ausente"},
    {"robust_picture_that_is_no_picture",
     [] {
         return backupBytes({{"index.rdg", cp1252("[recName];Pudim;\r\n[catName];Doces;\r\n"
                                              "[OBJ];[IMAGE];pudim.jpg;2;10;real;real;\r\n"
                                              "[OBJ];[RICHTEXT];pudim;0;10;x;y;\r\n")},
                             {"pudim.rtf", rtf("Pudim")},
                             {"pudim.jpg", std::string("\xff\xd8\xff") + "não é imagem"}});
     },
     "imagem_falsa.bkr", false, 1, "a ilustração não é uma imagem JPEG válida"},
    {"robust_program_without_recipe",
     [] { return std::string("\177ELF") + std::string(500, '\0') + "[FILEID]="; }, "vazio.exe",
     true, 0, "não traz uma receita autoexecutável"},
    {"robust_program_cut_short",
     [] {
         const std::string whole = folhetoBytes(rtf("Pudim"), jpeg(Qt::gray));
         return whole.substr(0, whole.size() - 5);
     },
     "cortado.exe", true, 0, "não traz uma receita autoexecutável"},
};
class BadInput : public ::testing::TestWithParam<BadInputCase>
{
};
INSTANTIATE_TEST_SUITE_P(NotebookMerge, BadInput, ::testing::ValuesIn(badInputCases),
                         [](const auto &info) { return std::string(info.param.name); });
TEST_P(BadInput, RefusedOrSkippedWithItsReason)
{
    const BadInputCase &c = GetParam();
    testsupport::TempDir home;
    testsupport::TempDir inbox;
    makeNotebook(home.path(), ours);
    const fs::path file = inbox / c.fileName;
    writeBytes(file, c.bytes());
    const auto before = snapshot(home.path());
    const auto inboxBefore = snapshot(inbox.path());

    const RunResult result = importInto(home.path(), {file});
    ASSERT_EQ(result.files.size(), 1u);
    const QString report = describeFile(result.files[0], false).join(QLatin1Char('\n'));
    EXPECT_TRUE(report.contains(QString::fromUtf8(c.message))) << report.toStdString();
    EXPECT_EQ(snapshot(inbox.path()), inboxBefore);
    EXPECT_FALSE(fs::exists(home / "fora.rtf"));
    EXPECT_FALSE(fs::exists(home / "dados/fora.rtf"));
    EXPECT_EQ(result.files[0].summary.readable, !c.refused);
    if (c.refused || c.imported == 0) {
        EXPECT_EQ(snapshot(home.path()), before);
    } else {
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.imported, c.imported);
        // A picture left out: the recipe comes in with the placeholder.
        EXPECT_NE(blockOf(home.path(), "Pudim").find("semilustracao.jpg"), std::string::npos);
    }
}

// Backups and programs are known by their bytes, whatever they are named; a dry run lists
// what they carry and writes nothing.
TEST(NotebookMerge, FilesKnownByTheirContent)
{
    testsupport::TempDir dir;
    makeNotebook(dir.path(), {});
    const fs::path backup = dir / "familia.dat";
    const fs::path program = dir / "bolo";
    fs::copy_file(testsupport::dataPath("import/notebooks/familia.bkr"), backup);
    fs::copy_file(testsupport::dataPath("import/notebooks/bolo_de_cenoura.exe"), program);
    EXPECT_TRUE(dynamic_cast<BackupReader *>(readerFor(backup).get()));
    EXPECT_TRUE(dynamic_cast<FolhetoReader *>(readerFor(program).get()));
    EXPECT_TRUE(dynamic_cast<NotebookFolderReader *>(readerFor(dir.path()).get()));

    // A FIFO named like a backup is refused at once, not waited on.
    const fs::path fifo = dir / "fila.bkr";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const RunResult fromFifo = importInto(dir.path(), {fifo});
    ASSERT_EQ(fromFifo.files.size(), 1u);
    EXPECT_FALSE(fromFifo.files[0].summary.readable);
    EXPECT_TRUE(fromFifo.files[0].summary.error.contains(QStringLiteral("não é um arquivo comum")))
        << fromFifo.files[0].summary.error.toStdString();
    fs::remove(fifo);

    const auto before = snapshot(dir.path());
    const auto listed =
        testsupport::runProgram("pnlm", {"--data", dir.path().string(), "import", backup.string(),
                                         program.string(), "--dry-run", "--json"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(snapshot(dir.path()), before);
    const QList<QByteArray> lines = QByteArray::fromStdString(listed.out).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << listed.out;
    EXPECT_TRUE(lines[0].contains(R"("name":"Pudim de Leite")")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(R"("categories":["doces","Festas"])")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(R"("name":"Bolo de Cenoura")")) << lines[2].toStdString();
    EXPECT_EQ(listed.err.find("não traz ilustração"), std::string::npos) << listed.err;
}
