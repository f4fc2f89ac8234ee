#pragma once

// The whole notebook in memory: the recipe index read into records in file order, the
// notebook's categories, and the lookups by number, name and category.

#include "store/Messages.h"
#include "store/TReceita.h"
#include "text/Files.h"
#include "text/Status.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace text {
class Random;
}

namespace store {

// The loading window's progress bar, moved while the index loads.
class ProgressBar
{
public:
    virtual ~ProgressBar() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual int position() const = 0;
};

// The loading window's picture, changed every 200 recipes while the index loads.
class SplashImage
{
public:
    virtual ~SplashImage() = default;
    // Loads the picture file and repaints at once.
    virtual void showPicture(const std::filesystem::path &picture) = 0;
};

class TReceitas
{
public:
    // installDir holds dados/; messages receives the lookups' messages and must outlive this.
    TReceitas(std::filesystem::path installDir, Messages &messages);

    // Either may be null; not owned. The loading pictures are drawn with `random`.
    void setProgressDisplay(SplashImage *image, ProgressBar *bar, text::Random *random);

    // Reads dados/rdg/index.rdg again. A file that cannot be read changes nothing.
    [[nodiscard]] text::Status load();

    unsigned getCount() const { return static_cast<unsigned>(m_entries.size()); }
    // Record nR; record 0 after an "Application Will Exit" message when nR is out of range
    // (an empty record when there is none).
    const TReceita &getRecipe(int nR) const;
    // The first record named exactly so; 0 after a message when there is none.
    int indexOfName(std::string_view name) const;
    const std::vector<std::string> &getCategories() const { return m_categories; }
    // Numbers, in decimal and ascending, of the recipes of the category (trimmed first).
    std::vector<std::string> getRecipesOfCategory(std::string_view category) const;
    std::vector<int> recipeNumbersOfCategory(std::string_view category) const;

    bool existsName(std::string_view name) const;
    // Fills target with the first record of that name; a message, and target unchanged,
    // when there is none.
    void copyRecipe(std::string_view name, TReceita &target) const;

    const std::filesystem::path &installDir() const { return m_installDir; }
    std::filesystem::path indexPath() const;

private:
    // What the index says of one recipe, as places in m_content: its name and, in file
    // order, its "[catName]" fields and "[OBJ]" lines. The record itself is built from them
    // on first use, so a load does little more than split the file. Kept small (offsets,
    // not pointers) because a large notebook has hundreds of thousands of them.
    struct Span
    {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    struct Entry
    {
        Span name;
        std::uint32_t firstItem = 0;
        std::uint32_t itemCount = 0;
    };
    struct Item
    {
        static constexpr std::uint32_t categoryBit = 0x80000000u;
        std::uint32_t offset = 0;
        std::uint32_t lengthAndKind = 0; // length, with categoryBit set for a category field
    };

    Span spanOf(std::string_view part) const;
    std::string_view textOf(Span span) const;
    const TReceita &record(std::size_t n) const;

    std::filesystem::path m_installDir;
    text::FileBuffer m_content; // the index file as last loaded; kept for the views
    std::vector<Entry> m_entries;
    std::vector<Item> m_items;
    mutable std::vector<std::unique_ptr<TReceita>> m_records;
    std::vector<std::string> m_categories;
    Messages &m_messages;
    text::Random *m_random = nullptr;
    SplashImage *m_splashImage = nullptr;
    ProgressBar *m_progressBar = nullptr;
};

} // namespace store
