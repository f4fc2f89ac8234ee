#pragma once

// A recipe index for a test, composed by the store's own composer, so that a test names
// recipes, categories and objects instead of spelling the file's grammar. Texts are
// Windows-1252, as the file holds them.
//
//   testsupport::NotebookBuilder index;
//   index.recipe("Bolo").category("Doces").picture("bolo.jpg").document("bolo");
//   testsupport::makeInstallation(dir.path(), index.text());
//
// or, for the block the writer writes, in one call:
//
//   index.recipeBlock("Bolo", {"Doces"}, "bolo", "bolo.jpg");

#include "store/IndexFormat.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class NotebookBuilder
{
public:
    NotebookBuilder &recipe(std::string_view name) { return line(store::index::recipeLine(name)); }
    NotebookBuilder &category(std::string_view category)
    {
        return line(store::index::categoryLine(category));
    }
    // The picture at (left, top); widthAndHeight as the file writes it.
    NotebookBuilder &picture(std::string_view file, int left = 0, int top = 0,
                             std::string_view widthAndHeight = "real;real")
    {
        return line(store::index::imageLine(file, left, top, widthAndHeight));
    }
    // The recipe's text, by document name without ".rtf".
    NotebookBuilder &document(std::string_view name, int left = 0, int top = 100)
    {
        return line(store::index::richTextLine(name, left, top));
    }
    // A recipe's whole block as the writer lays it out: its categories, its picture at
    // (2, 10) (no picture line when `pictureFile` is empty), its document below.
    NotebookBuilder &recipeBlock(std::string_view name,
                                 std::initializer_list<std::string_view> categories,
                                 std::string_view documentName, std::string_view pictureFile,
                                 std::string_view widthAndHeight = "40;30")
    {
        recipe(name);
        for (const std::string_view c : categories) {
            category(c);
        }
        if (!pictureFile.empty()) {
            picture(pictureFile, 2, 10, widthAndHeight);
        }
        return document(documentName);
    }
    // Any other line as it stands: one a damaged or foreign index might hold.
    NotebookBuilder &line(std::string text)
    {
        m_lines.push_back(std::move(text));
        return *this;
    }

    const std::vector<std::string> &lines() const { return m_lines; }
    // The file's bytes: CR LF after every line.
    std::string text() const
    {
        std::string out;
        for (const std::string &l : m_lines) {
            store::index::appendLine(out, l);
        }
        return out;
    }

private:
    std::vector<std::string> m_lines;
};

} // namespace testsupport
