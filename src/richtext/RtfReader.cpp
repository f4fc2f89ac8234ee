#include "richtext/RtfReader.h"

#include "richtext/Jpeg.h"
#include "text/Cp1252.h"

#include <QColor>
#include <QImage>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

namespace {

// Where the characters of a group go.
enum class Destination : std::uint8_t {
    Text,
    FontTable,
    ColorTable,
    Picture,
    OldListProps, // \pn: WordPad's paragraph numbering
    ListTable,
    ListOverrideTable,
};

enum class ListKind : std::uint8_t { None, Bullet, Decimal };

struct CharState
{
    int font = -1; // -1: the default font
    int halfPoints = 24;
    int color = 0;
    int highlight = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;

    friend bool operator==(const CharState &, const CharState &) = default;
};

struct ParaState
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0; // twips
    int firstIndent = 0;
    int rightIndent = 0;
    ListKind oldList = ListKind::None; // from \pn
    int listOverride = 0;              // \ls
    int listLevel = 0;                 // \ilvl or \pnlvlN - 1
};

struct State
{
    CharState ch;
    ParaState para;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;      // \uc
    bool ownsPicture = false; // the group where \pict stands
    bool ownsOldList = false; // the group where \pn stands
};

// A paragraph's list, resolved: kind and nesting level.
struct ListInfo
{
    ListKind kind = ListKind::None;
    int level = 0;
};

// What the parser produces, event by event.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void text(const char16_t *chars, std::size_t count, const CharState &state) = 0;
    virtual void paragraph(const State &state, ListInfo list) = 0;
    virtual void lineBreak(const CharState &state) = 0;
    virtual void picture(const QImage &image, double widthPx, double heightPx, bool jpeg,
                         const CharState &state) = 0;
    virtual void finish(const State &state, ListInfo list) = 0;
};

struct FontEntry
{
    int number = 0;
    int charset = 0;
    QString name;
};

struct PictureData
{
    enum Kind { Unknown, Png, Jpeg } kind = Unknown;
    std::string bytes;
    int nibble = -1;
    int width = 0, height = 0;         // pixels of the picture itself
    int goalWidth = 0, goalHeight = 0; // twips
    int scaleX = 100, scaleY = 100;
};

// The document's font and colour tables, filled by the parser and read by the sinks.
struct Tables
{
    std::vector<FontEntry> fonts;
    std::vector<QColor> colors; // invalid: automatic
    int defaultFont = 0;
};

struct ListDefinition
{
    int id = 0;
    std::vector<int> levelFormats; // \levelnfc per \listlevel
};

constexpr std::size_t kMaxDepth = 4096;
constexpr int kMaxFontSize = 3276; // half-points
// Items in one QTextList (see DocumentSink::applyParagraph): bullets in short runs, since
// they look the same however the list is cut; numbers in long ones, since they start again.
constexpr int kMaxBulletItems = 16;
constexpr int kMaxNumberedItems = 1000;

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The bytes a run of plain text is made of: all but the syntax, line ends, zero and the
// bytes above ASCII, which are read one by one.
struct AsciiRunTable
{
    AsciiRunTable()
    {
        for (int b = 0; b < 0x80; ++b) {
            inRun[b] = b != '\\' && b != '{' && b != '}' && b != '\r' && b != '\n' && b != '\0';
        }
    }
    bool inRun[256] = {};
};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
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

// Whether a byte starts a two-byte character in a code page of the Far East; its second
// byte may then be a plain ASCII character in the RTF text.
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

// One pass over the RTF bytes. Groups live on an explicit stack (no recursion, so no depth
// of nesting can exhaust the call stack); control words act on the current destination;
// text goes to a Sink in runs of equal formatting.
class Parser
{
public:
    Parser(std::string_view input, Tables &tables, Sink &sink)
        : m_in(input), m_sink(sink), m_tables(tables)
    {
    }

    void run();

private:
    // --- Input.
    void parseControl();
    void handleWord(std::string_view word, bool hasParam, int param);
    void handleSymbol(char symbol);
    void skipGroup();
    void skipBytes(long long count);

    // --- Groups.
    void openGroup();
    void closeGroup();

    // --- Text.
    void emitChar(char16_t c);
    void emitAscii(std::string_view run);
    void emitByte(unsigned char byte);
    bool blanksBeforeDestination();
    void flushBytes();
    void flushText();
    void emitParagraph();
    void emitLineBreak();
    bool consumeUnicodeSkip();

    // --- Tables.
    void fontTableChar(char c);
    void commitFontName();
    const FontEntry *fontOf(int number) const;
    int codePageOfFont(int number) const;
    void colorTableChar(char c);
    void pictureChar(char c);
    void finishPicture();
    ListInfo listInfo(const ParaState &para) const;

    State &state() { return m_stack.back(); }

    std::string_view m_in;
    std::size_t m_pos = 0;
    Sink &m_sink;
    Tables &m_tables;
    std::vector<FontEntry> &m_fonts = m_tables.fonts;
    std::vector<QColor> &m_colors = m_tables.colors;
    int &m_defaultFont = m_tables.defaultFont;
    std::vector<State> m_stack;
    std::size_t m_overflowDepth = 0;
    bool m_groupStart = false; // the last token was "{"
    bool m_star = false;       // \* right after "{"

