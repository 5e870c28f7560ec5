#pragma once

#include <QtGlobal>

// Shades of a colour given as 0xAARRGGBB (the layout of QColor::rgba()), so that the non-widget layers
// can compute them too. Alpha is kept; each channel is rounded half away from zero.

// Each channel moves `amount` of the way towards 255 (0.4 and 0.2 are used).
quint32 lightenColor(quint32 argb, double amount);

// Each channel is multiplied by `factor` (0.95 and 0.9 are used).
quint32 darkenColor(quint32 argb, double factor);
