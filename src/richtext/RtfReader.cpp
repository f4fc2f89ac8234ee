/*
 * Turns RTF bytes into text, paragraph, line break and picture events for a Sink, which builds a
 * QTextDocument or plain text from them. The loop in run() takes one token at a time: braces push
 * and pop a formatting state, backslashes go through parseControl() to a symbol or word handler,
 * and other characters go where the current destination sends them. Text passes through two
 * buffers, first undecoded bytes, then decoded characters, and whatever adds a character or an
 * event must empty them in that order or the output is shuffled. The functions at the end check
 * the signature, pick a sink and run a parser.
 */
#include "richtext/RtfReader.h"

#include "richtext/Jpeg.h"
#include "richtext/RtfCodePages.h"
#include "richtext/RtfParseState.h"
#include "richtext/RtfSinks.h"
#include "text/Cp1252.h"

#include <QColor>
#include <QImage>
#include <QStringDecoder>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace richtext {

using namespace rtf;

namespace {

// Gathered between \pict and the end of its group; finishPicture() then decodes it. The kind stays
// Unknown unless a word names PNG or JPEG, and an Unknown picture produces no event.
struct PictureData
{
    enum Kind { Unknown, Png, Jpeg } kind = Unknown;
    std::string bytes;
    // The first hex digit of a byte, kept until its second one arrives; -1 when no digit is
    // waiting.
    int nibble = -1;
    int width = 0, height = 0;         // pixels of the picture itself
    int goalWidth = 0, goalHeight = 0; // twips
    // Percent, applied on top of the goal size or the pixel size.
    int scaleX = 100, scaleY = 100;
};

struct ListDefinition
{
    // 0 until \listid is read.
    int id = 0;
    std::vector<int> levelFormats; // \levelnfc per \listlevel
};

// Groups nested deeper than this are counted but get no state of their own, which bounds the
// memory that a long run of "{" can take.
constexpr std::size_t kMaxDepth = 4096;
constexpr int kMaxFontSize = 3276; // half-points

// Returns 0 to 15, or -1 for a character that is no hex digit; callers use the sign as the test.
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
    // Entries from 0x80 up keep their initial false, so a run ends before the first such byte and
    // run() can hand it to emitByte().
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

// One pass over the RTF bytes. Groups live on an explicit stack (no recursion, so no depth
// of nesting can exhaust the call stack); control words act on the current destination;
// text goes to a Sink in runs of equal formatting.
// A control word's number: absent when the word had none.
struct WordParam
{
    bool present = false;
    int value = 0;
    // Toggles: \b and \b1 switch on, \b0 off.
    bool on() const { return !present || value != 0; }
};

// Declared ahead because its handlers take a Parser, so it can only be defined after the class.
struct WordTables;

class Parser
{
public:
    // The input is a view and the tables and sink are references, so all three must outlive the
    // parser. The parser holds the state of one document: call run() once.
    Parser(std::string_view input, Tables &tables, Sink &sink)
        : m_in(input), m_sink(sink), m_tables(tables)
    {
    }

    void run();

private:
    // --- Input.
    void parseControl();
    void handleWord(std::string_view word, bool hasParam, int param);
    // A member, so that the handlers written inside it may reach the parser's private fields.
    static const WordTables &wordTables();
    void unicodeChar(State &s, int code);
    void handleSymbol(char symbol);
    void skipGroup();
    void skipBytes(long long count);

    // --- Groups.
    void openGroup();
    // The closing counterpart of openGroup(). skipGroup() does the same job for a group it reads
    // to the end by itself.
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

    // A reference into m_stack: a push may move the states and a pop destroys the last one, so
    // don't keep it across openGroup(), closeGroup() or skipGroup(). The stack must not be empty.
    State &state() { return m_stack.back(); }

    std::string_view m_in;
    std::size_t m_pos = 0;
    Sink &m_sink;
    // Must stay above the three references below, which are initialised from it in order of
    // declaration.
    Tables &m_tables;
    std::vector<FontEntry> &m_fonts = m_tables.fonts;
    std::vector<QColor> &m_colors = m_tables.colors;
    int &m_defaultFont = m_tables.defaultFont;
    std::vector<State> m_stack;
    // Open groups beyond kMaxDepth. While it is above zero, a closing brace lowers this count and
    // leaves the stack alone.
    std::size_t m_overflowDepth = 0;
    bool m_groupStart = false; // the last token was "{"
    bool m_star = false;       // \* right after "{"

    int m_ansiCodePage = 1252;
    int m_skipPending = 0; // characters still to skip after \uN

    std::u16string m_text; // characters not yet handed to the sink
    // The format of everything in m_text, taken when its first character was added.
    CharState m_textState;
    std::string m_bytes; // \'hh bytes not yet decoded (multi-byte code pages)
    int m_bytesCodePage = 1252;

    // The font entry being read. m_fontPending is true from its \f until commitFontName() stores
    // it.
    int m_fontNumber = -1;
    std::string m_fontName;
    int m_fontCharset = 0;
    bool m_fontPending = false;

    // -1 means that the component was not given. That differs from 0, because an entry with none
    // of the three is the automatic colour.
    int m_red = -1, m_green = -1, m_blue = -1;