    int m_ansiCodePage = 1252;
    int m_skipPending = 0; // characters still to skip after \uN

    std::u16string m_text; // characters not yet handed to the sink
    CharState m_textState;
    std::string m_bytes; // \'hh bytes not yet decoded (multi-byte code pages)
    int m_bytesCodePage = 1252;

    int m_fontNumber = -1;
    std::string m_fontName;
    int m_fontCharset = 0;
    bool m_fontPending = false;

    int m_red = -1, m_green = -1, m_blue = -1;

    std::unique_ptr<PictureData> m_picture;

    std::vector<ListDefinition> m_lists;
    std::unordered_map<int, std::size_t> m_listById; // \listid -> first list that took it
    std::map<int, int> m_overrides;                  // \ls -> \listid
    int m_overrideListId = 0;
    ListKind m_oldListKind = ListKind::None;
    int m_oldListLevel = 0;

    std::map<int, QStringDecoder> m_decoders;
    bool m_expectTrail = false; // the bytes end with the first half of a two-byte character
};

void Parser::run()
{
    m_stack.reserve(64);
    m_stack.emplace_back();
    // The document group itself: "{\rtf1" opens it.
    const std::size_t brace = m_in.find('{');
    m_pos = brace == std::string_view::npos ? m_in.size() : brace;
    while (m_pos < m_in.size()) {
        const char c = m_in[m_pos];
        switch (c) {
        case '{':
            ++m_pos;
            openGroup();
            break;
        case '}':
            ++m_pos;
            closeGroup();
            if (m_stack.size() <= 1 && m_overflowDepth == 0) {
                // The document group is closed; what follows is no part of it.
                m_pos = m_in.size();
            }
            break;
        case '\\':
            parseControl();
            break;
        case '\r':
        case '\n':
        case '\0':
            ++m_pos;
            break;
        default: {
            if (m_groupStart && c == ' ' && blanksBeforeDestination()) {
                break; // m_pos now at the destination's backslash
            }
            m_groupStart = false;
            const Destination d = state().destination;
            if (d == Destination::Text) {
                if (consumeUnicodeSkip()) {
                    ++m_pos;
                    break;
                }
                if (static_cast<unsigned char>(c) >= 0x80 || m_expectTrail) {
                    emitByte(static_cast<unsigned char>(c));
                    ++m_pos;
                    break;
                }
                flushBytes();
                // A run of plain ASCII goes out in one piece.
                static const AsciiRunTable runs;
                std::size_t end = m_pos;
                while (end < m_in.size() && runs.inRun[static_cast<unsigned char>(m_in[end])]) {
                    ++end;
                }
                emitAscii(m_in.substr(m_pos, end - m_pos));
                m_pos = end;
            } else if (d == Destination::FontTable) {
                fontTableChar(c);
                ++m_pos;
            } else if (d == Destination::ColorTable) {
                colorTableChar(c);
                ++m_pos;
            } else if (d == Destination::Picture) {
                pictureChar(c);
                ++m_pos;
            } else {
                ++m_pos;
            }
            break;
        }
        }
    }
    flushBytes();
    flushText();
    // A truncated document: close what is still open so pictures and tables are finished.
    m_overflowDepth = 0;
    while (m_stack.size() > 1) {
        closeGroup();
    }
    m_sink.finish(state(), listInfo(state().para));
}

void Parser::openGroup()
{
    flushBytes();
    if (m_stack.size() >= kMaxDepth) {
        ++m_overflowDepth;
        return;
    }
    State copy = m_stack.back();
    copy.ownsPicture = false;
    copy.ownsOldList = false;
    m_stack.push_back(copy);
    m_groupStart = true;
    m_star = false;
}

void Parser::closeGroup()
{
    flushBytes();
    m_groupStart = false;
    m_star = false;
    m_skipPending = 0;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_stack.size() <= 1) {
        return;
    }
    const State closing = m_stack.back();
    if (closing.destination == Destination::FontTable) {
        commitFontName();
    }
    if (closing.ownsPicture) {
        finishPicture();
    }
    if (!(closing.ch == m_stack[m_stack.size() - 2].ch)) {
        flushText();
    }
    m_stack.pop_back();
    if (closing.ownsOldList) {
        state().para.oldList = m_oldListKind;
        state().para.listLevel = m_oldListLevel;
    }
}

void Parser::skipGroup()
{
    // The group whose opening brace we are in is skipped whole, binary data included.
    flushBytes();
    int depth = 1;
    while (m_pos < m_in.size()) {
        const char c = m_in[m_pos];
        if (c == '\\') {
            if (m_in.compare(m_pos + 1, 3, "bin") == 0 && m_pos + 4 < m_in.size()
                && (isDigit(m_in[m_pos + 4]) || m_in[m_pos + 4] == '-')) {
                m_pos += 4;
                bool negative = false;
                if (m_in[m_pos] == '-') {
                    negative = true;
                    ++m_pos;
                }
                long long n = 0;
                while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
                    n = std::min<long long>(n * 10 + (m_in[m_pos] - '0'), 1LL << 40);
                    ++m_pos;
                }
                if (m_pos < m_in.size() && m_in[m_pos] == ' ') {
                    ++m_pos;
                }
                if (!negative) {
                    skipBytes(n);
                }
                continue;
            }
            m_pos += 2;
            continue;
        }
        ++m_pos;
        if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            break;
        }
    }
    // The state pushed for the group goes with it.
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
    } else if (m_stack.size() > 1) {
        m_stack.pop_back();
    }
    m_groupStart = false;
    m_star = false;
}

