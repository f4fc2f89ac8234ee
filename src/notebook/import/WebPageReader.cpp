#include "notebook/import/WebPageReader.h"

#include "notebook/import/LenientJson.h"
#include "platform/InstallPaths.h"
#include "text/Cp1252.h"
#include "text/Files.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <gumbo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace notebook::import {

namespace {

void *allocate(void *, std::size_t size)
{
    return std::malloc(size);
}

void deallocate(void *, void *pointer)
{
    std::free(pointer);
}

GumboOptions parseOptions()
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = allocate; // the flattening below frees and allocates alike
    options.deallocator = deallocate;
    options.max_errors = 100; // a broken page must not collect millions of notes
    return options;
}

// The parse tree of a page, freed when it goes.
class Tree
{
public:
    explicit Tree(std::string_view utf8, const GumboOptions &options = parseOptions())
        : m_options(options)
    {
        m_output = gumbo_parse_with_options(&m_options, utf8.data(), utf8.size());
    }
    ~Tree()
    {
        if (m_output != nullptr) {
            flatten();
            gumbo_destroy_output(&m_options, m_output);
        }
    }
    Tree(const Tree &) = delete;
    Tree &operator=(const Tree &) = delete;
    const GumboNode *root() const { return m_output != nullptr ? m_output->root : nullptr; }

private:
    // NOTE: the parser frees its tree recursively, so a page nesting elements a few hundred
    // thousand deep would overflow the stack. Every node is made a child of the document
    // first (walked without recursion), leaving a tree two levels deep to free.
    void flatten()
    {
        GumboVector &top = m_output->document->v.document.children;
        std::vector<void *> all;
        std::vector<GumboNode *> stack;
        for (unsigned i = 0; i < top.length; ++i) {
            stack.push_back(static_cast<GumboNode *>(top.data[i]));
        }
        while (!stack.empty()) {
            GumboNode *node = stack.back();
            stack.pop_back();
            all.push_back(node);
            if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
                GumboVector &children = node->v.element.children;
                for (unsigned i = 0; i < children.length; ++i) {
                    stack.push_back(static_cast<GumboNode *>(children.data[i]));
                }
                children.length = 0; // its buffer is still freed with the node
            }
        }
        auto **data = static_cast<void **>(
            std::malloc(sizeof(void *) * std::max<std::size_t>(1, all.size())));
        if (data == nullptr) {
            return; // freed the recursive way, as a last resort
        }
        std::copy(all.begin(), all.end(), data);
        if (top.capacity > 0) {
            std::free(top.data);
        }
        top.data = data;
        top.length = static_cast<unsigned>(all.size());
        top.capacity = static_cast<unsigned>(std::max<std::size_t>(1, all.size()));
    }

    GumboOptions m_options;
    GumboOutput *m_output = nullptr;
};

bool isElement(const GumboNode *node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

QString tagName(const GumboNode *node)
{
    if (node->v.element.tag != GUMBO_TAG_UNKNOWN) {
        return QString::fromLatin1(gumbo_normalized_tagname(node->v.element.tag));
    }
    GumboStringPiece piece = node->v.element.original_tag;
    gumbo_tag_from_original_text(&piece);
    return QString::fromUtf8(piece.data, static_cast<qsizetype>(piece.length)).toLower();
}

const char *attribute(const GumboNode *node, const char *name)
{
    const GumboAttribute *a = gumbo_get_attribute(&node->v.element.attributes, name);
    return a != nullptr ? a->value : nullptr;
}

QString attributeText(const GumboNode *node, const char *name)
{
    const char *value = attribute(node, name);
    return value != nullptr ? QString::fromUtf8(value) : QString();
}

const GumboVector &childrenOf(const GumboNode *node)
{
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

// Every element under (and with) `root`, in document order, without recursion: a page may
// nest elements thousands deep.
template <typename Visit>
void forEachElement(const GumboNode *root, Visit &&visit)
{
    std::vector<const GumboNode *> stack{root};
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_DOCUMENT && !isElement(node)) {
            continue;
        }
        bool descend = true;
        if (isElement(node)) {
            descend = visit(node);
        }
        if (descend) {
            const GumboVector &children = childrenOf(node);
            for (unsigned i = children.length; i > 0; --i) {
                stack.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
            }
        }
    }
}

