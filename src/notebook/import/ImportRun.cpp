#include "notebook/import/ImportRun.h"

#include "notebook/HandOff.h"
#include "notebook/import/RecipeReader.h"
#include "platform/QtText.h"
#include "store/NotebookFiles.h"
#include "text/Files.h"
#include "text/Lines.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <thread>

namespace notebook::import {

namespace {

// Stages recipes on a second thread while the reader reads the next ones: composing a
// recipe's document costs about half as much as reading the recipe.
class StagingBehind
{
public:
    explicit StagingBehind(ImportStaging &staging) : m_staging(staging), m_thread([this] { loop(); })
    {
    }
    ~StagingBehind() { stop(); }
    StagingBehind(const StagingBehind &) = delete;
    StagingBehind &operator=(const StagingBehind &) = delete;

    // False once a recipe could not be staged: the reading stops there. A recipe that names
    // a picture file is staged here and now, once the ones before it are: the file may be
    // the reader's own, gone when the reader goes on.
    bool add(ImportedRecipe &&recipe, int group)
    {
        if (recipe.image.isEmpty()) {
            return m_recipes.push({std::move(recipe), group});
        }
        drain();
        return m_error.isEmpty() && stage({std::move(recipe), group});
    }
    // Waits until every recipe given so far is staged, or staging failed.
    void drain() { m_recipes.drain(); }
    // After drain(): the pictures left out since the last call, and why staging failed.
    std::vector<ReadProblem> takeLostPictures() { return std::exchange(m_lost, {}); }
    const QString &error() const { return m_error; }

    void stop()
    {
        if (m_thread.joinable()) {
            m_recipes.close();
            m_thread.join();
        }
    }

private:
    struct Item
    {
        ImportedRecipe recipe;
        int group;
    };

    void loop()
    {
        std::deque<Item> batch;
        while (m_recipes.take(batch)) {
            for (const Item &item : batch) {
                if (!stage(item)) {
                    m_recipes.cancel();
                    return;
                }
            }
            m_recipes.processed(batch);
        }
    }

    // On the staging thread, or on the reader's while the staging thread waits.
    bool stage(const Item &item)
    {
        QString error;
        QString lost;
        if (!m_staging.add(item.recipe, item.group, &error, &lost)) {
            m_error = error;
            return false;
        }
        if (!lost.isEmpty()) {
            m_lost.push_back({item.recipe.line, item.recipe.name + QStringLiteral(": ") + lost});
        }
        return true;
    }