    std::unique_ptr<PictureData> m_picture;

    std::vector<ListDefinition> m_lists;
    std::unordered_map<int, std::size_t> m_listById; // \listid -> first list that took it
    std::map<int, int> m_overrides;                  // \ls -> \listid
    int m_overrideListId = 0;
    // Result of the \pn group being read; closeGroup() copies it to the paragraph state of the
    // enclosing group.
    ListKind m_oldListKind = ListKind::None;
    int m_oldListLevel = 0;

    // One decoder per code page, made on first use. A page without a converter gets an invalid
    // decoder, which is kept too, so the name is looked up only once.
    std::map<int, QStringDecoder> m_decoders;
    bool m_expectTrail = false; // the bytes end with the first half of a two-byte character
};

void Parser::run()
{
    m_stack.reserve(64);
    // The base state below the document group. It is not popped, so state() has something to
    // return even after the last brace.
    m_stack.emplace_back();
    // The document group itself: "{\rtf1" opens it.
    const std::size_t brace = m_in.find('{');
    // Bytes before the first brace are dropped. Without a brace the loop does not run and the sink
    // gets only finish().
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
            // For "{\rtf1 a}b" the stack shrinks from 2 to 1 at the brace, and "b" is not read.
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
            // Raw line ends and zero bytes are no text. m_groupStart is left as it is, so a
            // destination word on the line after its "{" still counts as the first word.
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
                // The second half of a two-byte character can lie in the ASCII range. It has to
                // join its first half in m_bytes instead of starting an ASCII run.
                if (static_cast<unsigned char>(c) >= 0x80 || m_expectTrail) {
                    emitByte(static_cast<unsigned char>(c));
                    ++m_pos;
                    break;
                }
                // Bytes read earlier must become characters before the run is added behind them.
                flushBytes();
                // A run of plain ASCII goes out in one piece.
                static const AsciiRunTable runs;
                // The character at m_pos is known to be in the table here, since the cases and
                // tests above took all others. The run therefore has at least one byte and the
                // loop moves on.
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
                // List tables and \pn groups take their data from control words alone, so loose
                // characters are dropped.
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
    // Each pass pops one state and stops at the base state. A font name or picture without its
    // closing brace is committed on the way.
    while (m_stack.size() > 1) {
        closeGroup();
    }
    m_sink.finish(state(), listInfo(state().para));
}

void Parser::openGroup()
{
    // Bytes that wait for decoding belong to the outer group and must not join those of the new
    // one.
    flushBytes();
    if (m_stack.size() >= kMaxDepth) {
        // No state is pushed; the count only serves to match this group's closing brace.
        ++m_overflowDepth;
        return;
    }
    State copy = m_stack.back();
    // Inherited flags would make an inner group's closing brace finish the picture or the list of
    // the group around it.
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
    // Keeps the base state on the stack, and lets the code below read the parent at size() - 2.
    if (m_stack.size() <= 1) {
        return;
    }
    // A copy, because it is still needed after pop_back().
    const State closing = m_stack.back();
    // Groups inside the font table inherit the destination, so this also stores a name in "{\f0
    // Arial}" that has no semicolon. With no entry pending it does nothing.
    if (closing.destination == Destination::FontTable) {
        commitFontName();
    }
    // Must come before the pop, as finishPicture() takes the format from the state below this one.
    if (closing.ownsPicture) {
        finishPicture();
    }
    // With equal formats the text stays buffered, so "a{b}c" reaches the sink as the single piece
    // "abc".
    if (!(closing.ch == m_stack[m_stack.size() - 2].ch)) {
        flushText();
    }
    m_stack.pop_back();
    // After the pop state() is the enclosing group, whose paragraphs the list applies to.
    if (closing.ownsOldList) {
        state().para.oldList = m_oldListKind;
        state().para.listLevel = m_oldListLevel;
    }
}

// Expects m_pos just behind the group's first word and leaves it behind the matching brace, or at
// the end of a truncated input. It removes the group's state itself, because run() will not see
// that brace.
void Parser::skipGroup()
{
    // The group whose opening brace we are in is skipped whole, binary data included.
    flushBytes();
    int depth = 1;
    while (m_pos < m_in.size()) {
        const char c = m_in[m_pos];
        if (c == '\\') {
            // The digit or minus sign tells \bin with a count from longer words that start with
            // the same letters. Binary data may contain any byte, braces included, so it has to be
            // jumped by its length.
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
                    // The cap keeps the next multiplication by ten within 64 bits, however many
                    // digits follow.
                    n = std::min<long long>(n * 10 + (m_in[m_pos] - '0'), 1LL << 40);
                    ++m_pos;
                }
                // This one blank is a delimiter and not part of the count; leaving it would end
                // the jump one byte too early.
                if (m_pos < m_in.size() && m_in[m_pos] == ' ') {
                    ++m_pos;
                }
                if (!negative) {
                    skipBytes(n);
                }
                continue;
            }
            // Passes over the backslash and the character after it, so "\{" and "\}" don't change
            // the depth. A backslash as the last byte puts m_pos one past the end, which the
            // comparisons with size() allow for.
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
        // The same choice as in closeGroup(): a group that was only counted has no state to pop.
        --m_overflowDepth;
    } else if (m_stack.size() > 1) {
        m_stack.pop_back();
    }
    m_groupStart = false;
    m_star = false;
}