bool breaksLine(const QString &tag)
{
    static const QStringList blocks = {
        QStringLiteral("p"),  QStringLiteral("div"),    QStringLiteral("br"), QStringLiteral("li"),
        QStringLiteral("h1"), QStringLiteral("h2"),     QStringLiteral("h3"), QStringLiteral("h4"),
        QStringLiteral("h5"), QStringLiteral("h6"),     QStringLiteral("tr"), QStringLiteral("ol"),
        QStringLiteral("ul"), QStringLiteral("section")};
    return blocks.contains(tag);
}

// How the blanks of text nodes are taken.
enum class Blanks {
    Collapse, // as a browser shows them: a run of blanks, line breaks included, is one space
    KeepLines // a value without markup: its line breaks separate its lines
};

// The text of an element as a reader sees it: block elements on lines of their own,
// scripts and styles left out.
QString textContent(const GumboNode *root, Blanks blanks)
{
    static const QRegularExpression blankRun(QStringLiteral("[ \\t\\n\\r\\f]+"));
    QString out;
    std::vector<std::pair<const GumboNode *, bool>> stack{{root, false}};
    while (!stack.empty()) {
        auto [node, closing] = stack.back();
        stack.pop_back();
        if (closing) {
            out += u'\n';
            continue;
        }
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE
            || node->type == GUMBO_NODE_CDATA) {
            QString text = QString::fromUtf8(node->v.text.text);
            if (blanks == Blanks::Collapse) {
                text.replace(blankRun, QStringLiteral(" "));
            }
            out += text;
            continue;
        }
        if (node->type != GUMBO_NODE_DOCUMENT && !isElement(node)) {
            continue;
        }
        if (isElement(node)) {
            const GumboTag tag = node->v.element.tag;
            if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_HEAD) {
                continue;
            }
            if (breaksLine(tagName(node))) {
                out += u'\n';
                stack.push_back({node, true});
            }
        }
        const GumboVector &children = childrenOf(node);
        for (unsigned i = children.length; i > 0; --i) {
            stack.push_back({static_cast<const GumboNode *>(children.data[i - 1]), false});
        }
    }
    return out;
}

// Lines of a text, each with its blanks simplified, the empty ones dropped. Soft hyphens
// and zero-width spaces go, as a browser does not show them.
QStringList linesOf(const QString &text)
{
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        line.remove(QChar(0x00ad)).remove(QChar(0x200b)).remove(QChar(0xfeff));
        const QString simplified = line.simplified();
        if (!simplified.isEmpty()) {
            lines << simplified;
        }
    }
    return lines;
}

// A value that may hold markup or character references ("Arroz &amp; feij&atilde;o",
// "<p>Misture</p>") as a browser shows it, with the lines its block elements make.
QString decodedLines(const QString &value)
{
    if (!value.contains(u'<') && !value.contains(u'&')) {
        return linesOf(value).join(u'\n');
    }
    const QByteArray utf8 = value.toUtf8();
    GumboOptions options = parseOptions();
    options.fragment_context = GUMBO_TAG_DIV; // text, never a page's head and body
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    Tree tree(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), options);
    const GumboNode *root = tree.root();
    if (root == nullptr) {
        return {};
    }
    // Without markup the value is plain text whose line breaks are its own (steps in one
    // string); with markup it is HTML, where a line break is a blank.
    Blanks blanks = Blanks::KeepLines;
    const GumboVector &children = childrenOf(root);
    for (unsigned i = 0; i < children.length; ++i) {
        if (isElement(static_cast<const GumboNode *>(children.data[i]))) {
            blanks = Blanks::Collapse;
            break;
        }
    }
    return linesOf(textContent(root, blanks)).join(u'\n');
}

