#include "notebook/SaveSuggestion.h"

#include "platform/InstallPaths.h"
#include "support/QtPath.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using testsupport::writeBytes;

TEST(SaveSuggestion, FileNamesHoldNothingAFileSystemRefuses)
{
    const QString fallback = QStringLiteral("Caderno de receitas");
    const struct
    {
        QString name;
        QString safe;
    } cases[] = {
        {"Pão de Ló", "Pão de Ló"},
        {"Bolo 1/2 \\ meio", "Bolo 1-2 - meio"},
        {"Molho: \"rosé\" <fácil>? *sim* |já|", "Molho- -rosé- -fácil-- -sim- -já-"},
        {QStringLiteral("Sopa\tde\x01 milho"), "Sopa-de- milho"},
        {" ..oculto. ", "oculto"},
        {"..", fallback},
        {"   ", fallback},
        {"", fallback},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(notebook::fileNameSafe(c.name, fallback), c.safe) << c.name.toStdString();
    }
    // Room is left for the date and the extension: a name of 255 bytes is the most a Linux
    // file system takes.
    const QString longName = QString(200, QChar(0xE3)) + QStringLiteral(" fim");
    const QString cut = notebook::fileNameSafe(longName, fallback);
    EXPECT_LE(cut.toUtf8().size(), 150);
    EXPECT_TRUE(longName.startsWith(cut));
}

TEST(SaveSuggestion, TheNotebookIsNamedAfterItsOwner)
{
    testsupport::TempDir dir;
    const platform::InstallPaths paths(dir.path());
    const struct
    {
        std::optional<std::string> owner; // the owner's file, or none
        const char *title;
    } cases[] = {
        {std::nullopt, "Caderno de receitas"},
        {"0\r\n", "Caderno de receitas"}, // what the first page shows for a name never signed
        {"\r\n", "Caderno de receitas"},
        {"  Jo\xE3o Ant\xF4nio \r\n", "Caderno de receitas de João Antônio"},
    };
    for (const auto &c : cases) {
        std::filesystem::remove_all(dir / "dados");
        if (c.owner) {
            writeBytes(dir / "dados/cfg/pertencea.rdg", *c.owner);
        }
        EXPECT_EQ(notebook::notebookTitle(paths), QString::fromUtf8(c.title));
    }
}

} // namespace