// Moves m_pos forward by at most what is left. A negative count moves nothing, and neither does a
// position already past the end.
void Parser::skipBytes(long long count)
{
    const auto left = static_cast<long long>(m_in.size() - std::min(m_pos, m_in.size()));
    m_pos += static_cast<std::size_t>(std::clamp(count, 0LL, left));
}

// Reads one control: a symbol, or a word of letters with an optional number and one optional
// blank. "\fs24 x" gives the word "fs" with 24 and leaves "x" as text.
void Parser::parseControl()
{
    ++m_pos; // the backslash
    // A backslash as the last byte of the input has nothing to act on.
    if (m_pos >= m_in.size()) {
        return;
    }
    const char c = m_in[m_pos];
    if (!isLetter(c)) {
        // handleSymbol() expects m_pos behind the symbol, where the two digits of \'hh stand.
        ++m_pos;
        handleSymbol(c);
        return;
    }
    const std::size_t start = m_pos;
    // Words are cut at 32 letters before the lookup.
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
    // A minus sign belongs to the word only if a digit follows: "\b-x" is the word "b" and the
    // text "-x".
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
    // The 64-bit value is brought into the range of int here, so handlers get the nearest int for
    // a number that is too large.
    const int param = static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    // Handled here and not through the tables because its data starts exactly at m_pos, right
    // after the delimiter, and must be consumed before the next token is read.
    if (word == "bin") {
        // Binary data: part of a picture, or skipped.
        if (state().destination == Destination::Picture && m_picture && value > 0) {
            // A count larger than the rest of the input takes just the rest.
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
        // \* has a meaning only directly after the opening brace; elsewhere it is ignored.
        if (groupStart) {
            m_star = true;
            m_groupStart = true; // the destination word still counts as the group's first
        }
        return;
    }
    if (symbol == '\'') {
        int value = -1;
        // Both digits must be inside the input. If either is missing or no hex digit, value stays
        // -1 and m_pos has not moved.
        if (m_pos + 1 < m_in.size()) {
            const int hi = hexValue(m_in[m_pos]);
            const int lo = hexValue(m_in[m_pos + 1]);
            if (hi >= 0 && lo >= 0) {
                value = hi * 16 + lo;
                m_pos += 2;
            }
        }
        // In "\'4z" the "4" is dropped with the escape and "z" is read as text.
        if (value < 0 && m_pos < m_in.size() && hexValue(m_in[m_pos]) >= 0) {
            ++m_pos; // half an escape (truncated input): no character
        }
        if (value < 0) {
            return;
        }
        // In the text, a whole \'hh is one fallback character. Destinations other than the text
        // and the font table ignore the byte.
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
    // Each symbol that gets here counts as one fallback character, whether or not it has text of
    // its own.
    if (consumeUnicodeSkip()) {
        return;
    }
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        // Without this, bytes read before the symbol would come out after it. The same holds for
        // the other calls in this switch.
        flushBytes();
        emitChar(static_cast<char16_t>(symbol));
        break;
    case '~':
        flushBytes();
        // The three cases from here on are the no-break space, the soft hyphen and the no-break
        // hyphen.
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
    // Compared with the first word of a group only. \listtext and \pntext hold a list item's
    // number or bullet written out as text, and \nonshppict holds a second copy of a picture, so
    // reading them would show things twice.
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
    // m_pos moves only on success. m_groupStart stays set then, so the destination word that
    // follows still counts as the group's first.
    std::size_t at = m_pos;
    while (at < m_in.size() && m_in[at] == ' ') {
        ++at;
    }
    // There must be a backslash and at least one more byte, which the test for "*" reads.
    if (at + 1 >= m_in.size() || m_in[at] != '\\') {
        return false;
    }
    std::size_t end = at + 1;
    while (end < m_in.size() && isLetter(m_in[end])) {
        ++end;
    }
    const std::string_view word = m_in.substr(at + 1, end - at - 1);
    // Only these words swallow the blank. Before words that merely format, as in "{ \b x}", and
    // before groups shown as text, such as \field, it stays in the text.
    const bool destination = m_in[at + 1] == '*' || word == "fonttbl" || word == "colortbl"
                             || word == "listtable" || word == "listoverridetable" || word == "pict"
                             || isSkippedDestination(word);
    if (destination) {
        m_pos = at;
    }
    return destination;
}

// What a control word does where it stands. Tables map each word to its action: one table
// for the words that open a destination as a group's first word, one per destination.
struct WordAction
{
    using Handler = void (*)(Parser &parser, State &state, WordParam param);
    // A plain function pointer, so a handler can't capture anything; all it needs comes in through
    // its arguments.
    Handler handle = nullptr;
    // The character the word stands for (\emdash), emitted without a handler.
    char16_t character = 0;
    // The word stands for text, so it is one of the characters a \uN's fallback skips.
    bool isText = false;
};

using WordTable = std::unordered_map<std::string_view, WordAction>;

// handleWord() tries groupStart for the first word of a group, then the table of the current
// destination. The array is indexed by the value of Destination, so kDestinationCount has to grow
// with that enum.
struct WordTables
{
    WordTable groupStart;
    std::array<WordTable, kDestinationCount> byDestination;
};

WordAction act(WordAction::Handler handle)
{
    return {handle, 0, false};
}

// An action that counts as one character of a fallback and is not carried out when skipped.
WordAction textAct(WordAction::Handler handle)
{
    return {handle, 0, true};
}

WordAction character(char16_t c)
{
    return {nullptr, c, true};
}

// The text of a table is read as its text: a cell ends with a tab, a row with a paragraph.
// The cells of a table nested in a cell are flattened the same way into their outer cell.
const WordTables &Parser::wordTables()
{
    // Built on the first call and shared by all parsers. The keys are views of string literals,
    // which live as long as the program.
    static const WordTables tables = [] {
        WordTables t;
        // Does nothing, yet an entry with it matters: a word found in groupStart is not skipped,
        // so "{\*\shppict ...}" is read in spite of its \*.
        const auto none = [](Parser &, State &, WordParam) {};

        // Destinations first: they decide where the rest of the group goes.
        t.groupStart = {
            {"fonttbl",
             act([](Parser &, State &s, WordParam) { s.destination = Destination::FontTable; })},
            {"colortbl", act([](Parser &p, State &s, WordParam) {
                 s.destination = Destination::ColorTable;
                 // A later colour table replaces an earlier one, while fonts are replaced one by
                 // one by their number.
                 p.m_colors.clear();
                 p.m_red = p.m_green = p.m_blue = -1;
             })},
            {"pict", act([](Parser &p, State &s, WordParam) {
                 p.flushText();
                 s.destination = Destination::Picture;
                 s.ownsPicture = true;
                 // A \pict inside another one drops what the outer one had gathered. When the
                 // inner group ends m_picture is null, which is why the picture code tests for
                 // null.
                 p.m_picture = std::make_unique<PictureData>();
             })},
            {"pn", act([](Parser &p, State &s, WordParam) {
                 s.destination = Destination::OldListProps;
                 s.ownsOldList = true;
                 // What a \pn group means if no word in it says otherwise: a bullet on the
                 // outermost level.
                 p.m_oldListKind = ListKind::Bullet;
                 p.m_oldListLevel = 0;
             })},
            {"listtable",
             act([](Parser &, State &s, WordParam) { s.destination = Destination::ListTable; })},
            {"listoverridetable", act([](Parser &, State &s, WordParam) {
                 s.destination = Destination::ListOverrideTable;
             })},
            // Their text or picture is the one to show.
            {"shppict", act(none)},
            {"fldrslt", act(none)},
            {"field", act(none)},
            {"result", act(none)},
            {"object", act(none)},
            {"upr", act(none)},
            {"shp", act(none)},
            {"shprslt", act(none)},
            // A nested row's properties end with its \nestrow, which ends the inner row's
            // text: the group is read (it holds no text) so that the row end is seen.
            {"nesttableprops", act(none)},
        };

        t.byDestination[static_cast<std::size_t>(Destination::FontTable)] = {
            {"f", act([](Parser &p, State &, WordParam w) {
                 // A new \f also ends an entry that had no semicolon. The charset is reset so that
                 // it does not carry over to this font.
                 p.commitFontName();
                 p.m_fontNumber = w.value;
                 p.m_fontCharset = 0;
                 p.m_fontPending = true;
             })},
            {"fcharset", act([](Parser &p, State &, WordParam w) { p.m_fontCharset = w.value; })},
        };

        t.byDestination[static_cast<std::size_t>(Destination::ColorTable)] = {
            {"red",
             act([](Parser &p, State &, WordParam w) { p.m_red = std::clamp(w.value, 0, 255); })},
            {"green",
             act([](Parser &p, State &, WordParam w) { p.m_green = std::clamp(w.value, 0, 255); })},
            {"blue",
             act([](Parser &p, State &, WordParam w) { p.m_blue = std::clamp(w.value, 0, 255); })},
        };

        // Only reached while a picture is being read (see handleWord).
        const auto unknownPicture = [](Parser &p, State &, WordParam) {
            // handleWord() has checked that m_picture is set before any handler of the picture
            // table runs.
            p.m_picture->kind = PictureData::Unknown;
        };
        t.byDestination[static_cast<std::size_t>(Destination::Picture)] = {
            {"pngblip",
             act([](Parser &p, State &, WordParam) { p.m_picture->kind = PictureData::Png; })},
            {"jpegblip",
             act([](Parser &p, State &, WordParam) { p.m_picture->kind = PictureData::Jpeg; })},
            {"emfblip", act(unknownPicture)},
            {"wmetafile", act(unknownPicture)},
            {"macpict", act(unknownPicture)},
            {"dibitmap", act(unknownPicture)},
            {"wbitmap", act(unknownPicture)},
            {"pmmetafile", act(unknownPicture)},
            {"picw", act([](Parser &p, State &, WordParam w) { p.m_picture->width = w.value; })},
            {"pich", act([](Parser &p, State &, WordParam w) { p.m_picture->height = w.value; })},
            {"picwgoal",
             act([](Parser &p, State &, WordParam w) { p.m_picture->goalWidth = w.value; })},
            {"pichgoal",
             act([](Parser &p, State &, WordParam w) { p.m_picture->goalHeight = w.value; })},
            {"picscalex",
             act([](Parser &p, State &, WordParam w) { p.m_picture->scaleX = w.value; })},
            {"picscaley",
             act([](Parser &p, State &, WordParam w) { p.m_picture->scaleY = w.value; })},
        };

        // Roman numerals and letters become Decimal as well, since ListKind has no other counted
        // kind.
        const auto numbered = [](Parser &p, State &, WordParam) {
            p.m_oldListKind = ListKind::Decimal;
        };
        t.byDestination[static_cast<std::size_t>(Destination::OldListProps)] = {
            {"pnlvlblt",
             act([](Parser &p, State &, WordParam) { p.m_oldListKind = ListKind::Bullet; })},
            {"pnlvlbody", act(numbered)},
            {"pndec", act(numbered)},
            {"pnucrm", act(numbered)},
            {"pnlcrm", act(numbered)},
            {"pnucltr", act(numbered)},
            {"pnlcltr", act(numbered)},
            {"pnlvl", act([](Parser &p, State &, WordParam w) {
                 if (w.present) {
                     // \pnlvl counts from 1 and levels from 0: \pnlvl1 gives 0, \pnlvl9 and above
                     // give 8.
                     p.m_oldListLevel = std::clamp(w.value, 1, 9) - 1;
                 }
             })},
            {"pnlvlcont",
             act([](Parser &p, State &, WordParam) { p.m_oldListKind = ListKind::None; })},
        };

        // Sets the format of the latest \listlevel of the latest \list; without either there is
        // nothing to set.
        const auto levelFormat = [](Parser &p, State &, WordParam w) {
            if (!p.m_lists.empty() && !p.m_lists.back().levelFormats.empty()) {
                p.m_lists.back().levelFormats.back() = w.value;
            }
        };
        t.byDestination[static_cast<std::size_t>(Destination::ListTable)] = {
            {"list", act([](Parser &p, State &, WordParam) {
                 p.m_lists.emplace_back();
                 // A new list has the id 0 and is entered under it. The entry remains after
                 // \listid changes the id, so listInfo() compares the id again.
                 p.m_listById.try_emplace(0, p.m_lists.size() - 1);
             })},
            {"listid", act([](Parser &p, State &, WordParam w) {
                 if (!p.m_lists.empty()) {
                     p.m_lists.back().id = w.value;
                     // try_emplace leaves an existing entry alone, so of several lists with one id
                     // the first is found.
                     p.m_listById.try_emplace(w.value, p.m_lists.size() - 1);
                 }
             })},
            {"listlevel", act([](Parser &p, State &, WordParam) {
                 if (!p.m_lists.empty()) {
                     // Levels are numbered by their order in the list. The 0 set here makes a
                     // level without \levelnfc a counted one.
                     p.m_lists.back().levelFormats.push_back(0);
                 }
             })},
            {"levelnfc", act(levelFormat)},
            {"levelnfcn", act(levelFormat)},
        };

        t.byDestination[static_cast<std::size_t>(Destination::ListOverrideTable)] = {
            {"listoverride", act([](Parser &p, State &, WordParam) { p.m_overrideListId = 0; })},
            {"listid", act([](Parser &p, State &, WordParam w) { p.m_overrideListId = w.value; })},
            {"ls", act([](Parser &p, State &, WordParam w) {
                 p.m_overrides[w.value] = p.m_overrideListId;
             })},
        };

        const auto paragraph = [](Parser &p, State &, WordParam) { p.emitParagraph(); };
        const auto highlight = [](Parser &, State &s, WordParam w) {
            // 0 is the value of a fresh state, and negative indexes are brought back to it.
            s.ch.highlight = std::max(w.value, 0);
        };
        const auto strikeout = [](Parser &, State &s, WordParam w) { s.ch.strikeout = w.on(); };
        // Handlers that change s.ch or s.para affect just the current group, as closing it brings
        // back the outer state. \ansicpg, \mac, \pc, \pca and \deff change the parser and outlast
        // their group.
        t.byDestination[static_cast<std::size_t>(Destination::Text)] = {
            {"u", act([](Parser &p, State &s, WordParam w) { p.unicodeChar(s, w.value); })},
            {"par", textAct(paragraph)},
            {"row", textAct(paragraph)},
            {"nestrow", textAct(paragraph)},
            {"page", textAct(paragraph)},
            {"line", textAct([](Parser &p, State &, WordParam) { p.emitLineBreak(); })},
            {"tab", character(u'\t')},
            {"cell", character(u'\t')},
            {"nestcell", character(u'\t')},
            {"emdash", character(u'\u2014')},
            {"endash", character(u'\u2013')},
            {"bullet", character(u'\u2022')},
            {"lquote", character(u'\u2018')},
            {"rquote", character(u'\u2019')},
            {"ldblquote", character(u'\u201C')},
            {"rdblquote", character(u'\u201D')},
            {"emspace", character(u'\u2003')},
            {"enspace", character(u'\u2002')},
            {"qmspace", character(u'\u2005')},
            {"zwj", character(u'\u200D')},
            {"zwnj", character(u'\u200C')},
            // Break opportunities: no character, but text all the same for \uN.
            {"zwbo", textAct(none)},
            {"zwnbo", textAct(none)},
            {"uc", act([](Parser &, State &s, WordParam w) {
                 s.unicodeSkip = std::clamp(w.value, 0, 16);
             })},
            {"ansicpg", act([](Parser &p, State &, WordParam w) {
                 if (w.value > 0) {
                     p.m_ansiCodePage = w.value;
                 }
             })},
            {"mac", act([](Parser &p, State &, WordParam) { p.m_ansiCodePage = 10000; })},
            {"pc", act([](Parser &p, State &, WordParam) { p.m_ansiCodePage = 437; })},
            {"pca", act([](Parser &p, State &, WordParam) { p.m_ansiCodePage = 850; })},
            {"deff", act([](Parser &p, State &, WordParam w) { p.m_defaultFont = w.value; })},
            {"plain", act([](Parser &, State &s, WordParam) { s.ch = CharState{}; })},
            {"f", act([](Parser &, State &s, WordParam w) { s.ch.font = w.value; })},
            {"fs", act([](Parser &, State &s, WordParam w) {
                 // Half-points: \fs24 is 12 points, which is also the size when the number is
                 // absent.
                 s.ch.halfPoints = w.present ? std::clamp(w.value, 1, kMaxFontSize) : 24;
             })},
            {"cf", act([](Parser &, State &s, WordParam w) { s.ch.color = std::max(w.value, 0); })},
            {"highlight", act(highlight)},
            {"cb", act(highlight)},
            {"chcbpat", act(highlight)},
            {"b", act([](Parser &, State &s, WordParam w) { s.ch.bold = w.on(); })},
            {"i", act([](Parser &, State &s, WordParam w) { s.ch.italic = w.on(); })},
            {"strike", act(strikeout)},
            {"striked", act(strikeout)},
            {"ulnone", act([](Parser &, State &s, WordParam) { s.ch.underline = false; })},
            {"pard", act([](Parser &, State &s, WordParam) { s.para = ParaState{}; })},
            {"ql", act([](Parser &, State &s, WordParam) { s.para.alignment = Qt::AlignLeft; })},
            {"qr", act([](Parser &, State &s, WordParam) { s.para.alignment = Qt::AlignRight; })},
            {"qc", act([](Parser &, State &s, WordParam) { s.para.alignment = Qt::AlignHCenter; })},
            {"qj", act([](Parser &, State &s, WordParam) { s.para.alignment = Qt::AlignJustify; })},
            {"li", act([](Parser &, State &s, WordParam w) { s.para.leftIndent = w.value; })},
            {"ri", act([](Parser &, State &s, WordParam w) { s.para.rightIndent = w.value; })},
            {"fi", act([](Parser &, State &s, WordParam w) { s.para.firstIndent = w.value; })},
            {"ls", act([](Parser &, State &s, WordParam w) { s.para.listOverride = w.value; })},
            {"ilvl", act([](Parser &, State &s, WordParam w) {
                 // Keeps the level from being negative, which listInfo() relies on when it turns
                 // it into an index.
                 s.para.listLevel = std::clamp(w.value, 0, 8);
             })},
        };
        return t;
    }();
    return tables;
}

// The underline words (\ul, \uld, \uldb, \ulwave, ...) are many and all start alike; the
// colour \ulc and the leaders (\ulldr) are no underline, \ulnone has its own row.
bool isUnderlineWord(std::string_view word)
{
    return word.size() >= 2 && word.substr(0, 2) == "ul" && word != "ulc"
           && word.find("ldr") == std::string_view::npos;
}

void Parser::unicodeChar(State &s, int code)
{
    if (consumeUnicodeSkip()) {
        return;
    }
    flushBytes();
    if (code < 0) {
        code += 65536;
    }
    if (code >= 0 && code <= 0xFFFF) {
        const auto unit = static_cast<char16_t>(code);
        // Inside a paragraph, Unicode's line and paragraph separators become line breaks.
        if (unit == u'\u2028' || unit == u'\u2029') {
            emitLineBreak();
        } else {
            emitChar(unit);
        }
    }
    // Set last, so that it counts what follows. It also applies when the number was out of range
    // and gave no character.
    m_skipPending = s.unicodeSkip;
}

// Decides in a fixed order: a known first word of a group, then a group to skip, then the table of
// the destination. A first word that is neither known nor marked with \* falls through, and its
// group is read like any other.
void Parser::handleWord(std::string_view word, bool hasParam, int param)
{
    // Both flags are read and cleared at once, so the next word no longer counts as the first.
    const bool groupStart = m_groupStart;
    const bool star = m_star;
    m_groupStart = false;
    m_star = false;
    State &s = state();
    const WordParam value{hasParam, param};
    const WordTables &tables = wordTables();

    if (groupStart) {
        const auto found = tables.groupStart.find(word);
        if (found != tables.groupStart.end()) {
            found->second.handle(*this, s, value);
            return;
        }
        // This comes after the lookup, so \* only skips groups whose word has no entry.
        // skipGroup() pops the state that s refers to, so s must not be used after it.
        if (isSkippedDestination(word) || star) {
            skipGroup();
            return;
        }
    }

    const Destination d = s.destination;
    // The rest of an outer picture group after an inner one has finished; there is no picture left
    // to describe.
    if (d == Destination::Picture && !m_picture) {
        return;
    }
    const WordTable &table = tables.byDestination[static_cast<std::size_t>(d)];
    const auto found = table.find(word);
    if (d != Destination::Text) {
        if (found != table.end()) {
            found->second.handle(*this, s, value);
        }
        return;
    }

    const CharState before = s.ch;
    if (found != table.end()) {
        const WordAction &action = found->second;
        if (action.isText && consumeUnicodeSkip()) {
            return;
        }
        if (action.character != 0) {
            flushBytes();
            emitChar(action.character);
        } else {
            action.handle(*this, s, value);
        }
    } else if (isUnderlineWord(word)) {
        s.ch.underline = value.on();
    }
    if (!(before == s.ch)) {
        flushBytes();
    }
}

// Takes one byte of document text. What it means depends on the code page of the current font, so
// bytes of pages other than 1252 wait in m_bytes until flushBytes() decodes them together; a
// two-byte character usually comes as two separate \'hh.
void Parser::emitByte(unsigned char byte)
{
    const CharState &ch = state().ch;
    // A state without a font of its own uses the one named by \deff.
    const int codePage = codePageOfFont(ch.font < 0 ? m_defaultFont : ch.font);
    if (codePage == 1252) {
        if (!m_bytes.empty()) {
            flushBytes();
        }
        const char32_t u = text::cp1252ToUnicode(byte);
        emitChar(static_cast<char16_t>(u));
        return;
    }
    // m_bytes holds bytes of one code page only, the one in m_bytesCodePage.
    if (!m_bytes.empty() && m_bytesCodePage != codePage) {
        flushBytes();
    }
    m_bytesCodePage = codePage;
    m_bytes += static_cast<char>(byte);
    // A byte that completes a pair is not tested as a first half. If 0x82 is a lead byte, the
    // bytes 82 82 set the flag and clear it again, and the next byte starts afresh.
    m_expectTrail = !m_expectTrail && isLeadByte(codePage, byte);
}

// Decodes the waiting bytes and passes them to emitChar(), so they end up in m_text and not yet at
// the sink. Cheap to call when nothing is waiting.
void Parser::flushBytes()
{
    if (m_bytes.empty()) {
        return;
    }
    const std::string bytes = std::move(m_bytes);
    // A moved-from string has no specified content, so it is emptied explicitly.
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
        // An incomplete character at the end of these bytes must not spill into the next ones that
        // use this decoder.
        it->second.resetState();
    } else {
        // No converter for that code page here: Windows-1252 keeps the text readable.
        for (const char b : bytes) {
            decoded +=
                QChar(static_cast<char16_t>(text::cp1252ToUnicode(static_cast<unsigned char>(b))));
        }
    }
    // Passing through emitChar() filters control characters here as well.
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
    // QTextDocument uses U+FFFC to mark embedded objects such as images, so one in the text would
    // be mistaken for a picture.
    if (c == u'\uFFFC') {
        return;
    }
    const CharState &ch = state().ch;
    // The old text has to leave with its own format before m_textState is overwritten.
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
    // Expects bytes below 0x80 only: a negative char would widen to a wrong character.
    const CharState &ch = state().ch;
    if (!m_text.empty() && !(m_textState == ch)) {
        flushText();
    }
    if (m_text.empty()) {
        m_textState = ch;
    }
    const std::size_t start = m_text.size();
    // Grown once for the whole run, filled in place, and cut back below by the number of
    // characters left out. The write pointer is taken after this, since growing may move the
    // buffer.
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

// The sink gets a pointer into m_text that is cleared right after the call, so it must copy what
// it wants to keep. It is not called for empty text.
void Parser::flushText()
{
    if (m_text.empty()) {
        return;
    }
    m_sink.text(m_text.data(), m_text.size(), m_textState);
    m_text.clear();
}

// Bytes first, as they are decoded into m_text, then the text, then the break. The paragraph gets
// the state in force at its end, not the one at its start.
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
    // Characters between entries, and those before the first \f, belong to no font.
    if (m_fontPending) {
        m_fontName += c;
    }
}

// Does nothing unless an entry is pending, so the semicolon, the next \f and the closing brace may
// all call it for the same font.
void Parser::commitFontName()
{
    if (!m_fontPending) {
        return;
    }
    m_fontPending = false;
    std::string name = std::move(m_fontName);
    m_fontName.clear();
    // The cast keeps bytes from 0x80 up, which may be negative as char, from being trimmed as
    // blanks.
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
    // Numbers stay unique in m_fonts: a second definition replaces the first in its place.
    for (FontEntry &existing : m_fonts) {
        if (existing.number == entry.number) {
            existing = entry;
            return;
        }
    }
    m_fonts.push_back(entry);
}

// Returns null for an unknown number. The pointer is good only until the next font is added.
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
    // A font missing from the table falls back to the document's own code page.
    return font ? codePageOfCharset(font->charset, m_ansiCodePage) : m_ansiCodePage;
}

