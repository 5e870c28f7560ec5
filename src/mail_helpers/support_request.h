#pragma once

#include <memory>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include "mail_helpers/support_category.h"

class ExpressApiRepository;

// How many pieces of the log (split at line feeds) a support request carries at most.
inline constexpr int supportLogPieces = 8000;

// The end of the log as a support request attaches it: the last `supportLogPieces` pieces of the
// text split at line feeds, joined again. Tokens that slipped into the log are masked.
QByteArray supportLogTail(const QByteArray &log);

// Sends a support ticket: multipart POST "/support" with the fields "ticketType", "title", "email",
// "description", "version" and "buildNumber" and, when the program's log file exists, its tail as
// "morvantis_logs.log" (a copy is written to "morvantis_logs_temp.log" in the temporary folder).
// The log can name customers, so the user may leave it out: without `attachLog` only the fields go.
// Completes when the backend accepted it; fails with the client's errors or FileError.
QCoro::Task<void> sendSupportRequest(std::shared_ptr<ExpressApiRepository> api, SupportCategory category, QString title,
                                     QString email, QString description, bool attachLog = true);

// Nothing is sent for maintenance contracts yet; completes at once.
QCoro::Task<void> sendMaintenanceEmail();