void Parser::skipBytes(long long count)
{
    const auto left = static_cast<long long>(m_in.size() - std::min(m_pos, m_in.size()));
    m_pos += static_cast<std::size_t>(std::clamp(count, 0LL, left));
}

void Parser::parseControl()
{
    ++m_pos; // the backslash
    if (m_pos >= m_in.size()) {
        return;
    }
    const char c = m_in[m_pos];
    if (!isLetter(c)) {
        ++m_pos;
        handleSymbol(c);
        return;
    }
    const std::size_t start = m_pos;
    while (m_pos < m_in.size() && isLetter(m_in[m_pos]) && m_pos - start < 32) {
        ++m_pos;
    }
    const std::string_view word = m_in.substr(start, m_pos - start);
    while (m_pos < m_in.size() && isLetter(m_in[m_pos])) {
        ++m_pos; // an overlong word: the rest of its letters is no text
    }
    bool hasParam = false;
    bool negative = false;
    long long value = 0;
    if (m_pos < m_in.size() && m_in[m_pos] == '-' && m_pos + 1 < m_in.size()
        && isDigit(m_in[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
        hasParam = true;
        // Huge numbers saturate instead of overflowing.
        value = std::min<long long>(value * 10 + (m_in[m_pos] - '0'), 1LL << 40);
        ++m_pos;
    }
    if (m_pos < m_in.size() && m_in[m_pos] == ' ') {
        ++m_pos; // the delimiter belongs to the word
    }
    value = negative ? -value : value;
    const int param = static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    if (word == "bin") {
        // Binary data: part of a picture, or skipped.
        if (state().destination == Destination::Picture && m_picture && value > 0) {
            const std::size_t n = static_cast<std::size_t>(
                std::min<long long>(value, static_cast<long long>(m_in.size() - m_pos)));
            m_picture->bytes.append(m_in.substr(m_pos, n));
            m_pos += n;
        } else if (value > 0) {
            skipBytes(value);
        }
        m_groupStart = false;
        return;
    }
    handleWord(word, hasParam, param);
}

bool Parser::consumeUnicodeSkip()
{
    if (m_skipPending > 0) {
        --m_skipPending;
        return true;
    }
    return false;
}

void Parser::handleSymbol(char symbol)
{
    const bool groupStart = m_groupStart;
    m_groupStart = false;
    if (symbol == '*') {
        if (groupStart) {
            m_star = true;
            m_groupStart = true; // the destination word still counts as the group's first
        }
        return;
    }
    if (symbol == '\'') {
        int value = -1;
        if (m_pos + 1 < m_in.size()) {
            const int hi = hexValue(m_in[m_pos]);
            const int lo = hexValue(m_in[m_pos + 1]);
            if (hi >= 0 && lo >= 0) {
                value = hi * 16 + lo;
                m_pos += 2;
            }
        }
        if (value < 0 && m_pos < m_in.size() && hexValue(m_in[m_pos]) >= 0) {
            ++m_pos; // half an escape (truncated input): no character
        }
        if (value < 0) {
            return;
        }
        switch (state().destination) {
        case Destination::Text:
            if (!consumeUnicodeSkip()) {
                emitByte(static_cast<unsigned char>(value));
            }
            break;
        case Destination::FontTable:
            m_fontName += static_cast<char>(value);
            break;
        default:
            break;
        }
        return;
    }
    if (state().destination != Destination::Text) {
        if (state().destination == Destination::FontTable
            && (symbol == '\\' || symbol == '{' || symbol == '}')) {
            m_fontName += symbol;
        }
        return;
    }
    if (consumeUnicodeSkip()) {
        return;
    }
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        flushBytes();
        emitChar(static_cast<char16_t>(symbol));
        break;
    case '~':
        flushBytes();
        emitChar(u'\u00A0');
        break;
    case '-':
        flushBytes();
        emitChar(u'\u00AD');
        break;
    case '_':
        flushBytes();
        emitChar(u'\u2011');
        break;
    case '\r':
    case '\n':
        // A backslash before a line end is a paragraph break, as in old writers.
        emitParagraph();
        break;
    case '\t':
        flushBytes();
        emitChar(u'\t');
        break;
    default:
        break; // \| \: and the rest have no text
    }
}

// Words that open a destination whose text is not the document's text.
bool isSkippedDestination(std::string_view word)
{
    static constexpr std::string_view words[] = {
        "author",
        "buptim",
        "comment",
        "company",
        "creatim",
        "doccomm",
        "footer",
        "footerf",
        "footerl",
        "footerr",
        "footnote",
        "header",
        "headerf",
        "headerl",
        "headerr",
        "info",
        "keywords",
        "listtext",
        "nonshppict",
        "operator",
        "printim",
        "pntext",
        "private",
        "revtim",
        "stylesheet",
        "subject",
        "title",
        "xe",
        "tc",
        "txe",
        "rxe",
        "annotation",
        "atnauthor",
        "atnid",
        "fldinst",
        "template",
        "objdata",
        "objclass",
        "objname",
        "themedata",
        "colorschememapping",
        "latentstyles",
        "datastore",
        "rsidtbl",
        "generator",
        "xmlnstbl",
        "revtbl",
        "filetbl",
        "pgdsctbl",
        "mmathPr",
        "userprops",
        "docvar",
        "fchars",
        "lchars",
        "pnseclvl",
        "bkmkstart",
        "bkmkend",
        "falt",
        "panose",
        "shpinst",
        "sp",
        "sn",
        "sv",
        "background",
        "ftnsep",
        "ftnsepc",
        "ftncn",
        "aftnsep",
        "aftnsepc",
        "aftncn",
        "wgrffmtfilter",
        "passwordhash",
        "listpicture",
        // What a writer of nested tables offers readers that do not know them; the cells
        // themselves are read, so this copy would repeat them.
        "nonesttables",
    };
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// "{ \fonttbl ...}": word processors read a blank between a brace and a destination as no
// part of the text. Elsewhere a blank at the start of a group is text and stays.
bool Parser::blanksBeforeDestination()
{
    std::size_t at = m_pos;
    while (at < m_in.size() && m_in[at] == ' ') {
        ++at;
    }
    if (at + 1 >= m_in.size() || m_in[at] != '\\') {
        return false;
    }
    std::size_t end = at + 1;
    while (end < m_in.size() && isLetter(m_in[end])) {
        ++end;
    }
    const std::string_view word = m_in.substr(at + 1, end - at - 1);
    const bool destination = m_in[at + 1] == '*' || word == "fonttbl" || word == "colortbl"
                             || word == "listtable" || word == "listoverridetable" || word == "pict"
                             || isSkippedDestination(word);
    if (destination) {
        m_pos = at;
    }
    return destination;
}

void Parser::handleWord(std::string_view word, bool hasParam, int param)
{
    const bool groupStart = m_groupStart;
    const bool star = m_star;
    m_groupStart = false;
    m_star = false;
    State &s = state();
    const Destination d = s.destination;

    // Destinations first: they decide where the rest of the group goes.
    if (groupStart) {
        if (word == "fonttbl") {
            s.destination = Destination::FontTable;
            return;
        }
        if (word == "colortbl") {
            s.destination = Destination::ColorTable;
            m_colors.clear();
            m_red = m_green = m_blue = -1;
            return;
        }
        if (word == "pict") {
            flushText();
            s.destination = Destination::Picture;
            s.ownsPicture = true;
            m_picture = std::make_unique<PictureData>();
            return;
        }
        if (word == "pn") {
            s.destination = Destination::OldListProps;
            s.ownsOldList = true;
            m_oldListKind = ListKind::Bullet;
            m_oldListLevel = 0;
            return;
        }
        if (word == "listtable") {
            s.destination = Destination::ListTable;
            return;
        }
        if (word == "listoverridetable") {
            s.destination = Destination::ListOverrideTable;
            return;
        }
        if (word == "shppict" || word == "fldrslt" || word == "field" || word == "result"
            || word == "object" || word == "upr" || word == "shp" || word == "shprslt") {
            return; // their text or picture is the one to show
        }
        if (word == "nesttableprops") {
            // A nested row's properties end with its \nestrow, which ends the inner row's
            // text: the group is read (it holds no text) so that the row end is seen.
            return;
        }
        if (isSkippedDestination(word) || star) {
            skipGroup();
            return;
        }
    }

    switch (d) {
    case Destination::FontTable:
        if (word == "f") {
            commitFontName();
            m_fontNumber = param;
            m_fontCharset = 0;
            m_fontPending = true;
        } else if (word == "fcharset") {
            m_fontCharset = param;
        }
        return;
    case Destination::ColorTable:
        if (word == "red") {
            m_red = std::clamp(param, 0, 255);
        } else if (word == "green") {
            m_green = std::clamp(param, 0, 255);
        } else if (word == "blue") {
            m_blue = std::clamp(param, 0, 255);
        }
        return;
    case Destination::Picture:
        if (!m_picture) {
            return;
        }
        if (word == "pngblip") {
            m_picture->kind = PictureData::Png;
        } else if (word == "jpegblip") {
            m_picture->kind = PictureData::Jpeg;
        } else if (word == "emfblip" || word == "wmetafile" || word == "macpict"
                   || word == "dibitmap" || word == "wbitmap" || word == "pmmetafile") {
            m_picture->kind = PictureData::Unknown;
        } else if (word == "picw") {
            m_picture->width = param;
        } else if (word == "pich") {
            m_picture->height = param;
        } else if (word == "picwgoal") {
            m_picture->goalWidth = param;
        } else if (word == "pichgoal") {
            m_picture->goalHeight = param;
        } else if (word == "picscalex") {
            m_picture->scaleX = param;
        } else if (word == "picscaley") {
            m_picture->scaleY = param;
        }
        return;
    case Destination::OldListProps:
        if (word == "pnlvlblt") {
            m_oldListKind = ListKind::Bullet;
        } else if (word == "pnlvlbody" || word == "pndec" || word == "pnucrm" || word == "pnlcrm"
                   || word == "pnucltr" || word == "pnlcltr") {
            m_oldListKind = ListKind::Decimal;
        } else if (word == "pnlvl" && hasParam) {
            m_oldListLevel = std::clamp(param, 1, 9) - 1;
        } else if (word == "pnlvlcont") {
            m_oldListKind = ListKind::None;
        }
        return;
    case Destination::ListTable:
        if (word == "list") {
            m_lists.emplace_back();
            m_listById.try_emplace(0, m_lists.size() - 1);
        } else if (!m_lists.empty()) {
            if (word == "listid") {
                m_lists.back().id = param;
                m_listById.try_emplace(param, m_lists.size() - 1);
            } else if (word == "listlevel") {
                m_lists.back().levelFormats.push_back(0);
            } else if ((word == "levelnfc" || word == "levelnfcn")
                       && !m_lists.back().levelFormats.empty()) {
                m_lists.back().levelFormats.back() = param;
            }
        }
        return;
    case Destination::ListOverrideTable:
        if (word == "listoverride") {
            m_overrideListId = 0;
        } else if (word == "listid") {
            m_overrideListId = param;
        } else if (word == "ls") {
            m_overrides[param] = m_overrideListId;
        }
        return;
    case Destination::Text:
        break;
    }

    // Words that make text count for the \uN skip.
    const bool textWord = word == "par" || word == "line" || word == "tab" || word == "u"
                          || word == "emdash" || word == "endash" || word == "bullet"
                          || word == "lquote" || word == "rquote" || word == "ldblquote"
                          || word == "rdblquote" || word == "emspace" || word == "enspace"
                          || word == "qmspace" || word == "cell" || word == "row" || word == "page"
                          || word == "nestcell" || word == "nestrow" || word == "zwj"
                          || word == "zwnj" || word == "zwbo" || word == "zwnbo";
    if (textWord && word != "u" && consumeUnicodeSkip()) {
        return;
    }

    auto on = [&] { return !hasParam || param != 0; };
    CharState &ch = s.ch;
    ParaState &para = s.para;
    const CharState before = ch;

    if (word == "u") {
        if (consumeUnicodeSkip()) {
            return;
        }
        flushBytes();
        int code = param;
        if (code < 0) {
            code += 65536;
        }
        if (code >= 0 && code <= 0xFFFF) {
            const auto unit = static_cast<char16_t>(code);
            if (unit == u'\u2028' || unit == u'\u2029') {
                emitLineBreak();
            } else {
                emitChar(unit);
            }
        }
        m_skipPending = s.unicodeSkip;
        return;
    }
    // Tables are read as their text: a cell ends with a tab, a row with a paragraph. The
    // cells of a table nested in a cell are flattened the same way into their outer cell.
    if (word == "par" || word == "row" || word == "nestrow" || word == "page") {
        emitParagraph();
    } else if (word == "line") {
        emitLineBreak();
    } else if (word == "tab" || word == "cell" || word == "nestcell") {
        flushBytes();
        emitChar(u'\t');
    } else if (word == "emdash") {
        flushBytes();
        emitChar(u'\u2014');
    } else if (word == "endash") {
        flushBytes();
        emitChar(u'\u2013');
    } else if (word == "bullet") {
        flushBytes();
        emitChar(u'\u2022');
    } else if (word == "lquote") {
        flushBytes();
        emitChar(u'\u2018');
    } else if (word == "rquote") {
        flushBytes();
        emitChar(u'\u2019');
    } else if (word == "ldblquote") {
        flushBytes();
        emitChar(u'\u201C');
    } else if (word == "rdblquote") {
        flushBytes();
        emitChar(u'\u201D');
    } else if (word == "emspace") {
        flushBytes();
        emitChar(u'\u2003');
    } else if (word == "enspace") {
        flushBytes();
        emitChar(u'\u2002');
    } else if (word == "qmspace") {
        flushBytes();
        emitChar(u'\u2005');
    } else if (word == "zwj") {
        flushBytes();
        emitChar(u'\u200D');
    } else if (word == "zwnj") {
        flushBytes();
        emitChar(u'\u200C');
    } else if (word == "uc") {
        s.unicodeSkip = std::clamp(param, 0, 16);
    } else if (word == "ansicpg") {
        if (param > 0) {
            m_ansiCodePage = param;
        }
    } else if (word == "mac") {
        m_ansiCodePage = 10000;
    } else if (word == "pc") {
        m_ansiCodePage = 437;
    } else if (word == "pca") {
        m_ansiCodePage = 850;
    } else if (word == "deff") {
        m_defaultFont = param;
    } else if (word == "plain") {
        ch = CharState{};
    } else if (word == "f") {
        ch.font = param;
    } else if (word == "fs") {
        ch.halfPoints = hasParam ? std::clamp(param, 1, kMaxFontSize) : 24;
    } else if (word == "cf") {
        ch.color = std::max(param, 0);
    } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
        ch.highlight = std::max(param, 0);
    } else if (word == "b") {
        ch.bold = on();
    } else if (word == "i") {
        ch.italic = on();
    } else if (word == "strike" || word == "striked") {
        ch.strikeout = on();
    } else if (word == "ulnone") {
        ch.underline = false;
    } else if (word.size() >= 2 && word.substr(0, 2) == "ul" && word != "ulc"
               && word.find("ldr") == std::string_view::npos) {
        ch.underline = on();
    } else if (word == "pard") {
        para = ParaState{};
    } else if (word == "ql") {
        para.alignment = Qt::AlignLeft;
    } else if (word == "qr") {
        para.alignment = Qt::AlignRight;
    } else if (word == "qc") {
        para.alignment = Qt::AlignHCenter;
    } else if (word == "qj") {
        para.alignment = Qt::AlignJustify;
    } else if (word == "li") {
        para.leftIndent = param;
    } else if (word == "ri") {
        para.rightIndent = param;
    } else if (word == "fi") {
        para.firstIndent = param;
    } else if (word == "ls") {
        para.listOverride = param;
    } else if (word == "ilvl") {
        para.listLevel = std::clamp(param, 0, 8);
    }
    if (!(before == ch)) {
        flushBytes();
    }
}

void Parser::emitByte(unsigned char byte)
{
    const CharState &ch = state().ch;
    const int codePage = codePageOfFont(ch.font < 0 ? m_defaultFont : ch.font);
    if (codePage == 1252) {
        if (!m_bytes.empty()) {
            flushBytes();
        }
        const char32_t u = text::cp1252ToUnicode(byte);
        emitChar(static_cast<char16_t>(u));
        return;
    }
    if (!m_bytes.empty() && m_bytesCodePage != codePage) {
        flushBytes();
    }
    m_bytesCodePage = codePage;
    m_bytes += static_cast<char>(byte);
    m_expectTrail = !m_expectTrail && isLeadByte(codePage, byte);
}

void Parser::flushBytes()
{
    if (m_bytes.empty()) {
        return;
    }
    const std::string bytes = std::move(m_bytes);
    m_bytes.clear();
    m_expectTrail = false;
    auto it = m_decoders.find(m_bytesCodePage);
    if (it == m_decoders.end()) {
        const char *name = converterNameOfCodePage(m_bytesCodePage);
        it = m_decoders.emplace(m_bytesCodePage, name ? QStringDecoder(name) : QStringDecoder())
                 .first;
    }
    QString decoded;
    if (it->second.isValid()) {
        decoded =
            it->second.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        it->second.resetState();
    } else {
        // No converter for that code page here: Windows-1252 keeps the text readable.
        for (const char b : bytes) {
            decoded +=
                QChar(static_cast<char16_t>(text::cp1252ToUnicode(static_cast<unsigned char>(b))));
        }
    }
    for (const QChar q : decoded) {
        emitChar(q.unicode());
    }
}

void Parser::emitChar(char16_t c)
{
    // Control characters other than the tab would split paragraphs inside the document.
    if (c < 0x20 && c != u'\t') {
        return;
    }
    if (c == u'\uFFFC') {
        return;
    }
    const CharState &ch = state().ch;
    if (!m_text.empty() && !(m_textState == ch)) {
        flushText();
    }
    if (m_text.empty()) {
        m_textState = ch;
    }
    m_text += c;
}

// emitChar for each character of a run of plain ASCII, with the format looked at once.
void Parser::emitAscii(std::string_view run)
{
    const CharState &ch = state().ch;
    if (!m_text.empty() && !(m_textState == ch)) {
        flushText();
    }
    if (m_text.empty()) {
        m_textState = ch;
    }
    const std::size_t start = m_text.size();
    m_text.resize(start + run.size());
    char16_t *to = m_text.data() + start;
    for (const char c : run) {
        // Control characters other than the tab would split paragraphs inside the document.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') {
            *to++ = static_cast<char16_t>(c);
        }
    }
    m_text.resize(static_cast<std::size_t>(to - m_text.data()));
}