void Parser::colorTableChar(char c)
{
    if (c != ';') {
        return;
    }
    // In "\colortbl;\red255\green0\blue0;" the first semicolon adds the automatic colour as index
    // 0 and the second adds red as index 1, which is what \cf1 refers to.
    if (m_red < 0 && m_green < 0 && m_blue < 0) {
        m_colors.emplace_back(); // automatic
    } else {
        // A component left out of an entry that has others counts as 0.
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
    // Characters that are no hex digits are passed over, and a pair of digits may be split by
    // them.
    if (v < 0) {
        return;
    }
    if (m_picture->nibble < 0) {
        m_picture->nibble = v;
    } else {
        // "4f" gives 4 * 16 + 15 = 79.
        m_picture->bytes += static_cast<char>(m_picture->nibble * 16 + v);
        m_picture->nibble = -1;
    }
}

void Parser::finishPicture()
{
    // Moving it out leaves m_picture null on every way out of this method.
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
    // A goal of 1440 twips gives 1440 / 15 = 96 pixels. Each side falls back to the image's own
    // size on its own.
    double height = picture->goalHeight > 0 ? picture->goalHeight / 15.0 : image.height();
    // Scales outside 1 to 10000 percent are ignored, so the size stays as it was; 50 turns 96
    // pixels into 48.
    if (picture->scaleX > 0 && picture->scaleX <= 10000) {
        width = width * picture->scaleX / 100.0;
    }
    if (picture->scaleY > 0 && picture->scaleY <= 10000) {
        height = height * picture->scaleY / 100.0;
    }
    // The group that held \pict is still on the stack; its parent's format applies.
    const CharState &ch = m_stack.size() >= 2 ? m_stack[m_stack.size() - 2].ch : state().ch;
    // Text read before the picture has to reach the sink before it.
    flushText();
    // Keeps extreme goal sizes and scales from giving the layout a side below 1 or above 20000
    // pixels.
    m_sink.picture(image, std::clamp(width, 1.0, 20000.0), std::clamp(height, 1.0, 20000.0),
                   picture->kind == PictureData::Jpeg, ch);
}

// Follows \ls to a list id, the id to a list, and the paragraph's level to a number format. With
// \ls2 set to id 7, and list 7 having the formats 0 and 23, level 0 is Decimal and level 1 is
// Bullet.
ListInfo Parser::listInfo(const ParaState &para) const
{
    // A list from \pn takes precedence over one from \ls.
    if (para.oldList != ListKind::None) {
        return {para.oldList, para.listLevel};
    }
    if (para.listOverride <= 0) {
        return {};
    }
    // The answer if any step below fails: the paragraph remains a list item, with a bullet.
    ListInfo info{ListKind::Bullet, para.listLevel};
    const auto override = m_overrides.find(para.listOverride);
    if (override == m_overrides.end()) {
        return info;
    }
    // Looked up, not searched: a paragraph costs the same however many lists there are.
    const auto found = m_listById.find(override->second);
    // The second test rejects an entry made under 0 for a list that got another id later.
    if (found == m_listById.end() || m_lists[found->second].id != override->second) {
        return info;
    }
    const ListDefinition &list = m_lists[found->second];
    const auto level = static_cast<std::size_t>(para.listLevel);
    // A level that the list does not define keeps the bullet.
    if (level < list.levelFormats.size()) {
        const int nfc = list.levelFormats[level];
        // 23 is the bullet, 255 no number at all; everything else counts.
        info.kind = (nfc == 23 || nfc == 255) ? ListKind::Bullet : ListKind::Decimal;
    }
    return info;
}

} // namespace

