#include "store/TReceitas.h"

#include "store/IndexFormat.h"
#include "store/Messages.h"
#include "store/NotebookFiles.h"
#include "store/TStringTokenizer.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Random.h"
#include "text/Strings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace store {

using text::Status;

namespace {

constexpr std::string_view recipeMarker = index::recipeMarker;
constexpr int splashEvery = 200;

std::string notFoundMessage(std::string_view name, std::string_view tail)
{
    return text::utf8ToCp1252(" ERROR :: Impossível obter receita :: Nome da Receita=")
           + std::string(name) + text::utf8ToCp1252(tail);
}

} // namespace

TReceitas::TReceitas(std::filesystem::path installDir, Messages &messages)
    : m_installDir(std::move(installDir)), m_messages(messages)
{
}

void TReceitas::setProgressDisplay(SplashImage *image, ProgressBar *bar, text::Random *random)
{
    m_splashImage = image;
    m_progressBar = bar;
    m_random = random;
}

std::filesystem::path TReceitas::indexPath() const
{
    return m_installDir / files::recipeIndex;
}

namespace {

// The start of the first "[recName]" at or after `from`, or `end`. memmem alone is about a
// third of a load; most of the file is passed sixteen bytes at a time instead, looking for
// the marker's 'r' and its ']' seven bytes later together, which "[catName]" never has.
const char *findMarker(const char *from, const char *end)
{
    constexpr std::size_t size = recipeMarker.size();
    const char *p = from;
#if defined(__SSE2__)
    const __m128i second = _mm_set1_epi8(recipeMarker[1]);
    const __m128i last = _mm_set1_epi8(recipeMarker[size - 1]);
    while (end - p >= static_cast<std::ptrdiff_t>(size - 1 + 16)) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + size - 1));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, second), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const char *start = p + std::countr_zero(mask);
            if (std::memcmp(start, recipeMarker.data(), size) == 0) {
                return start;
            }
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    const auto *hit = static_cast<const char *>(
        ::memmem(p, static_cast<std::size_t>(end - p), recipeMarker.data(), size));
    return hit != nullptr ? hit : end;
}

// Lines holding the marker anywhere: one search through the whole text, skipping to the
// next line after each hit.
std::size_t countMarkedLines(std::string_view content)
{
    std::size_t count = 0;
    const char *p = content.data();
    const char *const end = p + content.size();
    while (p < end) {
        const char *hit = findMarker(p, end);
        if (hit == end) {
            break;
        }
        ++count;
        p = hit + recipeMarker.size();
        while (p < end && *p != '\r' && *p != '\n') {
            ++p;
        }
    }
    return count;
}

// The category spellings met so far, as views into the file. Nearly every category line
// repeats one of a few dozen spellings, and this set is asked once per line: open
// addressing with a cheap hash over the short text.
class SpellingSet
{
public:
    // True when the spelling was there already; adds it otherwise.
    bool insert(std::string_view spelling)
    {
        if ((m_used + 1) * 2 > m_slots.size()) {
            grow();
        }
        return place(spelling);
    }

private:
    struct Slot
    {
        std::string_view text;
        bool used = false;
    };

    static std::size_t hash(std::string_view text)
    {
        std::uint64_t h = 14695981039346656037ull; // FNV-1a
        for (const char c : text) {
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    bool place(std::string_view spelling)
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash(spelling) & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (!slot.used) {
                slot = {spelling, true};
                ++m_used;
                return false;
            }
            if (slot.text == spelling) {
                return true;
            }
        }
    }