    ImportStaging &m_staging;
    // A few dozen recipes ahead keep both threads busy; a carried recipe may hold a large
    // picture.
    HandOff<Item> m_recipes{64, 16};
    QString m_error;                // written by the staging thread before it stops
    std::vector<ReadProblem> m_lost; // read after a drain
    std::thread m_thread;           // last: it starts once the rest is made
};

} // namespace

bool RunResult::allFilesRead() const
{
    return std::all_of(files.begin(), files.end(),
                       [](const FileReport &f) { return f.known && f.summary.readable; });
}

int RunResult::skipped() const
{
    int count = 0;
    for (const FileReport &f : files) {
        count += f.summary.skipped + static_cast<int>(f.duplicates.size());
    }
    return count;
}

ImportRun::ImportRun(const platform::InstallPaths &paths, ImportOptions options)
    : m_paths(paths), m_options(std::move(options))
{
}

RunResult ImportRun::run(const std::vector<std::filesystem::path> &files, bool dryRun)
{
    RunResult result;
    std::optional<ImportStaging> staging;
    if (!dryRun) {
        staging.emplace(m_paths);
        if (!staging->open(&result.error)) {
            return result;
        }
    }
    std::optional<StagingBehind> behind;
    if (staging) {
        behind.emplace(*staging);
    }
    QString writeError;
    bool stopped = false;
    CategoryTally tally;
    for (const std::filesystem::path &file : files) {
        FileReport report;
        report.file = file;
        const auto reader = readerFor(file);
        if (!reader) {
            report.known = false;
            result.files.push_back(std::move(report));
            continue;
        }
        const int group = static_cast<int>(result.files.size());
        report.summary = reader->read(file, [&](ImportedRecipe &&recipe) {
            if (m_seen && !m_seen(recipe, group)) {
                stopped = true;
                return false;
            }
            tally.add(recipe);
            return !behind || behind->add(std::move(recipe), group);
        });
        if (behind) {
            behind->drain();
            for (ReadProblem &lost : behind->takeLostPictures()) {
                report.summary.warn(lost.line, std::move(lost.reason));
            }
            writeError = behind->error();
        }
        result.files.push_back(std::move(report));
        if (stopped || !writeError.isEmpty()) {
            break;
        }
    }
    if (behind) {
        behind->stop();
    }
    if (stopped) {
        result.cancelled = true;
        result.error = QStringLiteral("importação cancelada");
        return result;
    }
    if (!writeError.isEmpty()) {
        result.error = writeError;
        return result;
    }
    // The categories on offer, against the notebook as it is now; the commit matches them
    // again under the lock.
    ImportOptions options = m_options;
    {
        text::Status ignored; // a notebook without an index has no categories yet
        const std::optional<std::string> index =
            text::readFile(m_paths.at(store::files::recipeIndex), ignored);
        result.categoryOffers = tally.offers(
            notebookCategories(index ? text::splitLines(*index) : std::vector<std::string>()),
            options.categories);
    }
    if (dryRun) {
        result.ok = true;
        return result;
    }
    if (m_offered && !result.categoryOffers.empty() && !m_offered(result.categoryOffers)) {
        result.cancelled = true;
        result.error = QStringLiteral("importação cancelada");
        return result;
    }
    // Decided by name, as offered: a name that is one recipe's own category comes in for
    // every recipe that names it, as a cuisine or a keyword too.
    options.categories.decide(result.categoryOffers);
    CommitResult committed = commitImport(m_paths, *staging, options);
    result.cancelled = committed.cancelled;
    result.error = committed.error;
    if (!committed.ok) {
        return result;
    }
    result.ok = true;
    result.imported = committed.imported;
    result.searchProblems = std::move(committed.searchProblems);
    result.newCategories = std::move(committed.newCategories);
    for (const RecipeOutcome &outcome : committed.outcomes) {
        FileReport &report = result.files[static_cast<std::size_t>(outcome.group)];
        if (outcome.result == RecipeOutcome::Result::Imported) {
            ++report.imported;
        } else {
            report.duplicates.push_back(platform::fromCp1252(outcome.name) + QStringLiteral(": ")
                                        + outcome.reason);
        }
    }
    return result;
}

QStringList describeFile(const FileReport &report, bool dryRun)
{
    const QString file = platform::toQString(report.file);
    if (!report.known) {
        QStringList extensions;
        for (const ImportFormat &format : importFormats()) {
            for (const QString &extension : format.extensions) {
                if (!extensions.contains(u'.' + extension)) {
                    extensions << u'.' + extension;
                }
            }
        }
        const QString last = extensions.takeLast();
        return {file + QStringLiteral(": formato desconhecido (use %1, %2 ou a pasta de outro caderno)")
                           .arg(extensions.join(QStringLiteral(", ")), last)};
    }
    const ReadSummary &s = report.summary;
    if (!s.readable) {
        return {file + QStringLiteral(": ") + s.error};
    }
    QString head;
    if (dryRun) {
        head = QStringLiteral("%1: %2 receita(s) encontrada(s), %3 ignorada(s)")
                   .arg(file, QString::number(s.found), QString::number(s.skipped));
    } else {
        head = QStringLiteral("%1: %2 receita(s) encontrada(s), %3 importada(s), %4 ignorada(s)")
                   .arg(file, QString::number(s.found), QString::number(report.imported),
                        QString::number(s.skipped + static_cast<int>(report.duplicates.size())));
    }
    if (s.found == 0 && !s.error.isEmpty()) {
        head += QStringLiteral(" (") + s.error + QLatin1Char(')');
    }
    QStringList lines{head};
    for (const ReadProblem &problem : s.problems) {
        lines.push_back(
            QStringLiteral("  linha %1: %2").arg(QString::number(problem.line), problem.reason));
    }
    if (s.skipped > static_cast<int>(s.problems.size())) {
        lines.push_back(
            QStringLiteral("  ... e mais %1").arg(s.skipped - static_cast<int>(s.problems.size())));
    }
    for (const ReadProblem &warning : s.warnings) {
        lines.push_back(warning.line > 0 ? QStringLiteral("  linha %1: %2")
                                               .arg(QString::number(warning.line), warning.reason)
                                         : QStringLiteral("  ") + warning.reason);
    }
    if (s.warned > static_cast<int>(s.warnings.size())) {
        lines.push_back(
            QStringLiteral("  ... e mais %1").arg(s.warned - static_cast<int>(s.warnings.size())));
    }
    for (const QString &duplicate : report.duplicates) {
        lines.push_back(QStringLiteral("  ") + duplicate);
    }
    return lines;
}

QStringList describeCategories(const RunResult &result, bool dryRun)
{
    const auto names = [](const auto &list) {
        QStringList out;
        for (const auto &name : list) {
            out << platform::fromCp1252(name);
        }
        return out.join(QStringLiteral(", "));
    };
    QStringList lines;
    std::vector<std::string> added;
    std::vector<std::string> left;
    for (const CategoryOffer &offer : result.categoryOffers) {
        if (!offer.keep) {
            left.push_back(offer.name);
        } else if (dryRun && offer.isNew) {
            added.push_back(offer.name);
        }
    }
    if (!dryRun) {
        added = result.newCategories;
    }
    if (!added.empty()) {
        lines << (dryRun ? QStringLiteral("Categorias novas que seriam criadas: ")
                         : QStringLiteral("Categorias novas: "))
                     + names(added);
    }
    if (!left.empty()) {
        lines << QStringLiteral("Categorias deixadas de fora: ") + names(left);
    }
    return lines;
}

} // namespace notebook::import
