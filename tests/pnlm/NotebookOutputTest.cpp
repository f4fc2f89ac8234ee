// Whatever file a command is told to write, none of the notebook's files is replaced and
// no file appears among them, however the path reaches the data folder.

#include "richtext/Jpeg.h"
#include "support/FileTree.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::writeBytes;

const char *recipeRtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                        "\\f0\\fs24{\\b Cuscuz}\\par Cozinhe a farinha no vapor.\\par}";

// The names of the files added, removed or changed between two looks at a folder.
std::vector<std::string> changed(const testsupport::FileTree &before,
                                 const testsupport::FileTree &after)
{
    std::vector<std::string> names;
    for (const auto &[name, bytes] : before) {
        const auto now = after.find(name);
        if (now == after.end() || now->second != bytes) {
            names.push_back(name);
        }
    }
    for (const auto &[name, bytes] : after) {
        if (!before.contains(name)) {
            names.push_back(name);
        }
    }
    return names;
}

// One recipe with its document and picture, and ways into its data folder from outside:
// a link to the folder, a link to a folder inside it, a link named as an index file and a
// link to a file not there yet.
struct Notebook
{
    Notebook()
    {
        testsupport::makeInstallation(dir.path(), "[recName];Cuscuz;\r\n[catName];Salgados;\r\n"
                                                  "[OBJ];[IMAGE];cuscuz.jpg;2;10;120;90;\r\n"
                                                  "[OBJ];[RICHTEXT];cuscuz;0;100;pagewidth;"
                                                  "textheight;\r\n");
        writeBytes(dir / "dados/rdg/rtf/cuscuz.rtf", recipeRtf);
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        EXPECT_TRUE(richtext::writeJpeg(
            picture, QString::fromStdString((dir / "dados/rdg/img/cuscuz.jpg").string())));
        writeBytes(dir / "dados/bin/Folheto.bin", std::string("\x7f"
                                                              "ELF [FILEID]=\0 code;",
                                                              20));
        fs::create_directory_symlink(dir / "dados", out / "caderno");
        fs::create_directory_symlink(dir / "dados/rdg", out / "receitas");
        fs::create_symlink(dir / "dados/rdg/index.rdg", out / "indice.pdf");
        fs::create_symlink(dir / "dados/rdg/novo.pdf", out / "novo.pdf");
    }
    testsupport::ProgramResult run(const std::vector<std::string> &command) const
    {
        std::vector<std::string> args{"--data", dir.path().string()};
        args.insert(args.end(), command.begin(), command.end());
        return runProgram("pnlm", args);
    }
    // A path below the notebook or below the outside folder; "@" stands for the latter.
    std::string at(const std::string &where) const
    {
        return where.starts_with("@") ? (out / where.substr(1)).string() : (dir / where).string();
    }
    TempDir dir;
    TempDir out;
};

TEST(PnlmNotebookOutput, NoCommandWritesIntoTheDataFolder)
{
    // {command..., target}: the target is the last argument but for container add.
    const std::vector<std::vector<std::string>> cases = {
        {"book", "dados/rdg/index.rdg"},
        {"book", "dados/rdg/rtf/cuscuz.rtf"},
        {"book", "dados/novo.pdf"},
        {"book", "@caderno/rdg/index.rdg"},
        {"book", "@receitas/livro.pdf"},
        {"book", "@indice.pdf"},
        {"book", "@novo.pdf"},
        {"book", "dados/rdg/../rdg/index.rdg"},
        {"book", "dados"},
        {"export", "Cuscuz", "html", "dados/rdg/index"},
        {"export", "Cuscuz", "exe", "@caderno/bin/Folheto"},
        {"export", "Cuscuz", "rtf", "dados/rdg/rtf/cuscuz"},
        {"export", "Cuscuz", "txt", "@receitas/index"},
        {"export", "Cuscuz", "jpg", "@caderno/rdg/img/cuscuz"},
        {"backup", "dados/rdg/index"},
        {"backup", "@caderno/copia.bkr"},
        {"rtf2rtf", "dados/rdg/rtf/cuscuz.rtf", "dados/rdg/rtf/cuscuz.rtf"},
        {"render", "dados/rdg/rtf/cuscuz.rtf", "300", "@receitas/img/cuscuz.jpg"},
        {"container", "extract", "@caderno/bin/Folheto.bin", "[FILEID]", "dados/rdg/index.rdg"},
        {"container", "add", "dados/rdg/index.rdg", "nome", "dados/rdg/rtf/cuscuz.rtf"},
    };
    for (std::vector<std::string> command : cases) {
        // A notebook of its own for each case, so that a case that wrote shows alone.
        Notebook notebook;
        const testsupport::FileTree before = testsupport::fileTree(notebook.dir / "dados");
        for (std::size_t i = 1; i < command.size(); ++i) {
            if (command[i].starts_with("dados") || command[i].starts_with("@")) {
                command[i] = notebook.at(command[i]);
            }
        }
        std::string shown;
        for (const std::string &arg : command) {
            shown += arg + " ";
        }
        SCOPED_TRACE(shown);
        const auto result = notebook.run(command);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find("Não é possível gravar dentro da pasta do caderno: "),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(changed(before, testsupport::fileTree(notebook.dir / "dados")),
                  std::vector<std::string>{});
        // The links outside are still links: nothing was written in their place either.
        for (const char *link : {"caderno", "receitas", "indice.pdf", "novo.pdf"}) {
            EXPECT_TRUE(fs::is_symlink(notebook.out / link)) << link;
        }
    }
}

TEST(PnlmNotebookOutput, FoldersBesideTheDataFolderAreNotInsideIt)
{
    Notebook notebook;
    // A name that begins as the data folder's does, and a folder reached through a link
    // that starts inside the notebook but leads out of it.
    fs::create_directory(notebook.dir / "dados-copia");
    fs::create_directory_symlink(notebook.out.path(), notebook.dir / "dados/saida");
    const testsupport::FileTree before = testsupport::fileTree(notebook.dir / "dados");
    for (const fs::path &target : {notebook.dir / "dados-copia/livro.pdf",
                                   notebook.dir / "livro.pdf", notebook.out / "livro.pdf"}) {
        const auto result = notebook.run({"book", target.string()});
        EXPECT_EQ(result.exitCode, 0) << target << ": " << result.err;
        EXPECT_TRUE(fs::is_regular_file(target)) << target;
    }
    const auto exported = notebook.run({"export", "Cuscuz", "txt", (notebook.out / "r").string()});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(changed(before, testsupport::fileTree(notebook.dir / "dados")),
              std::vector<std::string>{});
}

// The same folder shown at a second place (a bind mount) has a path of its own that no link
// explains: it is known by its identity on disk.
TEST(PnlmNotebookOutput, TheDataFolderMountedElsewhereIsStillTheNotebook)
{
    Notebook notebook;
    const fs::path elsewhere = notebook.out / "montado";
    fs::create_directory(elsewhere);
    if (::mount((notebook.dir / "dados").c_str(), elsewhere.c_str(), nullptr, MS_BIND, nullptr)
        != 0) {
        GTEST_SKIP() << "sem permissão para montar uma pasta noutro lugar (só como root)";
    }
    const testsupport::FileTree before = testsupport::fileTree(notebook.dir / "dados");
    const auto result = notebook.run({"book", (elsewhere / "rdg/index.rdg").string()});
    ::umount2(elsewhere.c_str(), MNT_DETACH);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(changed(before, testsupport::fileTree(notebook.dir / "dados")),
              std::vector<std::string>{});
}

} // namespace