// Whether decoded text still holds a character reference or a tag: the mark of a value
// escaped twice ("cl&amp;aacute;ssica", "&lt;p&gt;").
bool stillEncoded(const QString &text)
{
    static const QRegularExpression encoded(QStringLiteral(
        "&(?:[A-Za-z][A-Za-z0-9]{1,31};|#[0-9]{1,8};?|#[xX][0-9A-Fa-f]{1,7};?)"
        "|</?[A-Za-z][A-Za-z0-9]*(?:\\s[^<>]*)?/?>"));
    return (text.contains(u'&') || text.contains(u'<')) && encoded.match(text).hasMatch();
}

// Where a value was taken from: a JSON-LD string is still as its page escaped it; a
// microdata value was decoded once when the page was parsed.
enum class Taken { Raw, FromPage };

// The text of a value as the cook wrote it, line by line. Many sites escape the texts of
// their recipe data twice, so a text that still holds references after its decoding is
// decoded once more.
QString plainLines(const QString &value, Taken taken = Taken::Raw)
{
    const QString once = taken == Taken::Raw ? decodedLines(value) : linesOf(value).join(u'\n');
    return stillEncoded(once) ? decodedLines(once) : once;
}

QString plain(const QString &value, Taken taken = Taken::Raw)
{
    return plainLines(value, taken).replace(u'\n', u' ');
}

// Minutes of an ISO 8601 duration (PT1H30M, P1DT2H, PT45M, PT0.5H); -1 when it is none.
int isoMinutes(const QString &text)
{
    const QString s = text.trimmed().toUpper();
    if (!s.startsWith(u'P') || s.size() < 3) {
        return -1;
    }
    double minutes = 0;
    bool time = false;
    bool any = false;
    QString number;
    for (qsizetype i = 1; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'T') {
            time = true;
        } else if (c.isDigit() || c == u'.' || c == u',') {
            number += c == u',' ? u'.' : c;
        } else {
            bool ok = false;
            const double value = number.toDouble(&ok);
            number.clear();
            if (!ok || value < 0 || value > 1e6) {
                return -1;
            }
            any = true;
            if (c == u'W') {
                minutes += value * 7 * 1440;
            } else if (c == u'D') {
                minutes += value * 1440;
            } else if (c == u'H' && time) {
                minutes += value * 60;
            } else if (c == u'M' && time) {
                minutes += value;
            } else if (c == u'S' && time) {
                minutes += value / 60;
            } else if (c != u'Y' && c != u'M') {
                return -1;
            }
        }
    }
    if (!any || !number.isEmpty() || minutes > 1e7) {
        return -1;
    }
    return static_cast<int>(std::lround(minutes));
}

// The page's own files folder ("Página_files" beside "Página.html") and what lies in it.
class PageFiles
{
public:
    explicit PageFiles(const fs::path &page)
    {
        if (page.empty()) {
            return;
        }
        m_pageDir = page.parent_path();
        const fs::path folder = page.parent_path() / (page.stem().string() + "_files");
        std::error_code ec;
        if (fs::is_directory(folder, ec)) {
            m_folder = fs::weakly_canonical(folder, ec);
        }
    }

    // The picture a recipe names, when the files folder holds it: by its path relative to
    // the page (as a browser rewrites it when saving), or by the last part of its address.
    QString find(const QString &reference) const
    {
        if (m_folder.empty() || reference.isEmpty()) {
            return {};
        }
        const QUrl url(reference.trimmed());
        if (url.isRelative()) {
            std::error_code ec;
            const fs::path candidate = fs::weakly_canonical(
                m_pageDir / platform::toPath(url.path(QUrl::FullyDecoded)), ec);
            if (!ec && candidate.parent_path() == m_folder && fs::is_regular_file(candidate, ec)) {
                return platform::toQString(candidate);
            }
        }
        const QString name = url.fileName(QUrl::FullyDecoded);
        if (name.isEmpty() || name == u"." || name == u"..") {
            return {};
        }
        const fs::path found = text::resolveIn(m_folder, text::utf8ToCp1252(name.toStdString()));
        std::error_code ec;
        if (fs::is_regular_file(found, ec) && found.parent_path() == m_folder) {
            return platform::toQString(found);
        }
        const fs::path exact = m_folder / platform::toPath(name);
        if (fs::is_regular_file(exact, ec)) {
            return platform::toQString(exact);
        }
        return {};
    }

private:
    fs::path m_pageDir;
    fs::path m_folder;
};

