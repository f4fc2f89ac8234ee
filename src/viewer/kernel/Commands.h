#pragma once

// The command slots of the viewer's windows and the codes posted into them. A window's
// button, key or menu only posts a code; the kernel carries it out on its next tick.

namespace viewer {

enum class Slot { Cover = 0, Desk = 1, Notebook = 2, NotebookSecond = 3 };
inline constexpr int slotCount = 4;

// Which page of the open notebook a command concerns.
enum class Side { Left, Right };

namespace codes {

// Posted by the cover.
inline constexpr int coverToggleDesk = 1;
inline constexpr int coverOpenNotebook = 2;
inline constexpr int coverAbout = 3;
// Posted by the desk.
inline constexpr int deskToggleDesk = 1;
inline constexpr int deskRandomPage = 2;
inline constexpr int deskGoToIndex = 14;
// Posted by the cover or the desk.
inline constexpr int endProgram = 1000;

// Posted by the notebook.
inline constexpr int toggleDesk = 1;
inline constexpr int closeNotebook = 2;
inline constexpr int saveOwnerName = 5;
inline constexpr int unlockOwnerName = 6;
inline constexpr int pageLeft = 7;
inline constexpr int pageRight = 8;
inline constexpr int openWebAddress = 9;
inline constexpr int fillRecipes = 11;
inline constexpr int openSelectedRecipe = 12;
inline constexpr int openSearchPick = 13;
inline constexpr int goToIndex = 14;
inline constexpr int printLeft = 15;
inline constexpr int printRight = 16;
inline constexpr int printResource = 17;
inline constexpr int zoomLeft = 18;
inline constexpr int zoomRight = 19;
// Exports come in pairs, the even code for the left recipe, the odd one for the right.
inline constexpr int exportHtml = 20;
inline constexpr int exportSelfExecuting = 22;
inline constexpr int exportRtf = 24;
inline constexpr int exportPlainText = 26;
inline constexpr int exportJpeg = 28;
inline constexpr int tenPagesLeft = 30;
inline constexpr int tenPagesRight = 31;

} // namespace codes

} // namespace viewer
