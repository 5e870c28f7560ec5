#pragma once

#include <memory>

#include <QDateTime>
#include <QString>
#include <QStringList>

enum class LogLevel { All, Trace, Debug, Info, Warning, Error, Fatal, Off };

// One record as handed to the printer. The error object is never written anywhere: callers put its
// text into the message after a sentence that names what failed.
struct LogRecord {
    LogLevel level = LogLevel::Info;
    QString message;
    QDateTime time; // invalid: the moment of logging
    QString error;
    QString stackTrace;
};

// Lets every record through; there is no minimum level.
class AlwaysFilter {
public:
    bool shouldLog(const LogRecord &) const { return true; }
};

// Turns a record into exactly one line: "<UTC ISO-8601> [LEVEL] message". A message with line breaks
// stays one record spanning several lines of the file.
class PrintToFile {
public:
    static QString label(LogLevel level);
    static QString formatTime(const QDateTime &time);
    QStringList log(const LogRecord &record) const;
};

// Appends lines to the log file, opening it for each append so no handle stays open. Failures are
// swallowed: the lines are lost.
class LogToFile {
public:
    explicit LogToFile(QString filePath = {});
    void output(const QStringList &lines) const;
    QString filePath() const;
    static QString defaultFilePath();

private:
    QString m_filePath;
};

// The program's one logger. Calls never block and never report failures: the printed lines are
// handed to a writer thread, and a record that cannot be written is lost, because the caller has
// already moved on. Records reach the file in the order they were logged.
class Logger {
public:
    Logger();
    ~Logger();
    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

    void trace(const QString &message, const QString &error = {}, const QString &stackTrace = {});
    void debug(const QString &message, const QString &error = {}, const QString &stackTrace = {});
    void info(const QString &message, const QString &error = {}, const QString &stackTrace = {});
    void warning(const QString &message, const QString &error = {}, const QString &stackTrace = {});
    void error(const QString &message, const QString &error = {}, const QString &stackTrace = {});
    void log(const LogRecord &record);

    // Waits until every record logged so far is written or lost. For readers of the log file (the
    // support request, tests); never needed for logging itself.
    void flush();

    // The file every record goes to; tests point it at a temporary folder. Records already logged
    // still go to the file that was current when they were logged.
    void setFilePath(const QString &filePath);
    QString filePath() const;

private:
    struct Writer;
    AlwaysFilter m_filter;
    PrintToFile m_printer;
    std::unique_ptr<Writer> m_writer;
};

Logger &logger();

// C++20 has no portable stack trace, so records carry none and the debug channel says so.
QString currentStackTrace();
