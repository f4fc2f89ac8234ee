#pragma once

// The XML exports of other recipe programs. The file is read as a stream (QXmlStreamReader,
// fed in pieces); each recipe element is gathered into a small tree of its own and made a
// recipe as soon as it closes, so a file of many recipes is never held whole. Nothing
// outside the file is ever fetched: a DTD is skipped, an external entity stays unexpanded,
// internal entities expand only up to a small bound, and an undeclared entity ends the
// reading of that file with a message.
//
// The four formats' readers live here together: each is a few lines over the shared
// reading and the helpers below.

#include "notebook/import/RecipeReader.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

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

private:
    template <typename NextChunk>
    ReadSummary readChunks(const NextChunk &nextChunk, bool windowsText, const QString &source,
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

// Minutes in a time as recipe programs write it ("1:30", "PT1H30M", "1 hour 30 min",
// "45 minutos", "2 Std."), or -1 when none is found.
int minutesFromText(const QString &text);

// Steps of a method written as plain text: paragraphs when blank lines part them, else
// one step a line.
std::vector<RecipeLine> stepsFromText(const QString &text);

} // namespace notebook::import
