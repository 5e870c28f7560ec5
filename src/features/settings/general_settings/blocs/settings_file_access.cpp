#include "features/settings/general_settings/blocs/settings_file_access.h"

#include <stdexcept>

#include <QFile>
#include <QUrl>

#include "core/utils/file_helpers.h"

namespace settings {

SettingsFileReader defaultSettingsFileReader()
{
    return [](QString path) -> QCoro::Task<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Die Datei konnte nicht gelesen werden");
        co_return file.readAll();
    };
}

SettingsDownloader defaultSettingsDownloader()
{
    return &urlDownloadBinary;
}

QString loggableFileAddress(const QString &url)
{
    return QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

} // namespace settings