void Parser::flushText()
{
    if (m_text.empty()) {
        return;
    }
    m_sink.text(m_text.data(), m_text.size(), m_textState);
    m_text.clear();
}

void Parser::emitParagraph()
{
    flushBytes();
    flushText();
    m_sink.paragraph(state(), listInfo(state().para));
}

void Parser::emitLineBreak()
{
    flushBytes();
    flushText();
    m_sink.lineBreak(state().ch);
}

void Parser::fontTableChar(char c)
{
    if (c == ';') {
        commitFontName();
        return;
    }
    if (m_fontPending) {
        m_fontName += c;
    }
}

void Parser::commitFontName()
{
    if (!m_fontPending) {
        return;
    }
    m_fontPending = false;
    std::string name = std::move(m_fontName);
    m_fontName.clear();
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') {
        name.pop_back();
    }
    std::size_t start = 0;
    while (start < name.size() && static_cast<unsigned char>(name[start]) <= ' ') {
        ++start;
    }
    FontEntry entry;
    entry.number = m_fontNumber;
    entry.charset = m_fontCharset;
    entry.name = QString::fromStdString(text::cp1252ToUtf8(std::string_view(name).substr(start)));
    for (FontEntry &existing : m_fonts) {
        if (existing.number == entry.number) {
            existing = entry;
            return;
        }
    }
    m_fonts.push_back(entry);
}

