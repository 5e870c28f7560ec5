#pragma once

#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// What the file helpers throw: no Downloads folder, a file that cannot be written, a refused file.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reduces a name that came from the backend or from typed text to a safe base name: no folders, no
// characters Windows refuses, no quotes. `extension` (".pdf") is forced when given.
QString safeFileName(const QString &name, const QString &extension = {});

// The folders the helpers write to. Downloads is empty when the platform gives none.
QString downloadsFolder();
QString temporaryFolder();

// Test seams: an override replaces the platform's folder; an empty Downloads override stands for a
// workstation without a Downloads folder. std::nullopt goes back to the platform's folder.
void setDownloadsFolderOverride(std::optional<QString> folder);
void setTemporaryFolderOverride(std::optional<QString> folder);

// Writes `bytes` into Downloads (toDownloads) or the temporary folder under the safe form of
// `fileName`, replacing an existing file; returns the written file's path. Throws when Downloads is
// missing (toDownloads) or the file cannot be written.
QCoro::Task<QString> saveDocument(QByteArray bytes, QString fileName, bool toDownloads);

// Writes `bytes` flushed into Downloads, or the temporary folder when there is no Downloads folder.
QCoro::Task<QString> saveBytesToFile(QByteArray bytes, QString fileName);
