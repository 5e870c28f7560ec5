#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// Reduces a name that came from the backend or from typed text to a safe base name: no folders, no
// characters Windows refuses, no quotes. `extension` (".pdf") is forced when given.
QString safeFileName(const QString &name, const QString &extension = {});

// Writes `bytes` into Downloads (toDownloads) or the temporary folder under the safe form of
// `fileName`, replacing an existing file; returns the written file's path. Throws when Downloads is
// missing (toDownloads) or the file cannot be written.
QCoro::Task<QString> saveDocument(QByteArray bytes, QString fileName, bool toDownloads);

// Writes `bytes` flushed into Downloads, or the temporary folder when there is no Downloads folder.
QCoro::Task<QString> saveBytesToFile(QByteArray bytes, QString fileName);
