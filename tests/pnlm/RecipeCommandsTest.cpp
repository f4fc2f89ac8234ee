#include "richtext/Jpeg.h"
#include "richtext/RtfReader.h"
#include "support/FileTree.h"
#include "support/Pictures.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"
#include "text/Cp1252.h"

#include <QImage>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::writeBytes;

namespace {

using testsupport::cp1252;

using testsupport::writePicture;

using testsupport::fileTree;

struct Notebook
{
    Notebook()
    {
        testsupport::makeInstallation(dir.path(), "");
        writePicture(dir / "dados/rdg/img/semilustracao.jpg", 120, 80);
        writeBytes(files / "receita.txt", "Misture o fubá.\nAsse.\n");
        writeBytes(files / "receita.rtf", "{\\rtf1\\ansi {\\b Fub\\'e1} e leite\\par}");
        writePicture(files / "foto.jpg", 300, 200);
        writeBytes(files / "texto.jpg", "isto não é uma imagem");
    }
    testsupport::ProgramResult pnlm(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"--data", dir.path().string()});
        return runProgram("pnlm", args);
    }
    std::string index() const { return readBytes(dir / "dados/rdg/index.rdg"); }
    std::string file(std::string_view name) const { return (files / name).string(); }

    TempDir dir;
    TempDir files;
};

