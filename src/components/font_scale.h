#pragma once

#include <QFont>

// `base` grown or shrunk by `factor` in the unit its size is given in: the style sheet sets fonts in
// pixels, the platform in points, and converting between them would change the size on screens that
// are not at 96 dpi.
QFont fontScaledInItsUnit(const QFont &base, double factor);
