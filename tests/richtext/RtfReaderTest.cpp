// The RTF reader against hand-written and independently produced documents.

#include "richtext/CharAttributes.h"
#include "richtext/FlatText.h"
#include "richtext/RtfReader.h"
#include "support/TempDir.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

using richtext::CharAttributes;
using richtext::kWindowTextColor;

namespace {

QString plain(std::string_view rtf)
{
    QTextDocument doc;
    richtext::readRtf(rtf, doc);
    return richtext::plainTextCrLf(doc);
}

} // namespace

TEST(RtfReader, SmokeReadsWordPadDocument)
{
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "\\viewkind4\\uc1\\pard\\f0\\fs20 P\\'e3o \\b de\\b0  \\cf1 a\\'e7\\'facar\\cf0\\par\r\n}";
    QTextDocument doc;
    ASSERT_TRUE(richtext::readRtf(rtf, doc));
    const richtext::FlatText flat = richtext::flatten(doc);
    EXPECT_EQ(flat.text, QString::fromUtf8("Pão de açúcar"));
    EXPECT_EQ(flat.attributes[0].family, "Arial");
    EXPECT_EQ(flat.attributes[0].size, 10);
    EXPECT_FALSE(flat.attributes[0].bold);
    EXPECT_TRUE(flat.attributes[4].bold);
    EXPECT_EQ(flat.attributes[0].color, kWindowTextColor);
    EXPECT_EQ(flat.attributes[7].color, 0x0000FFu);
}

TEST(RtfReader, TrailingParOpensNoEmptyParagraph)
{
    EXPECT_EQ(plain("{\\rtf1 A\\par B\\par}"), QString("A\r\nB"));
    EXPECT_EQ(plain("{\\rtf1 A\\par\\par}"), QString("A\r\n"));
}
