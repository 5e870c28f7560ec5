#include "navigation/home/cache_version_memory.h"

#include "core/local_cache.h"

namespace home {

QCoro::Task<QString> CacheVersionMemory::lastVersionNumber()
{
    co_await loadCache();
    co_return cache().value(CacheKey::lastVersionNumber).toString();
}

QCoro::Task<void> CacheVersionMemory::rememberVersionNumber(const QString &version)
{
    cache().insert(CacheKey::lastVersionNumber, version);
    co_await saveCache();
}

} // namespace home
