#pragma once

// The writer's small decisions, kept apart from its windows so they are tested without a
// screen: the start-up argument, the captions of the two browsing lists, the font size
// box and the picture's size rule.

#include <QSize>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace store {
class TReceitas;
}

namespace writer {

// The writer is started by the viewer with exactly one argument, "from_pnlm"; any other
// command line ends it silently.
bool acceptsCommandLine(int argc, const char *const *argv);

// The category list: the all-recipes entry first, then the notebook's categories sorted
// (Windows-1252).
std::vector<std::string> categoryCaptions(const store::TReceitas &recipes);
// The names of the recipes of a category (every recipe for the all-recipes entry), sorted.
std::vector<std::string> recipeCaptions(const store::TReceitas &recipes,
                                        const std::string &category);

// What a change of the font size box asks for.
struct FontSizeStep
{
    enum class Kind { Nothing, Apply, Replace };
    Kind kind = Kind::Nothing;
    int points = 0;  // Apply
    QString text;    // Replace: the text put into the box instead
    QString message; // Replace: shown first
};
// The number at the start of the text (blanks and a sign allowed; 0 when there is none):
// 0 changes nothing, a negative number becomes 4 and one above 100 becomes 100, each after
// its message; any other number is applied.
FontSizeStep fontSizeStep(const QString &text);

// The picture control's size: the picture's own when natural, otherwise a 120-pixel box
// by the picture's orientation (an empty picture counts as square).
QSize pictureControlSize(bool naturalSize, QSize pictureSize);

} // namespace writer
