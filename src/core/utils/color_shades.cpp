#include "core/utils/color_shades.h"

#include <algorithm>
#include <cmath>

namespace {

template <typename Shade> quint32 shadeChannels(quint32 argb, Shade shade)
{
    quint32 result = argb & 0xff000000u;
    for (int shift : {16, 8, 0}) {
        const double channel = static_cast<double>((argb >> shift) & 0xffu);
        const long value = std::clamp(std::lround(shade(channel)), 0L, 255L);
        result |= static_cast<quint32>(value) << shift;
    }
    return result;
}

} // namespace

quint32 lightenColor(quint32 argb, double amount)
{
    return shadeChannels(argb, [amount](double c) { return c + (255.0 - c) * amount; });
}

quint32 darkenColor(quint32 argb, double factor)
{
    return shadeChannels(argb, [factor](double c) { return c * factor; });
}