const FontEntry *Parser::fontOf(int number) const
{
    for (const FontEntry &font : m_fonts) {
        if (font.number == number) {
            return &font;
        }
    }
    return nullptr;
}

int Parser::codePageOfFont(int number) const
{
    const FontEntry *font = fontOf(number);
    return font ? codePageOfCharset(font->charset, m_ansiCodePage) : m_ansiCodePage;
}

void Parser::colorTableChar(char c)
{
    if (c != ';') {
        return;
    }
    if (m_red < 0 && m_green < 0 && m_blue < 0) {
        m_colors.emplace_back(); // automatic
    } else {
        m_colors.emplace_back(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0));
    }
    m_red = m_green = m_blue = -1;
}

void Parser::pictureChar(char c)
{
    if (!m_picture) {
        return;
    }
    const int v = hexValue(c);
    if (v < 0) {
        return;
    }
    if (m_picture->nibble < 0) {
        m_picture->nibble = v;
    } else {
        m_picture->bytes += static_cast<char>(m_picture->nibble * 16 + v);
        m_picture->nibble = -1;
    }
}

void Parser::finishPicture()
{
    const std::unique_ptr<PictureData> picture = std::move(m_picture);
    if (!picture || picture->bytes.empty()) {
        return;
    }
    QImage image;
    if (picture->kind == PictureData::Jpeg) {
        image = decodeJpeg(picture->bytes);
    } else if (picture->kind == PictureData::Png) {
        image.loadFromData(
            reinterpret_cast<const uchar *>(picture->bytes.data()),
            static_cast<int>(std::min<std::size_t>(picture->bytes.size(), INT32_MAX)), "PNG");
    }
    if (image.isNull()) {
        return; // metafiles and broken data: nothing to show
    }
    // Goal sizes are twips (1/1440 inch); the document is laid out at 96 pixels an inch.
    double width = picture->goalWidth > 0 ? picture->goalWidth / 15.0 : image.width();
    double height = picture->goalHeight > 0 ? picture->goalHeight / 15.0 : image.height();
    if (picture->scaleX > 0 && picture->scaleX <= 10000) {
        width = width * picture->scaleX / 100.0;
    }
    if (picture->scaleY > 0 && picture->scaleY <= 10000) {
        height = height * picture->scaleY / 100.0;
    }
    // The group that held \pict is still on the stack; its parent's format applies.
    const CharState &ch = m_stack.size() >= 2 ? m_stack[m_stack.size() - 2].ch : state().ch;
    flushText();
    m_sink.picture(image, std::clamp(width, 1.0, 20000.0), std::clamp(height, 1.0, 20000.0),
                   picture->kind == PictureData::Jpeg, ch);
}

