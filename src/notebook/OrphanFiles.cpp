#include "notebook/OrphanFiles.h"

#include "notebook/NotebookChange.h"
#include "store/IndexFormat.h"
#include "store/NotebookFiles.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Strings.h"

#include <algorithm>
#include <unordered_set>

namespace fs = std::filesystem;

namespace notebook {

OrphanFiles::OrphanFiles(fs::path installDir) : m_installDir(std::move(installDir)) {}

std::vector<fs::path> OrphanFiles::among(const fs::path &installDir,
                                         const std::vector<std::string> &indexLines)
{
    std::unordered_set<std::string> documents;
    std::unordered_set<std::string> pictures;
    for (const std::string &line : indexLines) {
        const store::index::Line read = store::index::readLine(line);
        const std::string name = text::toLowerCp1252(read.value);
        if (read.kind == store::index::LineKind::RichText) {
            documents.insert(name + ".rtf");
        } else if (read.kind == store::index::LineKind::Image) {
            pictures.insert(name);
        }
    }
    pictures.insert(text::toLowerCp1252(store::files::placeholderPicture));

    std::vector<fs::path> orphans;
    auto collect = [&](std::string_view folder, const std::unordered_set<std::string> &named) {
        std::error_code ec;
        for (fs::directory_iterator it(installDir / folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code typeError;
            if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) {
                continue; // only plain files are the notebook's own
            }
            const std::string name = text::cp1252Name(it->path().filename());
            if (named.count(text::toLowerCp1252(name)) == 0) {
                orphans.push_back(fs::path(folder) / it->path().filename());
            }
        }
    };
    collect(store::files::recipeDocuments, documents);
    collect(store::files::recipePictures, pictures);
    std::sort(orphans.begin(), orphans.end());
    return orphans;
}

text::Status OrphanFiles::find(std::vector<fs::path> &orphans) const
{
    text::Status error;
    const std::optional<std::string> index =
        text::readFile(m_installDir / store::files::recipeIndex, error);
    if (!index) {
        return error;
    }
    orphans = among(m_installDir, text::splitLines(*index));
    return {};
}

text::Status OrphanFiles::remove(std::vector<fs::path> &removed,
                                 const std::function<void(const fs::path &)> &removing) const
{
    NotebookChange change(m_installDir);
    if (text::Status begun = change.begin(); !begun) {
        return begun;
    }
    for (const fs::path &orphan : among(m_installDir, change.lines())) {
        if (removing) {
            removing(orphan);
        }
        std::error_code ec;
        if (!fs::remove(m_installDir / orphan, ec) || ec) {
            change.abandon();
            return text::Status::fromErrno(ec.value(), "Não foi possível remover",
                                           m_installDir / orphan);
        }
        removed.push_back(orphan);
    }
    change.abandon(); // the index is unchanged: nothing to publish
    return {};
}

} // namespace notebook
