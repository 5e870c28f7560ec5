#pragma once

#include <functional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace settings {

// Reads a picked file whole; throws when it cannot be read.
using SettingsFileReader = std::function<QCoro::Task<QByteArray>(QString)>;
// A plain GET without token; throws DownloadError (with the HTTP status) on failure.
using SettingsDownloader = std::function<QCoro::Task<QByteArray>(QString)>;

SettingsFileReader defaultSettingsFileReader();
SettingsDownloader defaultSettingsDownloader();

// A shop file's address as it may be logged: without its query, which signs the download.
QString loggableFileAddress(const QString &url);

} // namespace settings