// A web address fit to say where a recipe came from: http or https only (a page saved
// from a disk names a local file, Internet Explorer's mark "about:internet" no place),
// without a user name or password; a relative one is resolved against `base`. Empty when
// the text is no such address.
QString webAddress(const QString &text, const QUrl &base = {})
{
    constexpr qsizetype longest = 2048; // an address no book would print
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > longest) {
        return {};
    }
    QUrl url(trimmed);
    if (url.isRelative() && base.isValid()) {
        url = base.resolved(url);
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        return {};
    }
    return url.toString(QUrl::RemoveUserInfo);
}

// Where a page says it lives, for the recipes' "Fonte:" line.
class PageAddress
{
public:
    PageAddress(const GumboNode *root, std::string_view page, const fs::path &file)
    {
        QString canonical, og;
        forEachElement(root, [&](const GumboNode *node) {
            const GumboTag tag = node->v.element.tag;
            if (tag == GUMBO_TAG_BODY) {
                return false;
            }
            if (tag == GUMBO_TAG_LINK && canonical.isEmpty()) {
                const QStringList rel =
                    attributeText(node, "rel").toLower().split(u' ', Qt::SkipEmptyParts);
                if (rel.contains(QStringLiteral("canonical"))) {
                    canonical = attributeText(node, "href");
                }
            } else if (tag == GUMBO_TAG_META && og.isEmpty()) {
                const QString property = attribute(node, "property") != nullptr
                                             ? attributeText(node, "property")
                                             : attributeText(node, "name");
                if (property.trimmed().compare(u"og:url", Qt::CaseInsensitive) == 0) {
                    og = attributeText(node, "content");
                }
            }
            return true;
        });
        // "<!-- saved from url=(0043)https://... -->", which browsers write at the top of
        // a page they save.
        static const QRegularExpression savedFromUrl(
            QStringLiteral("<!--\\s*saved from url=\\(\\s*\\d+\\s*\\)\\s*(\\S+?)\\s*-->"));
        const std::string_view head = page.substr(0, std::min<std::size_t>(page.size(), 4096));
        const QRegularExpressionMatch saved = savedFromUrl.match(
            QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size())));
        // Internet Explorer marks a page that came in an e-mail with a made-up address.
        if (saved.hasMatch() && saved.captured(1) != u"http://internet.e-mail") {
            m_savedFrom = webAddress(saved.captured(1));
        }
        for (const QString &absolute : {m_savedFrom, webAddress(og), webAddress(canonical)}) {
            if (!absolute.isEmpty()) {
                m_base = QUrl(absolute);
                break;
            }
        }
        m_own = webAddress(canonical, m_base);
        if (m_own.isEmpty()) {
            m_own = webAddress(og, m_base);
        }
        if (!file.empty()) {
            m_fileName = platform::toQString(file.filename());
        }
    }

    // A recipe's source: the page's own address (its canonical link, else og:url), else
    // the address the recipe gives, else the one the page was saved from; without any,
    // the saved file's bare name, never where it lies on the user's disk.
    QString sourceFor(const QString &recipeUrl) const
    {
        for (const QString &address : {m_own, webAddress(recipeUrl, m_base), m_savedFrom}) {
            if (!address.isEmpty()) {
                return address;
            }
        }
        return m_fileName;
    }

private:
    QString m_own;
    QString m_savedFrom;
    QUrl m_base;
    QString m_fileName;
};

bool hasType(const json::Value &object, QStringView type)
{
    const json::Value *t = object.member(u"@type");
    if (t == nullptr) {
        return false;
    }
    auto matches = [type](const QString &text) {
        return text == type || text.endsWith(u'/' + type.toString())
               || text.endsWith(u':' + type.toString());
    };
    if (t->isString()) {
        return matches(t->text);
    }
    for (const json::Value &item : t->items) {
        if (item.isString() && matches(item.text)) {
            return true;
        }
    }
    return false;
}

