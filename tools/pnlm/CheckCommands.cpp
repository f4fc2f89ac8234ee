#include "CheckCommands.h"

#include "notebook/OrphanFiles.h"
#include "notebook/StagingFolder.h"
#include "store/IndexFormat.h"
#include "store/NotebookFiles.h"

#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Strings.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pnlm {

namespace {

namespace fs = std::filesystem;
namespace files = store::files;

// One missing file: where it should be (relative to the installation, UTF-8) and who
// asks for it.
struct Missing
{
    std::string path;
    std::string reason;
};

bool isPlainName(std::string_view name)
{
    // A name from an index is a file in one folder; anything that walks elsewhere is no
    // file of the notebook. A zero byte would end the name on its way to the system, which
    // would then find another file: the backup takes such a name for missing, and so does
    // the check.
    return !name.empty() && name != "." && name != ".."
           && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// A name as the report shows it: a zero byte written out, not sent to the terminal.
std::string shown(std::string_view cp1252Name)
{
    std::string utf8 = text::cp1252ToUtf8(cp1252Name);
    for (std::size_t at = utf8.find('\0'); at != std::string::npos; at = utf8.find('\0', at + 2)) {
        utf8.replace(at, 1, "\\0");
    }
    return utf8;
}

bool hasFile(const fs::path &dir, std::string_view cp1252Name)
{
    std::error_code ec;
    return isPlainName(cp1252Name) && fs::is_regular_file(text::resolveIn(dir, cp1252Name), ec);
}

class Checker
{
public:
    explicit Checker(fs::path installDir) : m_install(std::move(installDir)) {}

    void requireFile(std::string_view relative)
    {
        std::error_code ec;
        if (!fs::is_regular_file(m_install / relative, ec)) {
            m_missing.push_back({std::string(relative), "arquivo obrigatório"});
        }
    }

    void requireFolder(std::string_view relative)
    {
        std::error_code ec;
        if (!fs::is_directory(m_install / relative, ec)) {
            m_missing.push_back({std::string(relative) + "/", "pasta obrigatória"});
        }
    }

    void requireMatch(std::string_view folder, const std::string &mask, const char *reason)
    {
        for (const std::string &name : text::listFiles(m_install / folder, mask)) {
            std::error_code ec;
            if (fs::is_regular_file(m_install / folder / text::diskName(name), ec)) {
                return;
            }
        }
        m_missing.push_back({std::string(folder) + "/" + mask, reason});
    }

    // Each object line's document or picture.
    void checkRecipeIndex()
    {
        const std::string indexName(files::recipeIndex);
        text::Status ignored; // reported as a required file
        const auto content = text::readFile(m_install / indexName, ignored);
        if (!content) {
            return;
        }
        const fs::path img = m_install / files::recipePictures;
        const fs::path rtf = m_install / files::recipeDocuments;
        std::string recipe;
        int lineNumber = 0;
        text::forEachLine(*content, [&](std::string_view line) {
            ++lineNumber;
            const store::index::Line read = store::index::readLine(line);
            if (read.kind == store::index::LineKind::Recipe) {
                recipe = text::cp1252ToUtf8(read.value);
                return;
            }
            const std::string name(read.value);
            const std::string where = "receita \"" + recipe + "\", linha "
                                      + std::to_string(lineNumber) + " de " + indexName;
            if (read.kind == store::index::LineKind::Image && !hasFile(img, name)) {
                m_missing.push_back(
                    {std::string(files::recipePictures) + "/" + shown(name), where});
            } else if (read.kind == store::index::LineKind::RichText
                       && !hasFile(rtf, name + ".rtf")) {
                m_missing.push_back(
                    {std::string(files::recipeDocuments) + "/" + shown(name) + ".rtf", where});
            }
        });
    }

    // Each resource's page, read the way the notebook reads it.
    void checkResourceIndex()
    {
        const std::string indexName(files::resourceIndex);
        text::Status ignored; // reported as a required file
        const auto content = text::readFile(m_install / indexName, ignored);
        if (!content) {
            return;
        }
        const std::vector<std::string> lines = text::splitLines(*content);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (text::trimView(lines[i]).empty()) {
                continue;
            }
            const std::string file = text::getField(1, lines[i], '#');
            const std::string lowered = text::toLowerCp1252(text::trim(file));
            const bool richText = text::getFileExtension(lowered) == "rtf";
            const std::string folder(richText ? files::resourceDocuments : files::resourcePages);
            const std::string name = richText ? lowered : file;
            if (!hasFile(m_install / folder, name)) {
                m_missing.push_back(
                    {folder + "/" + shown(name),
                     "recurso \"" + text::cp1252ToUtf8(text::getField(1, lines[i], '/'))
                         + "\", linha " + std::to_string(i + 1) + " de " + indexName});
            }
        }
    }

    const std::vector<Missing> &missing() const { return m_missing; }

private:
    fs::path m_install;
    std::vector<Missing> m_missing;
};

} // namespace

