#include "SearchCommands.h"

#include "notebook/SearchIndex.h"
#include "text/Cp1252.h"

#include <cstdio>
#include <string>

namespace pnlm {

namespace {

// Documents the index could not read: their recipes are found by name and categories only.
void reportProblems(const notebook::SearchIndex &index)
{
    for (const std::string &problem : index.problems()) {
        std::fprintf(stderr, "pnlm: aviso: texto não indexado: %s\n", problem.c_str());
    }
}

} // namespace

int reindexNotebook(const Context &context)
{
    if (!context.args.empty()) {
        return fail("uso: pnlm reindex", 2);
    }
    notebook::SearchIndex index(context.installDir);
    const text::Status status = index.build();
    if (!status) {
        return fail(status.message());
    }
    reportProblems(index);
    std::printf("%zu receitas indexadas em %s\n", index.lineCount(), index.path().c_str());
    return 0;
}

int searchNotebook(const Context &context)
{
    if (context.args.size() != 1) {
        return fail("uso: pnlm search TERMO", 2);
    }
    notebook::SearchIndex index(context.installDir);
    const text::Status status = index.loadOrBuild();
    if (!status) {
        return fail(status.message());
    }
    reportProblems(index);
    const auto hits = index.searchTyped(QString::fromStdString(context.args[0]));
    std::string out;
    for (const notebook::SearchHit &hit : hits) {
        out += text::cp1252ToUtf8(hit.category);
        out += '\t';
        out += text::cp1252ToUtf8(hit.name);
        out += '\n';
    }
    out += notebook::SearchIndex::statusText(hits.size());
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

} // namespace pnlm
