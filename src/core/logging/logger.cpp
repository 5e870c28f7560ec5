#include "core/logging/logger.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include "core/logging/developer_log.h"
#include "core/utils/enum_texts.h"

// Debug messages are off unless the logging rules turn them on.
Q_LOGGING_CATEGORY(developerLog, "morvantis.log", QtInfoMsg)

namespace {
const QString logFileName = QStringLiteral("morvantis_logs.log");
} // namespace

QString PrintToFile::label(LogLevel level)
{
    static constexpr std::array labels{"ALL", "TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "FATAL", "OFF"};
    return enumText(level, labels, QStringLiteral("ERROR"));
}

QString PrintToFile::formatTime(const QDateTime &time)
{
    // Milliseconds always; QDateTime has no finer resolution, so microseconds never appear.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

QStringList PrintToFile::log(const LogRecord &record) const
{
    // The developer's debug channel gets the message and the stack trace; the file gets one line.
    qCDebug(developerLog).noquote() << record.message;
    qCDebug(developerLog).noquote() << (record.stackTrace.isEmpty() ? QStringLiteral("no stacktrace")
                                                                    : record.stackTrace);
    const QDateTime time = record.time.isValid() ? record.time : QDateTime::currentDateTimeUtc();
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
    // Binary mode: every platform gets "\n" line ends, as the support request expects.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    for (const QString &line : lines) {
        // Flushed line by line, so a crash loses at most the line being written.
        if (file.write(line.toUtf8() + '\n') < 0 || !file.flush())
            return;
    }
}

// A single thread that appends the printed lines in the order they were logged, so that the UI
// thread never waits for the disk.
struct Logger::Writer {
    struct Pending {
        LogToFile output;
        QStringList lines;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable written;
    std::deque<Pending> queue;
    quint64 queued = 0;
    quint64 done = 0;
    bool stopping = false;
    LogToFile output;
    std::thread thread;

    void enqueue(QStringList lines)
    {
        {
            const std::lock_guard lock(mutex);
            if (!thread.joinable())
                thread = std::thread([this] { run(); });
            queue.push_back({output, std::move(lines)});
            ++queued;
        }
        wake.notify_one();
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;
            std::deque<Pending> batch;
            batch.swap(queue);
            lock.unlock();
            for (const Pending &pending : batch)
                pending.output.output(pending.lines);
            lock.lock();
            done += batch.size();
            written.notify_all();
        }
    }

    void flush()
    {
        std::unique_lock lock(mutex);
        const quint64 target = queued;
        written.wait(lock, [this, target] { return done >= target || !thread.joinable(); });
    }

    ~Writer()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        if (thread.joinable())
            thread.join();
        // Whatever the thread could not take any more is written here, so the last records survive.
        for (const Pending &pending : queue)
            pending.output.output(pending.lines);
    }
};

Logger::Logger()
    : m_writer(std::make_unique<Writer>())
{
}

Logger::~Logger() = default;

void Logger::log(const LogRecord &record)
{
    if (!m_filter.shouldLog(record))
        return;
    m_writer->enqueue(m_printer.log(record));
}

void Logger::trace(const QString &message, const QString &error, const QString &stackTrace)
{
    log({LogLevel::Trace, message, QDateTime::currentDateTimeUtc(), error, stackTrace});
}

void Logger::debug(const QString &message, const QString &error, const QString &stackTrace)
{
    log({LogLevel::Debug, message, QDateTime::currentDateTimeUtc(), error, stackTrace});
}

void Logger::info(const QString &message, const QString &error, const QString &stackTrace)
{
    log({LogLevel::Info, message, QDateTime::currentDateTimeUtc(), error, stackTrace});
}

void Logger::warning(const QString &message, const QString &error, const QString &stackTrace)
{
    log({LogLevel::Warning, message, QDateTime::currentDateTimeUtc(), error, stackTrace});
}

void Logger::error(const QString &message, const QString &error, const QString &stackTrace)
{
    log({LogLevel::Error, message, QDateTime::currentDateTimeUtc(), error, stackTrace});
}

void Logger::flush()
{
    m_writer->flush();
}

void Logger::setFilePath(const QString &filePath)
{
    const std::lock_guard lock(m_writer->mutex);
    m_writer->output = LogToFile(filePath);
}

QString Logger::filePath() const
{
    const std::lock_guard lock(m_writer->mutex);
    return m_writer->output.filePath();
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
