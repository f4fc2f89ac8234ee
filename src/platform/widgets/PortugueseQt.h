#pragma once

// Qt's own texts in Portuguese: the labels of its file and colour dialogs, the context
// menus of text controls and the standard buttons. Every windowed program calls this once,
// right after creating its QApplication.

#include <QString>

class QCoreApplication;

namespace platform {

// Loads Qt's Brazilian Portuguese catalogue ("qtbase_pt_BR", falling back to "qtbase_pt"
// and then to the older all-in-one "qt_pt") from `directory`, by default Qt's own
// translations folder, and installs it in `app`. False when no catalogue was found: Qt's
// texts then stay English, but the message boxes of QtDialogs name their buttons
// themselves and are Portuguese all the same.
bool installPortugueseQt(QCoreApplication &app, const QString &directory = {});

} // namespace platform
