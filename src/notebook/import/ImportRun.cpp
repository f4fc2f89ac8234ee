#include "notebook/import/ImportRun.h"

#include "notebook/import/RecipeReader.h"
#include "platform/QtText.h"

#include <algorithm>
#include <optional>

namespace notebook::import {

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
    QString writeError;
    bool stopped = false;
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
        std::vector<ReadProblem> lostPictures;
        report.summary = reader->read(file, [&](ImportedRecipe &&recipe) {
            if (m_seen && !m_seen(recipe, group)) {
                stopped = true;
                return false;
            }
            QString lost;
            if (staging && !staging->add(recipe, group, &writeError, &lost)) {
                return false;
            }
            if (!lost.isEmpty()) {
                lostPictures.push_back({recipe.line, recipe.name + QStringLiteral(": ") + lost});
            }
            return true;
        });
        for (ReadProblem &lost : lostPictures) {
            report.summary.warn(lost.line, std::move(lost.reason));
        }
        result.files.push_back(std::move(report));
        if (stopped || !writeError.isEmpty()) {
            break;
        }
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
    if (dryRun) {
        result.ok = true;
        return result;
    }
    CommitResult committed = commitImport(m_paths, *staging, m_options);
    result.cancelled = committed.cancelled;
    result.error = committed.error;
    if (!committed.ok) {
        return result;
    }
    result.ok = true;
    result.imported = committed.imported;
    result.searchProblems = std::move(committed.searchProblems);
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

} // namespace notebook::import
