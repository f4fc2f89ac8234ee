#pragma once

// One recipe of the notebook: its name, its categories and the raw object lines that say
// which document and which picture make up its page.

#include <string>
#include <string_view>
#include <vector>

namespace store {

class Messages;

class TReceita
{
public:
    using Strings = std::vector<std::string>;

    void setName(std::string_view name) { m_name.assign(name); }
    std::string_view getName() const { return m_name; }

    // Appends the text trimmed unless an entry already equals the untrimmed text, letter
    // case aside.
    void addCategory(std::string_view category);
    // Keeps a "[RICHTEXT]" or "[IMAGE]" line (field 1, exact case) as it stands; drops
    // every other line.
    void addObject(std::string_view line);

    int countRichTexts() const { return static_cast<int>(m_richTexts.size()); }
    int countImages() const { return static_cast<int>(m_images.size()); }
    // i must lie in the list.
    std::string_view getRichText(int i) const;
    std::string_view getImage(int i) const;

    bool hasCategory(std::string_view category) const;
    // Category i, or "Geral[?]" after an out-of-range message.
    std::string getCategory(int i, Messages &messages) const;

    // Empties categories and object lines; the name stays.
    void clear();
    int countCategories() const { return static_cast<int>(m_categories.size()); }
    const Strings &getCategories() const { return m_categories; }
    Strings &getCategories() { return m_categories; }

private:
    std::string m_name;
    Strings m_categories;
    Strings m_richTexts;
    Strings m_images;
};

} // namespace store
