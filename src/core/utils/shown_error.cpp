#include "core/utils/shown_error.h"

ShownError::ShownError(const std::string &logged, QString shown)
    : std::runtime_error(logged)
    , m_shown(std::move(shown))
{
}

QString shownErrorText(const std::exception &error)
{
    if (const auto *shown = dynamic_cast<const WorkerWorded *>(&error))
        return shown->shown();
    return QString::fromUtf8(error.what());
}

ShownError unreadableFile(const QFileDevice &file)
{
    return ShownError(file.errorString().toStdString(), QStringLiteral("Die Datei konnte nicht gelesen werden"));
}