// Strings of a text or a list of texts (numbers included).
QStringList textsOf(const json::Value *value)
{
    QStringList out;
    if (value == nullptr) {
        return out;
    }
    if (value->type == json::Value::Type::String || value->type == json::Value::Type::Number) {
        out << value->text;
    } else if (value->type == json::Value::Type::Array) {
        for (const json::Value &item : value->items) {
            if (item.type == json::Value::Type::String || item.type == json::Value::Type::Number) {
                out << item.text;
            } else if (item.type == json::Value::Type::Object) {
                if (const json::Value *name = item.member(u"name"); name && name->isString()) {
                    out << name->text;
                }
            }
        }
    } else if (value->type == json::Value::Type::Object) {
        if (const json::Value *name = value->member(u"name"); name && name->isString()) {
            out << name->text;
        }
    }
    return out;
}

QString firstText(const json::Value *value)
{
    const QStringList texts = textsOf(value);
    return texts.isEmpty() ? QString() : plain(texts.first());
}

void addCategories(QStringList &into, const QStringList &values, Taken taken = Taken::Raw)
{
    for (const QString &value : values) {
        for (const QString &part : plain(value, taken).split(u',')) {
            const QString category = part.trimmed();
            if (!category.isEmpty()) {
                into << category;
            }
        }
    }
}

QString yieldOf(const QStringList &values)
{
    // ["4", "4 porções"]: the one that says what, when there is one.
    for (const QString &value : values) {
        const QString text = plain(value);
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); })) {
            return text;
        }
    }
    return values.isEmpty() ? QString() : plain(values.first());
}

void addInstructions(std::vector<RecipeLine> &out, const json::Value &value, int depth)
{
    if (depth > json::maxDepth) {
        return;
    }
    switch (value.type) {
    case json::Value::Type::String:
        for (const QString &line : plainLines(value.text).split(u'\n')) {
            if (!line.isEmpty()) {
                out.push_back({RecipeLine::Kind::Item, line});
            }
        }
        break;
    case json::Value::Type::Array:
        for (const json::Value &item : value.items) {
            addInstructions(out, item, depth + 1);
        }
        break;
    case json::Value::Type::Object:
        if (hasType(value, u"HowToSection")) {
            const QString name = firstText(value.member(u"name"));
            if (!name.isEmpty()) {
                out.push_back({RecipeLine::Kind::Heading, name});
            }
            if (const json::Value *items = value.member(u"itemListElement")) {
                addInstructions(out, *items, depth + 1);
            }
        } else if (const json::Value *text = value.member(u"text"); text && text->isString()) {
            // One step, even where the page broke its text over lines.
            if (const QString step = plain(text->text); !step.isEmpty()) {
                out.push_back({RecipeLine::Kind::Item, step});
            }
        } else if (const json::Value *items = value.member(u"itemListElement")) {
            addInstructions(out, *items, depth + 1);
        } else if (const json::Value *name = value.member(u"name"); name && name->isString()) {
            addInstructions(out, *name, depth + 1);
        }
        break;
    default:
        break;
    }
}

QString imageOf(const json::Value *value)
{
    if (value == nullptr) {
        return {};
    }
    if (value->isString()) {
        return value->text;
    }
    if (value->type == json::Value::Type::Array) {
        for (const json::Value &item : value->items) {
            if (QString image = imageOf(&item); !image.isEmpty()) {
                return image;
            }
        }
    }
    if (value->type == json::Value::Type::Object) {
        for (const char16_t *key : {u"url", u"contentUrl"}) {
            if (const json::Value *url = value->member(key); url && url->isString()) {
                return url->text;
            }
        }
    }
    return {};
}

