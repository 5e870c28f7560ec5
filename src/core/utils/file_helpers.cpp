#include "core/utils/file_helpers.h"

#include <memory>

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "core/local_cache.h"
#include "core/logging/developer_log.h"
#include "core/utils/file_opener.h"

namespace {

std::optional<QString> &downloadsOverride()
{
    static std::optional<QString> folder;
    return folder;
}

std::optional<QString> &temporaryOverride()
{
    static std::optional<QString> folder;
    return folder;
}

// Names Windows reserves for devices, whatever the extension.
bool isReservedDeviceName(const QString &name)
{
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
QString writeFile(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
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

// Whether `folder` is a folder of the user's own and not a link: whoever controls a folder could swap
// a document in it before it is opened, or have a sweep remove what a link points to.
bool isOwnFolder(const QFileInfo &folder)
{
    if (folder.isSymLink() || !folder.isDir())
        return false;
#ifdef Q_OS_UNIX
    if (folder.ownerId() != ::getuid())
        return false;
#endif
    return true;
}

// Creates `folder` when needed and makes it owner-only; a link or someone else's folder in its place is
// refused.
QString requirePrivateFolder(const QString &folder)
{
    if (folder.isEmpty())
        throw FileError("no folder for temporary documents on this workstation");
    if (QFileInfo(folder).isSymLink())
        throw FileError("refusing the linked folder " + folder.toStdString());
    if (!QDir().mkpath(folder))
        throw FileError("cannot create folder " + folder.toStdString());
    if (!isOwnFolder(QFileInfo(folder)))
        throw FileError("refusing the folder " + folder.toStdString() + " of another user or kind");
    if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw FileError("cannot restrict folder " + folder.toStdString());
    return folder;
}

QString comparablePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The folders of the documents this process wrote to be opened, removed when the program ends.
struct OwnDocuments {
    QMutex mutex;
    QStringList folders;
};

OwnDocuments &ownDocuments()
{
    static OwnDocuments documents;
    return documents;
}

void forgetOwnDocumentFolder(const QString &folder)
{
    OwnDocuments &own = ownDocuments();
    const QMutexLocker lock(&own.mutex);
    const QString wanted = comparablePath(folder);
    own.folders.removeIf([&wanted](const QString &held) { return comparablePath(held) == wanted; });
}

// A fresh owner-only folder inside `parent` (already required private), kept when this process ends.
QString newPrivateFolder(const QString &parent)
{
    QTemporaryDir unique(QDir(parent).filePath(QStringLiteral("XXXXXX")));
    if (!unique.isValid())
        throw FileError("cannot create a folder in " + parent.toStdString() + ": " +
                        unique.errorString().toStdString());
    unique.setAutoRemove(false);
    return unique.path();
}

// Each document gets a fresh folder of its own (created owner-only), so its sensible name never meets
// a file or link that was there before and two documents of one name never replace each other.
// Documents written to be opened go below the folder of opened documents and are removed when this
// process ends; the others are the user's and stay. Returns the written file.
QString writePrivateDocument(const QString &fileName, const QByteArray &bytes, bool toOpen)
{
    const QString temporary = requirePrivateFolder(temporaryFolder());
    const QString folder = newPrivateFolder(toOpen ? requirePrivateFolder(openedDocumentsFolder()) : temporary);
    if (toOpen) {
        OwnDocuments &own = ownDocuments();
        const QMutexLocker lock(&own.mutex);
        own.folders.append(folder);
    }
    return writeFile(folder, safeFileName(fileName), bytes);
}

// A document written only to be opened that the desktop did not open is the worker's from now on: it
// moves out of the folder of opened documents, so neither the program's end nor the sweep removes
// it. Returns where it lies; a file saved for the user already stays where it is.
QString keepUnopenedDocument(const QString &path)
{
    const QFileInfo file(path);
    const QString documentFolder = file.absolutePath();
    if (openedDocumentsFolder().isEmpty() ||
        comparablePath(QFileInfo(documentFolder).absolutePath()) != comparablePath(openedDocumentsFolder()))
        return path;
    forgetOwnDocumentFolder(documentFolder);
    try {
        const QString kept = newPrivateFolder(requirePrivateFolder(temporaryFolder()));
        const QString target = QDir(kept).filePath(file.fileName());
        if (QFile::rename(file.absoluteFilePath(), target)) {
            QDir().rmdir(documentFolder);
            return target;
        }
        QDir().rmdir(kept);
    } catch (const FileError &error) {
        qCDebug(developerLog).noquote() << "could not keep the unopened document" << path << error.what();
    }
    // Left where it is: not removed when the program ends, only by the sweep a day later.
    return path;
}

// Removes an entry of the temporary folder; a link goes, never what it points to.
void removeTemporaryEntry(const QFileInfo &entry)
{
    const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                             : QFile::remove(entry.filePath());
    // A document still held open (Windows) stays until a later sweep.
    if (!removed)
        qCDebug(developerLog).noquote() << "could not remove the temporary document" << entry.filePath();
}

QString requireDownloadsFolder()
{
    const QString folder = downloadsFolder();
    if (folder.isEmpty())
        throw FileError("no Downloads folder on this workstation");
    return folder;
}

// The URL as it may appear in an error text: presigned query values stay out of logs.
QString redactedUrl(const QUrl &url)
{
    QString text = url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (url.hasQuery())
        text += QStringLiteral("?***");
    return text;
}

QNetworkAccessManager &downloadNetwork()
{
    // Owned by the application object, so it goes before the event dispatcher it depends on.
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return *network;
}

// An absent value is written as the text "null", as the exports have always done.
QString csvText(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("null") : value.toString();
}

} // namespace

QString safeFileName(const QString &name, const QString &extension)
{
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
        qsizetype keep = maxLength - suffix.size();
        // Never cut between the two halves of a surrogate pair (emoji, rare CJK): half a character
        // is not a valid file name on any system.
        if (keep > 0 && cleaned.at(keep - 1).isHighSurrogate())
            --keep;
        cleaned = cleaned.left(keep) + suffix;
    }
    return cleaned;
}

QString downloadsFolder()
{
    if (downloadsOverride())
        return *downloadsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QString temporaryFolder()
{
    if (temporaryOverride())
        return *temporaryOverride();
    // Not the system's temporary folder: every local user may write there.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("documents"));
}

QString openedDocumentsFolder()
{
    const QString temporary = temporaryFolder();
    // Longer than the six letters and digits of a document's own folder, and with a character those
    // never have, so it never meets the folder of a file saved for the user.
    return temporary.isEmpty() ? QString() : QDir(temporary).filePath(QStringLiteral("opened-documents"));
}

void setDownloadsFolderOverride(std::optional<QString> folder)
{
    downloadsOverride() = std::move(folder);
}

void setTemporaryFolderOverride(std::optional<QString> folder)
{
    temporaryOverride() = std::move(folder);
}

QCoro::Task<QString> saveDocument(QByteArray bytes, QString fileName, bool toDownloads)
{
    if (!toDownloads)
        co_return writePrivateDocument(fileName, bytes, true);
    co_return writeFile(requireDownloadsFolder(), safeFileName(fileName), bytes);
}

QCoro::Task<QString> saveBytesToFile(QByteArray bytes, QString fileName)
{
    const QString folder = downloadsFolder();
    // Saved for the user rather than opened: kept when the program ends.
    if (folder.isEmpty())
        co_return writePrivateDocument(fileName, bytes, false);
    co_return writeFile(folder, safeFileName(fileName), bytes);
}

void removeOwnTemporaryDocuments()
{
    QStringList folders;
    {
        OwnDocuments &own = ownDocuments();
        const QMutexLocker lock(&own.mutex);
        folders.swap(own.folders);
    }
    for (const QString &folder : std::as_const(folders)) {
        const QFileInfo entry(folder);
        if (entry.exists() || entry.isSymLink())
            removeTemporaryEntry(entry);
    }
}

void removeTemporaryDocumentsBefore(const QDateTime &cutoff)
{
    const QString folder = openedDocumentsFolder();
    if (folder.isEmpty())
        return;
    // Only documents written to be opened are swept: files saved for the user lie beside their folder,
    // not in it. A link in the place of either folder is never followed.
    if (!isOwnFolder(QFileInfo(temporaryFolder())) || !isOwnFolder(QFileInfo(folder)))
        return;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.lastModified() < cutoff)
            removeTemporaryEntry(entry);
    }
}

