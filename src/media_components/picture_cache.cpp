/*
 * Holds picture bytes in one process-wide cache limited by size, from which the least recently
 * used entries are dropped first.
 */
#include "media_components/picture_cache.h"

#include <QCache>

namespace {

QCache<QString, QByteArray> &pictures()
{
    // 64 * 1024 KiB allows 64 MiB in total.
    static QCache<QString, QByteArray> cache(64 * 1024); // cost in KiB
    return cache;
}

} // namespace

std::optional<QByteArray> cachedPicture(const QString &url)
{
    // Returned as a value because the cache may delete its own object on a later insert.
    if (const QByteArray *bytes = pictures().object(url))
        return *bytes;
    return std::nullopt;
}

void rememberPicture(const QString &url, const QByteArray &bytes)
{
    // The cache takes ownership of the new array. The division rounds down, so a 500 byte picture
    // would cost 0 and escape the limit; it counts as 1 instead.
    pictures().insert(url, new QByteArray(bytes), std::max<qsizetype>(1, bytes.size() / 1024));
}