    void grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        m_used = 0;
        for (const Slot &slot : old) {
            if (slot.used) {
                place(slot.text);
            }
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

// A recipe picture drawn at random for the loading window: the first ".jpg" picture named
// by an image object line at or after a random place in the index, going round to the
// start once, and looking at no more than a few dozen such lines. Listing the picture
// folder instead cost more than all the rest of a 100,000-recipe notebook's load. Empty
// when none is found. Only plain file names count, so the window never reads a picture
// from outside the notebook's picture folder.
std::string_view drawRecipePicture(std::string_view content, text::Random &random)
{
    static const std::string imageLine = std::string(index::objectMarker) + index::separator
                                         + std::string(index::imageObject) + index::separator;
    constexpr int linesLooked = 32;
    const std::size_t start = random.below(static_cast<std::uint32_t>(content.size()));
    std::size_t from = start;
    bool wrapped = false;
    for (int looked = 0; looked < linesLooked;) {
        const std::size_t at = content.find(imageLine, from);
        if (at == std::string_view::npos || (wrapped && at >= start)) {
            if (wrapped) {
                break;
            }
            wrapped = true;
            from = 0;
            continue;
        }
        from = at + imageLine.size();
        if (at > 0 && content[at - 1] != '\n' && content[at - 1] != '\r') {
            continue; // inside another line
        }
        ++looked;
        const std::string_view rest = content.substr(from);
        const std::string_view name = rest.substr(0, rest.find_first_of(";\r\n"));
        const bool plain =
            name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
        if (plain && text::matchesMask(name, "*.jpg")) {
            return name;
        }
    }
    return {};
}

} // namespace

Status TReceitas::load()
{
    if (Status status = m_content.read(indexPath(), text::readBound::any); !status) {
        return status;
    }
    const std::string_view content = m_content.view();
    if (content.size() >= Item::categoryBit) {
        return Status::failure(Status::Kind::TooLarge,
                               "O índice de receitas é grande demais: " + indexPath().string());
    }
    m_categories.clear();
    m_entries.clear();
    m_items.clear();
    m_records.clear();

    // Any line holding the marker counts, wherever it stands; records past the last real
    // "[recName]" line stay empty.
    const std::size_t count = countMarkedLines(content);
    m_entries.reserve(count);
    m_items.reserve(count * 4); // a writer's recipe has three or four lines besides its name

    const std::filesystem::path pictureDir = m_installDir / files::recipePictures;
    int nextPictureAt = 0;
    if (m_progressBar != nullptr) {
        m_progressBar->setPosition(0);
        m_progressBar->setMaximum(static_cast<int>(count));
    }

    Entry *current = nullptr;
    SpellingSet seenCategories;
    text::forEachLine(content, [&](std::string_view line) {
        const index::Line read = index::readLine(line);
        if (read.kind == index::LineKind::Other) {
            return; // no kind of line the grammar knows
        }
        if (read.kind == index::LineKind::Recipe) {
            current = &m_entries.emplace_back();
            current->name = spanOf(read.value);
            current->firstItem = static_cast<std::uint32_t>(m_items.size());
            if (m_progressBar != nullptr) {
                m_progressBar->setPosition(m_progressBar->position() + 1);
                if (m_progressBar->position() >= nextPictureAt) {
                    if (m_splashImage != nullptr && m_random != nullptr) {
                        m_random->randomize();
                        const std::string_view picture = drawRecipePicture(content, *m_random);
                        if (!picture.empty()) {
                            m_splashImage->showPicture(pictureDir / text::diskName(picture));
                        }
                    }
                    nextPictureAt += splashEvery;
                }
            }
        } else if (current == nullptr) {
            return; // before the first recipe: belongs to none
        } else if (read.kind == index::LineKind::Category) {
            const std::string_view category = read.value;
            const Span where = spanOf(category);
            m_items.push_back({where.offset, where.length | Item::categoryBit});
            ++current->itemCount;
            // Most lines repeat a category exactly as it was seen before: those are known
            // without comparing letter case against every category.
            if (seenCategories.insert(category)) {
                return;
            }
            const bool known = std::any_of(
                m_categories.begin(), m_categories.end(), [category](const std::string &c) {
                    return c == category || text::equalsIgnoreCase(c, category);
                });
            if (!known) {
                m_categories.emplace_back(category);
            }
        } else if (read.isObject()) {
            const Span where = spanOf(line);
            m_items.push_back({where.offset, where.length});
            ++current->itemCount;
        }
    });
    m_entries.resize(count);
    m_records.resize(count);
    return {};
}

TReceitas::Span TReceitas::spanOf(std::string_view part) const
{
    if (part.empty()) {
        return {}; // a missing field is no place in the file
    }
    return {static_cast<std::uint32_t>(part.data() - m_content.view().data()),
            static_cast<std::uint32_t>(part.size())};
}

std::string_view TReceitas::textOf(Span span) const
{
    return m_content.view().substr(span.offset, span.length);
}

const TReceita &TReceitas::record(std::size_t n) const
{
    std::unique_ptr<TReceita> &built = m_records[n];
    if (!built) {
        const Entry &entry = m_entries[n];
        built = std::make_unique<TReceita>();
        built->setName(textOf(entry.name));
        for (std::uint32_t i = 0; i < entry.itemCount; ++i) {
            const Item &item = m_items[entry.firstItem + i];
            const Span span{item.offset, item.lengthAndKind & ~Item::categoryBit};
            if ((item.lengthAndKind & Item::categoryBit) != 0) {
                built->addCategory(textOf(span));
            } else {
                built->addObject(textOf(span));
            }
        }
    }
    return *built;
}

const TReceita &TReceitas::getRecipe(int nR) const
{
    if (static_cast<unsigned>(nR) < getCount()) {
        return record(static_cast<std::size_t>(nR));
    }
    applicationWillExit(
        m_messages,
        text::utf8ToCp1252(
            " ERROR :: Impossível obter receita :: nR > nReceitas\n\nApplication Will Exit"));
    static const TReceita none;
    return m_entries.empty() ? none : record(0);
}

int TReceitas::indexOfName(std::string_view name) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (textOf(m_entries[i].name) == name) {
            return static_cast<int>(i);
        }
    }
    m_messages.showMessage(
        notFoundMessage(name, "\n\nRetornando [receita 0]\n\nESTA RECEITA FOI EXCLUÍDA."));
    return 0;
}

std::vector<int> TReceitas::recipeNumbersOfCategory(std::string_view category) const
{
    const std::string_view trimmed = text::trimView(category);
    std::vector<int> numbers;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (record(i).hasCategory(trimmed)) {
            numbers.push_back(static_cast<int>(i));
        }
    }
    return numbers;
}

std::vector<std::string> TReceitas::getRecipesOfCategory(std::string_view category) const
{
    std::vector<std::string> numbers;
    for (int n : recipeNumbersOfCategory(category)) {
        numbers.push_back(std::to_string(n));
    }
    return numbers;
}

bool TReceitas::existsName(std::string_view name) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [this, name](const Entry &e) { return textOf(e.name) == name; });
}

void TReceitas::copyRecipe(std::string_view name, TReceita &target) const
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(),
                     [this, name](const Entry &e) { return textOf(e.name) == name; });
    if (found == m_entries.end()) {
        applicationWillExit(m_messages, notFoundMessage(name, "\n\nApplication Will Exit"));
        return;
    }
    // A copy: the target may be a record of this collection.
    const TReceita source = record(static_cast<std::size_t>(found - m_entries.begin()));
    target.clear();
    target.setName(name);
    for (const auto &category : source.getCategories()) {
        target.addCategory(category);
    }
    for (int i = 0; i < source.countRichTexts(); ++i) {
        target.addObject(source.getRichText(i));
    }
    for (int i = 0; i < source.countImages(); ++i) {
        target.addObject(source.getImage(i));
    }
}

} // namespace store