namespace {

// Documents and pictures no recipe names: listed, and with --repair removed, each said
// before it goes.
int reportOrphans(const Context &context, bool repair)
{
    const notebook::OrphanFiles orphans(context.installDir);
    std::vector<fs::path> found;
    if (!repair) {
        if (orphans.find(found).ok()) { // an unreadable index is reported as missing
            for (const fs::path &orphan : found) {
                std::printf("órfão: %s (nenhuma receita o usa)\n",
                            text::cp1252ToUtf8(text::cp1252Name(orphan)).c_str());
            }
            if (!found.empty()) {
                std::printf("%zu arquivo(s) órfão(s); \"pnlm check --repair\" os remove\n",
                            found.size());
            }
        }
        return 0;
    }
    const text::Status status = orphans.remove(found, [](const fs::path &orphan) {
        std::printf("removendo órfão: %s\n", text::cp1252ToUtf8(text::cp1252Name(orphan)).c_str());
        std::fflush(stdout);
    });
    if (!status) {
        return fail(status.message());
    }
    std::printf("%zu arquivo(s) órfão(s) removido(s)\n", found.size());
    return 0;
}

std::string megabytes(std::uintmax_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

// Staging folders of imports killed before their end: listed, and with --repair removed.
// A folder an import running now holds is neither.
int reportAbandonedStaging(const Context &context, bool repair)
{
    using notebook::StagingFolder;
    std::vector<StagingFolder::Abandoned> found;
    if (!repair) {
        found = StagingFolder::abandoned(context.installDir);
        for (const StagingFolder::Abandoned &folder : found) {
            std::printf("abandonada: %s (importação interrompida, %s)\n",
                        folder.folder.string().c_str(), megabytes(folder.bytes).c_str());
        }
        if (!found.empty()) {
            std::printf("%zu pasta(s) de importação abandonada(s); \"pnlm check --repair\" as "
                        "remove\n",
                        found.size());
        }
        return 0;
    }
    const text::Status status = StagingFolder::removeAbandoned(context.installDir, found);
    for (const StagingFolder::Abandoned &folder : found) {
        std::printf("removida: %s (importação interrompida, %s)\n", folder.folder.string().c_str(),
                    megabytes(folder.bytes).c_str());
    }
    if (!status) {
        return fail(status.message());
    }
    if (!found.empty()) {
        std::printf("%zu pasta(s) de importação abandonada(s) removida(s)\n", found.size());
    }
    return 0;
}

} // namespace

int checkInstallation(const Context &context)
{
    const bool repair = context.args.size() == 1 && context.args[0] == "--repair";
    if (!context.args.empty() && !repair) {
        return fail("uso: pnlm check [--repair]", 2);
    }
    Checker checker(context.installDir);
    for (const std::string_view folder :
         {files::recipeDocuments, files::recipePictures, files::resourceDocuments,
          files::resourcePages, files::settingsDir, files::soundsDir, files::coverGallery,
          files::wallpaperGallery}) {
        checker.requireFolder(folder);
    }
    const std::string placeholder =
        std::string(files::recipePictures) + "/" + std::string(files::placeholderPicture);
    for (const std::string_view file :
         {files::recipeIndex, std::string_view(placeholder), files::resourceIndex,
          files::notebookBackground, files::searchSoundFound, files::searchSoundNone,
          files::selfExecutingProgram, files::readMe}) {
        checker.requireFile(file);
    }
    // The desk draws a cover of either kind at random.
    checker.requireMatch(files::coverGallery, "*.jpg", "nenhuma capa JPEG");
    checker.requireMatch(files::coverGallery, "*.bmp", "nenhuma capa BMP");
    checker.checkRecipeIndex();
    checker.checkResourceIndex();

    std::string out;
    for (const Missing &missing : checker.missing()) {
        out += "falta: " + missing.path + " (" + missing.reason + ")\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Before the orphans: removing those is a change of the notebook, which would take the
    // abandoned folders away unsaid.
    if (const int staging = reportAbandonedStaging(context, repair); staging != 0) {
        return staging;
    }
    if (const int orphans = reportOrphans(context, repair); orphans != 0) {
        return orphans;
    }
    if (!checker.missing().empty()) {
        std::fprintf(stdout, "%zu arquivo(s) faltando\n", checker.missing().size());
        return 1;
    }
    std::fprintf(stdout, "ok: nada faltando\n");
    return 0;
}

} // namespace pnlm
