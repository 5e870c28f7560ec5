#pragma once

#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

// What the file helpers throw: no Downloads folder, a file that cannot be written, a refused file.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A download that failed: a transport failure (statusCode 0) or an HTTP error answer (4xx, 5xx).
class DownloadError : public FileError {
public:
    DownloadError(const std::string &what, int statusCode)
        : FileError(what)
        , m_statusCode(statusCode)
    {
    }
    int statusCode() const { return m_statusCode; }

private:
    int m_statusCode;
};

class FileOpener;

// Reduces a name that came from the backend or from typed text to a safe base name: no folders, no
// characters Windows refuses, no quotes. `extension` (".pdf") is forced when given.
QString safeFileName(const QString &name, const QString &extension = {});

// The folders the helpers write to. Downloads is empty when the platform gives none. The temporary
// folder is the user's own (under the cache location), never the system's shared one.
QString downloadsFolder();
QString temporaryFolder();

// Test seams: an override replaces the platform's folder; an empty Downloads override stands for a
// workstation without a Downloads folder. std::nullopt goes back to the platform's folder.
void setDownloadsFolderOverride(std::optional<QString> folder);
void setTemporaryFolderOverride(std::optional<QString> folder);

// Writes `bytes` under the safe form of `fileName` into Downloads (toDownloads), replacing an existing
// file, or else into a new folder of its own inside the temporary folder, which is made owner-only and
// refused when it is a link or another user's; returns the written file's path. Throws when Downloads
// is missing (toDownloads), the temporary folder is refused or the file cannot be written.
QCoro::Task<QString> saveDocument(QByteArray bytes, QString fileName, bool toDownloads);

// Writes `bytes` flushed into Downloads or, when there is no Downloads folder, as saveDocument does
// into the temporary folder.
QCoro::Task<QString> saveBytesToFile(QByteArray bytes, QString fileName);

// Documents saveDocument wrote into the temporary folder live only while they may be open: the program
// removes the ones it wrote when it ends, and those written before `cutoff` (a day ago: left by a
// program that did not end normally, or still held open at its end) at its start and while it runs.
// A document that cannot be removed yet stays for the next time.
void removeOwnTemporaryDocuments();
void removeTemporaryDocumentsBefore(const QDateTime &cutoff);

// The CSV text of `rows`: rows joined by CR LF (none after the last), values by ";". A value holding
// ";", a double quote, CR or LF is quoted with inner quotes doubled. A null value is written "null".
QString csvContent(const QList<QVariantList> &rows);

// "<prefix>_<year>_<month>_<day>_<hour>__<minute>__<second>.csv" of `localTime`, without leading
// zeros: two exports in the same second share the name, the second replacing the first.
QString csvFileName(const QString &prefix, const QDateTime &localTime);

// Writes the CSV (UTF-8) into Downloads under `csvFileName(prefix, now)` and offers it through
// `opener` when the calling screen is still there to pass one (null: no offer). Returns the path.
// Throws FileError when there is no Downloads folder or the file cannot be written.
QCoro::Task<QString> saveCsvFile(QString prefix, QList<QVariantList> rows, FileOpener *opener);

// Opens a saved PDF or CSV with the system's default application. Nothing else is launched: a file
// of another kind, or one whose bytes are not of its kind (a PDF starts with "%PDF"), throws
// FileError.
void openFile(const QString &path, FileOpener &opener);

// One plain GET of an http(s) URL without authorisation; returns the body. Throws DownloadError on a
// transport failure and on an HTTP error status: an error page is never taken for the file.
QCoro::Task<QByteArray> urlDownloadBinary(QString url);

// Decodes standard base64, or the part after the last "," of a data URL. Results are kept in
// `cache()` under the complete text. Throws FileError on a malformed text.
QByteArray decodeBase64(const QString &text);

// Writes each picture of a job history entry into Downloads as
// "historie_<jobNumber>_<serialNumber>_<index>.png"; an empty number is written "ungesichert".
// Throws FileError when there is no Downloads folder or a file cannot be written.
QCoro::Task<void> saveLocalImage(QString jobNumber, QString serialNumber, QList<QByteArray> pictures);
