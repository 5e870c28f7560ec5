#pragma once

#include <QLoggingCategory>

// The developer's debugging channel: each log record with its stack trace, and the few console lines
// that help while developing. Off by default so that a program started from a terminal stays quiet;
// QT_LOGGING_RULES="morvantis.log.debug=true" turns it on. The log file does not depend on it.
Q_DECLARE_LOGGING_CATEGORY(developerLog)
