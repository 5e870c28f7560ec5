#include "core/utils/program_version.h"

#include <optional>
#include <vector>

#include <QStringList>

#include "core/logging/developer_log.h"

namespace {

std::optional<std::vector<qlonglong>> versionPieces(const QString &version)
{
    std::vector<qlonglong> pieces;
    for (const QString &piece : version.split(u'.')) {
        bool ok = false;
        const qlonglong number = piece.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        pieces.push_back(number);
    }
    return pieces;
}

} // namespace

int compareVersions(const QString &version)
{
    const QString reference = programVersion();
    qCDebug(developerLog).noquote() << QStringLiteral("Version1: ") + version + QStringLiteral(", Version2: ") +
                                           reference;

    const auto given = versionPieces(version);
    const auto own = versionPieces(reference);
    if (!given || !own)
        return 0;
    for (std::size_t i = 0; i < given->size(); ++i) {
        if (i >= own->size())
            return 1;
        if ((*own)[i] < (*given)[i])
            return 1;
        if ((*given)[i] < (*own)[i])
            return -1;
    }
    return given->size() < own->size() ? -1 : 0;
}