ListInfo Parser::listInfo(const ParaState &para) const
{
    if (para.oldList != ListKind::None) {
        return {para.oldList, para.listLevel};
    }
    if (para.listOverride <= 0) {
        return {};
    }
    ListInfo info{ListKind::Bullet, para.listLevel};
    const auto override = m_overrides.find(para.listOverride);
    if (override == m_overrides.end()) {
        return info;
    }
    // Looked up, not searched: a paragraph costs the same however many lists there are.
    const auto found = m_listById.find(override->second);
    if (found == m_listById.end() || m_lists[found->second].id != override->second) {
        return info;
    }
    const ListDefinition &list = m_lists[found->second];
    const auto level = static_cast<std::size_t>(para.listLevel);
    if (level < list.levelFormats.size()) {
        const int nfc = list.levelFormats[level];
        // 23 is the bullet, 255 no number at all; everything else counts.
        info.kind = (nfc == 23 || nfc == 255) ? ListKind::Bullet : ListKind::Decimal;
    }
    return info;
}

// --- Sinks.

// Builds the QTextDocument.
class DocumentSink : public Sink
{
public:
    DocumentSink(QTextDocument &document, const Tables &tables)
        : m_document(document), m_cursor(&document), m_fonts(tables.fonts), m_colors(tables.colors),
          m_defaultFont(tables.defaultFont)
    {
    }

