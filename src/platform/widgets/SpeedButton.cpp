#include "platform/widgets/SpeedButton.h"

namespace platform {

SpeedButton::SpeedButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFocusPolicy(Qt::TabFocus);
}

SpeedButton::SpeedButton(const QString &caption, const QString &hint, QWidget *parent)
    : SpeedButton(parent)
{
    setText(caption);
    setHint(hint);
}

} // namespace platform
