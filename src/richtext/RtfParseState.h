#pragma once

// What the RTF parser hands to the sinks that build its result: the formatting state of a
// group, a paragraph's list, the font and colour tables, and the Sink interface itself.

#include <QColor>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class QImage;

namespace richtext::rtf {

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
constexpr std::size_t kDestinationCount = 7;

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

// The document's font and colour tables, filled by the parser and read by the sinks.
struct Tables
{
    std::vector<FontEntry> fonts;
    std::vector<QColor> colors; // invalid: automatic
    int defaultFont = 0;
};

} // namespace richtext::rtf
