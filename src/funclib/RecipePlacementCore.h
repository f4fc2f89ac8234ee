#pragma once

// What placing a recipe decides without a widget: whether a picture keeps its own size, and
// how a placement that failed is told. Kept apart from RecipePlacement.h, whose controls
// pull in Qt Widgets, for code that only reasons about a recipe (the writer's editing
// session); its library links no Qt6::Widgets, so a widget header here fails to build.

#include "text/Status.h"

namespace platform {
class Dialogs;
}
namespace store {
class TReceita;
}

namespace funclib {

// Whether image object nImg asks for the picture's own size: fields 5 and 6 both exactly
// "real". An index out of range is told in a message box and answers false.
bool isImageRealSize(const store::TReceita &recipe, int nImg, platform::Dialogs &dialogs);

// Tells the user why a document or picture could not be placed; nothing when it was.
// Every window that places a recipe reports through this, so the reason is never dropped.
void showPlacementFailure(const text::Status &status, platform::Dialogs &dialogs);

} // namespace funclib