ImportedRecipe recipeFromJson(const json::Value &object, const PageFiles &files,
                              const PageAddress &address)
{
    ImportedRecipe recipe;
    recipe.name = firstText(object.member(u"name"));
    addCategories(recipe.categories, textsOf(object.member(u"recipeCategory")));
    addCategories(recipe.cuisines, textsOf(object.member(u"recipeCuisine")));
    addCategories(recipe.keywords, textsOf(object.member(u"keywords")));
    recipe.yield = yieldOf(textsOf(object.member(u"recipeYield")));
    if (recipe.yield.isEmpty()) {
        recipe.yield = yieldOf(textsOf(object.member(u"yield")));
    }
    recipe.totalMinutes = isoMinutes(firstText(object.member(u"totalTime")));
    if (recipe.totalMinutes < 0) {
        const int prep = isoMinutes(firstText(object.member(u"prepTime")));
        const int cook = isoMinutes(firstText(object.member(u"cookTime")));
        if (prep >= 0 || cook >= 0) {
            recipe.totalMinutes = std::max(prep, 0) + std::max(cook, 0);
        }
    }
    recipe.description = firstText(object.member(u"description"));
    const json::Value *ingredients = object.member(u"recipeIngredient");
    if (ingredients == nullptr) {
        ingredients = object.member(u"ingredients");
    }
    for (const QString &item : textsOf(ingredients)) {
        for (const QString &line : plainLines(item).split(u'\n')) {
            if (!line.isEmpty()) {
                recipe.ingredients.push_back({RecipeLine::Kind::Item, line});
            }
        }
    }
    if (const json::Value *instructions = object.member(u"recipeInstructions")) {
        addInstructions(recipe.instructions, *instructions, 0);
    }
    recipe.image = files.find(imageOf(object.member(u"image")));
    recipe.source = address.sourceFor(firstText(object.member(u"url")));
    return recipe;
}

void collectJsonRecipes(const json::Value &value, std::vector<const json::Value *> &out, int depth)
{
    if (depth > json::maxDepth) {
        return;
    }
    if (value.type == json::Value::Type::Object && hasType(value, u"Recipe")) {
        out.push_back(&value);
        return;
    }
    for (const json::Value &item : value.items) {
        collectJsonRecipes(item, out, depth + 1);
    }
    for (const auto &[name, member] : value.members) {
        collectJsonRecipes(member, out, depth + 1);
    }
}

// --- microdata

bool isRecipeScope(const GumboNode *node)
{
    if (attribute(node, "itemscope") == nullptr) {
        return false;
    }
    const QString type = attributeText(node, "itemtype");
    return type.contains(QStringLiteral("schema.org/Recipe"), Qt::CaseInsensitive);
}

QString propertyValue(const GumboNode *node)
{
    const QString tag = tagName(node);
    if (tag == u"meta") {
        return attributeText(node, "content");
    }
    if (tag == u"time" && attribute(node, "datetime") != nullptr) {
        return attributeText(node, "datetime");
    }
    if (tag == u"img" || tag == u"source" || tag == u"audio" || tag == u"video" || tag == u"embed"
        || tag == u"iframe") {
        return attributeText(node, "src");
    }
    if (tag == u"a" || tag == u"area" || tag == u"link") {
        return attributeText(node, "href");
    }
    if (tag == u"data" || tag == u"meter") {
        return attributeText(node, "value");
    }
    if (attribute(node, "content") != nullptr) {
        return attributeText(node, "content");
    }
    return textContent(node, Blanks::Collapse);
}

