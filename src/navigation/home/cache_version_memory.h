#pragma once

#include "navigation/home/home_lookups.h"

namespace home {

// The version memory of a real workstation: the "lastVersionNumber" preference, read after reloading
// the preferences into `cache()` and saved with all of them.
class CacheVersionMemory : public VersionMemory {
public:
    QCoro::Task<QString> lastVersionNumber() override;
    QCoro::Task<void> rememberVersionNumber(const QString &version) override;
};

} // namespace home