    void text(const char16_t *chars, std::size_t count, const CharState &state) override
    {
        openPendingBlock();
        m_cursor.insertText(
            QString(reinterpret_cast<const QChar *>(chars), static_cast<qsizetype>(count)),
            format(state));
    }

    void lineBreak(const CharState &state) override
    {
        openPendingBlock();
        m_cursor.insertText(QString(QChar::LineSeparator), format(state));
    }

    void picture(const QImage &image, double width, double height, bool jpeg,
                 const CharState &state) override
    {
        openPendingBlock();
        // The name keeps the picture's kind, so that writing it again keeps it too.
        const QString name = QStringLiteral("rtfimage:%1%2")
                                 .arg(++m_pictures)
                                 .arg(jpeg ? QStringLiteral(".jpg") : QString());
        m_document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat f;
        f.merge(format(state));
        f.setName(name);
        f.setWidth(width);
        f.setHeight(height);
        m_cursor.insertImage(f);
    }

    void paragraph(const State &state, ListInfo list) override
    {
        openPendingBlock();
        applyParagraph(state.para, list);
        m_pending = true;
        m_pendingFormat = format(state.ch);
    }

    void finish(const State &state, ListInfo list) override
    {
        // A final \par ends the last paragraph; it opens no empty one after it.
        if (!m_pending) {
            applyParagraph(state.para, list);
        }
    }

private:
    void openPendingBlock()
    {
        if (!m_pending) {
            return;
        }
        m_pending = false;
        m_cursor.insertBlock(QTextBlockFormat(), m_pendingFormat);
    }

