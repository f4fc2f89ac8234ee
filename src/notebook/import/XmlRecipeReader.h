#pragma once

// The XML exports of other recipe programs. The file is read as a stream (QXmlStreamReader,
// fed in pieces); each recipe element is gathered into a small tree of its own and made a
// recipe as soon as it closes, so a file of many recipes is never held whole. Nothing
// outside the file is ever fetched: a DTD is skipped, an external entity stays unexpanded,
// internal entities expand only up to a small bound, and an undeclared entity ends the
// reading of that file with a message.
//
// The formats' readers live here together: each is a few lines over the shared
// reading and the helpers below.

#include "notebook/import/RecipeReader.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace notebook::import {

// One element of a recipe as read: its attributes, its text and its children.
struct XmlNode
{
    QString name;
    QXmlStreamAttributes attributes;
    QString text; // the element's own text, its children's left out
    std::vector<XmlNode> children;

    // The first child of that name (case-insensitive), or an empty node.
    const XmlNode &child(QStringView childName) const;
    std::vector<const XmlNode *> all(QStringView childName) const;
    bool is(QStringView other) const { return name.compare(other, Qt::CaseInsensitive) == 0; }
    QString attribute(QStringView attributeName) const;
    // All the text below, children's separated by a blank, runs of blanks made one.
    QString flat() const;
    // All the text below as written, line breaks kept.
    QString raw() const;
};

// A recipe as a format's reader makes it from its element.
struct XmlRecipe
{
    ImportedRecipe recipe;
    QByteArray picture; // the bytes of a picture the file carries; empty for none
    QString pictureName; // a picture file the recipe names, for the reader to find
};

class XmlRecipeReader : public RecipeReader
{
public:
    ReadSummary read(const std::filesystem::path &file, const RecipeSink &sink) override;
    ReadSummary readBytes(std::string_view bytes, const QString &source, const RecipeSink &sink);

    // Characters an internal entity may expand to: recipe files need none, a "billion
    // laughs" file needs billions.
    static constexpr int entityExpansionLimit = 1024;
    // A recipe element with more elements than this, or nested deeper, is skipped.
    static constexpr int maxRecipeElements = 100'000;
    static constexpr int maxRecipeDepth = 64;
    // Or with more text than this (a carried picture included).
    static constexpr qsizetype maxRecipeChars = 48 * 1024 * 1024;

protected:
    virtual QString formatName() const = 0;
    virtual bool opensRecipe(const QString &element) const = 0;
    virtual void makeRecipe(const XmlNode &element, XmlRecipe &out) const = 0;
    // Finds the picture a recipe names (`pictureName`) before the recipe is handed over.
    virtual void findPicture(XmlRecipe &) {}

    // The document given in pieces by `nextChunk` (nothing: the end; an error text set:
    // the piece could not be read). `windowsText`: it names no encoding and is not UTF-8.
    using NextChunk = std::function<std::optional<QByteArray>(QString &error)>;
    ReadSummary readPieces(const NextChunk &nextChunk, bool windowsText, const QString &source,
                           const RecipeSink &sink);

private:
    template <typename Pieces>
    ReadSummary readChunks(const Pieces &nextChunk, bool windowsText, const QString &source,
                           const RecipeSink &sink);
};

// RecipeML (<recipeml>): head with title, categories, yield and times; ingredients, with
// <ing-div> groups; directions as steps.
class RecipeMlReader : public XmlRecipeReader
{
protected:
    QString formatName() const override { return QStringLiteral("RecipeML"); }
    bool opensRecipe(const QString &element) const override;
    void makeRecipe(const XmlNode &element, XmlRecipe &out) const override;
};

// MasterCook's XML export (.mx2, <mx2>): one <RcpE> per recipe.
class MasterCookXmlReader : public XmlRecipeReader
{
protected:
    QString formatName() const override { return QStringLiteral("MasterCook (.mx2)"); }
    bool opensRecipe(const QString &element) const override;
    void makeRecipe(const XmlNode &element, XmlRecipe &out) const override;
};

// KRecipes' export (.kreml, <krecipes>): one <krecipes-recipe> per recipe.
class KRecipesReader : public XmlRecipeReader
{
protected:
    QString formatName() const override { return QStringLiteral("KRecipes"); }
    bool opensRecipe(const QString &element) const override;
    void makeRecipe(const XmlNode &element, XmlRecipe &out) const override;
};

// Gourmet's export (.grmt, <gourmetDoc>): one <recipe> per recipe.
class GourmetReader : public XmlRecipeReader
{
protected:
    QString formatName() const override { return QStringLiteral("Gourmet"); }
    bool opensRecipe(const QString &element) const override;
    void makeRecipe(const XmlNode &element, XmlRecipe &out) const override;
};

// MyCookbook's export (<cookbook>, one <recipe> each): as XML, or as the program writes
// it, a zip (.mcb) holding that XML and an images/ folder with the recipes' pictures.
class MyCookbookReader : public XmlRecipeReader
{
public:
    ReadSummary read(const std::filesystem::path &file, const RecipeSink &sink) override;

    // What is taken out of a zip at most: a bomb of a file stops there.
    static constexpr qint64 maxXmlBytes = 512LL * 1024 * 1024;
    static constexpr qint64 maxPictureBytes = 16LL * 1024 * 1024;

protected:
    QString formatName() const override { return QStringLiteral("MyCookbook"); }
    bool opensRecipe(const QString &element) const override;
    void makeRecipe(const XmlNode &element, XmlRecipe &out) const override;
    void findPicture(XmlRecipe &read) override;

private:
    ReadSummary readZip(const std::filesystem::path &file, const RecipeSink &sink);

    // While a zip is read: the archive (a zip_t, kept out of this header), and its entries
    // by their lower-case file names.
    void *m_zip = nullptr;
    std::map<QString, qint64> m_pictures;
    // While an XML file is read: the files beside it and in its images/ folder, by their
    // lower-case names.
    std::map<QString, QString> m_files;
};

// A number as a kitchen writes it: a decimal that is close to a half, third, quarter or
// eighth becomes that fraction ("0.75" 3/4, "1.5" 1 1/2, "2.0" 2); anything else is kept.
QString kitchenNumber(const QString &number);

// An amount as a program stored it, with a range "2-3" or "0.5 - 1" written "2 a 3" and
// each number a kitchen number.
QString kitchenAmount(const QString &amount);

// Minutes in a time as recipe programs write it ("1:30", "PT1H30M", "1 hour 30 min",
// "45 minutos", "2 Std."), or -1 when none is found.
int minutesFromText(const QString &text);

// Steps of a method written as plain text: paragraphs when blank lines part them, else
// one step a line.
std::vector<RecipeLine> stepsFromText(const QString &text);

} // namespace notebook::import
