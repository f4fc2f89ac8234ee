#include "store/RecipeIndexEditor.h"

#include "store/IndexFormat.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"

#include <algorithm>

namespace store {

using text::Status;

namespace {

bool breaksGrammar(std::string_view s)
{
    return !index::fitsField(s);
}

} // namespace

std::string sizePairFor(bool naturalSize, int pictureWidth, int pictureHeight)
{
    if (naturalSize) {
        return "real;real";
    }
    if (pictureWidth > pictureHeight) {
        return "120;90";
    }
    if (pictureHeight > pictureWidth) {
        return "90;120";
    }
    return "120;120";
}

RecipeIndexEditor::RecipeIndexEditor(std::filesystem::path indexPath)
    : m_indexPath(std::move(indexPath))
{
}

Status RecipeIndexEditor::composeBlock(const BlockFields &f, std::vector<std::string> &lines)
{
    lines.clear();
    auto refuse = [](std::string_view what, std::string_view value) {
        return Status::failure(Status::Kind::Invalid,
                               std::string(what) + " \"" + text::cp1252ToUtf8(value)
                                   + "\" contém \";\" ou quebra de linha, que o índice de "
                                     "receitas não admite.");
    };
    if (breaksGrammar(f.name)) {
        return refuse("O nome da receita", f.name);
    }
    for (const auto &category : f.categories) {
        if (breaksGrammar(category)) {
            return refuse("A categoria", category);
        }
    }
    if (breaksGrammar(f.pictureFile)) {
        return refuse("O nome da imagem", f.pictureFile);
    }
    if (breaksGrammar(f.documentName)) {
        return refuse("O nome do documento", f.documentName);
    }
    const bool pairValid = f.sizePair == "real;real" || f.sizePair == "120;90"
                           || f.sizePair == "90;120" || f.sizePair == "120;120";
    if (!pairValid) {
        return Status::failure(Status::Kind::Invalid,
                               "Tamanho de imagem inválido: " + text::cp1252ToUtf8(f.sizePair));
    }
    lines.push_back(index::recipeLine(f.name));
    for (const auto &category : f.categories) {
        lines.push_back(index::categoryLine(category));
    }
    lines.push_back(index::imageLine(f.pictureFile, f.pictureLeft, f.pictureTop, f.sizePair));
    lines.push_back(index::richTextLine(f.documentName, 0, f.textTop));
    return {};
}

Status RecipeIndexEditor::readLines(std::vector<std::string> &lines) const
{
    Status status;
    const std::optional<std::string> content = text::readFile(m_indexPath, status);
    if (!content) {
        return status;
    }
    lines = text::splitLines(*content);
    return {};
}

Status RecipeIndexEditor::writeLines(const std::vector<std::string> &lines) const
{
    return text::atomicWrite(m_indexPath, text::joinLinesCrLf(lines), m_commitCheck);
}

bool RecipeIndexEditor::removeBlockFrom(std::vector<std::string> &lines, int n)
{
    const std::vector<index::Block> blocks = index::blocksOf(lines);
    if (n < 0 || static_cast<std::size_t>(n) >= blocks.size()) {
        return false;
    }
    const index::Block &block = blocks[static_cast<std::size_t>(n)];
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(block.begin),
                lines.begin() + static_cast<std::ptrdiff_t>(block.end));
    return true;
}

Status RecipeIndexEditor::appendBlock(const std::vector<std::string> &block) const
{
    std::vector<std::string> lines;
    if (Status status = readLines(lines); !status) {
        return status;
    }
    lines.insert(lines.end(), block.begin(), block.end());
    return writeLines(lines);
}

Status RecipeIndexEditor::removeBlock(int n) const
{
    std::vector<std::string> lines;
    if (Status status = readLines(lines); !status) {
        return status;
    }
    if (!removeBlockFrom(lines, n)) {
        return Status::failure(Status::Kind::NotFound, "A receita número " + std::to_string(n)
                                                           + " não existe no índice de receitas.");
    }
    return writeLines(lines);
}

Status RecipeIndexEditor::replaceBlock(int n, const std::vector<std::string> &block) const
{
    std::vector<std::string> lines;
    if (Status status = readLines(lines); !status) {
        return status;
    }
    if (!removeBlockFrom(lines, n)) {
        return Status::failure(Status::Kind::NotFound, "A receita número " + std::to_string(n)
                                                           + " não existe no índice de receitas.");
    }
    lines.insert(lines.end(), block.begin(), block.end());
    return writeLines(lines);
}

} // namespace store
