#pragma once

// The recipes' illustrations: a dish in the recipe's colours on a table, with the recipe's
// name on a label, drawn with QPainter.

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace generator {

inline constexpr int illustrationWidth = 320;
inline constexpr int illustrationHeight = 240;

// The kinds of dish a recipe source may ask for ("desenho:").
QStringList illustrationKinds();

// kind: one of illustrationKinds() (an unknown kind draws a plate); colours: main, accent,
// detail (missing ones are derived).
QImage drawIllustration(const QString &kind, const QString &name, QList<QColor> colours);

} // namespace generator
