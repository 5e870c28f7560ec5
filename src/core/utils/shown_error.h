#pragma once

#include <stdexcept>
#include <string>

#include <QFileDevice>
#include <QString>

// A failure that says itself in German for the worker, apart from its `what()`, which the log keeps
// (often English and technical, naming addresses and classes).
class WorkerWorded {
public:
    virtual QString shown() const = 0;

protected:
    WorkerWorded() = default;
    WorkerWorded(const WorkerWorded &) = default;
    WorkerWorded &operator=(const WorkerWorded &) = default;
    ~WorkerWorded() = default;
};

// A failure whose log text and whose text for the worker differ: `what()` keeps the wording the log
// (and code that recognises a failure by its text) has always had, while `shown()` says it in German
// for the screen.
class ShownError : public std::runtime_error, public WorkerWorded {
public:
    ShownError(const std::string &logged, QString shown);

    QString shown() const override { return m_shown; }

private:
    QString m_shown;
};

// Marks a failure after which it is not known whether the backend stored the write: its answer was lost
// on the way. Such a write is never sent again by itself; the worker is told and, where a page can,
// it looks first.
class OutcomeUnknown {
protected:
    OutcomeUnknown() = default;
    OutcomeUnknown(const OutcomeUnknown &) = default;
    OutcomeUnknown &operator=(const OutcomeUnknown &) = default;
    ~OutcomeUnknown() = default;
};

// What the worker is shown of `error`, the one place where failures become text on the screen: the
// German words of an error that has them (every failure of the REST client, a ShownError), any other
// error's own text.
QString shownErrorText(const std::exception &error);

// The failure of a file that could not be opened for reading: its `what()` is Qt's reason for the log
// (English, naming the path), its `shown()` the German one.
ShownError unreadableFile(const QFileDevice &file);