    void applyParagraph(const ParaState &para, ListInfo list)
    {
        QTextBlockFormat block;
        block.setAlignment(para.alignment);
        if (list.kind == ListKind::None) {
            block.setLeftMargin(std::max(para.leftIndent, 0) / 15.0);
            block.setTextIndent(para.firstIndent / 15.0);
        }
        if (para.rightIndent > 0) {
            block.setRightMargin(para.rightIndent / 15.0);
        }
        m_cursor.setBlockFormat(block);
        if (list.kind == ListKind::None) {
            m_list = nullptr;
            return;
        }
        const auto style = list.kind == ListKind::Bullet ? QTextListFormat::ListDisc
                                                         : QTextListFormat::ListDecimal;
        const int indent = list.level + 1;
        // Qt touches every item of a list each time one joins it, and counts an item's number
        // by searching the list: one list of n items costs n * n to read and to show. A long
        // list is therefore held as a run of shorter lists: bullets look the same, and
        // numbers start again only beyond any list a recipe has.
        const int maxItems = list.kind == ListKind::Bullet ? kMaxBulletItems : kMaxNumberedItems;
        if (m_list && m_listItems < maxItems && m_list->format().style() == style
            && m_list->format().indent() == indent) {
            m_list->add(m_cursor.block());
            ++m_listItems;
        } else {
            QTextListFormat f;
            f.setStyle(style);
            f.setIndent(indent);
            m_list = m_cursor.createList(f);
            m_listItems = 1;
        }
    }

    QTextCharFormat format(const CharState &state)
    {
        if (m_haveFormat && state == m_lastState) {
            return m_lastFormat;
        }
        QTextCharFormat f;
        const int fontNumber = state.font < 0 ? m_defaultFont : state.font;
        for (const FontEntry &font : m_fonts) {
            if (font.number == fontNumber) {
                if (!font.name.isEmpty()) {
                    f.setFontFamilies(QStringList{font.name});
                }
                break;
            }
        }
        f.setFontPointSize(state.halfPoints / 2.0);
        f.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(state.italic);
        f.setFontUnderline(state.underline);
        f.setFontStrikeOut(state.strikeout);
        if (state.color > 0 && static_cast<std::size_t>(state.color) < m_colors.size()
            && m_colors[static_cast<std::size_t>(state.color)].isValid()) {
            f.setForeground(m_colors[static_cast<std::size_t>(state.color)]);
        }
        if (state.highlight > 0 && static_cast<std::size_t>(state.highlight) < m_colors.size()
            && m_colors[static_cast<std::size_t>(state.highlight)].isValid()) {
            f.setBackground(m_colors[static_cast<std::size_t>(state.highlight)]);
        }
        m_lastState = state;
        m_lastFormat = f;
        m_haveFormat = true;
        return f;
    }

    QTextDocument &m_document;
    QTextCursor m_cursor;
    const std::vector<FontEntry> &m_fonts;
    const std::vector<QColor> &m_colors;
    const int &m_defaultFont;
    bool m_pending = false;
    QTextCharFormat m_pendingFormat;
    QTextList *m_list = nullptr;
    int m_listItems = 0; // in m_list
    int m_pictures = 0;
    bool m_haveFormat = false;
    CharState m_lastState;
    QTextCharFormat m_lastFormat;
};

// Hands the plain text on, piece by piece.
class PlainTextSink : public Sink
{
public:
    explicit PlainTextSink(const PlainTextPiece &piece) : m_piece(piece) {}

    void text(const char16_t *chars, std::size_t count, const CharState &) override
    {
        openPending();
        m_piece(std::u16string_view(chars, count));
    }
    void lineBreak(const CharState &) override
    {
        openPending();
        m_piece(u"\r\n");
    }
    void picture(const QImage &, double, double, bool, const CharState &) override
    {
        openPending();
    }
    void paragraph(const State &, ListInfo) override
    {
        openPending();
        m_pending = true;
    }
    void finish(const State &, ListInfo) override {}

private:
    void openPending()
    {
        if (m_pending) {
            m_piece(u"\r\n");
            m_pending = false;
        }
    }

    const PlainTextPiece &m_piece;
    bool m_pending = false;
};

} // namespace

bool looksLikeRtf(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) <= ' ') {
        ++i;
    }
    return bytes.compare(i, 5, "{\\rtf") == 0;
}

bool readRtf(std::string_view rtf, QTextDocument &document)
{
    document.clear();
    if (!looksLikeRtf(rtf)) {
        return false;
    }
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    Tables tables;
    DocumentSink sink(document, tables);
    Parser(rtf, tables, sink).run();
    document.setUndoRedoEnabled(undo);
    return true;
}

bool readPlainText(std::string_view rtf, const PlainTextPiece &piece)
{
    if (!looksLikeRtf(rtf)) {
        return false;
    }
    Tables tables;
    PlainTextSink sink(piece);
    Parser(rtf, tables, sink).run();
    return true;
}

QString rtfToPlainText(std::string_view rtf)
{
    QString out;
    if (!looksLikeRtf(rtf)) {
        return out;
    }
    out.reserve(static_cast<qsizetype>(rtf.size() / 2));
    readPlainText(rtf, [&out](std::u16string_view piece) {
        out.append(reinterpret_cast<const QChar *>(piece.data()),
                   static_cast<qsizetype>(piece.size()));
    });
    return out;
}

} // namespace richtext
