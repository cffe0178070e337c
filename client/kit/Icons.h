#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace korvex {

// An icon of the embedded set (:/icons/<name>.svg) drawn in the given colour (the kit's text colour
// when none is given). The icon is rendered from the drawing at every size and device pixel ratio
// it is asked for, so it stays crisp on high-density screens. `size` is the preferred logical size.
QIcon icon(const QString &name, const QColor &color = {}, int size = 18);

// The same drawing as a pixmap of `size` logical pixels at the given device pixel ratio.
QPixmap iconPixmap(const QString &name, const QColor &color, qreal size, qreal devicePixelRatio = 1.0);

} // namespace korvex
