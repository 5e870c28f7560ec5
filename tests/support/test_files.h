#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Writes `content` to the file `name` in `folder`: its path. A file that cannot be written ends the run,
// since no check after it could mean anything.
inline QString writeTestFile(const QTemporaryDir &folder, const QString &name, const QByteArray &content)
{
    const QString path = folder.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        qFatal("cannot write the test file %s", qPrintable(path));
    return path;
}
