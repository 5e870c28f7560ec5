#include "core/utils/file_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

std::optional<QString> &downloadsOverride() {
    static std::optional<QString> folder;
    return folder;
}

std::optional<QString> &temporaryOverride() {
    static std::optional<QString> folder;
    return folder;
}

// Names Windows reserves for devices, whatever the extension.
bool isReservedDeviceName(const QString &name) {
    const QString stem = name.section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList reserved = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                         QStringLiteral("NUL")};
    if (reserved.contains(stem))
        return true;
    return stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
           stem.at(3) >= u'1' && stem.at(3) <= u'9';
}

// Writes through a temporary file that replaces the target only once everything is on disk, so an
// interrupted write never leaves half a document under the real name.
QString writeFile(const QString &folder, const QString &fileName, const QByteArray &bytes) {
    if (!QDir().mkpath(folder))
        throw FileError("cannot create folder " + folder.toStdString());
    const QString path = QDir(folder).filePath(fileName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    return path;
}

QString requireDownloadsFolder() {
    const QString folder = downloadsFolder();
    if (folder.isEmpty())
        throw FileError("no Downloads folder on this workstation");
    return folder;
}

} // namespace

QString safeFileName(const QString &name, const QString &extension) {
    // Only the last path element counts, whichever separator the sender used.
    QString base = name.section(u'/', -1).section(u'\\', -1);
    QString cleaned;
    cleaned.reserve(base.size());
    for (const QChar c : std::as_const(base)) {
        if (c.unicode() < 0x20 || c == u'\x7f')
            continue;
        static const QString refused = QStringLiteral("<>:\"/\\|?*'`");
        cleaned += refused.contains(c) ? QChar(u'_') : c;
    }
    // Windows drops trailing dots and blanks; leading dots would hide the file or climb folders.
    while (!cleaned.isEmpty() && (cleaned.back() == u'.' || cleaned.back().isSpace()))
        cleaned.chop(1);
    while (!cleaned.isEmpty() && (cleaned.front() == u'.' || cleaned.front().isSpace()))
        cleaned.remove(0, 1);
    if (cleaned.isEmpty())
        cleaned = QStringLiteral("datei");
    if (isReservedDeviceName(cleaned))
        cleaned.prepend(u'_');
    if (!extension.isEmpty() && !cleaned.endsWith(extension, Qt::CaseInsensitive))
        cleaned += extension;
    // Stay well below the 255 characters a file name may have, keeping the extension.
    constexpr int maxLength = 200;
    if (cleaned.size() > maxLength) {
        QString suffix = extension;
        if (suffix.isEmpty() && cleaned.lastIndexOf(u'.') >= cleaned.size() - 10)
            suffix = cleaned.mid(cleaned.lastIndexOf(u'.'));
        cleaned = cleaned.left(maxLength - suffix.size()) + suffix;
    }
    return cleaned;
}

QString downloadsFolder() {
    if (downloadsOverride())
        return *downloadsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QString temporaryFolder() {
    if (temporaryOverride())
        return *temporaryOverride();
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

void setDownloadsFolderOverride(std::optional<QString> folder) {
    downloadsOverride() = std::move(folder);
}

void setTemporaryFolderOverride(std::optional<QString> folder) {
    temporaryOverride() = std::move(folder);
}

QCoro::Task<QString> saveDocument(QByteArray bytes, QString fileName, bool toDownloads) {
    const QString folder = toDownloads ? requireDownloadsFolder() : temporaryFolder();
    co_return writeFile(folder, safeFileName(fileName), bytes);
}

QCoro::Task<QString> saveBytesToFile(QByteArray bytes, QString fileName) {
    QString folder = downloadsFolder();
    if (folder.isEmpty())
        folder = temporaryFolder();
    co_return writeFile(folder, safeFileName(fileName), bytes);
}
