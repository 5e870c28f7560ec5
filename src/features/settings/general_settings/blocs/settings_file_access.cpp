#include "features/settings/general_settings/blocs/settings_file_access.h"

#include <QUrl>

#include "core/utils/file_helpers.h"
#include "core/utils/read_picked_file.h"

namespace settings {

SettingsFileReader defaultSettingsFileReader()
{
    return &readPickedFile;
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
