#include "core/logging/logger.h"

#include <QDir>
#include <QFile>
#include <QMessageLogger>
#include <QStandardPaths>
#include <QTimeZone>

#include <mutex>

namespace {
const QString logFileName = QStringLiteral("morvantis_logs.log");
}

QString PrintToFile::label(LogLevel level)
{
    switch (level) {
    case LogLevel::All:
        return QStringLiteral("ALL");
    case LogLevel::Trace:
        return QStringLiteral("TRACE");
    case LogLevel::Debug:
        return QStringLiteral("DEBUG");
    case LogLevel::Info:
        return QStringLiteral("INFO");
    case LogLevel::Warning:
        return QStringLiteral("WARNING");
    case LogLevel::Error:
        return QStringLiteral("ERROR");
    case LogLevel::Fatal:
        return QStringLiteral("FATAL");
    case LogLevel::Off:
        return QStringLiteral("OFF");
    }
    return QStringLiteral("ERROR");
}

QString PrintToFile::formatTime(const QDateTime &time)
{
    // Milliseconds always; QDateTime has no finer resolution, so microseconds never appear.
    return time.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

QStringList PrintToFile::log(const LogRecord &record) const
{
    // The developer's debug channel gets the message and the stack trace; the file gets one line.
    QMessageLogger().debug().noquote() << record.message;
    QMessageLogger().debug().noquote()
        << (record.stackTrace.isEmpty() ? QStringLiteral("no stacktrace") : record.stackTrace);
    const QDateTime time = record.time.isValid() ? record.time : QDateTime::currentDateTime();
    return {formatTime(time) + QStringLiteral(" [") + label(record.level) + QStringLiteral("] ") + record.message};
}

LogToFile::LogToFile(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString LogToFile::defaultFilePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        return {};
    return dir + u'/' + logFileName;
}

QString LogToFile::filePath() const
{
    return m_filePath.isEmpty() ? defaultFilePath() : m_filePath;
}

void LogToFile::output(const QStringList &lines) const
{
    const QString path = filePath();
    if (path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Opened per append and flushed at once, so a crash loses at most the record being written.
    for (const QString &line : lines) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
        file.write(line.toUtf8());
        file.write("\n");
        file.flush();
    }
}

void Logger::log(const LogRecord &record)
{
    if (!m_filter.shouldLog(record))
        return;
    // Records come from the UI thread only; the lock keeps a record's lines together should a
    // helper thread ever log.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    m_output.output(m_printer.log(record));
}

void Logger::trace(const QString &message, const QString &error, const QString &stackTrace)
{
    log({LogLevel::Trace, message, QDateTime::currentDateTime(), error, stackTrace});
}

void Logger::debug(const QString &message, const QString &error, const QString &stackTrace)
{
    log({LogLevel::Debug, message, QDateTime::currentDateTime(), error, stackTrace});
}

void Logger::info(const QString &message, const QString &error, const QString &stackTrace)
{
    log({LogLevel::Info, message, QDateTime::currentDateTime(), error, stackTrace});
}

void Logger::warning(const QString &message, const QString &error, const QString &stackTrace)
{
    log({LogLevel::Warning, message, QDateTime::currentDateTime(), error, stackTrace});
}

void Logger::error(const QString &message, const QString &error, const QString &stackTrace)
{
    log({LogLevel::Error, message, QDateTime::currentDateTime(), error, stackTrace});
}

void Logger::setFilePath(const QString &filePath)
{
    m_output = LogToFile(filePath);
}

QString Logger::filePath() const
{
    return m_output.filePath();
}

Logger &logger()
{
    static Logger instance;
    return instance;
}

QString currentStackTrace()
{
    return {};
}