QString csvContent(const QList<QVariantList> &rows)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const QVariantList &row : rows) {
        QStringList values;
        values.reserve(row.size());
        for (const QVariant &value : row) {
            QString text = csvText(value);
            if (text.contains(u';') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n'))
                text = u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
            values.append(text);
        }
        lines.append(values.join(u';'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString csvFileName(const QString &prefix, const QDateTime &localTime)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    return QStringLiteral("%1_%2_%3_%4_%5__%6__%7.csv")
        .arg(prefix)
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(time.hour())
        .arg(time.minute())
        .arg(time.second());
}

QCoro::Task<QString> saveCsvFile(QString prefix, QList<QVariantList> rows, FileOpener *opener)
{
    const QString fileName = safeFileName(csvFileName(prefix, QDateTime::currentDateTime()), QStringLiteral(".csv"));
    const QString path = writeFile(requireDownloadsFolder(), fileName, csvContent(rows).toUtf8());
    if (opener)
        opener->share(path);
    co_return path;
}

void openFile(const QString &path, FileOpener &opener)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError("cannot open " + path.toStdString());
    const QByteArray head = file.read(4096);
    if (suffix == QLatin1String("pdf")) {
        if (!head.startsWith("%PDF"))
            throw FileError("not a PDF document: " + path.toStdString());
    } else if (suffix == QLatin1String("csv")) {
        if (head.contains('\0'))
            throw FileError("not a CSV text: " + path.toStdString());
    } else {
        throw FileError("refusing to open " + path.toStdString());
    }
    openCheckedDocument(path, opener);
}

void openCheckedDocument(const QString &path, FileOpener &opener)
{
    if (!opener.openFile(path))
        throw DocumentNotOpenedError(keepUnopenedDocument(path));
}

namespace {

QString unopenedDocumentSentence()
{
    return QStringLiteral("Die Datei konnte nicht geöffnet werden. Sie ist gespeichert unter ");
}

} // namespace

DocumentNotOpenedError::DocumentNotOpenedError(const QString &path)
    : ShownError("the desktop did not open " + path.toStdString(),
                 unopenedDocumentSentence() + QDir::toNativeSeparators(path))
    , m_path(path)
{
}

std::optional<QString> unopenedDocumentPath(const QString &shown)
{
    const QString sentence = unopenedDocumentSentence();
    if (!shown.startsWith(sentence) || shown.size() == sentence.size())
        return std::nullopt;
    return QDir::fromNativeSeparators(shown.mid(sentence.size()));
}

QString documentFailureText(const QString &failure, const std::exception &error, const QString &text)
{
    if (const auto *notOpened = dynamic_cast<const DocumentNotOpenedError *>(&error))
        return notOpened->shown();
    return failure + QStringLiteral(" (") + text + u')';
}

QCoro::Task<QByteArray> urlDownloadBinary(QString url)
{
    return urlDownloadBinaryFor(std::move(url), nullptr);
}

QCoro::Task<QByteArray> urlDownloadBinaryFor(QString url, const QObject *owner)
{
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw DownloadError("not an http(s) address: " + redactedUrl(address).toStdString(), 0);

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(downloadNetwork().get(QNetworkRequest(address)),
                                                                    [](QNetworkReply *r) { r->deleteLater(); });
    if (owner)
        QObject::connect(owner, &QObject::destroyed, reply.get(), &QNetworkReply::abort);
    co_await reply.get();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        throw DownloadError(
            QStringLiteral("download of %1 answered HTTP %2").arg(redactedUrl(address)).arg(status).toStdString(),
            status);
    if (reply->error() != QNetworkReply::NoError) {
        const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
        throw DownloadError(QStringLiteral("download of %1 failed: %2")
                                .arg(redactedUrl(address), QString::fromLatin1(name ? name : "unknown error"))
                                .toStdString(),
                            0);
    }
    co_return reply->readAll();
}

QByteArray decodeBase64(const QString &text)
{
    // The memo shares `cache()` with the preferences; only byte entries are ours to read or write,
    // so a text that happens to equal a preference key never replaces that preference.
    const auto memo = cache().constFind(text);
    const bool keyTaken = memo != cache().constEnd();
    if (keyTaken && memo->typeId() == QMetaType::QByteArray)
        return memo->toByteArray();

    const qsizetype comma = text.lastIndexOf(u',');
    const QString encoded = comma >= 0 ? text.mid(comma + 1) : text;
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        encoded.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns characters outside Latin-1 into "?", which the decoder refuses as it should.
    if (!decoded)
        throw FileError("malformed base64 text");
    if (!keyTaken)
        cache().insert(text, *decoded);
    return *decoded;
}

QCoro::Task<void> saveLocalImage(QString jobNumber, QString serialNumber, QList<QByteArray> pictures)
{
    if (pictures.isEmpty())
        co_return;
    const QString folder = requireDownloadsFolder();
    const QString unsaved = QStringLiteral("ungesichert");
    // Typed numbers are parts of the name, not paths: a slash in a serial number stays in the name.
    const auto part = [&unsaved](const QString &text) {
        return text.isEmpty() ? unsaved : QString(text).replace(u'/', u'_').replace(u'\\', u'_');
    };
    const QString job = part(jobNumber);
    const QString serial = part(serialNumber);
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QString name = QStringLiteral("historie_%1_%2_%3.png").arg(job, serial).arg(i);
        writeFile(folder, safeFileName(name, QStringLiteral(".png")), pictures.at(i));
        qCDebug(developerLog).noquote() << "saved File";
    }
}
