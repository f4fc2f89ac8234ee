#include "richtext/RtfCodePages.h"

namespace richtext {

namespace {

struct CodePageName
{
    int codePage;
    const char *converter;
};

// The names the system's converter knows the code pages by. The Mac Far East code pages
// are close variants of the Windows ones and are read with those.
constexpr CodePageName codePageNames[] = {
    {437, "IBM437"},        {850, "IBM850"},        {852, "IBM852"},
    {860, "IBM860"},        {863, "IBM863"},        {865, "IBM865"},
    {866, "IBM866"},        {874, "windows-874"},   {932, "windows-932"},
    {936, "windows-936"},   {949, "windows-949"},   {950, "windows-950"},
    {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "windows-1252"},
    {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"},
    {1256, "windows-1256"}, {1257, "windows-1257"}, {1258, "windows-1258"},
    {10000, "macintosh"},   {10001, "Shift_JIS"},   {10002, "Big5"},
    {10003, "EUC-KR"},      {10006, "x-mac-greek"}, {10007, "x-mac-cyrillic"},
    {10008, "GB2312"},      {10029, "x-mac-ce"},    {10081, "x-mac-turkish"},
};

} // namespace

const char *converterNameOfCodePage(int codePage)
{
    for (const CodePageName &entry : codePageNames) {
        if (entry.codePage == codePage) {
            return entry.converter;
        }
    }
    return nullptr;
}

std::vector<int> readerCodePages()
{
    std::vector<int> pages;
    for (const CodePageName &entry : codePageNames) {
        pages.push_back(entry.codePage);
    }
    return pages;
}

int codePageOfCharset(int charset, int ansiCodePage)
{
    switch (charset) {
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 79:
        return 10003;
    case 80:
        return 10008;
    case 81:
        return 10002;
    case 85:
        return 10006;
    case 86:
        return 10081;
    case 88:
        return 10029;
    case 89:
        return 10007;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    default:
        return ansiCodePage; // ANSI, default, symbol and the rest
    }
}

bool isLeadByte(int codePage, unsigned char byte)
{
    switch (codePage) {
    case 932:
    case 10001:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
    case 10002:
    case 10003:
    case 10008:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

} // namespace richtext