// Blanks and control characters in front are allowed; any other byte there, a byte order mark
// included, makes it fail. If nothing else is left, the comparison at the very end is valid and
// simply finds no match.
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
    // Done before the check, so the document is empty when false is returned.
    document.clear();
    if (!looksLikeRtf(rtf)) {
        return false;
    }
    // Undo is off while the content is built, so the steps are not recorded, and the caller's
    // setting is put back afterwards.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    // Shared by both: the parser fills the tables while the sink is already reading them. Declared
    // first so that they outlive the sink.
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
    // Needed even without formatting, since the font table decides the code page of the bytes.
    Tables tables;
    PlainTextSink sink(piece);
    Parser(rtf, tables, sink).run();
    return true;
}

// Returns an empty string for input that is not RTF, which looks the same as a document without
// text.
QString rtfToPlainText(std::string_view rtf)
{
    QString out;
    if (!looksLikeRtf(rtf)) {
        return out;
    }
    // An estimate that saves reallocations; the string still grows if it is too low.
    out.reserve(static_cast<qsizetype>(rtf.size() / 2));
    readPlainText(rtf, [&out](std::u16string_view piece) {
        // QChar and char16_t have the same size and layout, so the piece can be appended without
        // converting each character.
        out.append(reinterpret_cast<const QChar *>(piece.data()),
                   static_cast<qsizetype>(piece.size()));
    });
    return out;
}

} // namespace richtext
