#pragma once

// The flat captioned button of the programs' button bars: a caption beside an optional
// glyph, no frame until the mouse is over it, and a hint shown as its tooltip.

#include <QToolButton>

namespace platform {

class SpeedButton : public QToolButton
{
    Q_OBJECT

public:
    explicit SpeedButton(QWidget *parent = nullptr);
    SpeedButton(const QString &caption, const QString &hint, QWidget *parent = nullptr);

    void setHint(const QString &hint) { setToolTip(hint); }
    QString hint() const { return toolTip(); }
};

} // namespace platform
