#pragma once

// The lines of a text file of recipes (MealMaster and the other text exports), decoded in
// the character set its bytes suggest. The bytes are gone through twice: once to guess
// the character set and to refuse binary content, then line by line, so that a large file
// is never held whole.

#include "notebook/import/ImportedRecipe.h"

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace notebook::import {

// One decoded line with its 1-based number; `overlong` when it was cut at maxLineBytes.
// Answers false to stop the reading.
using TextLineHandler = std::function<bool(const QString &line, int number, bool overlong)>;

struct TextLines
{
    TextLineHandler line;
    std::function<void()> end; // after the last line, unless a line answered false

    // Lines longer than this are cut there (and reported as overlong).
    static constexpr std::size_t maxLineBytes = 64 * 1024;
};

// Both fill `summary.readable` and `summary.error` when the input cannot be read as text.
void readTextLines(const std::filesystem::path &file, const TextLines &lines,
                   ReadSummary &summary);
void readTextLines(std::string_view bytes, const TextLines &lines, ReadSummary &summary);

// The bare name of a file or folder ("receitas.mmf"), as recipes name their source: the
// folders above it are the user's own and must not travel into a shared book.
QString sourceName(const std::filesystem::path &file);

// Whether a trimmed method line opens a numbered step ("1.", "12)"): a break in the text.
bool startsStep(QStringView trimmed);

// A recipe's method gathered line by line into steps: paragraphs parted by blank lines, a
// numbered line opening a new step.
class MethodSteps
{
public:
    // A trimmed line of the method; a blank one ends the step being gathered.
    void add(QStringView trimmed, std::vector<RecipeLine> &steps);
    // The step being gathered, if any, goes into `steps`.
    void flush(std::vector<RecipeLine> &steps);
    void clear() { m_paragraph.clear(); }

private:
    QString m_paragraph;
};

// Appends `text` with its white space simplified as QString::simplified() does it (ends
// trimmed, every run inside one blank), without making a string for the result first.
void appendSimplified(QString &to, QStringView text);
QString simplifiedOf(QStringView text);

// Hands a recipe its parser has closed to the sink, or counts it as skipped: when `broken`
// says why it could not be read, or when it has no title. False when the sink asked to stop
// (the summary then says the reading was cancelled).
bool handOverRecipe(ImportedRecipe &&recipe, const QString &broken, const RecipeSink &sink,
                    ReadSummary &summary);

} // namespace notebook::import
