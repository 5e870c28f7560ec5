#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

enum class LogLevel { All, Trace, Debug, Info, Warning, Error, Fatal, Off };

// One record as handed to the printer. The error object is never written anywhere: callers put its
// text into the message after a sentence that names what failed.
struct LogRecord {
    LogLevel level = LogLevel::Info;
    QString message;
    QDateTime time;
    QString error;
    QString stackTrace;
};

// Lets every record through; there is no minimum level.
class AlwaysFilter {
public:
    bool shouldLog(const LogRecord &) const { return true; }
};

// Turns a record into exactly one line: "<UTC ISO-8601> [LEVEL] message".
class PrintToFile {
public:
    static QString label(LogLevel level);
    static QString formatTime(const QDateTime &time);
    QStringList log(const LogRecord &record) const;
};

// Appends lines to the log file, opening it for each append so no handle stays open.
class LogToFile {
public:
    explicit LogToFile(QString filePath = {});
    void output(const QStringList &lines) const;
    QString filePath() const;
    static QString defaultFilePath();

private:
    QString m_filePath;
};

// The program's one logger. Calls never block and never report failures: a record that cannot be
// written is lost, because the caller has already moved on.
class Logger {
public:
    void trace(const QString &message, const QString &error = {}, const QString &stackTrace = {});
    void debug(const QString &message, const QString &error = {}, const QString &stackTrace = {});
    void info(const QString &message, const QString &error = {}, const QString &stackTrace = {});
    void warning(const QString &message, const QString &error = {}, const QString &stackTrace = {});
    void error(const QString &message, const QString &error = {}, const QString &stackTrace = {});
    void log(const LogRecord &record);

    // The file every record goes to; tests point it at a temporary folder.
    void setFilePath(const QString &filePath);
    QString filePath() const;

private:
    AlwaysFilter m_filter;
    PrintToFile m_printer;
    LogToFile m_output;
};

Logger &logger();

// C++ has no stack trace object; records carry this marker so the line format stays as in every log.
QString currentStackTrace();
