/*
 * Lays out notebooks on disk in two ways: one writes every document and picture afresh, the other
 * hard-links those of a notebook laid out earlier. Both take file names and index lines from the
 * same small helpers, so an index entry and its files agree as long as neither path builds names
 * of its own.
 */
#include "NotebookGenerator.h"

#include "store/IndexFormat.h"

#include <fstream>
#include <random>
#include <string>

namespace bench {

namespace fs = std::filesystem;

namespace {

void write(const fs::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string recipeId(std::size_t i)
{
    std::string id = std::to_string(i);
    id.insert(id.begin(), 'r');
    return id;
}

std::string recipeName(std::size_t i)
{
    return "Receita de teste n\xfamero " + std::to_string(i);
}

std::string indexLines(std::size_t i)
{
    const std::string id = recipeId(i);
    std::string lines;
    store::index::appendLine(lines, store::index::recipeLine(recipeName(i)));
    // Recipes share 17 categories in turn: recipe 20 falls into "Categoria 3".
    store::index::appendLine(lines,
                             store::index::categoryLine("Categoria " + std::to_string(i % 17)));
    store::index::appendLine(lines, store::index::imageLine(id + ".jpg", 10, 10, "real;real"));
    store::index::appendLine(lines, store::index::richTextLine(id, 10, 220));
    return lines;
}

} // namespace

std::size_t generateNotebook(const fs::path &installDir, const NotebookShape &shape)
{
    const fs::path rdg = installDir / "dados" / "rdg";
    fs::create_directories(rdg / "rtf");
    fs::create_directories(rdg / "img");
    fs::create_directories(installDir / "dados" / "cfg");
    // The fixed seed gives the same picture bytes on every run with the same shape.
    std::mt19937 random(12345);
    std::size_t total = 0;
    std::string index;
    std::string search;
    for (std::size_t i = 0; i < shape.recipes; ++i) {
        index += indexLines(i);
        // The name again, in lower case and without the accent: recipe 7 gives "7;receita de teste
        // numero 7;".
        search += std::to_string(i) + ";receita de teste numero " + std::to_string(i) + ";\r\n";

        std::string rtf = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
        while (rtf.size() + 8 < shape.documentBytes) {
            rtf += "Misture a farinha com o a\\'e7\\'facar. ";
        }
        rtf.resize(shape.documentBytes - 3);
        rtf += "\\par}";
        rtf.resize(shape.documentBytes);
        const std::string id = recipeId(i);
        write(rdg / "rtf" / (id + ".rtf"), rtf);

        // Compressed picture data looks like noise.
        std::string jpeg(shape.pictureBytes, '\0');
        for (char &c : jpeg) {
            c = static_cast<char>(random() & 0xff);
        }
        // Only the JPEG start and end markers are real, so nothing can decode the picture. The
        // four writes need pictureBytes of at least 4 to stay apart.
        jpeg[0] = '\xff';
        jpeg[1] = '\xd8';
        jpeg[shape.pictureBytes - 2] = '\xff';
        jpeg[shape.pictureBytes - 1] = '\xd9';
        write(rdg / "img" / (id + ".jpg"), jpeg);
        total += rtf.size() + jpeg.size();
    }
    write(rdg / "index.rdg", index);
    write(rdg / "search.rdg", search);
    return total + index.size() + search.size();
}

// The source must hold at least `recipes` recipes and lie on the same file system. Links and copy
// throw if their target exists, so the installation must be new.
void linkSubset(const fs::path &source, const fs::path &installDir, std::size_t recipes)
{
    const fs::path from = source / "dados" / "rdg";
    const fs::path rdg = installDir / "dados" / "rdg";
    fs::create_directories(rdg / "rtf");
    fs::create_directories(rdg / "img");
    fs::create_directories(installDir / "dados" / "cfg");
    std::string index;
    for (std::size_t i = 0; i < recipes; ++i) {
        index += indexLines(i);
        const std::string id = recipeId(i);
        fs::create_hard_link(from / "rtf" / (id + ".rtf"), rdg / "rtf" / (id + ".rtf"));
        fs::create_hard_link(from / "img" / (id + ".jpg"), rdg / "img" / (id + ".jpg"));
    }
    write(rdg / "index.rdg", index);
    // A copy of its own, unlike the linked files, so writing to it leaves the source's alone. It
    // keeps the source's lines past the subset too.
    fs::copy_file(from / "search.rdg", rdg / "search.rdg");
}

} // namespace bench