ImportedRecipe recipeFromMicrodata(const GumboNode *scope, const PageFiles &files,
                                   const PageAddress &address)
{
    ImportedRecipe recipe;
    QString total, prep, cook, image, url;
    forEachElement(scope, [&](const GumboNode *node) {
        if (node == scope) {
            return true;
        }
        const QString props = attributeText(node, "itemprop");
        const bool nestedScope = attribute(node, "itemscope") != nullptr;
        for (const QString &prop : props.split(u' ', Qt::SkipEmptyParts)) {
            const QString value = propertyValue(node);
            if (prop == u"name" && recipe.name.isEmpty()) {
                recipe.name = plain(value, Taken::FromPage);
            } else if (prop == u"recipeCategory") {
                addCategories(recipe.categories, {value}, Taken::FromPage);
            } else if (prop == u"recipeCuisine") {
                addCategories(recipe.cuisines, {value}, Taken::FromPage);
            } else if (prop == u"keywords") {
                addCategories(recipe.keywords, {value}, Taken::FromPage);
            } else if (prop == u"recipeYield" && recipe.yield.isEmpty()) {
                recipe.yield = plain(value, Taken::FromPage);
            } else if (prop == u"totalTime") {
                total = value;
            } else if (prop == u"prepTime") {
                prep = value;
            } else if (prop == u"cookTime") {
                cook = value;
            } else if (prop == u"description" && recipe.description.isEmpty()) {
                recipe.description = plain(value, Taken::FromPage);
            } else if (prop == u"recipeIngredient" || prop == u"ingredients") {
                if (const QString line = plain(value, Taken::FromPage); !line.isEmpty()) {
                    recipe.ingredients.push_back({RecipeLine::Kind::Item, line});
                }
            } else if (prop == u"recipeInstructions") {
                for (const QString &line : plainLines(value, Taken::FromPage).split(u'\n')) {
                    if (!line.isEmpty()) {
                        recipe.instructions.push_back({RecipeLine::Kind::Item, line});
                    }
                }
            } else if (prop == u"image" && image.isEmpty()) {
                image = value;
            } else if (prop == u"url" && url.isEmpty()) {
                url = plain(value, Taken::FromPage);
            }
        }
        // A nested item (a step, a person, a rating) is read through its own property
        // only: its inner properties are not the recipe's.
        return !nestedScope;
    });
    recipe.totalMinutes = isoMinutes(total);
    if (recipe.totalMinutes < 0) {
        const int p = isoMinutes(prep);
        const int c = isoMinutes(cook);
        if (p >= 0 || c >= 0) {
            recipe.totalMinutes = std::max(p, 0) + std::max(c, 0);
        }
    }
    recipe.image = files.find(image);
    recipe.source = address.sourceFor(url);
    return recipe;
}

// --- character set

QString declaredCharset(const GumboNode *root)
{
    QString charset;
    forEachElement(root, [&](const GumboNode *node) {
        if (!charset.isEmpty()) {
            return false;
        }
        if (node->v.element.tag == GUMBO_TAG_BODY) {
            return false;
        }
        if (node->v.element.tag == GUMBO_TAG_META) {
            if (const char *c = attribute(node, "charset")) {
                charset = QString::fromUtf8(c).trimmed().toLower();
            } else if (attributeText(node, "http-equiv")
                           .compare(u"content-type", Qt::CaseInsensitive)
                       == 0) {
                const QString content = attributeText(node, "content").toLower();
                const qsizetype at = content.indexOf(QStringLiteral("charset="));
                if (at >= 0) {
                    charset = content.mid(at + 8).section(u';', 0, 0).trimmed();
                    charset.remove(u'"').remove(u'\'');
                }
            }
        }
        return true;
    });
    return charset;
}

bool validUtf8(std::string_view bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    (void)decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

std::string decodedWith(std::string_view bytes, QStringDecoder decoder)
{
    return QString(
               decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))))
        .toStdString();
}

// The page as UTF-8 when its bytes are something else: its byte order mark, else the
// character set it declares (read from `tree`, the page parsed as it stands), else
// Windows-1252 (what browsers assume for Western pages) when the bytes are no valid UTF-8.
// Nothing when the bytes serve as they are, so that the tree is used without a second parse.
std::optional<std::string> convertedPage(std::string_view bytes, const GumboNode *tree)
{
    if (bytes.starts_with("\xff\xfe")) {
        return decodedWith(bytes, QStringDecoder(QStringConverter::Utf16LE));
    }
    if (bytes.starts_with("\xfe\xff")) {
        return decodedWith(bytes, QStringDecoder(QStringConverter::Utf16BE));
    }
    if (bytes.starts_with("\xef\xbb\xbf")) {
        return std::nullopt; // the parser skips the mark
    }
    const QString charset = tree != nullptr ? declaredCharset(tree) : QString();
    if (charset == u"utf-8" || charset == u"utf8") {
        return std::nullopt;
    }
    if (charset.isEmpty()) {
        if (validUtf8(bytes)) {
            return std::nullopt;
        }
        return text::cp1252ToUtf8(bytes);
    }
    if (charset == u"windows-1252" || charset == u"iso-8859-1" || charset == u"latin1"
        || charset == u"us-ascii" || charset == u"cp1252" || charset == u"iso8859-1") {
        return text::cp1252ToUtf8(bytes);
    }
    QStringDecoder decoder(charset.toLatin1().constData());
    if (decoder.isValid()) {
        return decodedWith(bytes, std::move(decoder));
    }
    return validUtf8(bytes) ? std::nullopt : std::optional<std::string>(text::cp1252ToUtf8(bytes));
}

} // namespace

