#pragma once

// The offscreen platform's one screen at a size of the caller's choosing; without a configuration
// the platform makes it 800×600.

#include <memory>

#include <QFile>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// Points the offscreen platform, which must not be running yet, at a configuration of one screen of
// `size` at 96 dots per inch. The returned folder holds the configuration: it must live until the
// application is made. Null when the configuration could not be written.
inline std::unique_ptr<QTemporaryDir> useOffscreenScreen(QSize size)
{
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid())
        return nullptr;
    const QString path = folder->filePath(QStringLiteral("screen.json"));
    QFile file(path);
    const QByteArray configuration =
        QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,)"
                       R"( "logicalDpi": 96, "logicalBaseDpi": 96}]})")
            .arg(size.width())
            .arg(size.height())
            .toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(configuration) != configuration.size())
        return nullptr;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return folder;
}
