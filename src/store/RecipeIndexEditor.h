#pragma once

// The writer's edits of the recipe index: compose a recipe's block of lines, then append
// it, replace a recipe's block with it (the recipe moves to the end), or remove a block.
// Every edit rewrites the whole file atomically.

#include "text/Files.h"
#include "text/Status.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace store {

struct BlockFields
{
    std::string name;
    std::vector<std::string> categories;
    std::string pictureFile; // in dados/rdg/img, with extension
    int pictureLeft = 0;
    int pictureTop = 0;
    std::string sizePair;     // "real;real", "120;90", "90;120" or "120;120"
    std::string documentName; // in dados/rdg/rtf, without ".rtf"
    int textTop = 0;
};

// The size pair of a picture: natural size, or a 120-pixel box by its orientation.
std::string sizePairFor(bool naturalSize, int pictureWidth, int pictureHeight);

class RecipeIndexEditor
{
public:
    explicit RecipeIndexEditor(std::filesystem::path indexPath);

    // The block's lines. A text holding ";" or a line break would break the file's grammar,
    // so such a block is refused (Invalid) and `lines` left empty.
    [[nodiscard]] static text::Status composeBlock(const BlockFields &fields,
                                                   std::vector<std::string> &lines);

    [[nodiscard]] text::Status appendBlock(const std::vector<std::string> &lines) const;
    [[nodiscard]] text::Status removeBlock(int n) const;
    [[nodiscard]] text::Status replaceBlock(int n, const std::vector<std::string> &lines) const;

    // Breaks the next writes as a full disk would, when the check answers false.
    void setCommitCheckForTesting(text::CommitCheck check) { m_commitCheck = std::move(check); }

    // Drops block n from the lines; false when there is no block n.
    [[nodiscard]] static bool removeBlockFrom(std::vector<std::string> &lines, int n);

private:
    text::Status readLines(std::vector<std::string> &lines) const;
    text::Status writeLines(const std::vector<std::string> &lines) const;

    std::filesystem::path m_indexPath;
    text::CommitCheck m_commitCheck;
};

} // namespace store