ReadSummary WebPageReader::readBytes(std::string_view bytes, const fs::path &file,
                                     const RecipeSink &sink)
{
    ReadSummary summary;
    const std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 8192));
    const bool utf16 = bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff");
    if (!utf16 && head.find('\0') != std::string_view::npos) {
        summary.refuse(QStringLiteral("não é uma página HTML (contém bytes binários)"));
        return summary;
    }
    auto tree = std::make_unique<Tree>(bytes);
    const std::optional<std::string> converted = convertedPage(bytes, tree->root());
    if (converted) {
        tree = std::make_unique<Tree>(*converted);
    }
    if (tree->root() == nullptr) {
        summary.refuse(QStringLiteral("a página não pôde ser lida"));
        return summary;
    }
    const PageFiles files(file);
    const PageAddress address(tree->root(), converted ? std::string_view(*converted) : bytes,
                              file);
    std::vector<ImportedRecipe> found;
    QString jsonError;
    int scripts = 0;
    forEachElement(tree->root(), [&](const GumboNode *node) {
        if (node->v.element.tag != GUMBO_TAG_SCRIPT) {
            return true;
        }
        if (!attributeText(node, "type").contains(QStringLiteral("ld+json"), Qt::CaseInsensitive)) {
            return false;
        }
        ++scripts;
        QString content;
        const GumboVector &children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE
                || child->type == GUMBO_NODE_CDATA) {
                content += QString::fromUtf8(child->v.text.text);
            }
        }
        QString error;
        const auto values = json::parseAll(content, &error);
        if (!values) {
            jsonError = error;
            return false;
        }
        std::vector<const json::Value *> recipes;
        for (const json::Value &value : *values) {
            collectJsonRecipes(value, recipes, 0);
        }
        for (const json::Value *recipe : recipes) {
            found.push_back(recipeFromJson(*recipe, files, address));
        }
        return false;
    });
    if (found.empty()) {
        forEachElement(tree->root(), [&](const GumboNode *node) {
            if (isRecipeScope(node)) {
                found.push_back(recipeFromMicrodata(node, files, address));
                return false;
            }
            return true;
        });
    }
    for (ImportedRecipe &recipe : found) {
        if (recipe.name.isEmpty()) {
            summary.skip(0, QStringLiteral("receita sem nome"));
            continue;
        }
        ++summary.found;
        if (!sink(std::move(recipe))) {
            summary.cancelled = true;
            break;
        }
    }
    if (summary.found == 0 && summary.skipped == 0) {
        summary.error = !jsonError.isEmpty()
                            ? jsonError
                            : QStringLiteral("a página não descreve nenhuma receita");
    }
    return summary;
}

ReadSummary WebPageReader::read(const fs::path &file, const RecipeSink &sink)
{
    ReadSummary summary;
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (!ec && size > maxPageBytes) {
        summary.refuse(QStringLiteral("página grande demais (mais de 64 MB)"));
        return summary;
    }
    text::Status read;
    const std::optional<std::string> bytes = text::readFile(file, read);
    if (!bytes) {
        summary.refuse(QStringLiteral("não pôde ser lido: ")
                       + QString::fromStdString(read.message()));
        return summary;
    }
    return readBytes(*bytes, file, sink);
}

} // namespace notebook::import
