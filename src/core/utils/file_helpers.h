#pragma once

#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include "core/utils/shown_error.h"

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

// The desktop did not open a saved document (no application set up for its kind, no desktop session).
// The worker is shown the German sentence that says where the file lies (`path`).
class DocumentNotOpenedError : public ShownError {
public:
    explicit DocumentNotOpenedError(const QString &path);
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// The path a shown text of DocumentNotOpenedError names, read back from the text alone (pages pass
// their failures on as texts); none for any other text.
std::optional<QString> unopenedDocumentPath(const QString &shown);

class FileOpener;

// Reduces a name that came from the backend or from typed text to a safe base name: no folders, no
// characters Windows refuses, no quotes. `extension` (".pdf") is forced when given.
QString safeFileName(const QString &name, const QString &extension = {});

// The folders the helpers write to. Downloads is empty when the platform gives none. The temporary
// folder is the user's own (under the cache location), never the system's shared one; documents
// written only to be opened go into a folder of their own inside it, files saved for the user beside
// that folder.
QString downloadsFolder();
QString temporaryFolder();
QString openedDocumentsFolder();

// Test seams: an override replaces the platform's folder; an empty Downloads override stands for a
// workstation without a Downloads folder. std::nullopt goes back to the platform's folder.
void setDownloadsFolderOverride(std::optional<QString> folder);
void setTemporaryFolderOverride(std::optional<QString> folder);

// Writes `bytes` under the safe form of `fileName` into Downloads (toDownloads), replacing an existing
// file, or else, to be opened, into a new folder of its own inside the folder of opened documents;
// those folders are made owner-only and refused when they are links or another user's. Returns the
// written file's path. Throws when Downloads is missing (toDownloads), a folder is refused or the file
// cannot be written.
QCoro::Task<QString> saveDocument(QByteArray bytes, QString fileName, bool toDownloads);

// Writes `bytes` flushed into Downloads or, when there is no Downloads folder, into a new owner-only
// folder of its own inside the temporary folder, beside the folder of opened documents: saved for the
// user, it is never removed by the program.
QCoro::Task<QString> saveBytesToFile(QByteArray bytes, QString fileName);

// Documents saveDocument wrote to be opened live only while they may be open: the program removes the
// ones it wrote when it ends, and those in the folder of opened documents written before `cutoff` (a
// day ago: left by a program that did not end normally, or still held open at its end) at its start
// and while it runs. Nothing outside that folder is removed. A document that cannot be removed yet
// stays for the next time.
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
// FileError. When the desktop does not open it, see openCheckedDocument.
void openFile(const QString &path, FileOpener &opener);

// Has `opener` open `path`, whose kind the caller checked. When the desktop does not open it, a
// document written only to be opened becomes the worker's (it leaves the folder of opened documents,
// so nothing removes it), and DocumentNotOpenedError says where it lies.
void openCheckedDocument(const QString &path, FileOpener &opener);

// What a page shows when a step that fetches and opens a document failed with `error`: "<failure>
// (<text>)", `text` being the error as the step shows it; when only the opening failed, the sentence
// of DocumentNotOpenedError alone, since the document itself was made and saved.
QString documentFailureText(const QString &failure, const std::exception &error, const QString &text);

// One plain GET of an http(s) URL without authorisation; returns the body. Throws DownloadError on a
// transport failure and on an HTTP error status: an error page is never taken for the file.
QCoro::Task<QByteArray> urlDownloadBinary(QString url);
// The same, aborted (and failing as aborted) when `owner` goes: nothing of a page that asked for it
// outlives the page.
QCoro::Task<QByteArray> urlDownloadBinaryFor(QString url, const QObject *owner);

// Decodes standard base64, or the part after the last "," of a data URL. Results are kept in
// `cache()` under the complete text. Throws FileError on a malformed text.
QByteArray decodeBase64(const QString &text);

// Writes each picture of a job history entry into Downloads as
// "historie_<jobNumber>_<serialNumber>_<index>.png"; an empty number is written "ungesichert".
// Throws FileError when there is no Downloads folder or a file cannot be written.
QCoro::Task<void> saveLocalImage(QString jobNumber, QString serialNumber, QList<QByteArray> pictures);