TEST(PnlmRecipes, AddSavesAsTheWriterDoes)
{
    Notebook nb;
    auto added = nb.pnlm({"add", "bolo de fubá", "--category", "Doces", "--category", "Bolos",
                          "--text", nb.file("receita.txt")});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "Receita inserida\n");
    EXPECT_EQ(nb.index(),
              cp1252("[recName];Bolo de Fubá;\r\n[catName];Bolos;\r\n[catName];Doces;\r\n"
                     "[OBJ];[IMAGE];semilustracao.jpg;2;10;real;real;\r\n"
                     "[OBJ];[RICHTEXT];rt_bolodefuba1;0;90;pagewidth;textheight;\r\n"));
    EXPECT_EQ(richtext::rtfToPlainText(readBytes(nb.dir / "dados/rdg/rtf/rt_bolodefuba1.rtf")),
              QStringLiteral("Misture o fubá.\r\nAsse.\r\n"));
    EXPECT_EQ(readBytes(nb.dir / "dados/cfg/escritor_msg.var"), "RELOAD ALL\r\n");

    // An RTF text keeps its formatting; a picture is copied and fitted into its box.
    added = nb.pnlm({"add", "Bolo de Fuba", "--category", "Bolos", "--text", nb.file("receita.rtf"),
                     "--image", nb.file("foto.jpg"), "--fit"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    const std::string rtf = readBytes(nb.dir / "dados/rdg/rtf/rt_bolodefuba2.rtf");
    EXPECT_NE(rtf.find("\\b"), std::string::npos) << rtf;
    EXPECT_EQ(richtext::rtfToPlainText(rtf), QStringLiteral("Fubá e leite"));
    EXPECT_EQ(readBytes(nb.dir / "dados/rdg/img/img_bolodefuba1.jpg"),
              readBytes(nb.files / "foto.jpg"));
    EXPECT_NE(nb.index().find("[recName];Bolo de Fuba;\r\n[catName];Bolos;\r\n"
                              "[OBJ];[IMAGE];img_bolodefuba1.jpg;2;10;120;90;\r\n"
                              "[OBJ];[RICHTEXT];rt_bolodefuba2;0;100;pagewidth;textheight;\r\n"),
              std::string::npos)
        << nb.index();

    // At its own size, the text starts below the whole picture.
    added = nb.pnlm({"add", "Pudim", "--category", "Doces", "--text", nb.file("receita.txt"),
                     "--image", nb.file("foto.jpg")});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_NE(nb.index().find("[OBJ];[IMAGE];img_pudim1.jpg;2;10;real;real;\r\n"
                              "[OBJ];[RICHTEXT];rt_pudim1;0;210;pagewidth;textheight;\r\n"),
              std::string::npos);
}

struct RefusedAdd
{
    const char *name;
    std::vector<std::string> args; // after "add"; "@" stands for the folder of the files
    int exitCode;
    const char *error;
};

TEST(PnlmRecipes, AddRefusesWithTheWritersMessageAndWritesNothing)
{
    Notebook nb;
    ASSERT_EQ(
        nb.pnlm({"add", "Bolo de Fubá", "--category", "Bolos", "--text", nb.file("receita.txt")})
            .exitCode,
        0);
    const RefusedAdd cases[] = {
        {"nominal_duplicate_other_case",
         {"BOLO DE FUBÁ", "--category", "Bolos", "--text", "@receita.txt"},
         1,
         "[Uma receita com este nome já existe no caderno]"},
        {"nominal_invalid_category",
         {"Pudim", "--category", "5 minutos", "--text", "@receita.txt"},
         1,
         "Categoria inválida"},
        {"robust_semicolon_in_name",
         {"Pudim;2", "--category", "Doces", "--text", "@receita.txt"},
         1,
         "[O nome da receita contém"},
        {"robust_not_a_picture",
         {"Pudim", "--category", "Doces", "--text", "@receita.txt", "--image", "@texto.jpg"},
         1,
         "não é uma imagem"},
        {"robust_missing_text",
         {"Pudim", "--category", "Doces", "--text", "@nada.txt"},
         1,
         "nada.txt"},
        {"robust_name_outside_cp1252",
         {"宫保鸡丁", "--category", "Doces", "--text", "@receita.txt"},
         1,
         "não pode guardar: 宫保鸡丁"},
        {"robust_category_with_emoji",
         {"Pudim", "--category", "Doces 🍰", "--text", "@receita.txt"},
         1,
         "🍰"},
        {"robust_tab_in_name",
         {"Pudim\tDoce", "--category", "Doces", "--text", "@receita.txt"},
         1,
         "[O nome da receita contém"},
        {"robust_escape_in_category",
         {"Pudim", "--category", "Doces\x1B[2J", "--text", "@receita.txt"},
         1,
         "Categoria inválida"},
        {"robust_name_of_no_break_spaces",
         {"\u00A0\u00A0", "--category", "Doces", "--text", "@receita.txt"},
         1,
         "[Nome da receita não preenchido]"},
        {"robust_text_is_a_fifo",
         {"Pudim", "--category", "Doces", "--text", "@fifo"},
         1,
         "não é um arquivo comum"},
        {"robust_picture_is_a_fifo",
         {"Pudim", "--category", "Doces", "--text", "@receita.txt", "--image", "@fifo"},
         1,
         "não é um arquivo comum"},
        {"robust_text_is_dev_zero",
         {"Pudim", "--category", "Doces", "--text", "/dev/zero"},
         1,
         "não é um arquivo comum"},
        {"robust_text_links_to_dev_zero",
         {"Pudim", "--category", "Doces", "--text", "@zero"},
         1,
         "não é um arquivo comum"},
        {"robust_no_category", {"Pudim", "--text", "@receita.txt"}, 2, "uso: pnlm add"},
        {"robust_no_text", {"Pudim", "--category", "Doces"}, 2, "uso: pnlm add"},
    };
    // Nothing ever writes to the FIFO: a command that opened it to read would wait for good.
    ASSERT_EQ(::mkfifo(nb.file("fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", nb.file("zero"));
    const auto before = fileTree(nb.dir.path());
    for (const RefusedAdd &row : cases) {
        std::vector<std::string> args{"add"};
        for (const auto &arg : row.args) {
            args.push_back(arg.starts_with('@') ? nb.file(arg.substr(1)) : arg);
        }
        const auto result = nb.pnlm(args);
        EXPECT_EQ(result.exitCode, row.exitCode) << row.name;
        EXPECT_NE(result.err.find(row.error), std::string::npos) << row.name << ": " << result.err;
        EXPECT_EQ(result.out, "") << row.name;
        EXPECT_EQ(fileTree(nb.dir.path()), before) << row.name;
    }
}

TEST(PnlmRecipes, AddReadsTextsWithAByteOrderMarkAsTheMarkSays)
{
    Notebook nb;
    const std::string utf16 =
        std::string("\xFF\xFE", 2) + std::string("F\0u\0b\0\xE1\0\n\0=\0\xAC\x20", 14);
    writeBytes(nb.files / "utf16.txt", utf16);
    writeBytes(nb.files / "bom.txt", "\xEF\xBB\xBF"
                                     "Fubá");
    const struct
    {
        const char *name;
        const char *file;
        const char *key;
        QString text;
    } rows[] = {
        {"Um", "utf16.txt", "rt_um1", QString::fromUtf8("Fubá\r\n=€")},
        {"Dois", "bom.txt", "rt_dois1", QString::fromUtf8("Fubá")},
    };
    for (const auto &row : rows) {
        const auto added =
            nb.pnlm({"add", row.name, "--category", "Doces", "--text", nb.file(row.file)});
        ASSERT_EQ(added.exitCode, 0) << added.err;
        EXPECT_EQ(richtext::rtfToPlainText(
                      readBytes(nb.dir / "dados/rdg/rtf" / (std::string(row.key) + ".rtf"))),
                  row.text)
            << row.name;
    }
}

TEST(PnlmRecipes, DeleteRemovesTheRecipeOrSaysThereIsNone)
{
    Notebook nb;
    ASSERT_EQ(nb.pnlm({"add", "Pudim", "--category", "Doces", "--text", nb.file("receita.txt"),
                       "--image", nb.file("foto.jpg")})
                  .exitCode,
              0);
    fs::remove(nb.dir / "dados/cfg/escritor_msg.var");

    const auto missing = nb.pnlm({"delete", "Quindim"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("receita não encontrada: Quindim"), std::string::npos)
        << missing.err;
    EXPECT_EQ(missing.err.find("EXCLUÍDA"), std::string::npos) << missing.err;
    EXPECT_FALSE(fs::exists(nb.dir / "dados/cfg/escritor_msg.var"));

    const auto deleted = nb.pnlm({"delete", "Pudim"});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.err;
    EXPECT_EQ(deleted.out, "Receita Excluida.\n");
    EXPECT_EQ(nb.index(), "");
    EXPECT_FALSE(fs::exists(nb.dir / "dados/rdg/img/img_pudim1.jpg"));
    EXPECT_FALSE(fs::exists(nb.dir / "dados/rdg/rtf/rt_pudim1.rtf"));
    EXPECT_TRUE(fs::exists(nb.dir / "dados/rdg/img/semilustracao.jpg"));
    EXPECT_EQ(readBytes(nb.dir / "dados/cfg/escritor_msg.var"), "RELOAD ALL\r\n");

    // A name the notebook cannot hold names no recipe, whatever its "?"s would match.
    ASSERT_EQ(
        nb.pnlm({"add", "????", "--category", "Doces", "--text", nb.file("receita.txt")}).exitCode,
        0);
    const auto unkeepable = nb.pnlm({"delete", "寿司寿司"});
    EXPECT_EQ(unkeepable.exitCode, 1);
    EXPECT_NE(nb.index().find("[recName];????;"), std::string::npos);

    EXPECT_EQ(nb.pnlm({"delete"}).exitCode, 2);
    EXPECT_EQ(nb.pnlm({"delete", "Pudim"}).exitCode, 1);
}

// A name typed on the command line need not repeat the title form the writer stored.
TEST(PnlmRecipes, ANameIsFoundExactlyOrWithLetterCaseAndAccentsAside)
{
    Notebook nb;
    for (const auto &[name, text] :
         {std::pair{"pudim da vó zélia", "Pudim."}, std::pair{"Bolo de Fubá", "Com acento."},
          std::pair{"Bolo de Fuba", "Sem acento."}}) {
        writeBytes(nb.files / "t.txt", text);
        ASSERT_EQ(
            nb.pnlm({"add", name, "--category", "Doces", "--text", nb.file("t.txt")}).exitCode, 0);
    }
    // Short words stay small in the writer's title form.
    ASSERT_NE(nb.index().find(cp1252("[recName];Pudim da vó Zélia;")), std::string::npos);
    const struct
    {
        const char *typed;
        const char *exported; // the text of the recipe found; empty: none found
        const char *error;
    } rows[] = {
        {"Pudim da vó Zélia", "Pudim.", ""},
        {"Pudim da Vó Zélia", "Pudim.", ""},
        {"PUDIM DA VO ZELIA", "Pudim.", ""},
        {" pudim da vo zelia ", "Pudim.", ""},
        {"Bolo de Fuba", "Sem acento.", ""}, // the exact name wins over its accented twin
        {"Bolo de Fubá", "Com acento.", ""},
        {"bolo de fuba", "",
         "várias receitas respondem por bolo de fuba (maiúsculas e acentos à parte); escreva o "
         "nome exato de uma delas:\n  Bolo de Fubá\n  Bolo de Fuba\n"},
        {"Pudim da Vó", "", "receita não encontrada: Pudim da Vó\n"},
        {"Pudim da Vó Zélia 寿司", "", "receita não encontrada: Pudim da Vó Zélia 寿司\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        fs::remove(nb.files / "r.txt");
        const auto result = nb.pnlm({"export", row.typed, "txt", nb.file("r.txt")});
        if (*row.exported != '\0') {
            ASSERT_EQ(result.exitCode, 0) << result.err;
            EXPECT_EQ(readBytes(nb.files / "r.txt"), std::string(row.exported) + "\r\n");
        } else {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err, std::string("pnlm: ") + row.error);
            EXPECT_FALSE(fs::exists(nb.files / "r.txt"));
        }
    }

    // Delete finds its recipe the same way, and refuses to choose between two.
    const std::string before = nb.index();
    const auto ambiguous = nb.pnlm({"delete", "BOLO DE FUBA"});
    EXPECT_EQ(ambiguous.exitCode, 1);
    EXPECT_NE(ambiguous.err.find("\n  Bolo de Fubá\n  Bolo de Fuba\n"), std::string::npos)
        << ambiguous.err;
    EXPECT_EQ(nb.index(), before);
    const auto deleted = nb.pnlm({"delete", "pudim da vo zelia"});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.err;
    EXPECT_EQ(nb.index().find("Pudim"), std::string::npos);
    EXPECT_NE(nb.index().find("[recName];Bolo de Fuba;"), std::string::npos);
}

} // namespace

namespace {

TEST(PnlmRecipes, CheckListsOrphansAndRepairRemovesThemSayingWhich)
{
    Notebook nb;
    ASSERT_EQ(
        nb.pnlm({"add", "Pudim", "--category", "Doces", "--text", nb.file("receita.txt")}).exitCode,
        0);
    writeBytes(nb.dir / "dados/rdg/rtf/rt_velho1.rtf", "left by an edit");
    const auto listed = nb.pnlm({"check"});
    EXPECT_NE(listed.out.find("órfão: dados/rdg/rtf/rt_velho1.rtf"), std::string::npos)
        << listed.out;
    EXPECT_EQ(listed.out.find("rt_pudim1"), std::string::npos) << listed.out;
    EXPECT_TRUE(fs::exists(nb.dir / "dados/rdg/rtf/rt_velho1.rtf"));

    const auto repaired = nb.pnlm({"check", "--repair"});
    EXPECT_NE(repaired.out.find("removendo órfão: dados/rdg/rtf/rt_velho1.rtf\n"),
              std::string::npos)
        << repaired.out;
    EXPECT_FALSE(fs::exists(nb.dir / "dados/rdg/rtf/rt_velho1.rtf"));
    EXPECT_TRUE(fs::exists(nb.dir / "dados/rdg/rtf/rt_pudim1.rtf"));
    EXPECT_TRUE(fs::exists(nb.dir / "dados/rdg/img/semilustracao.jpg"));
    EXPECT_EQ(nb.pnlm({"check", "--fix"}).exitCode, 2);
}

} // namespace
