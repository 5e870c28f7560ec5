#pragma once

#include <stdexcept>
#include <string>

#include <QString>

// A failure whose log text and whose text for the worker differ: `what()` keeps the wording the log
// (and code that recognises a failure by its text) has always had, often English and technical, while
// `shown()` says it in German for the screen.
class ShownError : public std::runtime_error {
public:
    ShownError(const std::string &logged, QString shown);

    const QString &shown() const { return m_shown; }

private:
    QString m_shown;
};

// What the worker is shown of `error`: a ShownError's German text, any other error's own text.
QString shownErrorText(const std::exception &error);
